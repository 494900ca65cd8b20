#pragma once

// The login state the data manager keeps for a device that is logged in.
constexpr int kLoggedIn = 2;
