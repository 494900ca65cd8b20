/*
 * Takes rows dragged from a device tree and passes them on one at a time through itemDroped; it
 * adds no rows itself. The events check source and payload, then dropNodes decides by
 * m_dropsAccepted whether to emit or to ask for a channel first.
 */
#include "cmytreeforchtour.h"

#include <QDropEvent>
#include <QHeaderView>

#include "cinitlanguage.h"
#include "tipsdlg.h"
#include "treenodemime.h"

CMyTreeForChTour::CMyTreeForChTour(QWidget *parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setDragDropMode(QAbstractItemView::DropOnly);
  setAcceptDrops(true);
}

void CMyTreeForChTour::dropNodes(const QList<Tree_Item_Node> &nodes) {
  if (!m_dropsAccepted) {
    CInitLanguage *language = CInitLanguage::GetInstance();
    TipsDlg tips(this);
    tips.ShowTips(language->GetString(QStringLiteral("Tip.Please select a channel!")),
                  language->GetString(QStringLiteral("Prompt")), true, 0);
    return;
  }
  for (const Tree_Item_Node &node : nodes) {
    // An ID of 0 ends the drop, but earlier rows are already out: IDs 5, 0, 8 emit just 5.
    if (node.ID == 0) break;
    emit itemDroped(node);
  }
}

void CMyTreeForChTour::dragEnterEvent(QDragEnterEvent *event) {
  if (!event->source() || DecodeTreeNodes(event->mimeData()).isEmpty()) return event->ignore();
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CMyTreeForChTour::dragMoveEvent(QDragMoveEvent *event) {
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CMyTreeForChTour::dropEvent(QDropEvent *event) {
  const QList<Tree_Item_Node> nodes = DecodeTreeNodes(event->mimeData());
  // Tested before dropNodes, so a foreign or empty drop does not bring up the message.
  if (!event->source() || nodes.isEmpty()) return event->ignore();
  dropNodes(nodes);
  event->setDropAction(Qt::MoveAction);
  event->accept();
}
