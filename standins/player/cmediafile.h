#pragma once
// A local file opened for playback: raw H.264 (with or without the 5-byte
// "264DV" header) or AVI, indexed into access units so that position,
// seeking and stepping work by unit number.
//
// Opening only looks at the file's beginning (and an AVI's own index), so
// that whoever opens it is never held up by its size. An AVI is indexed by
// `index` on the thread that plays it; a raw file is indexed on a thread of
// its own (`startIndexing`), its units playable as soon as they are found,
// so that the first picture of a file of any size comes at once. Units are
// read from the file as they are played, never held whole.
//
// Every read of the file, an AVI demuxer's included, goes through one
// CFileReader: a file cut short or replaced while it plays (a disk
// clean-up, a copy over it, a share that shrinks) reads short, and a read
// that keeps failing (EIO from a failing disk) is the file's fault, kept
// with its errno, never taken as the file's end or as damage.
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "cfilereader.h"
#include "cformatinput.h"
#include "playapi.h"
#include "unitindex.h"

struct AVBSFContext;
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

  // Takes the file when its beginning is one this player plays; else
  // `fault` says why.
  bool open(const QString &path);
  // Finds every unit of an opened file on the caller's thread; stops early
  // (false) once `cancel` is set. False too when the file holds no unit.
  bool index(const std::atomic<bool> *cancel = nullptr);
  // A raw file: indexes it on a thread of its own, its units there as they
  // are found. Once only; an AVI is indexed by `index`.
  bool indexesBehind() const { return m_raw; }
  void startIndexing();
  // Every unit has been found (or the indexing ended at a fault).
  bool indexed() const;
  // Waits up to `ms` for more than `count` units or the index's end.
  void waitForUnits(int count, int ms) const;
  // The share of the file played before unit `index`: by units once every
  // unit is known, by bytes until then.
  float positionOf(int index) const;
  // The unit at `position` (0-1); -1 while the index has not reached it.
  int unitAt(float position) const;
  QString path() const { return m_path; }
  int unitCount() const;
  int fps() const { return m_fps; }
  bool isKey(int index) const;
  // Bytes of unit `index`, valid until the next call (one reader at a
  // time); null when the file no longer holds them or cannot be read.
  const uint8_t *unitData(int index, size_t *size);
  // Last key unit at or before `index` (0 when there is none).
  int keyBefore(int index) const;
  // What the file holds in memory: its index and its read buffers.
  size_t bytesHeld() const;
  // Why the file was refused, or why it could not be read to its end.
  playapi::FileFault fault() const;

 private:
  bool openRaw();
  bool openAvi();
  bool indexRaw(const std::atomic<bool> *cancel);
  bool indexAvi(const std::atomic<bool> *cancel);
  // Ends the indexing thread, if any.
  void stopIndexing();
  // The first video packet, as it will be played, begins with a start code.
  bool aviStartsWithStartCode();
  // Up to `size` bytes at `offset` (see CFileReader::readAt); once the
  // read keeps failing, -1 and the fault is kept.
  ssize_t readAt(uint64_t offset, uint8_t *data, size_t size);
  bool unreadable() const;
  // Keeps the first fault; an unreadable file is logged once.
  void setFault(playapi::FileFaultCause cause, int error);
  // m_readBytes as the decoder takes them, into m_unitBytes.
  bool toAnnexB(bool key, bool afterJump);

  QString m_path;
  CFileReader m_file;
  uint64_t m_size = 0;  // at open
  bool m_raw = false;
  size_t m_rawSkip = 0;  // the "264DV" header before a raw stream
  int m_fps = kDefaultFps;

  // The index, read by the playing thread and the caller's while the
  // indexing thread adds to it.
  mutable std::mutex m_indexLock;
  mutable std::condition_variable m_indexGrown;
  CUnitIndex m_index;
  bool m_indexed = false;
  uint64_t m_indexedBytes = 0;  // how far into the file the units are known
  std::thread m_indexer;
  std::atomic<bool> m_stopIndexing{false};
  playapi::FileFault m_fault{playapi::kFileSound, 0};

  // An AVI's demuxer, from open until it is indexed, and the rewrite of
  // length-prefixed units into start-code form, kept while it plays.
  CFormatInput m_input{
      [this](uint64_t offset, uint8_t *data, size_t size) { return readAt(offset, data, size); },
      [this] { return m_file.size(); }};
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
