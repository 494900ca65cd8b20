#pragma once
// What a window record of the frame player draws through: one pane's
// YUV 4:2:0 pictures put on the screen. A renderer is used by one thread at a
// time (the window record's lock is held around every call).
#include <QtCore/QPoint>
#include <QtCore/QtGlobal>

#include "zwintypes.h"

// How a picture's samples are to be read: full range (0-255) or limited
// (16-235), the BT.709 matrix or BT.601.
struct PictureColour {
  bool fullRange = false;
  bool bt709 = false;
  bool operator==(const PictureColour &o) const {
    return fullRange == o.fullRange && bt709 == o.bt709;
  }
  bool operator!=(const PictureColour &o) const { return !(*this == o); }
};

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
  // Stores the rectangle a renderer outlines over the picture.
  virtual void SetDrawRect(bool on, int x1, int y1, int x2, int y2) {
    m_drawOn = on;
    m_from = QPoint(x1, y1);
    m_to = QPoint(x2, y2);
  }
  // The colour of the pictures Render is given from now on.
  virtual void SetPictureColour(const PictureColour &colour) { m_colour = colour; }
  virtual void GetSize(int *width, int *height) = 0;
  // Shows the last drawn picture again at the pane's present size (the
  // redraw of a paused pane); 0 also when there is nothing to show.
  virtual int RenderLast() = 0;
  // Takes the shown picture off the pane: its stream no longer feeds it.
  virtual void ClearShown() {}

 protected:
  PictureColour m_colour;
  bool m_drawOn = false;
  QPoint m_from;
  QPoint m_to;
};
