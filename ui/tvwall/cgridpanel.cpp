/*
 * Lets the user draw monitors on a grid and keeps them from overlapping. A mouse drag builds a
 * pending rectangle in pixels and in cells, and its release passes it to addMonitor, which creates
 * an item and wires its signals back to the panel. m_items maps each monitor to its last accepted
 * area; overlap tests read that map, so a change of geometry must update it as well. Moves and
 * resizes are snapped first and then tested.
 */
#include "cgridpanel.h"

#include <QMouseEvent>
#include <QPainter>

#include "cgridpanelitem.h"
#include "wallgeometry.h"

CGridPanel::CGridPanel(QWidget *owner) : QFrame(owner), m_owner(owner) {
  setObjectName(QStringLiteral("gridpanel"));
  setStyleSheet(QStringLiteral("QFrame#gridpanel{background:rgb(174,177,185);}"));
}

void CGridPanel::setEditMode(bool edit) {
  for (CGridPanelItem *item : m_items.keys()) item->setEditMode(edit);
  m_editMode = edit;
}

bool CGridPanel::overlapsOthers(const QRect &rect, const CGridPanelItem *except) const {
  for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
    if (it.key() != except && WallOverlaps(it.value(), rect)) return true;
  return false;
}

CGridPanelItem *CGridPanel::addMonitor(bool checkSize) {
  // The size test reads m_pendingCells, which the mouse handlers set but setPendingRect does not,
  // so it suits only a rectangle drawn with the mouse.
  if (checkSize &&
      (m_pendingCells.width() < kWallMinCells || m_pendingCells.height() < kWallMinCells))
    return nullptr;
  if (!m_pendingPx.isValid() || overlapsOthers(m_pendingPx, nullptr)) return nullptr;
  auto *item = new CGridPanelItem(this);
  item->setGeometry(m_pendingPx);
  item->show();
  m_items.insert(item, QRegion(m_pendingPx));
  connect(item, qOverload<QWidget *, QRect &>(&CGridPanelItem::needMoveTo), this,
          qOverload<QWidget *, QRect &>(&CGridPanel::itemChangeGeometry));
  connect(item, qOverload<QWidget *, QRect, QRect>(&CGridPanelItem::itemSizeChanged), this,
          qOverload<QWidget *, QRect, QRect>(&CGridPanel::itemChangeGeometry));
  connect(item, &CGridPanelItem::itemRemoved, this, &CGridPanel::removeItem);
  connect(item, &CGridPanelItem::channelFocused, this, &CGridPanel::channelFocused);
  if (m_owner) {
    // The owner is known here only as a QWidget, so these connections go by signature text. A
    // mismatch with the owner's class shows up as a warning at run time, not as a compile error.
    connect(item, SIGNAL(decoderSeted(ulong, ulong, CGridPanelItem *)), m_owner,
            SLOT(onDecoderSeted(ulong, ulong, CGridPanelItem *)));
    connect(item, SIGNAL(screenNumChanged(ulong, int)), m_owner,
            SIGNAL(screenNumChanged(ulong, int)));
  }
  return item;
}

void CGridPanel::itemChangeGeometry(QWidget *widget, QRect &rect) {
  auto *item = qobject_cast<CGridPanelItem *>(widget);
  if (!item || !m_items.contains(item)) return;
  const QRect snapped = WallSnapMove(rect);
  // The item itself is left out of the test, or a short move would collide with its own old area.
  // A refused move changes neither the item nor the map.
  if (overlapsOthers(snapped, item)) return;
  item->setGeometry(snapped);
  m_items[item] = QRegion(snapped);
}

void CGridPanel::itemChangeGeometry(QWidget *widget, QRect, QRect after) {
  auto *item = qobject_cast<CGridPanelItem *>(widget);
  if (!item || !m_items.contains(item)) return;
  const QRect snapped = WallSnapResize(after);
  if (snapped.isEmpty() || overlapsOthers(snapped, item)) {
    // A refused resize puts back the last accepted area from the map, whatever size the widget has
    // by now.
    item->setGeometry(m_items.value(item).boundingRect());
    return;
  }
  item->setGeometry(snapped);
  m_items[item] = QRegion(snapped);
}

void CGridPanel::removeItem(CGridPanelItem *item) {
  // Leaving the map first frees the area at once for other monitors, and a second call for the
  // same item ends here.
  if (!m_items.remove(item)) return;
  // The monitor may be inside its own event (its delete button, its key):
  // it goes once that has been handled.
  item->hide();
  item->deleteLater();
}

void CGridPanel::setShowMessage(const QString &text, int device, int screen) {
  for (CGridPanelItem *item : m_items.keys())
    if (item->deviceId() == ulong(device)) item->setScreenText(text, screen);
}

void CGridPanel::changeScreenNum(ulong device, int division) {
  for (CGridPanelItem *item : m_items.keys())
    if (item->deviceId() == device) item->applyScreenDivision(division);
}

void CGridPanel::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  QPen pen(Qt::white, 1, Qt::DotLine);
  painter.setPen(pen);
  for (int x = kWallCellPx; x < width(); x += kWallCellPx) painter.drawLine(x, 0, x, height());
  for (int y = kWallCellPx; y < height(); y += kWallCellPx) painter.drawLine(0, y, width(), y);
  if (m_pendingPx.isValid()) {
    // The painter holds its own copy of the pen, so the new colour needs another setPen.
    pen.setColor(Qt::black);
    painter.setPen(pen);
    // A one-pixel outline is drawn one pixel past the rectangle's width and height; taking 1 off
    // each keeps it inside the pending area.
    painter.drawRect(m_pendingPx.adjusted(0, 0, -1, -1));
  }
}

void CGridPanel::mousePressEvent(QMouseEvent *event) {
  QFrame::mousePressEvent(event);
  if (!m_editMode) return;
  m_drawing = true;
  m_pressPoint = event->pos();
  m_pendingPx =
      QRect(WallDrawnPixels(m_pressPoint, m_pressPoint).topLeft(), QSize(kWallCellPx, kWallCellPx));
  m_pendingCells = WallDrawnCells(m_pressPoint, m_pressPoint);
  update();
}

void CGridPanel::mouseMoveEvent(QMouseEvent *event) {
  QFrame::mouseMoveEvent(event);
  if (!m_drawing) return;
  m_pendingPx = WallDrawnPixels(m_pressPoint, event->pos());
  m_pendingCells = WallDrawnCells(m_pressPoint, event->pos());
  update();
}

void CGridPanel::mouseReleaseEvent(QMouseEvent *event) {
  QFrame::mouseReleaseEvent(event);
  if (!m_drawing) return;
  m_drawing = false;
  addMonitor(true);
  // Cleared whether or not a monitor was added. An empty QRect is not valid, so paintEvent stops
  // drawing the outline and addMonitor would refuse it.
  m_pendingPx = QRect();
  m_pendingCells = QRect();
  update();
}
