/*
 * Keeps each row in three places at once: the layout, an exclusive button group and m_items;
 * addItem enters a row in all of them and detach takes it out. A user's click goes from the group
 * to buttonClicked, which emits itemClicked and then lets setCurrentIndex emit currentItemChanged.
 * The group's checked button is the current row, while m_currentIndex remembers the position last
 * set.
 */
#include "cmyctrllist.h"

#include <QButtonGroup>
#include <QVBoxLayout>

#include "cmylistitem.h"

CMyCtrlList::CMyCtrlList(QWidget *parent) : QScrollArea(parent) {
  auto *inner = new QWidget(this);
  inner->setObjectName(QStringLiteral("widget"));
  inner->setStyleSheet(QStringLiteral("QWidget#widget{border:0px;background-color:transparent;}"));
  setWidget(inner);
  setWidgetResizable(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  m_layout = new QVBoxLayout(inner);
  m_layout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  m_layout->setSizeConstraint(QLayout::SetMaximumSize);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(1);
  m_group = new QButtonGroup(this);
  m_group->setExclusive(true);
  // idClicked comes from user clicks only, so setChecked calls in this class do not lead back into
  // buttonClicked.
  connect(m_group, &QButtonGroup::idClicked, this, &CMyCtrlList::buttonClicked);
}

CMyListItem *CMyCtrlList::addItem(const QString &text) {
  auto *item = new CMyListItem(text, this);
  addItem(item);
  return item;
}

int CMyCtrlList::addItem(CMyListItem *item) {
  m_layout->addWidget(item);
  m_items.append(item);
  m_group->addButton(item);
  connect(item, &CMyListItem::close, this, &CMyCtrlList::removeItem);
  return m_items.size() - 1;
}

void CMyCtrlList::detach(CMyListItem *item) {
  m_layout->removeWidget(item);
  m_group->removeButton(item);
  m_items.removeOne(item);
  // A row handed over by takeItem must no longer reach this list through its close signal.
  disconnect(item, &CMyListItem::close, this, &CMyCtrlList::removeItem);
}

void CMyCtrlList::removeAt(int index) {
  if (index < 0 || index >= m_items.size()) return;
  CMyListItem *row = m_items.at(index);
  detach(row);
  // The removal may come from the row's own mouse handler: free it after.
  row->hide();
  row->deleteLater();
  // Listeners already see the reduced count(), but not yet the new current row.
  emit itemRemoved(index);
  // Of three rows, removing 1 selects the new 1, and removing 2 selects 1. Removing the last
  // remaining row reports (null, -1).
  setCurrentIndex(index < m_items.size() ? index : index - 1);
}

void CMyCtrlList::removeItem(CMyListItem *item) { removeAt(indexOf(item)); }

int CMyCtrlList::takeItem(int pos) {
  if (pos < 0 || pos >= m_items.size()) return m_items.size();
  CMyListItem *row = m_items.at(pos);
  detach(row);
  // Leaving the layout does not change the parent, so the row would stay visible inside the list.
  row->hide();
  setCurrentIndex(pos < m_items.size() ? pos : m_items.size() - 1);
  return pos;
}

void CMyCtrlList::clear() {
  // A copy, because detach changes m_items during the loop.
  const QList<CMyListItem *> rows = m_items;
  for (CMyListItem *row : rows) {
    detach(row);
    // Deleted at once, unlike in removeAt, so clear() must not be reached from a row's own event
    // handler.
    delete row;
  }
  m_currentIndex = -1;
}

void CMyCtrlList::setCurrentIndex(int index) {
  if (m_items.isEmpty()) {
    emit currentItemChanged(static_cast<CMyListItem *>(nullptr));
    emit currentItemChanged(-1);
    return;
  }
  index = qBound(0, index, m_items.size() - 1);
  if (m_currentIndex >= 0 && m_currentIndex < m_items.size())
    m_items.at(m_currentIndex)->setChecked(false);
  CMyListItem *row = m_items.at(index);
  row->setChecked(true);
  m_currentIndex = index;
  emit currentItemChanged(row);
  emit currentItemChanged(index);
}

// A null item leaves the current row as it is, but the signals, if asked for, still go out with
// null and the old index.
void CMyCtrlList::setCurrentItem(CMyListItem *item, bool emitSignals) {
  if (item) {
    if (m_currentIndex >= 0 && m_currentIndex < m_items.size())
      m_items.at(m_currentIndex)->setChecked(false);
    item->setChecked(true);
    m_currentIndex = currentIndex();
  }
  if (emitSignals) {
    emit currentItemChanged(item);
    emit currentItemChanged(m_currentIndex);
  }
}

CMyListItem *CMyCtrlList::currentItem() const {
  return qobject_cast<CMyListItem *>(m_group->checkedButton());
}

int CMyCtrlList::currentIndex() const { return indexOf(currentItem()); }

CMyListItem *CMyCtrlList::item(int index) const {
  return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

int CMyCtrlList::indexOf(CMyListItem *item) const { return item ? m_items.indexOf(item) : -1; }

void CMyCtrlList::buttonClicked(int id) {
  // The group assigned the ids itself, so an id is not a row position and is mapped back through
  // the button.
  auto *row = qobject_cast<CMyListItem *>(m_group->button(id));
  const int index = indexOf(row);
  if (index < 0 || index == m_currentIndex) return;
  emit itemClicked(row);
  emit itemClicked(index);
  setCurrentIndex(index);
}
