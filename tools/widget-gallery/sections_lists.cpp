// Gallery panels: the item lists and the card table.
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "clistmanagebase.h"
#include "cmyctrllist.h"
#include "cmyctrltable.h"
#include "cmylistitem.h"
#include "cmytableitem.h"
#include "gallerysections.h"

namespace gallery {

// The widgets are created without a parent. Each list gets a fixed size, its rows and a current
// row before it is wrapped with a caption and added to the column.
QWidget *itemLists() {
  auto *column = new QVBoxLayout;
  auto *list = new CMyCtrlList;
  list->setFixedSize(250, 140);
  for (const char *key : {"User.MonitorPlan", "User.Playback", "User.BackUp", "User.E-map"})
    list->addItem(tr(key));
  // Rows count from zero, so 1 marks the second row named in the caption.
  list->setCurrentIndex(1);
  column->addWidget(captioned(list, QStringLiteral("CMyCtrlList, second row current")));

  auto *managed = new CListManageBase;
  managed->setFixedSize(250, 170);
  // The labels show i + 1, so the three items end in 1, 2 and 3.
  for (int i = 0; i < 3; ++i)
    managed->createItem(tr("List.new Item") + QStringLiteral(" %1").arg(i + 1));
  // Index 2 is the last of the three items made above; with fewer items this row would not exist.
  managed->setCurrentIndex(2);
  column->addWidget(captioned(managed, QStringLiteral("CListManageBase with its new-item button")));
  return section(QStringLiteral("Item lists"), column);
}

QWidget *cardTable() {
  auto *column = new QVBoxLayout;
  auto *table = new CMyCtrlTable;
  table->setColumns(QStringList() << QStringLiteral("No.") << tr("Playback.Channel")
                                  << tr("Monitor.IP:"));
  table->setMinimumWidth(640);
  table->setFixedHeight(230);
  // Each entry follows the order of the column titles: number, channel name, address. The address
  // at position 2 is used again for the row's texts.
  const QStringList rows[] = {
      {QStringLiteral("1"), QStringLiteral("Lobby camera"), QStringLiteral("127.0.1.10")},
      {QStringLiteral("2"), QStringLiteral("Gate NVR"), QStringLiteral("127.0.1.11")},
      {QStringLiteral("3"), QStringLiteral("Car park"), QStringLiteral("127.0.1.12")}};
  // The bound is written by hand and must match the number of entries in rows, or the loop would
  // read past the array.
  for (int i = 0; i < 3; ++i) {
    auto *row = new CMyTableItem;
    table->addItem(row);
    row->setLabels(rows[i]);
    row->setTexts(QStringList() << QStringLiteral("Netbridge NB-16") << rows[i].at(2)
                                << QStringLiteral("37777"));
    // Only "Gate NVR" at index 1 changes state, so both looks can be compared in one table.
    if (i == 1) row->setItemState(true);
  }
  column->addWidget(captioned(table, QStringLiteral("CMyCtrlTable: rows in one-line look, "
                                                    "second row in card look")));
  return section(QStringLiteral("Card table"), column);
}

}  // namespace gallery
