// Debug trace of where the local search and download targets are on the
// screen, for the checks that drive the window as an operator does.
#include <QTreeWidget>

#include "cchanneltree.h"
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
