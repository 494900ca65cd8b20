#include "alarmchannelstate.h"

#include <algorithm>
#include <cstring>

AlarmChannelState MakeAlarmChannelState(int deviceId) {
  AlarmChannelState state;
  std::memset(&state, 0, sizeof state);
  state.deviceId = deviceId;
  return state;
}

bool MakeDeviceMessage(int deviceId, int loginHandle, int alarmKind, const void *data, int length,
                       DeviceMessage *out) {
  if (!data || length < 1 || !out) return false;
  std::memset(out, 0, sizeof *out);
  out->deviceId = deviceId;
  out->loginHandle = loginHandle;
  out->alarmKind = alarmKind;
  out->length = length;
  std::memcpy(out->data, data, static_cast<size_t>(std::min(length, kDeviceMessageBytes)));
  return true;
}

namespace {

// One channel's change; `keepFlags` is false for motion, whose every end is
// reported (the expiry clears its state, so no end comes twice).
void compareOne(bool active, int kind, int channel, uint8_t &state, int32_t &startTime,
                uint8_t &endReported, bool keepFlags, int now, int holdSeconds,
                std::vector<AlarmEvent> *events) {
  // Any non-zero byte means active: two active values never make a second
  // start without an end.
  if (active == (state != 0)) return;
  if (active) {
    state = 1;
    startTime = now;
    endReported = 0;
    events->push_back({kind, channel, now, 1});
    return;
  }
  if (kind == kAlarmTypeMotion && now - startTime < holdSeconds) return;  // held
  state = 0;
  if (!keepFlags) {
    events->push_back({kind, channel, now, 0});
  } else if (!endReported) {
    endReported = 1;
    events->push_back({kind, channel, now, 0});
  }
}

}  // namespace

void CompareChannelStates(const DeviceMessage &message, int kind, AlarmKindBlock &block, int now,
                          int holdSeconds, std::vector<AlarmEvent> *events) {
  const int channels = std::min(message.length, kAlarmBlockChannels);
  const bool keepFlags = kind != kAlarmTypeMotion;
  for (int i = 0; i < channels; ++i)
    compareOne(message.data[i] != 0, kind, i, block.state[i], block.startTime[i],
               block.endReported[i], keepFlags, now, holdSeconds, events);
}

void ApplyDeviceMessage(const DeviceMessage &message, AlarmChannelState &state, int now,
                        int holdSeconds, std::vector<AlarmEvent> *events) {
  AlarmKindBlock *block = nullptr;
  switch (message.alarmKind) {
    case kAlarmTypeInput:
      block = &state.alarmInput;
      break;
    case kAlarmTypeMotion:
      block = &state.motion;
      break;
    case kAlarmTypeMasking:
      block = &state.masking;
      break;
    case kAlarmTypeVideoLoss:
      block = &state.videoLoss;
      break;
    case kAlarmTypeDiskError:
      block = &state.diskError;
      break;
    case kAlarmTypeDiskFull: {
      // The adapters send their whole 32-byte row for this kind too (the
      // byte of the disk that filled up); a full disk is the device's
      // alarm, active while any byte of the report is.
      const int bytes = std::min(message.length, kAlarmBlockChannels);
      const bool active =
          std::any_of(message.data, message.data + bytes, [](uint8_t b) { return b != 0; });
      DiskFullState &d = state.diskFull;
      compareOne(active, kAlarmTypeDiskFull, 0, d.state, d.startTime, d.endReported, true, now,
                 holdSeconds, events);
      return;
    }
    default:
      return;
  }
  CompareChannelStates(message, message.alarmKind, *block, now, holdSeconds, events);
}

void ExpireChannelStates(AlarmChannelState &state, int now, int holdSeconds,
                         std::vector<AlarmEvent> *events) {
  struct Level {
    AlarmKindBlock *block;
    int kind;
  };
  const Level levels[] = {{&state.videoLoss, kAlarmTypeVideoLoss},
                          {&state.masking, kAlarmTypeMasking},
                          {&state.alarmInput, kAlarmTypeInput}};
  for (int i = 0; i < kAlarmBlockChannels; ++i) {
    AlarmKindBlock &motion = state.motion;
    if (motion.state[i] && now - motion.startTime[i] >= holdSeconds) {
      motion.state[i] = 0;
      events->push_back({kAlarmTypeMotion, i, now, 0});
    }
    // A young motion alarm holds back nothing else: every channel is looked
    // at on every pass.
    for (const Level &level : levels) {
      AlarmKindBlock &b = *level.block;
      if (b.state[i] && !b.endReported[i] && now - b.startTime[i] >= holdSeconds) {
        b.endReported[i] = 1;
        events->push_back({level.kind, i, now, 0});
      }
    }
  }
}

void EndActiveAlarms(AlarmChannelState &state, int now, std::vector<AlarmEvent> *events) {
  struct Level {
    const AlarmKindBlock *block;
    int kind;
  };
  const Level levels[] = {{&state.alarmInput, kAlarmTypeInput},
                          {&state.motion, kAlarmTypeMotion},
                          {&state.masking, kAlarmTypeMasking},
                          {&state.videoLoss, kAlarmTypeVideoLoss}};
  auto endBlock = [&](const Level &level) {
    // Motion keeps no end-reported flags: its set state is never ended yet.
    const bool flags = level.kind != kAlarmTypeMotion;
    for (int i = 0; i < kAlarmBlockChannels; ++i)
      if (level.block->state[i] && !(flags && level.block->endReported[i]))
        events->push_back({level.kind, i, now, 0});
  };
  for (const Level &level : levels) endBlock(level);
  if (state.diskFull.state && !state.diskFull.endReported)
    events->push_back({kAlarmTypeDiskFull, 0, now, 0});
  endBlock({&state.diskError, kAlarmTypeDiskError});
  state = MakeAlarmChannelState(state.deviceId);
}
