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

bool CMediaFile::open(const QString &path) {
  m_file.setFileName(path);
  if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  char head[12] = {};
  const qint64 got = m_file.read(head, sizeof head);
  if (got == qint64(sizeof head) && memcmp(head, "RIFF", 4) == 0 && memcmp(head + 8, "AVI ", 4) == 0) {
    m_file.close();
    return openAvi(path);
  }
  return openRaw();
}

bool CMediaFile::openRaw() {
  m_raw = true;
  if (!m_file.seek(0)) return false;
  std::vector<uint8_t> chunk(kIndexChunkBytes);
  qint64 got = m_file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()));
  if (got <= 0) return false;
  size_t skip = 0;
  if (size_t(got) >= sizeof(kRawHeader) && memcmp(chunk.data(), kRawHeader, sizeof(kRawHeader)) == 0)
    skip = sizeof(kRawHeader);
  if (!IsOwnStream(chunk.data() + skip, size_t(got) - skip)) return false;
  // Indexed a piece at a time: a record file of hours is never held whole.
  CUnitSplitter splitter;
  splitter.feed(chunk.data() + skip, size_t(got) - skip);
  while ((got = m_file.read(reinterpret_cast<char *>(chunk.data()), qint64(chunk.size()))) > 0)
    splitter.feed(chunk.data(), size_t(got));
  if (got < 0) return false;
  for (UnitSpan unit : splitter.finish()) {
    // A unit larger than any picture is damage, and is not read whole.
    if (unit.size > size_t(kMaxUnitBytes)) continue;
    unit.offset += skip;
    m_units.push_back(unit);
  }
  return !m_units.empty();
}

bool CMediaFile::openAvi(const QString &path) {
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(format, nullptr) >= 0;
  const int stream = ok ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
  ok = stream >= 0 && format->streams[stream]->codecpar->codec_id == AV_CODEC_ID_H264;
  if (ok) {
    const AVRational rate = format->streams[stream]->avg_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
      const int fps = static_cast<int>(std::lround(av_q2d(rate)));
      if (fps > 0 && fps <= 240) m_fps = fps;
    }
  }
  // Units copied from an MP4 (avc1) are length-prefixed: the decoder takes
  // start codes, so they are rewritten, the header's parameter sets put
  // before each key picture.
  AVBSFContext *toAnnexB = nullptr;
  if (ok && LengthPrefixed(format->streams[stream]->codecpar)) {
    const AVBitStreamFilter *filter = av_bsf_get_by_name("h264_mp4toannexb");
    ok = filter && av_bsf_alloc(filter, &toAnnexB) >= 0 &&
         avcodec_parameters_copy(toAnnexB->par_in, format->streams[stream]->codecpar) >= 0;
    if (ok) {
      toAnnexB->time_base_in = format->streams[stream]->time_base;
      ok = av_bsf_init(toAnnexB) >= 0;
    }
  }
  bool withoutStartCode = false;
  auto take = [&](const AVPacket *p) {
    if (p->size <= 0 || p->size > kMaxUnitBytes) return;
    if (!StartsWithStartCode(p->data, static_cast<size_t>(p->size))) withoutStartCode = true;
    m_units.push_back(UnitSpan{m_aviBytes.size(), static_cast<size_t>(p->size),
                               (p->flags & AV_PKT_FLAG_KEY) != 0});
    m_aviBytes.insert(m_aviBytes.end(), p->data, p->data + p->size);
  };
  AVPacket *packet = ok ? av_packet_alloc() : nullptr;
  // Takes what the filter has ready; false when it failed.
  auto drain = [&]() {
    int r;
    while ((r = av_bsf_receive_packet(toAnnexB, packet)) >= 0) {
      take(packet);
      av_packet_unref(packet);
    }
    return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
  };
  while (packet && ok && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index != stream || packet->size <= 0) {
      av_packet_unref(packet);
    } else if (!toAnnexB) {
      take(packet);
      av_packet_unref(packet);
    } else {
      ok = av_bsf_send_packet(toAnnexB, packet) >= 0 && drain();
      av_packet_unref(packet);
    }
  }
  if (ok && toAnnexB) ok = av_bsf_send_packet(toAnnexB, nullptr) >= 0 && drain();
  av_packet_free(&packet);
  av_bsf_free(&toAnnexB);
  avformat_close_input(&format);
  if (ok && withoutStartCode) {
    // Without start codes the decoder finds no picture: a silent empty play.
    qCWarning(lcPlayer,
              "%s: H.264 units without start codes and no MP4-form stream header to rewrite "
              "them from; file refused",
              qUtf8Printable(path));
    ok = false;
  }
  if (!ok) m_units.clear();
  return ok && !m_units.empty();
}

bool CMediaFile::isKey(int index) const {
  return index >= 0 && index < unitCount() && m_units[static_cast<size_t>(index)].key;
}

const uint8_t *CMediaFile::unitData(int index, size_t *size) {
  if (index < 0 || index >= unitCount()) return nullptr;
  const UnitSpan &unit = m_units[static_cast<size_t>(index)];
  if (!m_raw) {
    *size = unit.size;
    return m_aviBytes.data() + unit.offset;
  }
  if (index != m_unitRead) {
    // A file cut short since it was indexed reads short here: the unit is
    // not there any more.
    m_unitRead = -1;
    m_unitBytes.resize(unit.size);
    if (!m_file.seek(qint64(unit.offset)) ||
        m_file.read(reinterpret_cast<char *>(m_unitBytes.data()), qint64(unit.size)) !=
            qint64(unit.size)) {
      qCWarning(lcPlayer, "%s: unit %d of %d can no longer be read; the file was cut short",
                qUtf8Printable(m_file.fileName()), index, unitCount());
      return nullptr;
    }
    m_unitRead = index;
  }
  *size = unit.size;
  return m_unitBytes.data();
}

int CMediaFile::keyBefore(int index) const {
  for (int i = std::min(index, unitCount() - 1); i >= 0; --i)
    if (isKey(i)) return i;
  return 0;
}

}  // namespace player
