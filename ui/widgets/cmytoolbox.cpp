/*
 * Keeps title items and their pages in two parallel lists and tracks the current one. A press on
 * an item leads to setCurrentItem(), which announces the old page, moves the check mark and
 * announces the new page. Selecting by a valid index takes the same path.
 */
#include "cmytoolbox.h"

#include <QVBoxLayout>

#include "ctoolboxitem.h"

CMyToolBox::CMyToolBox(QWidget *parent) : QFrame(parent) {
  m_layout = new QVBoxLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(0);
  m_layout->setAlignment(Qt::AlignTop);
}

void CMyToolBox::addItem(const QString &title, QWidget *page, int type) {
  auto *item = new CToolBoxItem(title, page, type);
  item->setWidget(page);
  m_layout->addWidget(item);
  if (page) m_layout->addWidget(page);
  m_items.append(item);
  // Stored even when null, so that an index means the same entry in both lists.
  m_pages.append(page);
  connect(item, &CToolBoxItem::pressed, this,
          static_cast<void (CMyToolBox::*)(QWidget *)>(&CMyToolBox::setCurrentItem));
}

int CMyToolBox::currentIndex() const { return m_items.indexOf(m_currentItem); }

CToolBoxItem *CMyToolBox::item(int index) const { return m_items.value(index, nullptr); }

QWidget *CMyToolBox::currentPage() {
  const int index = currentIndex();
  if (index >= 0) m_currentPage = m_pages.at(index);
  return m_currentPage;
}

void CMyToolBox::setCurrentItem(QWidget *widget) {
  auto *item = qobject_cast<CToolBoxItem *>(widget);
  const int index = m_items.indexOf(item);
  if (index < 0) return;  // not one of ours
  emit currentItemChanging(m_currentPage);
  emit currentItemChanging(currentIndex());
  // The old item is unchecked before the new one is checked, so choosing the current item again
  // leaves it checked.
  if (m_currentItem) m_currentItem->setChecked(false);
  m_currentItem = item;
  m_currentPage = m_pages.at(index);
  item->setChecked(true);
  emit currentItemChanged(m_currentPage);
  emit currentItemChanged(index);
}

void CMyToolBox::setCurrentItem(int index) {
  if (index >= m_items.size()) return;
  if (index >= 0) {
    setCurrentItem(m_items.at(index));
    return;
  }
  // The item stays the current one, so currentIndex() does not change.
  if (m_currentItem) m_currentItem->setChecked(false);
}
