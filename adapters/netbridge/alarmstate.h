#pragma once
// Alarm translation of the Netbridge adapter: vendor alarm types to AlarmKind
// and the per-login table of current alarm states, one 32-byte row per kind.
#include <QMutex>
#include <array>
#include <cstdint>
#include <map>

#include "kvarapi.h"

namespace netbridge {

// AlarmKind of a vendor alarm type, or -1 when the type is not reported.
int AlarmKindOfVendorType(int32_t vendorType);

// The table of every logged-in device's alarm states. Safe from several
// threads: reports arrive on Vendril's threads, logouts on the engine's.
class AlarmStateTable {
 public:
  static constexpr int kRows = 7;  // AlarmKind 0, 1, 2, 3, 4, 5, 8
  typedef std::array<uint8_t, kAlarmStateChannels> Row;

  // Records the state of `channel` for `kind` of `login` and copies the whole
  // row of that kind into `row`. False (table unchanged) when the kind has no
  // row or the channel lies outside the 32-byte row.
  bool Update(int32_t login, int kind, int32_t channel, bool active, Row *row);
  // Forgets the states of `login`.
  void Drop(int32_t login);

 private:
  typedef std::array<Row, kRows> Rows;
  static int rowOf(int kind);

  QMutex m_mutex;
  std::map<int32_t, Rows> m_rows;
};

}  // namespace netbridge
