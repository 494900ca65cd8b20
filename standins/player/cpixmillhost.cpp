/*
 * Loads the Pixmill plug-in, runs its decoder and packs decoded planes into tight I420. While a
 * decode or flush runs, the caller's sink sits in a thread-local that the plug-in's callback
 * reads. The sink sees borrowed planes, which copyTight() can move into a buffer lent by
 * CScratchPictures. The loaded exports and those buffers are shared by the whole process.
 */
#include "cpixmillhost.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <cstring>
#include <mutex>

#include "playerlog.h"
#include "zdynlib.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace player {

namespace {

// Pixmill's frame callback has no user pointer; the sink of the decode
// running on this thread is found here.
thread_local const CVideoDecoder::Sink *t_sink = nullptr;

void onFrame(PxFrame *frame) {
  if (t_sink && frame) (*t_sink)(*frame);
}

// Asks the dynamic linker which module holds onFrame, so the folder does not depend on the working
// directory; empty when the linker cannot tell.
QString ownFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void *>(&onFrame), &info) || !info.dli_fname) return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

}  // namespace

// Odd sides round the chroma planes up: 5x3 takes 15 bytes of Y and twice 3 * 2 of chroma, 27 in
// all.
size_t i420Size(int width, int height) {
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  return w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
}

bool isReadable(const PxFrame &frame) {
  const int w = frame.width, h = frame.height;
  if (w <= 0 || h <= 0) return false;
  const int widths[3] = {w, (w + 1) / 2, (w + 1) / 2};
  for (int i = 0; i < 3; ++i)
    if (!frame.planes[i] || frame.lineSizes[i] < widths[i]) return false;
  return true;
}

bool isTightBlock(const PxFrame &frame) {
  if (!isReadable(frame)) return false;
  const int w = frame.width, h = frame.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  // For 4x2 that puts U at byte 8 and V at byte 10.
  return frame.lineSizes[0] == w && frame.lineSizes[1] == cw && frame.lineSizes[2] == cw &&
         frame.planes[1] == frame.planes[0] + static_cast<ptrdiff_t>(w) * h &&
         frame.planes[2] == frame.planes[1] + static_cast<ptrdiff_t>(cw) * ch;
}

void describe(const PxFrame &frame, Picture *picture) {
  picture->width = frame.width;
  picture->height = frame.height;
  picture->stamp = pxJoinStamp(frame.stampHigh, frame.stampLow);
  picture->fullRange = (frame.flags & kPxFlagFullRange) != 0;
  picture->bt709 = (frame.flags & kPxFlagBt709) != 0;
}

bool copyTight(const PxFrame &frame, Picture *picture) {
  if (!isReadable(frame)) return false;
  const int w = frame.width, h = frame.height;
  const int widths[3] = {w, (w + 1) / 2, (w + 1) / 2};
  const int heights[3] = {h, (h + 1) / 2, (h + 1) / 2};
  describe(frame, picture);
  picture->i420.resize(i420Size(w, h));
  uint8_t *dst = picture->i420.data();
  if (isTightBlock(frame)) {
    memcpy(dst, frame.planes[0], picture->i420.size());
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    // A plane whose rows are already tight (640x360 is) goes in one copy.
    if (frame.lineSizes[i] == widths[i]) {
      const size_t bytes = static_cast<size_t>(widths[i]) * static_cast<size_t>(heights[i]);
      memcpy(dst, frame.planes[i], bytes);
      dst += bytes;
      continue;
    }
    // Padding is skipped row by row: rows of 6 in lines of 8 are read at 0, 8, 16 and written at
    // 0, 6, 12.
    for (int y = 0; y < heights[i]; ++y) {
      memcpy(dst, frame.planes[i] + static_cast<ptrdiff_t>(y) * frame.lineSizes[i],
             static_cast<size_t>(widths[i]));
      dst += widths[i];
    }
  }
  return true;
}

CScratchPictures &CScratchPictures::instance() {
  // Never destroyed: ports still playing when the program ends are closed by
  // their own static teardown, which may come after this one's, and their
  // decode threads take and give buffers until they are joined there.
  static CScratchPictures *const pictures = new CScratchPictures;
  return *pictures;
}

std::unique_ptr<Picture> CScratchPictures::take() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_idle.empty()) {
      // Comes with its old size and samples; copyTight() overwrites them, without allocating when
      // the capacity suffices.
      std::unique_ptr<Picture> picture = std::move(m_idle.back());
      m_idle.pop_back();
      return picture;
    }
  }
  return std::make_unique<Picture>();
}

void CScratchPictures::give(std::unique_ptr<Picture> picture) {
  if (!picture) return;
  std::lock_guard<std::mutex> guard(m_lock);
  // Past kMaxIdle the picture is freed instead, so a burst of use does not hold its memory for
  // good.
  if (m_idle.size() < kMaxIdle) m_idle.push_back(std::move(picture));
}

size_t CScratchPictures::idle() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_idle.size();
}

const PixmillExports &pixmill() {
  static PixmillExports exports;
  static std::once_flag once;
  // Ports' threads may arrive together: one loads, the others wait. A failed load leaves both
  // pointers null and is not tried again.
  std::call_once(once, [] {
    const QString path = ownFolder() + QStringLiteral("/libPixmill.so");
    QString error;
    void *handle = zplatform::loadLibrary(path, &error);
    if (!handle) {
      qCWarning(lcPlayer) << "no decoder plug-in:" << error;
      return;
    }
    exports.createDecoder =
        reinterpret_cast<PxCreateAVDecoderFn>(zplatform::resolveSymbol(handle, "CreateAVDecoder"));
    exports.createImage =
        reinterpret_cast<PxCreatePxImageFn>(zplatform::resolveSymbol(handle, "CreatePxImage"));
  });
  return exports;
}

CVideoDecoder::~CVideoDecoder() { close(); }

bool CVideoDecoder::open() {
  close();
  const PixmillExports &px = pixmill();
  if (!px.createDecoder || px.createDecoder(&m_decoder) != 0 || !m_decoder) return false;
  int codecId = AV_CODEC_ID_H264;
  m_decoder->SetParam(kPxParamCodecId, &codecId, 0);
  PxMediaParams params{};
  params.frameCallback = onFrame;
  if (m_decoder->Open(&params) != 0) {
    // Given up at once, so isOpen() stays false and decode() and flush() do nothing.
    m_decoder->Release();
    m_decoder = nullptr;
    return false;
  }
  return true;
}

void CVideoDecoder::decode(const uint8_t *data, size_t size, int64_t stamp, const Sink &sink) {
  // The packet's size field is 32-bit: a larger unit is dropped whole, without a call to the sink.
  if (!m_decoder || size > static_cast<size_t>(INT32_MAX)) return;
  PxPacket in{data, static_cast<int32_t>(size), 0, 0};
  pxSplitStamp(stamp, &in.stampHigh, &in.stampLow);
  PxFrame out{};
  out.wantOutput = 1;
  // The sink may be the caller's local, so this pointer must not outlast the Decode() call.
  t_sink = &sink;
  m_decoder->Decode(&in, &out);
  t_sink = nullptr;
}

void CVideoDecoder::flush(const Sink *sink) {
  if (!m_decoder) return;
  PxFrame out{};
  // A seek or input reset passes no sink and drops the held pictures; a file's end passes one to
  // show them.
  out.wantOutput = sink ? 1 : 0;
  t_sink = sink;
  m_decoder->Flush(&out);
  t_sink = nullptr;
}

// Can be repeated, as open() and the destructor rely on. The port's thread copies its kept picture
// out first, since those planes belong to the decoder.
void CVideoDecoder::close() {
  if (m_decoder) m_decoder->Release();
  m_decoder = nullptr;
}

}  // namespace player
