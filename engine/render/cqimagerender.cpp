/*
 * Converts I420 pictures to packed 24-bit RGB on the CPU, into one heap buffer whose address goes
 * to the target widget by signal. Init allocates and announces that buffer; Render replaces it
 * when the picture size changes, converts into it and then signals a repaint. Conversion looks
 * each sample up in tables built once per process and shared by all renderers.
 */
#include "cqimagerender.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "renderlog.h"

namespace {

// Fixed-point conversion factors with 13 fractional bits, one table per term.
struct YuvTables {
  int y[256];
  int rv[256];
  int gu[256];
  int gv[256];
  int bu[256];
};

// The tables of a range (limited 16-235 or full) and a matrix (luma weights
// Kr, Kb of BT.601 or BT.709); limited BT.601 gives 1.164 (Y - 16),
// 1.596 (V - 128), 0.391 (U - 128), 0.813 (V - 128), 2.018 (U - 128).
void Fill(YuvTables *t, bool fullRange, bool bt709) {
  const double kr = bt709 ? 0.2126 : 0.299, kb = bt709 ? 0.0722 : 0.114, kg = 1.0 - kr - kb;
  const double yScale = fullRange ? 1.0 : 255.0 / 219.0, yOffset = fullRange ? 0 : 16;
  const double cScale = fullRange ? 1.0 : 255.0 / 224.0;
  // The cast truncates towards zero, so half a unit is added away from zero first to round to
  // nearest.
  auto fixed = [](double v) { return int(v * 8192.0 + (v < 0 ? -0.5 : 0.5)); };
  for (int i = 0; i < 256; ++i) {
    const double c = cScale * (i - 128);
    t->y[i] = fixed(yScale * (i - yOffset));
    t->rv[i] = fixed(2.0 * (1.0 - kr) * c);
    t->gu[i] = fixed(2.0 * kb * (1.0 - kb) / kg * c);
    t->gv[i] = fixed(2.0 * kr * (1.0 - kr) / kg * c);
    t->bu[i] = fixed(2.0 * (1.0 - kb) * c);
  }
}

const YuvTables &Tables(const PictureColour &colour) {
  static YuvTables tables[4];
  static std::once_flag once;
  std::call_once(once, [] {
    // Bit 0 of the index is full range and bit 1 is BT.709, the same packing the return below
    // uses: full-range BT.709 is table 3.
    for (int k = 0; k < 4; ++k) Fill(&tables[k], k & 1, k & 2);
  });
  return tables[(colour.fullRange ? 1 : 0) | (colour.bt709 ? 2 : 0)];
}

// Sums may leave the byte range, so they are clamped after the shift: limited-range luma 255 with
// neutral chroma gives 278, stored as 255.
inline uchar Clamp13(int value) { return uchar(std::clamp(value >> 13, 0, 255)); }

}  // namespace

QImageRender::QImageRender(QObject *parent) : QObject(parent) {}

QImageRender::~QImageRender() { RetireBuffer(); }

void QImageRender::ConvertI420ToRgb888(const uchar *y, const uchar *u, const uchar *v, int width,
                                       int height, uchar *rgb, const PictureColour &colour) {
  const YuvTables &t = Tables(colour);
  // Rounded up for odd widths: a row of 5 pixels has 3 chroma samples, and pixel 4 reads sample 2.
  const int cw = (width + 1) / 2;
  for (int row = 0; row < height; ++row) {
    const uchar *yr = y + ptrdiff_t(row) * width;
    const uchar *ur = u + ptrdiff_t(row / 2) * cw;
    const uchar *vr = v + ptrdiff_t(row / 2) * cw;
    // Output rows are packed without padding, so `rgb` must hold width * height * 3 bytes, as Init
    // allocates.
    uchar *out = rgb + ptrdiff_t(row) * width * 3;
    for (int x = 0; x < width; ++x) {
      const int l = t.y[yr[x]];
      const int cu = ur[x / 2], cv = vr[x / 2];
      out[0] = Clamp13(l + t.rv[cv]);
      out[1] = Clamp13(l - t.gu[cu] - t.gv[cv]);
      out[2] = Clamp13(l + t.bu[cu]);
      out += 3;
    }
  }
}

void QImageRender::RetireBuffer() {
  uchar *buffer = m_buffer;
  // Cleared first, so a second call, such as the destructor's after Release, finds nothing to
  // delete.
  m_buffer = nullptr;
  if (!buffer) return;
  // Behind every buffer signal already queued for the widget: by then it
  // shows another buffer, and no paint can be reading this one.
  QCoreApplication *app = QCoreApplication::instance();
  // Without a running application the queued call would not be delivered, so the buffer is deleted
  // at once.
  if (app && !QCoreApplication::closingDown()) {
    QMetaObject::invokeMethod(
        app, [buffer] { delete[] buffer; }, Qt::QueuedConnection);
  } else {
    delete[] buffer;
  }
}

int QImageRender::Init(int id, void *target, int width, int height, bool targetIsWidget) {
  m_id = id;
  // Checked before anything is retired: a refused size leaves the current buffer in place.
  if (width < 1 || height < 1) return -1;
  RetireBuffer();
  const size_t bytes = size_t(width) * size_t(height) * 3;
  m_buffer = new uchar[bytes];
  std::memset(m_buffer, 0xFF, bytes);
  if (targetIsWidget && target) {
    auto *widget = static_cast<QObject *>(target);
    connect(this, SIGNAL(sig_DataBufferChange(ulong, int, int)), widget,
            SLOT(slot_BufferChange(ulong, int, int)), Qt::UniqueConnection);
    connect(this, SIGNAL(sig_RefreshWnd()), widget, SLOT(update()), Qt::UniqueConnection);
    Tables(PictureColour());  // built once, before the first picture
  }
  emit sig_DataBufferChange(ulong(reinterpret_cast<uintptr_t>(m_buffer)), width, height);
  m_width = width;
  m_height = height;
  return 0;
}

int QImageRender::Release() {
  // Sent before the buffer is retired, so that a queued change to address 0 precedes the queued
  // deletion.
  emit sig_DataBufferChange(0, 0, 0);
  RetireBuffer();
  return 0;
}

int QImageRender::Render(const uchar *y, const uchar *u, const uchar *v, int width, int height,
                         ZRECT *) {
  qCDebug(lcRender, "QImage  .................................................");
  if (!y || !u || !v || width < 1 || height < 1) return 0;
  // After Release the size still matches, so the null buffer is what forces a new Init. Passing no
  // widget keeps the connections made earlier.
  if (width != m_width || height != m_height || !m_buffer) {
    Release();
    if (Init(m_id, nullptr, width, height, false) < 0) return 0;
  }
  ConvertI420ToRgb888(y, u, v, width, height, m_buffer, m_colour);
  emit sig_RefreshWnd();
  return 0;
}

int QImageRender::RenderLast() {
  if (m_buffer) emit sig_RefreshWnd();
  return 0;
}

void QImageRender::GetSize(int *width, int *height) {
  if (width) *width = m_width;
  if (height) *height = m_height;
}
