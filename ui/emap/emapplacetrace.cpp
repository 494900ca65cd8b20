/*
 * Writes the screen positions of the editor's visible controls, pictures and device rows as debug
 * lines. TraceEmapPlaces marks the page as pending and queues one zero-delay timer; Trace clears
 * the mark and walks the page. Until then further calls for that page return at once.
 */
#include "emapplacetrace.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include "cemapeditpage.h"
#include "clistwidgetwithdrag.h"
#include "cmapview.h"
#include "cmyfiltertreeview.h"
#include "emapfile.h"

namespace {
// A dynamic property of the page, so the mark belongs to one page and goes with it.
const char kPending[] = "zorvPlaceTracePending";

// Keeps a name one blank-free field of the line: " Gate  1 " becomes "Gate_1".
QString Word(const QString &text) { return text.simplified().replace(QLatin1Char(' '), '_'); }

void Place(const QString &name, QWidget *w, const QRect &rect) {
  const QPoint at = w->mapToGlobal(rect.topLeft());
  qCDebug(lcEmap).noquote() << QStringLiteral("place %1 %2 %3 %4 %5")
                                   .arg(name)
                                   .arg(at.x())
                                   .arg(at.y())
                                   .arg(rect.width())
                                   .arg(rect.height());
}

void TraceRows(QTreeView *tree) {
  const QAbstractItemModel *model = tree->model();
  if (!model) return;
  const QRect shown = tree->viewport()->rect();
  // Depth first, each row with the texts above it.
  QList<QPair<QModelIndex, QString>> pending{{QModelIndex(), QString()}};
  while (!pending.isEmpty()) {
    const auto [parent, path] = pending.takeFirst();
    QList<QPair<QModelIndex, QString>> children;
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex index = model->index(r, 0, parent);
      const QString name =
          (path.isEmpty() ? QString() : path + QLatin1Char('/')) + Word(index.data().toString());
      const QRect rect = tree->visualRect(index);
      // A row counts as visible when its centre lies in the viewport, so the point printed can be
      // clicked.
      if (rect.isValid() && shown.contains(rect.center())) {
        const QPoint at = tree->viewport()->mapToGlobal(rect.center());
        qCDebug(lcEmap).noquote()
            << QStringLiteral("row %1 %2 %3").arg(name).arg(at.x()).arg(at.y());
      }
      if (tree->isExpanded(index)) children.append({index, name});
    }
    // Children go in front of the waiting parents. The rows of one parent are printed together
    // first: A, B, then A/A1.
    pending = children + pending;
  }
}

void Trace(CEMapEditPage *page) {
  // Cleared before the visibility test; a hidden page would otherwise keep the mark and never be
  // traced again.
  page->setProperty(kPending, false);
  if (!page->isVisible()) return;
  for (const char *name : {"newMapSource", "saveBtn", "clearBtn", "backBtn"}) {
    if (auto *w = page->findChild<QWidget *>(QLatin1String(name)); w && w->isVisible())
      Place(QLatin1String(name), w, w->rect());
  }
  if (CMapView *map = page->mapView()) Place(QStringLiteral("map"), map, map->rect());
  CListWidgetWithDrag *list = page->pictureList();
  for (int i = 0; i < list->count(); ++i) {
    const QRect rect = list->visualItemRect(list->item(i));
    if (rect.isValid() && list->viewport()->rect().contains(rect.center()))
      Place(QStringLiteral("picture/") + Word(list->item(i)->text()), list->viewport(), rect);
  }
  TraceRows(page->deviceTree());
}
}  // namespace

void TraceEmapPlaces(CEMapEditPage *page) {
  // The debug test comes before the timer, so a quiet run queues nothing.
  if (!page || !lcEmap().isDebugEnabled() || page->property(kPending).toBool()) return;
  page->setProperty(kPending, true);
  QPointer<CEMapEditPage> guard(page);
  QTimer::singleShot(0, page, [guard] {
    if (guard) Trace(guard);
  });
}
