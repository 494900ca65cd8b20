#include "qmylabel.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmapCache>

#include "cpanegridstyle.h"

namespace {
QImage &backgroundPicture() {
  static QImage picture;
  return picture;
}
bool &backgroundTried() {
  static bool tried = false;
  return tried;
}
}  // namespace

QMyLabel::QMyLabel(QWidget *parent) : QLabel(parent) {}

void QMyLabel::LoadBackgroundOnce() {
  if (backgroundTried()) return;
  backgroundTried() = true;
  const QString path =
      CPanegridStyle::GetInstance()->m_resourcesFolder + QStringLiteral("/wndBackGround.png");
  if (QFile::exists(path)) backgroundPicture().load(path);
}

const QImage &QMyLabel::Background() { return backgroundPicture(); }

void QMyLabel::SetMessage(const QString &message) {
  if (message == m_message) return;
  m_message = message;
  update();
}

void QMyLabel::slot_BufferChange(ulong dwBuffer, int nWidth, int nHeight) {
  if (dwBuffer) {
    m_framePicture = QImage(reinterpret_cast<const uchar *>(dwBuffer), nWidth, nHeight, nWidth * 3,
                            QImage::Format_RGB888);
  } else {
    m_framePicture = QImage();
  }
  update();
}

QSize QMyLabel::FrameSize() const {
  QMutexLocker lock(&m_sinkLock);
  return m_sinkSize;
}

void QMyLabel::SwapFrame(QImage &back) {
  {
    QMutexLocker lock(&m_sinkLock);
    m_sinkFrame.swap(back);
  }
  // One queued repaint per painted frame: later frames ride on the pending one.
  if (!m_repaintQueued.exchange(true)) {
    QMetaObject::invokeMethod(this, "slot_frameReady", Qt::QueuedConnection);
  }
}

void QMyLabel::ClearFrame() {
  QImage dropped;
  SwapFrame(dropped);
}

void QMyLabel::slot_frameReady() {
  m_repaintQueued.store(false);
  update();
}

void QMyLabel::publishSize() {
  const QSize size = isVisible() ? this->size() : QSize();
  QMutexLocker lock(&m_sinkLock);
  m_sinkSize = size.isEmpty() ? QSize() : size;
}

void QMyLabel::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  publishSize();
}

void QMyLabel::showEvent(QShowEvent *event) {
  QLabel::showEvent(event);
  publishSize();
}

void QMyLabel::hideEvent(QHideEvent *event) {
  QLabel::hideEvent(event);
  publishSize();
}

bool QMyLabel::event(QEvent *event) {
  if (event->type() == static_cast<QEvent::Type>(kFileEndEventType)) {
    qDebug() << "file end";
    emit sig_sendClose();
  }
  return QLabel::event(event);
}

void QMyLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!m_message.isEmpty()) {
    painter.setPen(Qt::red);
    QFont font = painter.font();
    font.setPixelSize(qMax(1, height() / 8));
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
  }
  const QRect target(2, 2, width(), height());
  if (!m_framePicture.isNull()) {
    painter.drawImage(target, m_framePicture);
    return;
  }
  {
    // Leaf lock held only for the blit; the frame already has the label's size.
    QMutexLocker lock(&m_sinkLock);
    if (!m_sinkFrame.isNull()) {
      painter.drawImage(target, m_sinkFrame);
      return;
    }
  }
  if (m_message.isEmpty() && !backgroundPicture().isNull()) {
    // Panes of one split share a size: scale the background once per size.
    const QString key = QStringLiteral("panegrid-background-%1x%2").arg(width()).arg(height());
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
      scaled = QPixmap::fromImage(
          backgroundPicture().scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
      QPixmapCache::insert(key, scaled);
    }
    painter.drawPixmap(2, 2, scaled);
  }
}
