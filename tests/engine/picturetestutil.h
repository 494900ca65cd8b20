#pragma once
// Pictures and a pane stand-in for the decode and display tests.
#include <QColor>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <cstdint>
#include <vector>

#include "cframesink.h"
#include "zsync.h"

class QWidget;

namespace picturetest {

struct Yuv {
  uint8_t y, u, v;
};
// BT.601 studio-range values of the colours the tests paint.
constexpr Yuv kRed{81, 90, 240};
constexpr Yuv kGreen{145, 54, 34};
constexpr Yuv kBlue{41, 240, 110};
constexpr Yuv kWhite{235, 128, 128};

// A tight I420 picture; the quadrants top-left, top-right, bottom-left,
// bottom-right take the four colours (all four the same: a solid picture).
inline std::vector<char> Quadrants(int width, int height, Yuv tl, Yuv tr, Yuv bl, Yuv br) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  std::vector<char> picture(size_t(width * height + 2 * cw * ch));
  auto pick = [&](int x, int y, int w, int h) -> Yuv {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? br : bl) : (right ? tr : tl);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture[size_t(y * width + x)] = char(pick(x, y, width, height).y);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      const Yuv c = pick(x, y, cw, ch);
      picture[size_t(width * height + y * cw + x)] = char(c.u);
      picture[size_t(width * height + cw * ch + y * cw + x)] = char(c.v);
    }
  return picture;
}

inline std::vector<char> Solid(int width, int height, Yuv c) {
  return Quadrants(width, height, c, c, c, c);
}

// Close to the colour, allowing for rounding of the conversion.
inline bool Near(const QColor &got, const QColor &want, int tolerance = 24) {
  return qAbs(got.red() - want.red()) <= tolerance &&
         qAbs(got.green() - want.green()) <= tolerance &&
         qAbs(got.blue() - want.blue()) <= tolerance;
}

// A pane's frame sink without a widget.
class FakeSink : public QObject, public IFrameSink {
  Q_OBJECT
  Q_INTERFACES(IFrameSink)
 public:
  explicit FakeSink(QSize size = QSize(64, 48)) : m_size(size) {}

  QSize FrameSize() const override {
    ZMutexLocker lock(&m_lock);
    return m_size;
  }
  qreal FrameRatio() const override {
    ZMutexLocker lock(&m_lock);
    return m_ratio;
  }
  void SwapFrame(QImage &back) override {
    ZMutexLocker lock(&m_lock);
    m_shown.swap(back);
    ++m_swaps;
  }
  void ClearFrame() override {
    ZMutexLocker lock(&m_lock);
    m_shown = QImage();
  }

  void SetSize(QSize size) {
    ZMutexLocker lock(&m_lock);
    m_size = size;
  }
  // A pane on a scaled screen: its size in device pixels and the ratio.
  void SetScaled(QSize size, qreal ratio) {
    ZMutexLocker lock(&m_lock);
    m_size = size;
    m_ratio = ratio;
  }
  QImage Shown() const {
    ZMutexLocker lock(&m_lock);
    return m_shown.copy();
  }
  int Swaps() const {
    ZMutexLocker lock(&m_lock);
    return m_swaps;
  }
  QColor At(int x, int y) const {
    ZMutexLocker lock(&m_lock);
    return m_shown.isNull() ? QColor() : m_shown.pixelColor(x, y);
  }
  // The key a decode channel knows the pane by.
  QWidget *Widget() {
    return static_cast<QWidget *>(static_cast<void *>(static_cast<QObject *>(this)));
  }

 private:
  mutable QMutex m_lock;
  QSize m_size;
  qreal m_ratio = 1.0;
  QImage m_shown;
  int m_swaps = 0;
};

}  // namespace picturetest
