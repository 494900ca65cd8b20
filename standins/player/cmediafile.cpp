#include "cmediafile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "playerlog.h"
#include "zframe.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace player {

namespace {
// A unit larger than this is not a picture of any stream this player takes.
constexpr int kMaxUnitBytes = 16 * 1024 * 1024;
// How much of a raw file one read takes while it is indexed.
constexpr size_t kIndexChunkBytes = 1024 * 1024;

// A start code (after the zero bytes Annex B allows before it) and a NAL
// header whose forbidden bit is clear.
bool StartsWithStartCode(const uint8_t *data, size_t size) {
  size_t zeros = 0;
  while (zeros < size && data[zeros] == 0) ++zeros;
  return zeros >= 2 && zeros + 1 < size && data[zeros] == 1 && (data[zeros + 1] & 0x80) == 0;
}

// Raw H.264 begins with a start code; a device's framed stream begins with
// its frame magic. Anything else (MPEG-TS, MP4, Matroska) is another
// container, whose start codes somewhere inside are not units.
bool IsOwnStream(const uint8_t *data, size_t size) {
  if (size >= sizeof zframe::kMagic && memcmp(data, zframe::kMagic, sizeof zframe::kMagic) == 0)
    return true;
  return StartsWithStartCode(data, size);
}

// A stream header in the MP4 form ("avcC", version byte 1): the units are
// length-prefixed and the parameter sets live in the header.
bool LengthPrefixed(const AVCodecParameters *par) {
  return par->extradata && par->extradata_size > 0 && par->extradata[0] == 1;
}
}  // namespace

CMediaFile::~CMediaFile() {
  stopIndexing();
  m_input.close();
  av_bsf_free(&m_toAnnexB);
  av_packet_free(&m_packet);
}

void CMediaFile::setFault(playapi::FileFaultCause cause, int error) {
  {
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (m_fault.cause != playapi::kFileSound) return;
    m_fault = playapi::FileFault{cause, error};
  }
  if (cause == playapi::kFileUnreadable)
    qCWarning(lcPlayer, "%s could not be read: %s", qUtf8Printable(m_path), strerror(error));
}

playapi::FileFault CMediaFile::fault() const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_fault;
}

bool CMediaFile::unreadable() const { return fault().cause == playapi::kFileUnreadable; }

bool CMediaFile::open(const QString &path) {
  m_path = path;
  m_file.setGiveUp(&m_stopIndexing);
  if (const int error = m_file.open(QFile::encodeName(path))) {
    setFault(error == ENOENT || error == ENOTDIR ? playapi::kFileMissing
                                                  : playapi::kFileUnreadable,
             error);
    return false;
  }
  m_size = uint64_t(std::max<int64_t>(0, m_file.size()));
  uint8_t head[12] = {};
  const ssize_t got = readAt(0, head, sizeof head);
  if (got < 0) return false;
  if (got == ssize_t(sizeof head) && memcmp(head, "RIFF", 4) == 0 &&
      memcmp(head + 8, "AVI ", 4) == 0) {
    if (openAvi()) return true;
  } else if (openRaw()) {
    return true;
  }
  // A read that kept failing on the way is the cause, not the file's form.
  setFault(playapi::kFileNotRecord, 0);
  return false;
}

bool CMediaFile::openRaw() {
  m_raw = true;
  std::vector<uint8_t> chunk(kIndexChunkBytes);
  ssize_t got = readAt(0, chunk.data(), chunk.size());
  if (got <= 0) return false;
  size_t size = size_t(got);
  if (size >= sizeof(kRawHeader) && memcmp(chunk.data(), kRawHeader, sizeof(kRawHeader)) == 0)
    m_rawSkip = sizeof(kRawHeader);
  if (!IsOwnStream(chunk.data() + m_rawSkip, size - m_rawSkip)) return false;
  // A stream of ours has a picture early on; the rest is indexed later. A
  // slice counts once the start code after it is seen: a first picture
  // larger than a read is read on, and a file's last one is found at its
  // end.
  CUnitSplitter splitter;
  splitter.feed(chunk.data() + m_rawSkip, size - m_rawSkip);
  uint64_t offset = size;
  while (!splitter.foundPicture() && offset < uint64_t(kMaxUnitBytes) + kIndexChunkBytes) {
    got = readAt(offset, chunk.data(), chunk.size());
    if (got < 0) return false;
    if (got == 0) return !splitter.finish().empty();
    splitter.feed(chunk.data(), size_t(got));
    offset += uint64_t(got);
  }
  return splitter.foundPicture();
}

bool CMediaFile::index(const std::atomic<bool> *cancel) {
  {
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (m_indexed) return m_index.count() > 0;
    if (m_indexer.joinable()) return false;  // indexed behind already
    m_index.clear();
    m_indexedBytes = 0;
  }
  m_unitRead = -1;
  m_unitConverted = -2;
  const bool ok = m_raw ? indexRaw(cancel) : indexAvi(cancel);
  std::lock_guard<std::mutex> guard(m_indexLock);
  if (!ok) {
    m_index.clear();
    return false;
  }
  m_indexed = true;
  m_indexGrown.notify_all();
  return m_index.count() > 0;
}

void CMediaFile::startIndexing() {
  std::lock_guard<std::mutex> guard(m_indexLock);
  if (!m_raw || m_indexed || m_indexer.joinable()) return;
  m_indexer = std::thread([this] {
    indexRaw(&m_stopIndexing);
    std::lock_guard<std::mutex> done(m_indexLock);
    // Stopped early, the file is going: what was found stays as it is.
    m_indexed = true;
    m_indexGrown.notify_all();
  });
}

void CMediaFile::stopIndexing() {
  m_stopIndexing = true;
  if (m_indexer.joinable()) m_indexer.join();
}

bool CMediaFile::indexed() const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_indexed;
}

int CMediaFile::unitCount() const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_index.count();
}

bool CMediaFile::isKey(int index) const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_index.isKey(index);
}

int CMediaFile::keyBefore(int index) const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_index.keyBefore(index);
}

void CMediaFile::waitForUnits(int count, int ms) const {
  std::unique_lock<std::mutex> lock(m_indexLock);
  m_indexGrown.wait_for(lock, std::chrono::milliseconds(ms),
                        [this, count] { return m_indexed || m_index.count() > count; });
}

float CMediaFile::positionOf(int index) const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  const int count = m_index.count();
  if (count == 0) return 0.0f;
  if (m_indexed) return std::min(1.0f, float(index) / float(count));
  if (m_size == 0) return 0.0f;
  const UnitSpan unit = m_index.at(std::min(index, count - 1));
  const uint64_t offset = index < count ? unit.offset : unit.offset + unit.size;
  return std::min(1.0f, float(double(offset) / double(m_size)));
}

int CMediaFile::unitAt(float position) const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  const int count = m_index.count();
  if (m_indexed)
    return count > 0 ? std::clamp(int(position * float(count)), 0, count - 1) : 0;
  const uint64_t offset = uint64_t(double(position) * double(m_size));
  // The unit holding that byte is known once the cut after it is.
  if (count == 0 || offset >= m_indexedBytes) return -1;
  return m_index.unitAtOffset(offset);
}

bool CMediaFile::indexRaw(const std::atomic<bool> *cancel) {
  // Indexed a piece at a time: a record file of hours is never held whole.
  std::vector<uint8_t> chunk(kIndexChunkBytes);
  std::vector<UnitSpan> units;
  // Units found so far join the index together, under its lock.
  auto keep = [&](uint64_t reached) {
    std::lock_guard<std::mutex> guard(m_indexLock);
    for (const UnitSpan &unit : units) {
      // A unit larger than any picture is damage, and is not read whole.
      if (unit.size > size_t(kMaxUnitBytes)) continue;
      m_index.append(unit.offset + m_rawSkip, uint32_t(unit.size), unit.key);
    }
    units.clear();
    m_indexedBytes = std::max(m_indexedBytes, reached);
    m_indexGrown.notify_all();
  };
  CUnitSplitter splitter;
  uint64_t offset = m_rawSkip;
  for (;;) {
    if (cancel && *cancel) return false;
    const ssize_t got = readAt(offset, chunk.data(), chunk.size());
    if (got < 0) break;  // what was found plays; the fault is told at its end
    if (got == 0) {
      units = splitter.finish();
      keep(UINT64_MAX);
      return true;
    }
    offset += uint64_t(got);
    splitter.feed(chunk.data(), size_t(got));
    splitter.take(&units);
    // The last unit cut ends where the one still open begins.
    keep(units.empty() ? 0 : units.back().offset + units.back().size + m_rawSkip);
  }
  return true;
}

bool CMediaFile::openAvi() {
  if (!m_input.open(m_path)) return false;
  AVFormatContext *format = m_input.format();
  bool ok = avformat_find_stream_info(format, nullptr) >= 0;
  m_stream = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  ok = m_stream >= 0 && format->streams[m_stream]->codecpar->codec_id == AV_CODEC_ID_H264;
  const AVStream *stream = ok ? format->streams[m_stream] : nullptr;
  if (ok) {
    const AVRational rate = stream->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
      const int fps = static_cast<int>(std::lround(av_q2d(rate)));
      if (fps > 0 && fps <= 240) m_fps = fps;
    }
  }
  // Units copied from an MP4 (avc1) are length-prefixed: the decoder takes
  // start codes, so they are rewritten as they are read, the header's
  // parameter sets put before each key picture.
  if (ok && LengthPrefixed(stream->codecpar)) {
    const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
    ok = filter && av_bsf_alloc(filter, &m_toAnnexB) >= 0 &&
         avcodec_parameters_copy(m_toAnnexB->par_in, stream->codecpar) >= 0;
    if (ok) {
      m_toAnnexB->time_base_in = stream->time_base;
      ok = av_bsf_init(m_toAnnexB) >= 0;
    }
  }
  m_packet = ok ? av_packet_alloc() : nullptr;
  if (ok && m_packet && !aviStartsWithStartCode()) {
    // Without start codes the decoder finds no picture: a silent empty play.
    if (!unreadable())
      qCWarning(lcPlayer,
                "%s: H.264 units without start codes and no MP4-form stream header to rewrite "
                "them from; file refused",
                qUtf8Printable(m_path));
    ok = false;
  }
  // A file some of whose bytes could not be read (its index, say) is not
  // played as if whole.
  ok = ok && m_packet && !unreadable();
  if (!ok) m_input.close();
  return ok;
}

bool CMediaFile::aviStartsWithStartCode() {
  while (av_read_frame(m_input.format(), m_packet) >= 0) {
    if (m_packet->stream_index != m_stream || m_packet->size <= 0 ||
        m_packet->size > kMaxUnitBytes) {
      av_packet_unref(m_packet);
      continue;
    }
    m_readBytes.assign(m_packet->data, m_packet->data + m_packet->size);
    const bool key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_packet);
    return toAnnexB(key, true) && StartsWithStartCode(m_unitBytes.data(), m_unitBytes.size());
  }
  return false;
}

bool CMediaFile::indexAvi(const std::atomic<bool> *cancel) {
  if (!m_input.format()) return false;
  // The file's own index names where each unit's chunk begins: eight bytes
  // of chunk header ("00dc" and the size), then the unit.
  constexpr int kChunkHeader = 8;
  AVStream *stream = m_input.format()->streams[m_stream];
  const int entries = avformat_index_get_entries_count(stream);
  bool headersFound = false;
  bool allKey = true;
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry *e = avformat_index_get_entry(stream, i);
    if (e->size <= 0 || e->size > kMaxUnitBytes) continue;
    if (!headersFound) {
      uint8_t h[kChunkHeader] = {};
      headersFound = readAt(uint64_t(e->pos), h, kChunkHeader) == kChunkHeader &&
                     h[2] == 'd' && (h[3] == 'c' || h[3] == 'b') &&
                     (uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 |
                      uint32_t(h[7]) << 24) == uint32_t(e->size);
      if (!headersFound) break;
    }
    const bool key = (e->flags & AVINDEX_KEYFRAME) != 0;
    allKey = allKey && key;
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_index.append(uint64_t(e->pos) + kChunkHeader, uint32_t(e->size), key);
  }
  // Without an index of its own (a clip cut short) the demuxer keeps only
  // the units it has read so far, every one called a key: the units are
  // then found by reading the file through, their key flags with them.
  if (!headersFound || allKey) {
    {
      std::lock_guard<std::mutex> guard(m_indexLock);
      m_index.clear();
    }
    const int streamIndex = m_stream;
    if (!m_input.open(m_path)) return false;
    // A read that keeps failing ends this as the file's end would: what was
    // found plays, and the fault is told at its end.
    while (av_read_frame(m_input.format(), m_packet) >= 0) {
      if (cancel && *cancel) {
        av_packet_unref(m_packet);
        m_input.close();
        return false;
      }
      if (m_packet->stream_index == streamIndex && m_packet->size > 0 &&
          m_packet->size <= kMaxUnitBytes && m_packet->pos >= 0) {
        std::lock_guard<std::mutex> guard(m_indexLock);
        m_index.append(uint64_t(m_packet->pos), uint32_t(m_packet->size),
                       (m_packet->flags & AV_PKT_FLAG_KEY) != 0);
      }
      av_packet_unref(m_packet);
    }
  }
  m_input.close();
  return true;
}

ssize_t CMediaFile::readAt(uint64_t offset, uint8_t *data, size_t size) {
  int error = 0;
  const ssize_t got = m_file.readAt(offset, data, size, &error);
  if (got < 0) setFault(playapi::kFileUnreadable, error);
  return got;
}

bool CMediaFile::toAnnexB(bool key, bool afterJump) {
  if (!m_toAnnexB) {
    m_unitBytes.swap(m_readBytes);
    return true;
  }
  // Parameter sets go before a key picture the rewrite has not just passed.
  if (afterJump) av_bsf_flush(m_toAnnexB);
  bool ok = av_new_packet(m_packet, int(m_readBytes.size())) >= 0;
  if (ok) {
    memcpy(m_packet->data, m_readBytes.data(), m_readBytes.size());
    if (key) m_packet->flags |= AV_PKT_FLAG_KEY;
    ok = av_bsf_send_packet(m_toAnnexB, m_packet) >= 0 &&
         av_bsf_receive_packet(m_toAnnexB, m_packet) >= 0 && m_packet->size <= kMaxUnitBytes;
    if (ok) m_unitBytes.assign(m_packet->data, m_packet->data + m_packet->size);
  }
  av_packet_unref(m_packet);
  // A unit the rewrite cannot take is damage: passed on as it is, it
  // decodes to no picture.
  if (!ok) m_unitBytes.swap(m_readBytes);
  return ok;
}

const uint8_t *CMediaFile::unitData(int index, size_t *size) {
  UnitSpan unit;
  {
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (index < 0 || index >= m_index.count()) return nullptr;
    if (index != m_unitRead) unit = m_index.at(index);
  }
  if (index != m_unitRead) {
    m_unitRead = -1;
    m_readBytes.resize(unit.size);
    const ssize_t got = readAt(unit.offset, m_readBytes.data(), unit.size);
    if (got < 0) return nullptr;  // could not be read: the fault is kept and logged
    // A file cut short since it was indexed reads short here: the unit is
    // not there any more.
    if (size_t(got) != unit.size) {
      qCWarning(lcPlayer, "%s: unit %d of %d can no longer be read; the file was cut short",
                qUtf8Printable(m_path), index, unitCount());
      return nullptr;
    }
    toAnnexB(unit.key, index != m_unitConverted + 1);
    m_unitRead = m_unitConverted = index;
  }
  *size = m_unitBytes.size();
  return m_unitBytes.data();
}

size_t CMediaFile::bytesHeld() const {
  std::lock_guard<std::mutex> guard(m_indexLock);
  return m_index.bytesHeld() + m_readBytes.capacity() + m_unitBytes.capacity();
}

}  // namespace player
