#pragma once
// Repaints of the panes whose frames arrived, done together on the GUI
// thread at most once a display period. With 64 panes at 25 pictures a
// second, one wake-up, one queued event and one window repaint a period
// replace one of each per picture; a frame after a quiet spell is painted at
// once, so a first picture waits for nothing.
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <vector>

class QMyLabel;

class CRepaintBatch : public QObject {
  Q_OBJECT
 public:
  // 50 repaints a second: every picture of a 25-picture stream is shown.
  static constexpr int kPeriodMs = 20;

  // The process-wide batch; first asked for on the GUI thread (by the first
  // render label), where it lives.
  static CRepaintBatch *Instance();

  // Any thread: `label` has a new frame to paint.
  void Queue(QMyLabel *label);
  // GUI thread: a label going away leaves the batch.
  void Forget(QMyLabel *label);

 private slots:
  void flush();

 private:
  CRepaintBatch() = default;

  QMutex m_lock;  // leaf lock
  std::vector<QMyLabel *> m_pending;
  bool m_posted = false;       // a flush is queued or timed
  QElapsedTimer m_sinceFlush;  // GUI thread only
};
