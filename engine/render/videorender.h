#pragma once
// What a window record of the frame player draws through: one pane's
// YUV 4:2:0 pictures put on the screen. A renderer is used by one thread at a
// time (the window record's lock is held around every call).
#include <QtCore/QPoint>
#include <QtCore/QtGlobal>

#include "zwintypes.h"

class VideoRender {
 public:
  virtual ~VideoRender() = default;
  // Binds to `target` (a QObject render widget when `targetIsWidget`, else the
  // target kept from the last Init) for pictures of width x height; 0 or negative.
  virtual int Init(int id, void *target, int width, int height, bool targetIsWidget) = 0;
  virtual int Release() = 0;
  // Draws one tight picture; `zoom` is a source rectangle in picture pixels.
  virtual int Render(const uchar *y, const uchar *u, const uchar *v, int width, int height,
                     ZRECT *zoom) = 0;
  virtual int UpdateWindowRect() = 0;
  virtual void SetDrawRect(bool on, int x1, int y1, int x2, int y2) = 0;
  virtual void GetSize(int *width, int *height) = 0;
  // Shows the last drawn picture again at the pane's present size (the
  // redraw of a paused pane); 0 also when there is nothing to show.
  virtual int RenderLast() = 0;

 protected:
  bool m_drawOn = false;
  QPoint m_from;
  QPoint m_to;
};
