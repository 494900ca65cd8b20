// Debug trace of where the local search and download targets are on the
// screen, and of how the search tree stands, for the checks that drive the
// window as an operator does.
#include <QCheckBox>
#include <QTreeWidget>

#include "cchanneltree.h"
#include "cdevrecordsearchwidget.h"
#include "cdownloaditem.h"
#include "cdownloadlist.h"
#include "clocalrecordsearch.h"
#include "cmytoolbox.h"
#include "cpicturebutton.h"
#include "cplaybackdlg.h"
#include "ctoolboxitem.h"
#include "recordlog.h"

void CPlayBackDlg::TraceLocalLayout() {
  auto trace = [](const QString &what, QWidget *w) {
    if (!w || !w->isVisible()) return;
    const QPoint c = w->mapToGlobal(w->rect().center());
    qCDebug(lcRecord).noquote() << what << "at" << c.x() << c.y();
  };
  for (int i = 0; i < 3; ++i) trace(QStringLiteral("page header %1").arg(i), m_pToolBox->item(i));
  trace(QStringLiteral("local search button"), m_pLocalRecordSearch->SearchButton());
  QTreeWidget *tree = m_pLocalRecordSearch->Tree();
  if (tree->isVisible()) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      const QRect r = tree->visualItemRect(*it);
      if (r.isEmpty() || !tree->viewport()->rect().contains(r.center())) continue;
      const QPoint c = tree->viewport()->mapToGlobal(QPoint(r.left() + 30, r.center().y()));
      const int kind = (*it)->data(0, CChannelTree::kKindRole).toInt();
      const int id = (*it)->data(0, CChannelTree::kIdRole).toInt();
      const int device = (*it)->data(0, CChannelTree::kDeviceRole).toInt();
      qCDebug(lcRecord, "local row %d %d %d at %d %d", kind, device, id, c.x(), c.y());
    }
  }
  for (int i = 0; i < m_pDownloadList->count(); ++i) {
    trace(QStringLiteral("download row %1").arg(i), m_pDownloadList->Row(i));
    trace(QStringLiteral("download delete %1").arg(i), m_pDownloadList->Row(i)->DeleteButton());
  }
}

// Every group and device row of the search tree in order, in or out of
// view ("g" group, "d" device, then the id), with the channels that are
// ticked or current ("c" device.channel); "+" open, "v" ticked, "*"
// current, "s" selected.
void CPlayBackDlg::TraceTreeRows() {
  QTreeWidget *tree = m_pDevRecordSearch->Tree();
  QStringList rows;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem *item = *it;
    const int kind = CChannelTree::KindOf(item);
    auto *box = qobject_cast<QCheckBox *>(tree->itemWidget(item, 1));
    const bool ticked = box && box->isChecked();
    const bool current = item == tree->currentItem();
    QString row;
    if (kind == CChannelTree::kChannelNode) {
      if (!ticked && !current && !item->isSelected()) continue;
      row = QStringLiteral("c%1.%2")
                .arg(item->data(0, CChannelTree::kDeviceRole).toInt())
                .arg(CChannelTree::IdOf(item));
    } else {
      row = QLatin1Char(kind == CChannelTree::kGroupNode ? 'g' : 'd') +
            QString::number(CChannelTree::IdOf(item));
    }
    if (item->isExpanded()) row += QLatin1Char('+');
    if (ticked) row += QLatin1Char('v');
    if (current) row += QLatin1Char('*');
    if (item->isSelected()) row += QLatin1Char('s');
    rows << row;
  }
  qCDebug(lcRecord).noquote() << "search tree rows:" << rows.join(QLatin1Char(' '));
}
