#pragma once
// A local file opened for playback: raw H.264 (with or without the 5-byte
// "264DV" header) or AVI, indexed into access units so that position,
// seeking and stepping work by unit number.
//
// Opening only looks at the file's beginning (and an AVI's own index), so
// that whoever opens it is never held up by its size; `index` does the
// rest, on the thread that plays it. Units are read from the file as they
// are played, never held whole.
//
// The file is read through plain reads, never mapped: another process may
// cut it short or replace it while it plays (a disk clean-up, a copy over
// it, a share that shrinks), and a unit that is no longer there is then a
// failed read, not a fault of the whole process.
#include <QFile>
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

#include "unitindex.h"

struct AVBSFContext;
struct AVFormatContext;
struct AVPacket;

namespace player {

class CMediaFile {
 public:
  static constexpr char kRawHeader[5] = {'2', '6', '4', 'D', 'V'};
  static constexpr int kDefaultFps = 25;

  CMediaFile() = default;
  CMediaFile(const CMediaFile &) = delete;
  CMediaFile &operator=(const CMediaFile &) = delete;
  ~CMediaFile();

  // Takes the file when its beginning is one this player plays.
  bool open(const QString &path);
  // Finds the units of an opened file; stops early (false) once `cancel`
  // is set. False too when the file holds no unit.
  bool index(const std::atomic<bool> *cancel = nullptr);
  bool indexed() const { return m_indexed; }
  QString path() const { return m_file.fileName(); }
  int unitCount() const { return m_index.count(); }
  int fps() const { return m_fps; }
  bool isKey(int index) const { return m_index.isKey(index); }
  // Bytes of unit `index`, valid until the next call (one reader at a
  // time); null when the file no longer holds them.
  const uint8_t *unitData(int index, size_t *size);
  // Last key unit at or before `index` (0 when there is none).
  int keyBefore(int index) const { return m_index.keyBefore(index); }
  // What the file holds in memory: its index and its read buffers.
  size_t bytesHeld() const;

 private:
  bool openRaw();
  bool openAvi(const QString &path);
  bool indexRaw(const std::atomic<bool> *cancel);
  bool indexAvi(const std::atomic<bool> *cancel);
  // The first video packet, as it will be played, begins with a start code.
  bool aviStartsWithStartCode();
  // `size` bytes at `offset` into m_readBytes; false when the file is shorter.
  bool readAt(uint64_t offset, size_t size);
  // m_readBytes as the decoder takes them, into m_unitBytes.
  bool toAnnexB(bool key, bool afterJump);
  void closeFormat();

  QFile m_file;
  CUnitIndex m_index;
  bool m_indexed = false;
  bool m_raw = false;
  size_t m_rawSkip = 0;  // the "264DV" header before a raw stream
  int m_fps = kDefaultFps;
  // An AVI's demuxer, from open until it is indexed, and the rewrite of
  // length-prefixed units into start-code form, kept while it plays.
  AVFormatContext *m_format = nullptr;
  int m_stream = -1;
  AVBSFContext *m_toAnnexB = nullptr;
  AVPacket *m_packet = nullptr;
  std::vector<uint8_t> m_readBytes;
  std::vector<uint8_t> m_unitBytes;
  int m_unitRead = -1;
  // The unit the rewrite took last; any other but the next one is a jump.
  int m_unitConverted = -2;
};

}  // namespace player
