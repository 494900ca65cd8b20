#include "qmylabel.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>

#include "cpanegridstyle.h"
#include "crepaintbatch.h"
#include "panegridlog.h"

namespace {
QImage &backgroundPicture() {
  static QImage picture;
  return picture;
}
bool &backgroundTried() {
  static bool tried = false;
  return tried;
}

// Panes of one split share a size: the background is scaled once per size.
// Few sizes are live at a time (one or two per split), so a small table does.
// It is scaled to the pane's device pixels, smoothly: a scaled screen shows
// it as sharp as an unscaled one, not enlarged a second time in steps.
constexpr int kScaledBackgroundsKept = 16;
const QPixmap &scaledBackground(const QSize &size, qreal ratio) {
  static QHash<QString, QPixmap> scaled;
  const QString key =
      QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
  auto it = scaled.constFind(key);
  if (it != scaled.constEnd()) return it.value();
  if (scaled.size() >= kScaledBackgroundsKept) scaled.clear();
  QPixmap picture = QPixmap::fromImage(backgroundPicture().scaled(
      size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  picture.setDevicePixelRatio(ratio);
  return scaled.insert(key, picture).value();
}
}  // namespace

QMyLabel::QMyLabel(QWidget *parent) : QLabel(parent) { CRepaintBatch::Instance(); }

QMyLabel::~QMyLabel() { CRepaintBatch::Instance()->Forget(this); }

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

qreal QMyLabel::FrameRatio() const {
  QMutexLocker lock(&m_sinkLock);
  return m_sinkRatio;
}

void QMyLabel::SwapFrame(QImage &back) {
  {
    QMutexLocker lock(&m_sinkLock);
    if (!back.isNull() && back.cacheKey() != m_sinkFrame.cacheKey()) ++m_framesSwapped;
    m_sinkFrame.swap(back);
  }
  // One repaint per painted frame: later frames ride on the pending one.
  if (!m_repaintQueued.exchange(true)) CRepaintBatch::Instance()->Queue(this);
}

void QMyLabel::ClearFrame() {
  m_pictureShown = false;
  QImage dropped;
  SwapFrame(dropped);
}

void QMyLabel::FrameReady() {
  m_repaintQueued.store(false);
  update();
}

void QMyLabel::publishSize() {
  // Nothing is converted for a label that cannot be seen: hidden, without
  // area, or placed wholly outside its parents.
  const QSize size = isVisible() && !visibleRegion().isEmpty() ? this->size() : QSize();
  const qreal ratio = devicePixelRatioF();
  QMutexLocker lock(&m_sinkLock);
  m_sinkSize = size.isEmpty() ? QSize() : (QSizeF(size) * ratio).toSize();
  m_sinkRatio = ratio;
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
    qCDebug(lcPanegrid) << "file end";
    emit sig_sendClose();
  }
  // Moved to a screen of another scale: frames are made for its pixels.
  if (event->type() == QEvent::ScreenChangeInternal) publishSize();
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
    // Leaf lock held only for the blit; the frame already has the label's
    // size in device pixels, so the blit on a scaled screen is one to one.
    QMutexLocker lock(&m_sinkLock);
    if (!m_sinkFrame.isNull()) {
      painter.drawImage(target, m_sinkFrame);
      if (!m_pictureShown.exchange(true))
        qCDebug(lcPanegrid, "first picture painted at %lld", QDateTime::currentMSecsSinceEpoch());
      return;
    }
  }
  if (m_message.isEmpty() && !backgroundPicture().isNull()) {
    painter.drawPixmap(2, 2, scaledBackground(size(), devicePixelRatioF()));
  }
}
