#pragma once
// The engine builds against a staged copy of this header: the guard keeps a
// translation unit that reaches both copies from defining it twice.
#ifndef ZORV_PANEGRID_CFRAMESINK_H
#define ZORV_PANEGRID_CFRAMESINK_H
// The frame sink of a pane's render widget: the one door through which a
// renderer on another thread hands finished pictures to a pane. Header-only
// on purpose, so the engine needs QtCore/QtGui only and no link to the library.
//
// Contract: the renderer asks FrameSize() on its decode thread, converts the
// decoded picture to exactly that size into its own back image, sets
// FrameRatio() on it, and calls SwapFrame(back). The size is in device
// pixels: on a scaled screen the picture is scaled once, to what the screen
// shows, not to the pane's logical size and then again by the screen. The sink swaps under a leaf lock (no other lock is taken
// inside) and queues at most one repaint until the GUI thread has painted.
// An empty FrameSize() means the pane is hidden or has no area: skip the
// conversion. Both calls are safe from any thread.
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtGui/QImage>

class IFrameSink {
 public:
  virtual ~IFrameSink() = default;
  // Size in device pixels the next frame must have; empty while nothing
  // would be shown.
  virtual QSize FrameSize() const = 0;
  // Device pixels per logical pixel of the pane (QImage::devicePixelRatio of
  // the frame); painting code on the frame works in the pane's pixels.
  virtual qreal FrameRatio() const { return 1.0; }
  // Takes `back` as the shown frame and hands the previous one back for reuse.
  virtual void SwapFrame(QImage &back) = 0;
  // Drops the shown frame (the pane shows its message or background again).
  virtual void ClearFrame() = 0;
};

#define IFrameSink_iid "org.zorv3.Panegrid.IFrameSink/1"
Q_DECLARE_INTERFACE(IFrameSink, IFrameSink_iid)

// The render widget that CPanegrid::GetHWND hands out, seen as its sink.
inline IFrameSink *FrameSinkOf(void *renderWidget) {
  return renderWidget ? qobject_cast<IFrameSink *>(static_cast<QObject *>(renderWidget)) : nullptr;
}

// Event posted (QCoreApplication::postEvent) to a render widget when the file
// it plays has ended; the pane reports its stop button.
constexpr int kFileEndEventType = 11024;

#endif  // ZORV_PANEGRID_CFRAMESINK_H
