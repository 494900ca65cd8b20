#pragma once
// What an alarm of one source sets off: per alarm type a linkage record
// (AlarmLinkKind) with its flags, recording times and linked targets, and
// the source (AlarmLinkSource) that owns one record per alarm type.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One linked target; within a record it is identified by (DevID, Channel).
struct AlarmLinkTarget {
  int32_t DevID = 0;
  int16_t Channel = 0;
  int16_t Prepoint = 0;        // PTZ preset to call, 0 = none
  int16_t window = 0;          // pane of the alarm-video pop-up, 0-8
  int32_t stayTime = 0;        // seconds the linked video stays
  int32_t Stream = 0;          // 1 main stream, other values the sub stream
  int32_t Decoder = 0;         // TV-wall decoder device, 0 = none
  int16_t DecoderChanner = 0;  // output of that decoder, -1 = none

  void Clear() { *this = AlarmLinkTarget(); }
  bool Is(int device, int channel) const { return DevID == device && Channel == channel; }
};

// The linkage of one alarm type of a source.
class AlarmLinkKind {
 public:
  static constexpr int16_t kDefaultTimeBefore = 10;
  static constexpr int16_t kDefaultTimeAfter = 60;

  explicit AlarmLinkKind(uint16_t type) : m_type(type) {}
  AlarmLinkKind(const AlarmLinkKind &) = default;
  AlarmLinkKind &operator=(const AlarmLinkKind &) = default;
  ~AlarmLinkKind() { ClearTargets(); }

  uint16_t GetType() const { return m_type; }
  bool IsEmpty() const { return m_targets.empty(); }
  int TargetCount() const { return static_cast<int>(m_targets.size()); }
  bool HasTarget(int device, int channel) const;
  // Another (device, channel) already uses the pane or the decoder output.
  bool IsWindowUsed(int device, int channel, int window) const;
  bool IsDecoderUsed(int device, int channel, int decoder, int decoderChannel) const;

  int FindTarget(int device, int channel, AlarmLinkTarget *out) const;
  int AddTarget(const AlarmLinkTarget &target);
  int UpdateTarget(int device, int channel, const AlarmLinkTarget &target);
  int RemoveTarget(int device, int channel);
  // The walk over the targets: 0 and a copy, -1 when there is none (more).
  int FirstTarget(AlarmLinkTarget *out);
  int NextTarget(AlarmLinkTarget *out);
  void ClearTargets();

  int CopyFrom(const AlarmLinkKind *other);
  AlarmLinkKind *Clone() const;

  int16_t Emap = 0;
  int16_t Capture = 0;
  int16_t Sound = 0;
  int16_t AlarmRecord = 0;
  int16_t TimeBefore = kDefaultTimeBefore;
  int16_t TimeAfter = kDefaultTimeAfter;

 private:
  uint16_t m_type;
  std::vector<AlarmLinkTarget> m_targets;
  size_t m_cursor = 0;
};

// One alarm source: a device's video channel (type 0) or alarm input (1).
class AlarmLinkSource {
 public:
  AlarmLinkSource(int device, int channel, int channelType);
  ~AlarmLinkSource() = default;
  AlarmLinkSource(const AlarmLinkSource &) = delete;
  AlarmLinkSource &operator=(const AlarmLinkSource &) = delete;

  int GetDevId() const { return DevID; }
  int GetChannel() const { return Channel; }
  int GetChannelType() const { return ChannelType; }
  // "device:channel:type", the device as an unsigned decimal.
  std::string Key() const;

  AlarmLinkKind *FindKind(uint16_t type) const;
  // A new record with the defaults, replacing one of the same type.
  AlarmLinkKind *AddKind(uint16_t type);
  // Takes the other's device, channel and kinds; the channel type stays.
  int CopyFrom(const AlarmLinkSource *other);
  AlarmLinkSource *Clone() const;
  void ClearKinds() { m_kinds.clear(); }
  const std::map<uint16_t, std::unique_ptr<AlarmLinkKind>> &Kinds() const { return m_kinds; }

  int32_t DevID;
  int16_t Channel;
  int16_t ChannelType;

 private:
  std::map<uint16_t, std::unique_ptr<AlarmLinkKind>> m_kinds;
};

// Key text of a source, as the store orders its sources.
std::string AlarmSourceKey(int device, int channel, int channelType);
