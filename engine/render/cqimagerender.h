#pragma once
// The software renderer: converts each picture (BT.601 studio range) into an
// RGB888 buffer that the pane's render widget shows through its
// slot_BufferChange. No window selects it; it is kept for the pane's buffer
// contract.
//
// The widget paints straight from the buffer, so a buffer it was handed is
// freed only after the widget has let go of it: on the GUI thread, behind the
// signal that took it away.
#include <QtCore/QObject>

#include "videorender.h"

class QImageRender : public QObject, public VideoRender {
  Q_OBJECT
 public:
  explicit QImageRender(QObject *parent = nullptr);
  ~QImageRender() override;

  int Init(int id, void *target, int width, int height, bool targetIsWidget) override;
  int Release() override;
  int Render(const uchar *y, const uchar *u, const uchar *v, int width, int height,
             ZRECT *zoom) override;
  int UpdateWindowRect() override { return 0; }
  void GetSize(int *width, int *height) override;
  int RenderLast() override;

  const uchar *Buffer() const { return m_buffer; }

  // YUV of the given range and matrix (limited BT.601 unless told) to
  // RGB888 for tight planes, rows of width * 3 bytes.
  static void ConvertI420ToRgb888(const uchar *y, const uchar *u, const uchar *v, int width,
                                  int height, uchar *rgb,
                                  const PictureColour &colour = PictureColour());

 signals:
  void sig_DataBufferChange(ulong buffer, int width, int height);
  void sig_RefreshWnd();

 private:
  void RetireBuffer();

  int m_id = 0;
  int m_width = 0;
  int m_height = 0;
  uchar *m_buffer = nullptr;
};
