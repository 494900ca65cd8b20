/*
 * Gathers labels with new frames and calls FrameReady on them in one go. Queue posts a single
 * flush per batch, and flush either runs it or times itself for later.
 */
#include "crepaintbatch.h"

#include <QMutexLocker>
#include <QTimer>
#include <algorithm>

#include "qmylabel.h"

CRepaintBatch *CRepaintBatch::Instance() {
  static CRepaintBatch batch;
  return &batch;
}

void CRepaintBatch::Queue(QMyLabel *label) {
  QMutexLocker lock(&m_lock);
  m_pending.push_back(label);
  if (m_posted) return;
  m_posted = true;
  QMetaObject::invokeMethod(this, "flush", Qt::QueuedConnection);
}

void CRepaintBatch::Forget(QMyLabel *label) {
  QMutexLocker lock(&m_lock);
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), label), m_pending.end());
}

void CRepaintBatch::flush() {
  if (m_sinceFlush.isValid() && m_sinceFlush.elapsed() < kPeriodMs) {
    // m_posted stays true during the wait, so Queue posts nothing more; 5 ms after the last flush,
    // the timer runs 15 ms.
    QTimer::singleShot(int(kPeriodMs - m_sinceFlush.elapsed()), Qt::PreciseTimer, this,
                       &CRepaintBatch::flush);
    return;
  }
  m_sinceFlush.start();
  std::vector<QMyLabel *> labels;
  {
    QMutexLocker lock(&m_lock);
    labels.swap(m_pending);
    // Cleared under the lock of the swap, so a label queued after it posts a new flush.
    m_posted = false;
  }
  // Labels are deleted on this thread only, and leave the batch as they go.
  for (QMyLabel *label : labels) label->FrameReady();
}
