#pragma once
// A local file opened for playback: raw H.264 (with or without the 5-byte
// "264DV" header) or AVI, indexed into access units up front so that
// position, seeking and stepping work by unit number.
//
// A raw file is read through plain reads, never mapped: another process
// may cut it short or replace it while it plays (a disk clean-up, a copy
// over it, a share that shrinks), and a unit that is no longer there is
// then a failed read, not a fault of the whole process.
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

#include "h264units.h"

namespace player {

class CMediaFile {
 public:
  static constexpr char kRawHeader[5] = {'2', '6', '4', 'D', 'V'};
  static constexpr int kDefaultFps = 25;

  bool open(const QString &path);
  int unitCount() const { return static_cast<int>(m_units.size()); }
  int fps() const { return m_fps; }
  bool isKey(int index) const;
  // Bytes of unit `index`, valid until the next call (one reader at a
  // time); null when the file no longer holds them.
  const uint8_t *unitData(int index, size_t *size);
  // Last key unit at or before `index` (0 when there is none).
  int keyBefore(int index) const;

 private:
  bool openRaw();
  bool openAvi(const QString &path);

  QFile m_file;
  std::vector<UnitSpan> m_units;
  // AVI units are read into memory; raw units are read from the file when
  // asked for, the last one kept.
  std::vector<uint8_t> m_aviBytes;
  bool m_raw = false;
  std::vector<uint8_t> m_unitBytes;
  int m_unitRead = -1;
  int m_fps = kDefaultFps;
};

}  // namespace player
