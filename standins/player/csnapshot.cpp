/*
 * Converts one planar YUV 4:2:0 picture to packed RGB at its own size, encodes it in memory, and
 * only then hands the finished bytes to the file writer. Each failure before that last step
 * returns false with *error still 0, so a nonzero value can come only from the write.
 */
#include "csnapshot.h"

#include <QBuffer>
#include <QImage>
#include <QString>

#include "zscalerimage.h"
#include "zwritefault.h"

namespace player {

bool writeSnapshot(const Picture &picture, const std::string &path, bool jpeg, int *error) {
  if (error) *error = 0;
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || picture.i420.size() < i420Size(w, h)) return false;
  QImage image = ScalerImage(w, h, QImage::Format_RGB888);
  if (image.isNull()) return false;
  SwsContext *scaler = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGB24,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  SetScalerSourceColour(scaler, picture.fullRange, picture.bt709);
  // Chroma sizes round up so that an odd width or height keeps its last column or row: 5x3 gives
  // 3x2 chroma planes, the second plane starting at byte 15 and the third at 21.
  const int cw = (w + 1) / 2, ch = (h + 1) / 2;
  const uint8_t *src[3] = {picture.i420.data(), picture.i420.data() + size_t(w) * h,
                           picture.i420.data() + size_t(w) * h + size_t(cw) * ch};
  const int srcLines[3] = {w, cw, cw};
  uint8_t *dst[1] = {image.bits()};
  // Rows may be padded, so the stride is asked of the image and not taken as 3 * w.
  const int dstLines[1] = {static_cast<int>(image.bytesPerLine())};
  sws_scale(scaler, src, srcLines, 0, h, dst, dstLines);
  sws_freeContext(scaler);
  // Made in memory first: the picture writer checks neither the flush nor
  // the close, and a full disk would leave an empty file taken as a picture.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) ||
      !image.save(&buffer, jpeg ? "JPEG" : "BMP", jpeg ? 90 : -1))
    return false;
  return zplatform::writeWholeFile(QString::fromLocal8Bit(path.c_str()), bytes.constData(),
                                   size_t(bytes.size()), error) == zplatform::WriteFault::None;
}

}  // namespace player
