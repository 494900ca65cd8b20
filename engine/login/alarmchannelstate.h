#pragma once
// Alarm states of one logged-in device and how an adapter's snapshot (one
// state byte per channel for one alarm kind) or the passing of the hold
// time turns them into alarm start and end events. Plain data and pure
// functions: the login module keeps the records and sends the events.
#include <cstdint>
#include <vector>

constexpr int kAlarmBlockChannels = 32;   // channels a state block holds
constexpr int kDeviceMessageBytes = 256;  // state bytes a queued report keeps
constexpr int kAlarmHoldSeconds = 10;     // motion hold and expiry age

// Alarm types of the adapters' reports and of notice 2.
enum AlarmTypeCode : int {
  kAlarmTypeInput = 0,
  kAlarmTypeMotion = 1,
  kAlarmTypeMasking = 2,
  kAlarmTypeVideoLoss = 3,
  kAlarmTypeDiskFull = 4,
  kAlarmTypeDiskError = 5,
};

struct AlarmKindBlock {
  uint8_t state[kAlarmBlockChannels];
  int32_t startTime[kAlarmBlockChannels];  // monotonic seconds (a duration's start)
  uint8_t endReported[kAlarmBlockChannels];
};

struct DiskFullState {
  uint8_t state;
  int32_t startTime;
  uint8_t endReported;
};

// One record per logged-in device; all zero but the device id at login.
struct AlarmChannelState {
  AlarmKindBlock alarmInput;
  AlarmKindBlock motion;  // its end-reported flags are never used
  AlarmKindBlock videoLoss;
  AlarmKindBlock masking;
  AlarmKindBlock diskError;
  DiskFullState diskFull;
  int32_t deviceId;
};

// One report of an adapter as it is queued.
struct DeviceMessage {
  int32_t deviceId;
  int32_t loginHandle;
  int32_t alarmKind;
  uint8_t data[kDeviceMessageBytes];
  int32_t length;  // as the adapter gave it
};

// An alarm start (started 1) or end (started 0) to be sent as notice 2.
struct AlarmEvent {
  int kind;
  int channel;
  int time;
  int started;
};

// A cleared record for the device.
AlarmChannelState MakeAlarmChannelState(int deviceId);

// Builds a queued report from an adapter's callback arguments, keeping at
// most kDeviceMessageBytes of the state bytes. False (nothing to queue) for
// a missing buffer or a length below 1.
bool MakeDeviceMessage(int deviceId, int loginHandle, int alarmKind, const void *data, int length,
                       DeviceMessage *out);

// Compares a report of `kind` with its block, channel by channel over the
// report's length but never past the block's 32 channels; appends the
// starts and ends found.
void CompareChannelStates(const DeviceMessage &message, int kind, AlarmKindBlock &block, int now,
                          int holdSeconds, std::vector<AlarmEvent> *events);

// Applies one report to the device's record by its kind: 0-3 and 5 against
// their blocks; disk full (4) as one alarm of the device (channel 0), active
// while any of the report's first 32 bytes is; others ignored.
void ApplyDeviceMessage(const DeviceMessage &message, AlarmChannelState &state, int now,
                        int holdSeconds, std::vector<AlarmEvent> *events);

// The once-a-second pass: motion older than the hold time ends (its state
// cleared); alarm input, masking and video loss older than the hold time
// report their end once per start (the state stays until the device clears
// it). Disk alarms never expire.
void ExpireChannelStates(AlarmChannelState &state, int now, int holdSeconds,
                         std::vector<AlarmEvent> *events);

// The device is no longer watched (logged out, or lost and logged out for
// the next login): every alarm still active ends as the device's own
// clearing would end it (an end already reported is not sent again), by
// kind and then channel, and the record is cleared for the next login.
void EndActiveAlarms(AlarmChannelState &state, int now, std::vector<AlarmEvent> *events);
