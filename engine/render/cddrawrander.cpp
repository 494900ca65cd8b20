#include "cddrawrander.h"

#include <QtGui/QPainter>
#include <algorithm>

#include "cframesink.h"
#include "i420layout.h"
#include "renderlog.h"
#include "zscalerimage.h"

namespace {
// The zoom rectangle clipped to the picture, with even corners so that the
// chroma planes start on a sample; the corner is rounded inwards so no column
// or row of the neighbouring area shows; empty when nothing of it is left.
ZRECT ClipZoom(const ZRECT &zoom, int width, int height) {
  ZRECT r{std::min(zoom.left, zoom.right), std::min(zoom.top, zoom.bottom),
          std::max(zoom.left, zoom.right), std::max(zoom.top, zoom.bottom)};
  r.left = (std::clamp(r.left, 0, width) + 1) & ~1;
  r.top = (std::clamp(r.top, 0, height) + 1) & ~1;
  r.right = std::clamp(r.right, 0, width);
  r.bottom = std::clamp(r.bottom, 0, height);
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return ZRECT{0, 0, 0, 0};
  return r;
}
}  // namespace

DDrawRander::DDrawRander(QObject *parent) : QObject(parent) {}

DDrawRander::~DDrawRander() { ReleaseDirectDraw(); }

int DDrawRander::Init(int id, void *target, int width, int height, bool targetIsWidget) {
  m_id = id;
  // Only a widget names a new target; a re-initialisation after a size
  // change keeps the one it has.
  if (targetIsWidget) {
    m_target = static_cast<QObject *>(target);
    m_targetAlive = m_target;
    m_sink = FrameSinkOf(target);
  }
  m_width = width;
  m_height = height;
  UpdateWindowRect();
  const int result = initDirectDraw();
  qCDebug(lcRender, "initDirectDraw()  %d", result);
  return result;
}

int DDrawRander::initDirectDraw() {
  ReleaseDirectDraw();
  if (!m_sink) return -1;
  if (m_width < 1 || m_height < 1) return -4;
  return 0;
}

void DDrawRander::ReleaseDirectDraw() { m_scaler.Release(); }

int DDrawRander::Release() {
  ReleaseDirectDraw();
  return 0;
}

int DDrawRander::UpdateWindowRect() {
  m_frameSize = m_sink ? m_sink->FrameSize() : QSize();
  m_frameRatio = m_sink ? m_sink->FrameRatio() : 1.0;
  if (m_frameRatio <= 0) m_frameRatio = 1.0;
  // The window rectangle is the pane's own, in the pixels mouse positions
  // (zoom, outline) are given in.
  const QSize pane = (QSizeF(m_frameSize) / m_frameRatio).toSize();
  m_windowRect = ZRECT{0, 0, pane.width(), pane.height()};
  return m_frameSize.isEmpty() ? -1 : 0;
}

void DDrawRander::GetSize(int *width, int *height) {
  if (width) *width = m_windowRect.right - m_windowRect.left;
  if (height) *height = m_windowRect.bottom - m_windowRect.top;
}

int DDrawRander::Render(const uchar *y, const uchar *u, const uchar *v, int width, int height,
                        ZRECT *zoom) {
  if (!y || !u || !v || width < 1 || height < 1) return 0;
  if (width != m_width || height != m_height || !m_sink) {
    Release();
    m_width = width;
    m_height = height;
    if (Init(m_id, nullptr, width, height, false) < 0) return -1;
  }
  // A pane that shows nothing is not converted for.
  if (UpdateWindowRect() < 0) return 0;
  // Scaled once, to the pixels the screen shows.
  const int paneW = m_frameSize.width(), paneH = m_frameSize.height();

  const I420Layout layout{width, height};
  ZRECT source{0, 0, width, height};
  if (zoom) {
    const ZRECT clipped = ClipZoom(*zoom, width, height);
    if (clipped.right > 0) source = clipped;
  }
  const int srcW = source.right - source.left;
  // A picture shrunk to less than half its rows is read every n-th row, as
  // many as still fill the pane (luma and chroma alike, so 4:2:0 stays
  // aligned): the bilinear filter would weigh the others next to nothing,
  // and they are neither fetched from memory nor filtered across.
  const int sourceRows = source.bottom - source.top;
  const int rowStep = sourceRows >= 2 * paneH + 4 ? sourceRows / paneH : 1;
  const int srcH = sourceRows / rowStep;
  // An odd output width makes the scaler interpolate chroma for every pixel
  // on its plain C path, several times slower than for an even width: such
  // a pane is scaled one column narrower and its last column repeated.
  const int scaledW = paneW > 1 ? paneW & ~1 : paneW;
  // The scaler writes whole blocks past a row's end: only a padded picture
  // of our own takes them (writing into a shared one would detach it into an
  // unpadded copy).
  if (m_back.size() != QSize(paneW, paneH) || m_back.format() != QImage::Format_RGB32 ||
      m_back.bytesPerLine() != ScalerRowBytes(paneW, 4) || !m_back.isDetached())
    m_back = ScalerImage(paneW, paneH, QImage::Format_RGB32);
  if (m_back.isNull()) return 0;
  m_back.setDevicePixelRatio(m_frameRatio);

  const int cw = layout.chromaWidth();
  const uint8_t *planes[3] = {y + ptrdiff_t(source.top) * width + source.left,
                              u + ptrdiff_t(source.top / 2) * cw + source.left / 2,
                              v + ptrdiff_t(source.top / 2) * cw + source.left / 2};
  const int strides[3] = {width * rowStep, cw * rowStep, cw * rowStep};
  if (!m_scaler.Convert(planes, strides, srcW, srcH, m_back.bits(), int(m_back.bytesPerLine()),
                        scaledW, paneH, m_colour))
    return 0;
  if (scaledW < paneW) {
    for (int row = 0; row < paneH; ++row) {
      auto *line = reinterpret_cast<QRgb *>(m_back.scanLine(row));
      line[paneW - 1] = line[paneW - 2];
    }
  }
  if (m_drawOn) DrawRectangle(m_back);

  m_last = m_back;
  m_sink->SwapFrame(m_back);
  return 0;
}

int DDrawRander::RenderLast() {
  if (m_last.isNull() || !m_sink || UpdateWindowRect() < 0) return 0;
  if (m_last.size() != m_frameSize)
    m_last = m_last.scaled(m_frameSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  m_last.setDevicePixelRatio(m_frameRatio);
  QImage shown = m_last;
  m_sink->SwapFrame(shown);
  return 0;
}

void DDrawRander::ClearShown() {
  m_last = QImage();
  if (m_sink && m_targetAlive) m_sink->ClearFrame();
}

void DDrawRander::DrawRectangle(QImage &image) const {
  QPainter painter(&image);
  painter.setPen(QPen(QColor(0, 255, 0), 1));
  const QPoint corners[5] = {m_from, QPoint(m_from.x(), m_to.y()), m_to,
                             QPoint(m_to.x(), m_from.y()), m_from};
  painter.drawPolyline(corners, 5);
}
