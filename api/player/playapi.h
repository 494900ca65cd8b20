#pragma once
// The player SDK's exported operations, as the engine resolves them by name.
// Ports 0-89 carry streams and files, 99 and 100 the talk audio.
#include <cstddef>
#include <cstdint>

#include "zwintypes.h"

#define PLAYAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace playapi {

constexpr int kStreamPorts = 90;
constexpr int kTalkPortA = 99;
constexpr int kTalkPortB = 100;
constexpr int kPortSlots = 101;

// Data types of InputData.
constexpr int kDataStream = 0;

// File types of StartDataRecord: AVI, anything else the raw stream with
// the "264DV" header.
constexpr int kRecordAvi = 1;
// Picture types of CatchPic: JPEG, anything else BMP.
constexpr int kPictureJpeg = 0;

// Colour values, 0-128 each.
constexpr int kColourDefault = 64;
constexpr int kColourMax = 128;

constexpr int kVolumeMax = 65535;

// QueryInfo kind giving the shown picture's device time.
constexpr int kInfoFrameTime = 1;
struct FrameTime {
  int32_t year, month, day, hour, minute, second;
};
static_assert(sizeof(FrameTime) == 24, "frame time is six ints");

// QueryInfo kind giving, as one int32, the errno of the write that stopped
// the port's data record (the record writes nothing more), 0 while it writes.
constexpr int kInfoRecordFault = 2;
// QueryInfo kind giving, as one int32, the errno of the port's last CatchPic
// whose file could not be written (nothing is left of it), 0 when it was.
constexpr int kInfoPictureFault = 3;

// QueryInfo kind giving, as a FileFault, why the port's last file open was
// refused or why its playback ended before the file's end: a file missing,
// one that could not be read (with the read's errno), one that is no record
// file. All zero for an open that succeeded and a play to the end (a file
// cut short while it plays ends where it now ends, and is no fault).
constexpr int kInfoFileFault = 4;
enum FileFaultCause : int32_t {
  kFileSound = 0,
  kFileMissing = 1,
  kFileUnreadable = 2,
  kFileNotRecord = 3,
};
struct FileFault {
  int32_t cause;  // a FileFaultCause
  int32_t error;  // errno of the failed open or read; 0 for the other causes
};
static_assert(sizeof(FileFault) == 8, "file fault is two ints");
static_assert(offsetof(FileFault, error) == 4, "errno follows the cause");

// Speed steps of PlayFast and PlaySlow: 2^step times normal, -4..4.
constexpr int kMaxSpeedStep = 4;

}  // namespace playapi

// Tight I420 picture: Y (width x height), then U, then V.
typedef void (*PlayDisplayCallback)(LONG port, const char *data, LONG size, LONG width, LONG height,
                                    LONG stampMs, LONG type, void *user);
typedef void (*PlayFileRefCallback)(DWORD port, void *user);
typedef void (*PlayFileEndCallback)(LONG port, void *user);
typedef void (*PlayDecodePasswordCallback)(LONG port, LONG errorCode, void *user);
typedef void (*PlayCaptureCallback)(const char *data, DWORD size, void *user);

// Picture type passed to the display callback.
constexpr LONG kPlayPictureI420 = 3;
// Bits added to the picture type: its samples are full range (else limited),
// its matrix is BT.709 (else BT.601).
constexpr LONG kPlayPictureFullRange = 0x100;
constexpr LONG kPlayPictureBt709 = 0x200;
