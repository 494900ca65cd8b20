/*
 * Starts its own drag once the left button has moved far enough from where it was pressed, and
 * reports a right press on an entry by signal. The base class handles each press first, so the
 * current entry is already up to date.
 */
#include "clistwidgetwithdrag.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

#include "emapfile.h"
#include "mymimedata.h"

namespace {
constexpr int kDragIconSide = 25;
}

CListWidgetWithDrag::CListWidgetWithDrag(QWidget *parent) : QListWidget(parent) {
  // Turns off the drag built into the view, whose payload would not carry the picture's id.
  setDragEnabled(false);
}

CListWidgetWithDrag::~CListWidgetWithDrag() = default;

QMimeData *CListWidgetWithDrag::pictureMimeData(CMyListWidgetItem *item) {
  auto *data = new MyMimeData;
  data->setText(item->text());
  // The id travels as decimal text, "10006" for example, and as "-1" when the element has none.
  data->setData(QStringLiteral("mydata"),
                QByteArray::number(IntAttribute(item->element(), "id", -1)));
  return data;
}

void CListWidgetWithDrag::mousePressEvent(QMouseEvent *event) {
  QListWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) m_pressPos = event->pos();
  if (event->button() == Qt::RightButton) {
    if (auto *item = static_cast<CMyListWidgetItem *>(currentItem())) emit itemRclicked(item);
  }
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent *event) {
  // Both directions are added up: with a start distance of 10, a move of 6 across and 4 down
  // starts the drag.
  if ((event->buttons() & Qt::LeftButton) &&
      (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    if (auto *item = static_cast<CMyListWidgetItem *>(currentItem())) {
      auto *drag = new QDrag(this);
      drag->setMimeData(pictureMimeData(item));
      if (!item->icon().isNull())
        drag->setPixmap(item->icon().pixmap(kDragIconSide, kDragIconSide));
      drag->exec(Qt::MoveAction);
    }
  }
  QListWidget::mouseMoveEvent(event);
}
