/*
 * Draws a small copy of the map with a green frame for the visible part and red dots for the hot
 * points, and turns clicks back into map positions. setPixmap sets the ratios between picture and
 * thumbnail, which the dots, the frame's place and the clicks all use, so it has to come first.
 * scaled then sizes the frame and translate places it. Folded, only the small toggle is left in
 * the corner.
 */
#include "cthumbnail.h"

#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "emappictures.h"

namespace {
constexpr int kThumbWidth = 200;
constexpr int kThumbHeight = 150;
constexpr int kToggleSide = 15;
constexpr int kDotRadius = 3;
constexpr qreal kToggleOpacity = 0.8;
}  // namespace

CThumbnail::CThumbnail(QWidget *parent) : QWidget(parent) { reset(); }

void CThumbnail::reset() {
  setFixedSize(kToggleSide, kToggleSide);
  m_width = kThumbWidth;
  m_height = kThumbHeight;
  m_picture = QPixmap();
  m_scale = m_ratioX = m_ratioY = 1;
  m_frame[0] = QPoint(0, 0);
  m_frame[1] = QPoint(m_width, 0);
  m_frame[2] = QPoint(m_width, m_height);
  m_frame[3] = QPoint(0, m_height);
  m_frameOffset = QPoint();
  m_dots.clear();
  // The toggle is built once. Later resets uncheck it, and since setChecked does not emit clicked,
  // showHide does not run; the fixed size set above does the folding.
  if (m_toggle) {
    m_toggle->setChecked(false);
    return;
  }
  m_toggle = new QToolButton(this);
  m_toggle->setObjectName(QStringLiteral("thumbnailToggle"));
  m_toggle->setCheckable(true);
  m_toggle->setFixedSize(kToggleSide, kToggleSide);
  m_toggle->setStyleSheet(QStringLiteral("QToolButton{border:0px;background-image:url(%1)}"
                                         "QToolButton:checked{background-image:url(%2)}")
                              .arg(EmapPicture("topleft.png"), EmapPicture("bottomright.png")));
  m_toggle->setWindowOpacity(kToggleOpacity);
  connect(m_toggle, &QToolButton::clicked, this, &CThumbnail::showHide);
}

void CThumbnail::setPixmap(const QPixmap &picture) {
  if (picture.isNull()) {
    reset();
    update();
    return;
  }
  // The picture is stretched to fill the thumbnail, so each axis needs its own ratio: 1600 by 1200
  // shown at 200 by 150 gives 0.125 for both.
  m_picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  m_ratioX = double(m_width) / picture.width();
  m_ratioY = double(m_height) / picture.height();
  // The extra pixel keeps the frame's right and bottom lines, drawn at m_width and m_height,
  // inside the widget.
  if (m_toggle->isChecked()) setFixedSize(m_width + 1, m_height + 1);
  update();
}

void CThumbnail::setHeightRatio(double ratio) {
  m_height = int(m_width * ratio);
  if (m_toggle->isChecked()) setFixedSize(m_width + 1, m_height + 1);
}

void CThumbnail::showHide(bool on) {
  if (on) {
    setFixedSize(m_width + 1, m_height + 1);
  } else {
    setFixedSize(kToggleSide, kToggleSide);
    hide();
    show();
  }
}

// Below 1 the frame covers the whole thumbnail; a scale of 2 on 200 by 150 gives a frame of 100 by
// 75.
void CThumbnail::scaled(double scale) {
  if (m_picture.isNull()) return;
  m_scale = scale;
  if (scale < 1) {
    m_frame[1] = QPoint(m_width, 0);
    m_frame[2] = QPoint(m_width, m_height);
    m_frame[3] = QPoint(0, m_height);
  } else {
    m_frame[1] = QPoint(int(m_width / scale), 0);
    m_frame[2] = QPoint(int(m_width / scale), int(m_height / scale));
    m_frame[3] = QPoint(0, int(m_height / scale));
  }
  m_frame[0] = QPoint(0, 0);
  update();
}

// Takes the centre in picture pixels and subtracts half the frame. With ratios of 0.125 and a
// frame of 100 by 75, centre (800, 600) gives the offset (50, 38).
void CThumbnail::translate(int x, int y) {
  if (m_scale < 1 || m_picture.isNull())
    m_frameOffset = QPoint();
  else
    m_frameOffset =
        QPoint(int(x * m_ratioX - m_frame[2].x() / 2), int(y * m_ratioY - m_frame[2].y() / 2));
  update();
}

void CThumbnail::translate(QPoint centre) { translate(centre.x(), centre.y()); }

// Only points are kept, not the items, so the dots stay as they are until the next call.
void CThumbnail::updateItems(QMap<int, QGraphicsWidget *> &items) {
  m_dots.clear();
  for (QGraphicsWidget *item : qAsConst(items)) {
    const QPoint at = item->pos().toPoint();
    m_dots.append(QPoint(int(at.x() * m_ratioX), int(at.y() * m_ratioY)));
  }
  update();
}

void CThumbnail::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  if (!m_picture.isNull()) painter.drawPixmap(QRect(0, 0, m_width, m_height), m_picture);
  QPolygon frame;
  for (const QPoint &corner : m_frame) frame << corner + m_frameOffset;
  painter.setPen(Qt::green);
  painter.drawPolygon(frame);
  painter.setPen(QPen(Qt::red, 3));
  for (const QPoint &dot : qAsConst(m_dots)) painter.drawEllipse(dot, kDotRadius, kDotRadius);
}

// Undoes the ratios: (100, 75) at 0.125 gives (800, 600). The view answers through translate,
// which moves the frame.
void CThumbnail::emitPoint(const QPoint &at) {
  emit translateto(QPoint(qRound(at.x() / m_ratioX), qRound(at.y() / m_ratioY)));
}

void CThumbnail::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) emitPoint(event->pos());
}

void CThumbnail::mouseMoveEvent(QMouseEvent *event) {
  // Move events carry no single button, so the held ones are tested.
  if (event->buttons() & Qt::LeftButton) emitPoint(event->pos());
}

void CThumbnail::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  if (QWidget *view = parentWidget()) {
    QWidget *port = view;
    // Qt gives a scroll area's viewport this object name. Anchoring to it keeps the thumbnail in
    // the bottom right corner as it folds and unfolds.
    if (auto *area = view->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"),
                                                Qt::FindDirectChildrenOnly))
      port = area;
    move(port->width() - width(), port->height() - height());
  }
}
