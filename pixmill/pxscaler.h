#pragma once
// Row alignment of the pictures the scaler writes: it writes whole blocks of
// pixels past a row's last one, which rows of 64-byte multiples hold.
constexpr int kScalerRowAlign = 64;
