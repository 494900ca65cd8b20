/*
 * Holds, copies and looks up the linkage of alarm sources in memory. A source owns its records in
 * a map by alarm type, and each record keeps its targets in a vector searched by device and
 * channel. FindKind() and AddKind() return pointers the source still owns, while Clone() hands a
 * new object to the caller. The target walk has one cursor per record, so two walks over the same
 * record disturb each other.
 */
#include "alarmlinkkind.h"

#include <new>

bool AlarmLinkKind::HasTarget(int device, int channel) const {
  for (const AlarmLinkTarget &t : m_targets)
    if (t.Is(device, channel)) return true;
  return false;
}

bool AlarmLinkKind::IsWindowUsed(int device, int channel, int window) const {
  // The target asked about is left out, so keeping its own pane is no clash: with only (5, 0) on
  // pane 3, asking for (5, 0) gives false and for (5, 1) true.
  for (const AlarmLinkTarget &t : m_targets)
    if (!t.Is(device, channel) && t.window == window) return true;
  return false;
}

bool AlarmLinkKind::IsDecoderUsed(int device, int channel, int decoder, int decoderChannel) const {
  for (const AlarmLinkTarget &t : m_targets)
    if (!t.Is(device, channel) && t.Decoder == decoder && t.DecoderChanner == decoderChannel)
      return true;
  return false;
}

int AlarmLinkKind::FindTarget(int device, int channel, AlarmLinkTarget *out) const {
  for (const AlarmLinkTarget &t : m_targets) {
    if (!t.Is(device, channel)) continue;
    if (out) *out = t;
    return 0;
  }
  return -1;
}

int AlarmLinkKind::AddTarget(const AlarmLinkTarget &target) {
  m_targets.push_back(target);
  return 0;
}

int AlarmLinkKind::UpdateTarget(int device, int channel, const AlarmLinkTarget &target) {
  for (AlarmLinkTarget &t : m_targets) {
    if (!t.Is(device, channel)) continue;
    // The whole target is replaced, device and channel included, so it may answer to another pair
    // afterwards.
    t = target;
    return 0;
  }
  return -1;
}

int AlarmLinkKind::RemoveTarget(int device, int channel) {
  for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
    if (!it->Is(device, channel)) continue;
    m_targets.erase(it);
    return 0;
  }
  return -1;
}

int AlarmLinkKind::FirstTarget(AlarmLinkTarget *out) {
  m_cursor = 0;
  if (m_targets.empty()) return -1;
  if (out) *out = m_targets.front();
  return 0;
}

int AlarmLinkKind::NextTarget(AlarmLinkTarget *out) {
  // With two targets the cursor goes 0, 1, then 2, the size; parked there, it keeps further calls
  // returning -1.
  if (m_cursor + 1 >= m_targets.size()) {
    m_cursor = m_targets.size();
    return -1;
  }
  ++m_cursor;
  if (out) *out = m_targets[m_cursor];
  return 0;
}

void AlarmLinkKind::ClearTargets() {
  m_targets.clear();
  m_cursor = 0;
}

int AlarmLinkKind::CopyFrom(const AlarmLinkKind *other) {
  if (!other) return -1;
  // The assignment takes over the alarm type and the other's cursor as well, hence the reset
  // below.
  if (other != this) *this = *other;
  m_cursor = 0;
  return 0;
}

AlarmLinkKind *AlarmLinkKind::Clone() const {
  AlarmLinkKind *copy = new (std::nothrow) AlarmLinkKind(m_type);
  if (copy) copy->CopyFrom(this);
  return copy;
}

std::string AlarmSourceKey(int device, int channel, int channelType) {
  // The unsigned cast keeps a minus sign out of the device part: device -1, channel 0, type 1
  // gives 4294967295:0:1.
  return std::to_string(static_cast<uint32_t>(device)) + ':' + std::to_string(channel) + ':' +
         std::to_string(channelType);
}

AlarmLinkSource::AlarmLinkSource(int device, int channel, int channelType)
    : DevID(device),
      Channel(static_cast<int16_t>(channel)),
      ChannelType(static_cast<int16_t>(channelType)) {}

std::string AlarmLinkSource::Key() const { return AlarmSourceKey(DevID, Channel, ChannelType); }

AlarmLinkKind *AlarmLinkSource::FindKind(uint16_t type) const {
  auto it = m_kinds.find(type);
  return it == m_kinds.end() ? nullptr : it->second.get();
}

AlarmLinkKind *AlarmLinkSource::AddKind(uint16_t type) {
  std::unique_ptr<AlarmLinkKind> &slot = m_kinds[type];
  // An old record is deleted here, so pointers to it that FindKind() gave earlier become invalid.
  slot.reset(new AlarmLinkKind(type));
  return slot.get();
}

int AlarmLinkSource::CopyFrom(const AlarmLinkSource *other) {
  if (!other) return -1;
  if (other == this) return 0;
  m_kinds.clear();
  DevID = other->DevID;
  Channel = other->Channel;
  for (const auto &kind : other->m_kinds) {
    AlarmLinkKind *copy = kind.second->Clone();
    if (copy) m_kinds[kind.first].reset(copy);
  }
  return 0;
}

AlarmLinkSource *AlarmLinkSource::Clone() const {
  AlarmLinkSource *copy = new (std::nothrow) AlarmLinkSource(DevID, Channel, ChannelType);
  if (copy) copy->CopyFrom(this);
  return copy;
}
