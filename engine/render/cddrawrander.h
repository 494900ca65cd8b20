#pragma once
// The renderer every pane uses. It keeps the DirectDraw renderer's name,
// interface and threading over a software surface: Render converts the
// picture from its planes to the pane's size in device pixels (CPaneScaler)
// into a back image and swaps it into the pane's frame sink, which the pane
// paints on the GUI thread. A pane that shows nothing (hidden, no area)
// costs no conversion.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include "cpanescaler.h"
#include "videorender.h"

class IFrameSink;

class DDrawRander : public QObject, public VideoRender {
  Q_OBJECT
 public:
  explicit DDrawRander(QObject *parent = nullptr);
  ~DDrawRander() override;

  int Init(int id, void *target, int width, int height, bool targetIsWidget) override;
  int Release() override;
  int Render(const uchar *y, const uchar *u, const uchar *v, int width, int height,
             ZRECT *zoom) override;
  int UpdateWindowRect() override;
  void GetSize(int *width, int *height) override;
  int RenderLast() override;
  void ClearShown() override;

  int PictureWidth() const { return m_width; }
  int PictureHeight() const { return m_height; }

 private:
  int initDirectDraw();
  void ReleaseDirectDraw();
  void DrawRectangle(QImage &image) const;

  int m_id = 0;
  QObject *m_target = nullptr;  // the pane's render widget
  // Set while the pane lives: a pane may go before its channel lets it go.
  QPointer<QObject> m_targetAlive;
  IFrameSink *m_sink = nullptr;
  int m_width = 352;
  int m_height = 288;
  ZRECT m_windowRect{0, 0, 0, 0};  // the pane, in its logical pixels
  QSize m_frameSize;                // the pane in device pixels: the frames' size
  qreal m_frameRatio = 1.0;
  CPaneScaler m_scaler;
  QImage m_back;  // converted into, then swapped into the sink
  QImage m_last;  // shares the picture the sink shows (no copy)
};
