/*
 * Turns a left-button drag into a drag-and-drop of the current item and answers drags coming from
 * other trees. A press stores its position, a move far enough from it builds the payload and runs
 * the drag, and the enter, move and drop handlers share one acceptance test. Those handlers do not
 * call the base class, so an accepted drop inserts nothing by itself.
 */
#include "qmytreewidget.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMouseEvent>

#include "mymimedata.h"

namespace {
constexpr int kDragPixmapSide = 25;
}

QMyTreeWidget::QMyTreeWidget(QWidget *parent) : QTreeWidget(parent) { setAcceptDrops(true); }

void QMyTreeWidget::mousePressEvent(QMouseEvent *event) {
  // The base class goes first because its press handling updates the current item, which the
  // signal below and a later drag read.
  QTreeWidget::mousePressEvent(event);
  if (event->buttons() == Qt::LeftButton) {
    m_pressPos = event->pos();
  } else if (event->buttons() == Qt::RightButton) {
    if (QTreeWidgetItem *item = currentItem()) emit RclickDeviceTree(item, 0);
  }
}

void QMyTreeWidget::mouseMoveEvent(QMouseEvent *event) {
  // The distance is the sum of both axes: with a start distance of 10, a move of (6, -4) starts
  // the drag.
  if ((event->buttons() & Qt::LeftButton) &&
      (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
    startItemDrag();
  QTreeWidget::mouseMoveEvent(event);
}

void QMyTreeWidget::startItemDrag() {
  QTreeWidgetItem *item = currentItem();
  if (!item) return;
  auto *data = new MyMimeData;
  data->setItem(reinterpret_cast<void *>(quintptr(item->data(0, Qt::WhatsThisRole).toLongLong())));
  data->setText(QStringLiteral("sssss"));
  auto *drag = new QDrag(this);
  drag->setMimeData(data);
  const QIcon icon = item->icon(0);
  if (!icon.isNull()) drag->setPixmap(icon.pixmap(kDragPixmapSide, kDragPixmapSide));
  drag->exec(Qt::MoveAction);
}

bool QMyTreeWidget::acceptFromOtherTree(QDropEvent *event) {
  auto *source = qobject_cast<QMyTreeWidget *>(event->source());
  // The source is null for a drag from another application, so the failed cast refuses that as
  // well.
  if (!source || source == this) {
    event->ignore();
    return false;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
  return true;
}

void QMyTreeWidget::dragEnterEvent(QDragEnterEvent *event) { acceptFromOtherTree(event); }

void QMyTreeWidget::dragMoveEvent(QDragMoveEvent *event) { acceptFromOtherTree(event); }

void QMyTreeWidget::dropEvent(QDropEvent *event) { acceptFromOtherTree(event); }
