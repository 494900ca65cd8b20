/*
 * Translates vendor alarm types to the engine's kinds and keeps, per login, one byte per kind and
 * channel with the latest state. Update changes one byte and hands back the whole row; Drop
 * discards a login's rows. Both hold m_mutex while they touch the map.
 */
#include "alarmstate.h"

#include "vendril.h"

namespace netbridge {

int AlarmKindOfVendorType(int32_t vendorType) {
  switch (vendorType) {
    case VENDRIL_ALARM_INPUT:
    case VENDRIL_ALARM_INPUT_EXT:
      return ALARM_KIND_INPUT;
    case VENDRIL_ALARM_MOTION:
      return ALARM_KIND_MOTION;
    case VENDRIL_ALARM_VIDEO_LOSS:
      return ALARM_KIND_VIDEO_LOSS;
    case VENDRIL_ALARM_TAMPER:
      return ALARM_KIND_TAMPERING;
    case VENDRIL_ALARM_DISK_FULL:
      return ALARM_KIND_DISK_FULL;
    // The three disk alarms become one kind and cannot be told apart afterwards.
    case VENDRIL_ALARM_DISK_ERROR:
    case VENDRIL_ALARM_DISK_LOST:
    case VENDRIL_ALARM_DISK_FAULT:
      return ALARM_KIND_DISK_ERROR;
    case VENDRIL_ALARM_OTHER:
      return ALARM_KIND_NETBRIDGE_OTHER;
    default:
      return -1;
  }
}

int AlarmStateTable::rowOf(int kind) {
  if (kind >= ALARM_KIND_INPUT && kind <= ALARM_KIND_DISK_ERROR) return kind;
  // Kinds 0 to 5 are their own row index; kind 8 is moved to row 6 to keep the table dense.
  if (kind == ALARM_KIND_NETBRIDGE_OTHER) return 6;
  return -1;
}

bool AlarmStateTable::Update(int32_t login, int kind, int32_t channel, bool active, Row *row) {
  const int r = rowOf(kind);
  // The device names the channel; a value beyond the row would overrun it.
  if (r < 0 || channel < 0 || channel >= kAlarmStateChannels) return false;
  QMutexLocker lock(&m_mutex);
  auto it = m_rows.find(login);
  if (it == m_rows.end()) it = m_rows.emplace(login, Rows{}).first;  // seven zeroed rows
  it->second[r][channel] = active ? 1 : 0;
  // Copied while the lock is held, so the caller gets one consistent row.
  if (row) *row = it->second[r];
  return true;
}

void AlarmStateTable::Drop(int32_t login) {
  QMutexLocker lock(&m_mutex);
  m_rows.erase(login);
}

}  // namespace netbridge
