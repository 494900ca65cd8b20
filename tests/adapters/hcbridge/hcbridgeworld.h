#pragma once
// What the Hcbridge simulator tests share: a world of Hcbridge devices (a
// hybrid 4+8 recorder with a day of 75 recordings, an IPC, a ZUD) started
// in-process on ephemeral ports, and a decoder count for downloaded files.
#include <QString>

#include "simulator.h"

simdev::World HcbridgeWorld();
// Start of the recorded day (seconds since 1970) and the recordings' length.
constexpr int64_t kRecordDay = 1796342400;  // 2026-12-04 00:00:00 UTC
constexpr int kRecordSeconds = 4;
constexpr int kDayFiles = 75;

// Pictures an H.264 elementary-stream file decodes to; -1 when it cannot
// be read.
int DecodedPictures(const QString &path);
