#pragma once
// A local file opened for playback: raw H.264 (with or without the 5-byte
// "264DV" header) or AVI, indexed into access units up front so that
// position, seeking and stepping work by unit number.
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

  ~CMediaFile();
  bool open(const QString &path);
  int unitCount() const { return static_cast<int>(m_units.size()); }
  int fps() const { return m_fps; }
  bool isKey(int index) const;
  // Bytes of unit `index`; valid while the file is open.
  const uint8_t *unitData(int index, size_t *size) const;
  // Last key unit at or before `index` (0 when there is none).
  int keyBefore(int index) const;

 private:
  bool openRaw();
  bool openAvi(const QString &path);

  QFile m_file;
  const uint8_t *m_mapped = nullptr;
  size_t m_mappedSize = 0;
  std::vector<UnitSpan> m_units;
  // AVI units are read into memory; raw units point into the mapped file.
  std::vector<uint8_t> m_aviBytes;
  int m_fps = kDefaultFps;
};

}  // namespace player
