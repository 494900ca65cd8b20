/*
 * Lays out card rows below a header splitter and keeps their columns in step with it. A header
 * move reaches one of the moveSplitter overloads, which narrows the widths and emits
 * splitterMoved, and that signal is connected to each row's setSizes. Rows are kept in a map by
 * id. Columns have to be set before rows are added, since a row is built with the number of header
 * labels at that moment.
 */
#include "cmyctrltable.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cmytableitem.h"
#include "csplitter.h"

namespace {
constexpr int kHeaderHeight = 20;
constexpr int kRowInset = 3;
}  // namespace

CMyCtrlTable::CMyCtrlTable(QWidget *parent) : QFrame(parent), m_parent(parent) {
  const CAppContext *ctx = CAppContext::instance();
  setObjectName(QStringLiteral("table"));
  if (ctx->oemType() != 0)
    setStyleSheet(QStringLiteral("QFrame#table{border:1px solid #B0B0B0; border-radius:4px;%1}")
                      .arg(ctx->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                          QStringLiteral("OEMStyle.conf"))));
  else
    setStyleSheet(QStringLiteral("QFrame#table{border:1px solid #B0B0B0; border-radius:4px;}"));
  setMinimumHeight(200);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

  m_header = new CSplitter(this);
  m_header->setMinimumHeight(kHeaderHeight);
  m_header->setMaximumHeight(kHeaderHeight);
  m_header->setHandleWidth(1);
  // Both sources are overloaded on this side: QSplitter reports position and index, CSplitter a
  // list of sizes. The casts pick the matching slot.
  connect(m_header, &QSplitter::splitterMoved, this,
          static_cast<void (CMyCtrlTable::*)(int, int)>(&CMyCtrlTable::moveSplitter));
  connect(m_header, &CSplitter::splitterMoved, this,
          static_cast<void (CMyCtrlTable::*)(QList<int> &)>(&CMyCtrlTable::moveSplitter));

  m_mainLayout = new QVBoxLayout(this);
  m_mainLayout->setContentsMargins(1, 1, 1, 1);
  m_mainLayout->setSpacing(1);
  m_mainLayout->addWidget(m_header);

  m_scrollArea = new QScrollArea(this);
  m_scrollArea->setWidgetResizable(true);
  m_center = new QWidget(m_scrollArea);
  m_center->setObjectName(QStringLiteral("center"));
  if (ctx->oemType() == 0)
    m_center->setStyleSheet(
        QStringLiteral("QWidget#center{border:0px;background:rgba(255,255,255,0);}"));
  m_scrollArea->setWidget(m_center);
  m_rowsLayout = new QVBoxLayout(m_center);
  m_rowsLayout->setContentsMargins(3, 3, 3, 3);
  m_rowsLayout->setSpacing(3);
  m_rowsLayout->setAlignment(Qt::AlignTop);
  m_mainLayout->addWidget(m_scrollArea);
}

// Header widths 100, 50, 80 become 97, 50, 77; a single column is left unchanged. The list is
// taken by value, so the caller's copy stays as it was.
QList<int> CMyCtrlTable::rowColumnWidths(QList<int> sizes) {
  if (sizes.size() > 1) {
    sizes.first() -= kRowInset;
    sizes.last() -= kRowInset;
  }
  return sizes;
}

// A further call appends columns to those already there; existing rows are not rebuilt.
void CMyCtrlTable::setColumns(const QStringList &columns) {
  for (const QString &text : columns) {
    auto *label = new QLabel(text, m_header);
    label->setStyleSheet(QStringLiteral("QLabel{padding:3px;}"));
    m_header->addWidget(label);
    m_headerLabels.append(label);
  }
}

int CMyCtrlTable::addItem(CMyTableItem *item) {
  const int id = m_idCounter++;
  item->setId(id);
  item->buildColumns(m_headerLabels.size());
  // The new row has missed earlier splitterMoved signals, so it gets the present widths directly.
  QList<int> sizes = rowColumnWidths(m_header->sizes());
  item->setSizes(sizes);
  m_items.insert(id, item);
  m_rowsLayout->addWidget(item);
  connect(this, &CMyCtrlTable::splitterMoved, item, &CMyTableItem::setSizes);
  connect(item, &CMyTableItem::released, this, &CMyCtrlTable::remove);
  return id;
}

bool CMyCtrlTable::remove(int id, bool &ok) {
  if (id < 0 || id > m_idCounter) {
    ok = false;
    return false;
  }
  // take() gives null for a row already removed, so removing the same id twice succeeds both
  // times.
  if (CMyTableItem *row = m_items.take(id)) {
    // Reached from the row's own event filter: free it once that returns.
    m_rowsLayout->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  ok = true;
  return true;
}

void CMyCtrlTable::setItemVisible(int id, bool visible) {
  // value() does not add an entry for an unknown id, as operator[] would.
  if (CMyTableItem *row = m_items.value(id, nullptr)) row->setVisible(visible);
}

void CMyCtrlTable::setItemsState(bool card) {
  for (CMyTableItem *row : qAsConst(m_items)) row->setItemState(card);
}

void CMyCtrlTable::clear() {
  qDeleteAll(m_items);
  m_items.clear();
  // Ids start at 0 again, so an id kept from before now names a different row.
  m_idCounter = 0;
}

QStringList CMyCtrlTable::mimeTypes() const {
  // The format Qt's item views use for drags, and the one CMyFilterTreeView reads on a drop.
  return QStringList() << QStringLiteral("application/x-qabstractitemmodeldatalist");
}

void CMyCtrlTable::moveSplitter(QList<int> &sizes) {
  // Overwrites the caller's list, which then holds the row widths.
  sizes = rowColumnWidths(sizes);
  emit splitterMoved(sizes);
}

void CMyCtrlTable::moveSplitter(int, int) {
  QList<int> sizes = rowColumnWidths(m_header->sizes());
  emit splitterMoved(sizes);
}

void CMyCtrlTable::showEvent(QShowEvent *event) {
  QFrame::showEvent(event);
  // Rows added before the table was shown may have copied header widths that were not final, so
  // they are sent again.
  moveSplitter(0, 0);
}
