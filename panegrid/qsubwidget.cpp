/*
 * Turns mouse and wheel input over a pane's render label into signals, according to the mouse
 * mode. An event filter on the label feeds the press, move, release and wheel handlers, which
 * share the current zone, the last zone sent and the held state of the left button. In PTZ mode a
 * command is sent with type 0 to start and type 1 to stop, and the handlers pair the two as the
 * zone changes. Two timers run on demand: one repeats the region rectangle during a drag, the
 * other ends a wheel zoom once the wheel is quiet.
 */
#include "qsubwidget.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "cpanegridstyle.h"
#include "panegridlog.h"
#include "qmylabel.h"

namespace {
constexpr double kPi = 3.1415926;
// The slopes of 22.5 and 67.5 degrees, about 0.414 and 2.414, split the circle into eight equal
// sectors.
const double kSlopeT1 = std::tan(kPi / 8);
const double kSlopeT3 = std::tan(3 * kPi / 8);
constexpr int kRegionPeriodMs = 10;
constexpr int kZoomStopPeriodMs = 1000;
constexpr qint64 kWheelQuietMs = 10;

const char *cursorPictureName(int code) {
  // The order must follow zone codes 0 to 8, since the code is the index.
  static const char *const names[] = {"ptzcenter",   "ptzup",      "ptzdown",
                                      "ptzleft",     "ptzright",   "ptzleftup",
                                      "ptzleftdown", "ptzrightup", "ptzrightdown"};
  if (code >= 0 && code <= 8) return names[code];
  if (code == kZoneDrag) return "window_Drag";
  return nullptr;
}
}  // namespace

// For dx = 100, a |dy| below about 41 is horizontal, up to about 241 diagonal, and beyond that
// vertical; so (100, 50) gives kZoneRightDown. The axes are settled first, and (0, 0) comes out as
// kZoneUp, so onMove tests for the centre before calling this.
int PtzDirectionZone(int dx, int dy) {
  if (dx == 0) return dy > 0 ? kZoneDown : kZoneUp;
  if (dy == 0) return dx > 0 ? kZoneRight : kZoneLeft;
  const double a = std::abs(dx);
  const double b = std::abs(dy);
  enum { kHorizontal, kDiagonal, kVertical } slope;
  if (a * kSlopeT1 > b) {
    slope = kHorizontal;
  } else if (b <= a * kSlopeT3) {
    slope = kDiagonal;
  } else {
    slope = kVertical;
  }
  if (slope == kHorizontal) return dx > 0 ? kZoneRight : kZoneLeft;
  if (slope == kVertical) return dy > 0 ? kZoneDown : kZoneUp;
  if (dx > 0) return dy > 0 ? kZoneRightDown : kZoneRightUp;
  return dy > 0 ? kZoneLeftDown : kZoneLeftUp;
}

QSubWidget::QSubWidget(QWidget *parent, int index)
    : QFrame(parent), m_index(index), m_label(new QMyLabel(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetMaximumSize);
  layout->addWidget(m_label);
  m_label->setAlignment(Qt::AlignCenter);
  QPalette pal = m_label->palette();
  pal.setColor(QPalette::Window, CPanegridStyle::GetInstance()->flushColor);
  m_label->setPalette(pal);
  m_label->setAutoFillBackground(true);
  // The label covers nearly the whole frame and gets the mouse events first, so they are picked up
  // there.
  m_label->installEventFilter(this);
  QMyLabel::LoadBackgroundOnce();
  if (parent) {
    // This connection is matched by name at run time: a parent without slot_dbVideoWidget(int,
    // int) still compiles, but gets no double clicks.
    connect(this, SIGNAL(DoubleClickVideoWidget(int, int)), parent,
            SLOT(slot_dbVideoWidget(int, int)));
  }
  // The wheel's quiet is a duration: on the monotonic clock.
  m_clock = [] {
    using namespace std::chrono;
    return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  };
}

// At most one of the two flags is set, and an unknown mode leaves both as they were.
void QSubWidget::SetMouseMode(int mode) {
  switch (mode) {
    case 0:
    case -1:
      m_ptzMode = false;
      m_regionMode = false;
      break;
    case 1:
      m_ptzMode = true;
      m_regionMode = false;
      break;
    case 2:
      m_ptzMode = false;
      m_regionMode = true;
      break;
    default:
      break;
  }
}

void QSubWidget::SetMessage(const QString &message) { m_label->SetMessage(message); }

void QSubWidget::Clear() {
  SetMouseMode(0);
  // A closed pane must not keep showing its last picture.
  m_label->ClearFrame();
  m_label->SetMessage(QString());
  m_label->update();
}

void QSubWidget::SetZoneCursor(int code) {
  m_curZone = code;
  // Every move in PTZ mode lands here: build the cursor only when the zone changes.
  if (code == m_cursorCode) return;
  m_cursorCode = code;
  if (const char *name = cursorPictureName(code)) {
    const QPixmap picture(CPanegridStyle::GetInstance()->GetIconPath(QLatin1String(name)));
    m_label->setCursor(QCursor(picture, picture.width() / 2, picture.height() / 2));
  } else if (code == kZoneNormal) {
    m_label->setCursor(Qt::PointingHandCursor);
  } else {
    m_label->setCursor(Qt::ArrowCursor);
  }
}

// The image wraps the caller's memory without a copy, so the buffer must stay valid until another
// call replaces it or passes 0. Rows are packed at three bytes per pixel: a width of 352 means
// 1056 bytes per row.
void QSubWidget::slot_BufferChange(ulong dwBuffer, int nWidth, int nHeight) {
  if (dwBuffer) {
    m_picture = QImage(reinterpret_cast<const uchar *>(dwBuffer), nWidth, nHeight, nWidth * 3,
                       QImage::Format_RGB888);
  } else {
    m_picture = QImage();
  }
  update();
}

// The dead zone reaches a fifth of the half size to each side: a 400x300 label has its centre at
// (200, 150) and a dead zone of 40 by 30 around it.
void QSubWidget::updateCentre() {
  m_cx = m_label->width() / 2;
  m_cy = m_label->height() / 2;
  m_ex = m_cx / 5;
  m_ey = m_cy / 5;
}

bool QSubWidget::eventFilter(QObject *watched, QEvent *event) {
  if (watched != m_label) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter:
      m_label->setMouseTracking(true);
      m_label->setCursor(Qt::PointingHandCursor);
      // Keeps the recorded code in step with the hand cursor just set; with a stale code,
      // SetZoneCursor would return early and leave the hand in place of the zone's picture.
      m_cursorCode = kZoneNormal;
      break;
    case QEvent::Leave:
      m_label->setMouseTracking(false);
      break;
    case QEvent::MouseButtonPress:
      onPress(static_cast<QMouseEvent *>(event));
      break;
    case QEvent::MouseButtonRelease:
      onRelease(static_cast<QMouseEvent *>(event));
      break;
    case QEvent::MouseMove:
      onMove(static_cast<QMouseEvent *>(event));
      break;
    case QEvent::Wheel:
      onWheel(static_cast<QWheelEvent *>(event));
      break;
    case QEvent::Resize:
      updateCentre();
      break;
    default:
      break;
  }
  // The base filter lets the event through, so the label still handles it, and a double click it
  // ignores travels up to mouseDoubleClickEvent.
  return QFrame::eventFilter(watched, event);
}

void QSubWidget::onPress(QMouseEvent *event) {
  if (event->button() == Qt::RightButton) {
    emit sig_rightBtnClick();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  m_leftHeld = true;
  emit action(this);
  if (m_ptzMode) {
    // The zone is remembered so that the later stop names the command that was started, even if
    // the pointer has moved on.
    m_sentZone = m_curZone;
    emit sig_sendPtzCommand(m_sentZone, 0);
  } else if (m_regionMode) {
    m_regionStart = event->pos();
    // The negative point means no drag yet: OnRegionTick stays silent until a move sets a real
    // end, and a click without a move reports this point as its end.
    m_regionEnd = QPoint(-1, -1);
    if (m_regionTimer == 0) m_regionTimer = startTimer(kRegionPeriodMs);
  }
}

void QSubWidget::onRelease(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  m_leftHeld = false;
  if (m_regionTimer != 0) {
    killTimer(m_regionTimer);
    m_regionTimer = 0;
  }
  if (m_ptzMode) {
    emit sig_sendPtzCommand(m_sentZone, 1);
    m_sentZone = 0;
  } else if (m_regionMode) {
    emit sig_selectRegion(m_index, m_regionStart, m_regionEnd);
    m_regionStart = QPoint(0, 0);
    m_regionEnd = QPoint(0, 0);
    // An empty rectangle follows the selection; the timer is already stopped, so no tick can send
    // the old one again.
    emit sig_RectanglePoint(m_index, QPoint(0, 0), QPoint(0, 0));
  } else {
    emit sig_mouseRelease();
  }
}

void QSubWidget::onMove(QMouseEvent *event) {
  const int x = event->pos().x();
  const int y = event->pos().y();
  if (m_ptzMode) {
    // During a drag Qt keeps sending moves from outside the label; leaving its area ends the
    // movement, and coming back with the button held starts a new one.
    if (x < 0 || x > 2 * m_cx || y < 0 || y > 2 * m_cy) {
      SetZoneCursor(-1);
      emit sig_sendPtzCommand(m_sentZone, 1);
      m_sentZone = 0;
      m_curZone = 0;
      return;
    }
    const int dx = x - m_cx;
    const int dy = y - m_cy;
    const bool inCentre = std::abs(dx) <= m_ex && std::abs(dy) <= m_ey;
    SetZoneCursor(inCentre ? kZoneCentre : PtzDirectionZone(dx, dy));
    // Sliding from up to right with the button held sends (1, 1) and then (4, 0). Sliding into the
    // centre only sends the stop, and the zero left in m_sentZone lets the next direction start.
    if (m_leftHeld && (m_curZone != m_sentZone || m_sentZone == 0)) {
      if (m_sentZone > 0) {
        emit sig_sendPtzCommand(m_sentZone, 1);
        m_sentZone = m_curZone;
      }
      if (m_curZone > 0) {
        emit sig_sendPtzCommand(m_curZone, 0);
        m_sentZone = m_curZone;
      }
    }
  } else if (m_regionMode && m_leftHeld) {
    // The end point is clamped to the label, so a drag beyond its edge selects up to that edge.
    m_regionEnd = QPoint(qMin(qMax(x, 0), 2 * m_cx), qMin(qMax(y, 0), 2 * m_cy));
  }
}

void QSubWidget::onWheel(QWheelEvent *event) {
  if (!m_ptzMode) return;
  m_lastWheelMs = m_clock();
  const int delta = event->angleDelta().y();
  qCDebug(lcPanegrid) << "mousewheel" << delta << m_lastWheelMs;
  const int code = delta > 0 ? kZoneZoomIn : kZoneZoomOut;
  // A running stop timer means a zoom is under way: more notches the same way only renew
  // m_lastWheelMs, while a reversal stops the old zoom before it starts the other.
  if (m_stopTimer == 0) {
    emit sig_sendPtzCommand(code, 0);
    m_lastZoom = code;
    qCDebug(lcPanegrid) << (code == kZoneZoomIn ? "gozoomin" : "gozoomout");
    m_stopTimer = startTimer(kZoomStopPeriodMs);
  } else if (m_lastZoom != code) {
    emit sig_sendPtzCommand(m_lastZoom, 1);
    emit sig_sendPtzCommand(code, 0);
    m_lastZoom = code;
  }
}

void QSubWidget::OnRegionTick() {
  if (m_leftHeld && m_regionEnd.x() > 0 && m_regionEnd.y() > 0) {
    emit sig_RectanglePoint(m_index, m_regionStart, m_regionEnd);
  }
}

void QSubWidget::OnStopTick() {
  const qint64 now = m_clock();
  qCDebug(lcPanegrid) << "timerEvent" << now;
  const qint64 quiet = now - m_lastWheelMs;
  // The quiet time is checked only at each one-second tick. With a notch 5 ms before the tick the
  // zoom goes on to the next tick; with one 200 ms before, it stops now.
  if (quiet < kWheelQuietMs) return;
  qCDebug(lcPanegrid) << m_lastZoom;
  emit sig_sendPtzCommand(m_lastZoom, 1);
  if (m_stopTimer != 0) killTimer(m_stopTimer);
  m_stopTimer = 0;
  m_lastZoom = 0;
}

void QSubWidget::timerEvent(QTimerEvent *event) {
  if (event->timerId() == m_regionTimer) {
    OnRegionTick();
  } else if (event->timerId() == m_stopTimer) {
    OnStopTick();
  } else {
    QFrame::timerEvent(event);
  }
}

void QSubWidget::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    emit DoubleClickVideoWidget(m_index, m_regionMode ? 1 : 0);
  }
  QFrame::mouseDoubleClickEvent(event);
}

void QSubWidget::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  if (!m_picture.isNull()) {
    // The inset of two pixels leaves room for the selection lines.
    painter.drawImage(rect().adjusted(2, 2, -2, -2), m_picture);
  }
  // SetActive only stores the flag, so the selection frame appears or goes at the next repaint.
  if (!m_active) return;
  painter.setPen(QPen(Qt::cyan, 2, Qt::SolidLine));
  painter.drawLine(1, 0, 1, height());
  painter.drawLine(width() - 1, 0, width() - 1, height());
  painter.drawLine(0, 1, width(), 1);
  painter.drawLine(0, height() - 1, width(), height() - 1);
}

void QSubWidget::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  updateCentre();
}
