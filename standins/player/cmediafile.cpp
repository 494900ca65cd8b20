#include "cmediafile.h"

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
  closeFormat();
  av_bsf_free(&m_toAnnexB);
  av_packet_free(&m_packet);
}

void CMediaFile::closeFormat() {
  if (m_format) avformat_close_input(&m_format);
}

bool CMediaFile::open(const QString &path) {
  m_file.setFileName(path);
  if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  char head[12] = {};
  const qint64 got = m_file.read(head, sizeof head);
  if (got == qint64(sizeof head) && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "AVI ", 4) == 0)
    return openAvi(path);
  return openRaw();
}

bool CMediaFile::openRaw() {
  m_raw = true;
  if (!m_file.seek(0)) return false;
  std::vector<uint8_t> chunk(kIndexChunkBytes);
  const qint64 got = m_file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()));
  if (got <= 0) return false;
  const size_t size = size_t(got);
  if (size >= sizeof(kRawHeader) && memcmp(chunk.data(), kRawHeader, sizeof(kRawHeader)) == 0)
    m_rawSkip = sizeof(kRawHeader);
  if (!IsOwnStream(chunk.data() + m_rawSkip, size - m_rawSkip)) return false;
  // A stream of ours has a picture early on; the rest is indexed later.
  CUnitSplitter splitter;
  splitter.feed(chunk.data() + m_rawSkip, size - m_rawSkip);
  return splitter.foundPicture();
}

bool CMediaFile::index(const std::atomic<bool> *cancel) {
  if (m_indexed) return true;
  m_index.clear();
  m_unitRead = -1;
  m_unitConverted = -2;
  const bool ok = m_raw ? indexRaw(cancel) : indexAvi(cancel);
  m_indexed = ok && m_index.count() > 0;
  if (!ok) m_index.clear();
  return m_indexed;
}

bool CMediaFile::indexRaw(const std::atomic<bool> *cancel) {
  if (!m_file.seek(qint64(m_rawSkip))) return false;
  // Indexed a piece at a time: a record file of hours is never held whole.
  std::vector<uint8_t> chunk(kIndexChunkBytes);
  std::vector<UnitSpan> units;
  auto keep = [&] {
    for (const UnitSpan &unit : units) {
      // A unit larger than any picture is damage, and is not read whole.
      if (unit.size > size_t(kMaxUnitBytes)) continue;
      m_index.append(unit.offset + m_rawSkip, uint32_t(unit.size), unit.key);
    }
    units.clear();
  };
  CUnitSplitter splitter;
  qint64 got;
  while ((got = m_file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()))) > 0) {
    if (cancel && *cancel) return false;
    splitter.feed(chunk.data(), size_t(got));
    splitter.take(&units);
    keep();
  }
  if (got < 0) return false;
  units = splitter.finish();
  keep();
  return true;
}

bool CMediaFile::openAvi(const QString &path) {
  if (avformat_open_input(&m_format, path.toUtf8().constData(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(m_format, nullptr) >= 0;
  m_stream = ok ? av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  ok = m_stream >= 0 && m_format->streams[m_stream]->codecpar->codec_id == AV_CODEC_ID_H264;
  const AVStream *stream = ok ? m_format->streams[m_stream] : nullptr;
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
    qCWarning(lcPlayer,
              "%s: H.264 units without start codes and no MP4-form stream header to rewrite "
              "them from; file refused",
              qUtf8Printable(path));
    ok = false;
  }
  if (!ok || !m_packet) closeFormat();
  return ok && m_packet;
}

bool CMediaFile::aviStartsWithStartCode() {
  while (av_read_frame(m_format, m_packet) >= 0) {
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
  if (!m_format) return false;
  // The file's own index names where each unit's chunk begins: eight bytes
  // of chunk header ("00dc" and the size), then the unit.
  constexpr int kChunkHeader = 8;
  AVStream *stream = m_format->streams[m_stream];
  const int entries = avformat_index_get_entries_count(stream);
  bool headersFound = false;
  bool allKey = true;
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry *e = avformat_index_get_entry(stream, i);
    if (e->size <= 0 || e->size > kMaxUnitBytes) continue;
    if (!headersFound) {
      uint8_t h[kChunkHeader] = {};
      headersFound = m_file.seek(e->pos) &&
                     m_file.read(reinterpret_cast<char *>(h), kChunkHeader) == kChunkHeader &&
                     h[2] == 'd' && (h[3] == 'c' || h[3] == 'b') &&
                     (uint32_t(h[4]) | uint32_t(h[5]) << 8 | uint32_t(h[6]) << 16 |
                      uint32_t(h[7]) << 24) == uint32_t(e->size);
      if (!headersFound) break;
    }
    const bool key = (e->flags & AVINDEX_KEYFRAME) != 0;
    allKey = allKey && key;
    m_index.append(uint64_t(e->pos) + kChunkHeader, uint32_t(e->size), key);
  }
  // Without an index of its own (a clip cut short) the demuxer keeps only
  // the units it has read so far, every one called a key: the units are
  // then found by reading the file through, their key flags with them.
  if (!headersFound || allKey) {
    m_index.clear();
    const int streamIndex = m_stream;
    const QString path = m_file.fileName();
    closeFormat();
    if (avformat_open_input(&m_format, path.toUtf8().constData(), nullptr, nullptr) < 0)
      return false;
    while (av_read_frame(m_format, m_packet) >= 0) {
      if (cancel && *cancel) {
        av_packet_unref(m_packet);
        closeFormat();
        return false;
      }
      if (m_packet->stream_index == streamIndex && m_packet->size > 0 &&
          m_packet->size <= kMaxUnitBytes && m_packet->pos >= 0)
        m_index.append(uint64_t(m_packet->pos), uint32_t(m_packet->size),
                       (m_packet->flags & AV_PKT_FLAG_KEY) != 0);
      av_packet_unref(m_packet);
    }
  }
  closeFormat();
  return true;
}

bool CMediaFile::readAt(uint64_t offset, size_t size) {
  m_readBytes.resize(size);
  return m_file.seek(qint64(offset)) &&
         m_file.read(reinterpret_cast<char *>(m_readBytes.data()), qint64(size)) == qint64(size);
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
  if (!m_indexed || index < 0 || index >= unitCount()) return nullptr;
  if (index != m_unitRead) {
    const UnitSpan unit = m_index.at(index);
    // A file cut short since it was indexed reads short here: the unit is
    // not there any more.
    m_unitRead = -1;
    if (!readAt(unit.offset, unit.size)) {
      qCWarning(lcPlayer, "%s: unit %d of %d can no longer be read; the file was cut short",
                qUtf8Printable(m_file.fileName()), index, unitCount());
      return nullptr;
    }
    toAnnexB(unit.key, index != m_unitConverted + 1);
    m_unitRead = m_unitConverted = index;
  }
  *size = m_unitBytes.size();
  return m_unitBytes.data();
}

size_t CMediaFile::bytesHeld() const {
  return m_index.bytesHeld() + m_readBytes.capacity() + m_unitBytes.capacity();
}

}  // namespace player
