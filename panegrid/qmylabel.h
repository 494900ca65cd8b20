#pragma once
// The render label of a pane: the widget the renderer draws into. It shows a
// frame (from the frame sink or from a caller's RGB888 buffer), the pane's
// message, or the default background picture.
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <atomic>

#include "cframesink.h"

class QMyLabel : public QLabel, public IFrameSink {
  Q_OBJECT
  Q_INTERFACES(IFrameSink)
 public:
  explicit QMyLabel(QWidget *parent = nullptr);
  ~QMyLabel() override;

  void SetMessage(const QString &message);
  QString Message() const { return m_message; }
  bool HasFramePicture() const { return !m_framePicture.isNull(); }
  // Publishes the size the next frame must have again, after the pane moved
  // (a pane placed outside its grid's area asks for no frame).
  void RefreshFrameSize() { publishSize(); }

  // IFrameSink: callable from any thread.
  QSize FrameSize() const override;
  qreal FrameRatio() const override;
  void SwapFrame(QImage &back) override;
  void ClearFrame() override;
  // GUI thread, from the repaint batch: the frames swapped in are painted.
  void FrameReady();
  // New pictures handed in by the renderer so far: a clear, or the picture
  // shown handed in again, is not counted.
  unsigned FramesSwapped() const { return m_framesSwapped.load(); }

  // The process-wide background picture, loaded by the first surface.
  static void LoadBackgroundOnce();
  static const QImage &Background();

 signals:
  void sig_sendClose();

 public slots:
  void slot_BufferChange(ulong dwBuffer, int nWidth, int nHeight);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void publishSize();

  QImage m_framePicture;  // over the caller's buffer, no copy
  QString m_message;

  // Frame sink state; m_sinkLock is a leaf lock.
  mutable QMutex m_sinkLock;
  QImage m_sinkFrame;
  QSize m_sinkSize;  // device pixels
  qreal m_sinkRatio = 1.0;
  std::atomic<bool> m_repaintQueued{false};
  // A picture has been painted since the pane was last cleared; its first
  // one is traced (zorv.panegrid.debug) with the wall time, for the bench
  // that measures a double click to the first picture.
  std::atomic<bool> m_pictureShown{false};
  std::atomic<unsigned> m_framesSwapped{0};
};
