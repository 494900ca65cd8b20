#include "layouttrace.h"

#include <signal.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTextEdit>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

#include "zlogcategory.h"
#include "zsignalnotifier.h"

namespace {

ZORV_LOG_CATEGORY(lcLayout, "zorv.start.layout")

// A trace names at most this many rows and cells of one view: a view holds
// few more on screen, and a model behind it may be large.
constexpr int kMaxItemsPerView = 2000;

// The names of a widget and its named ancestors up to its window, joined by
// '/': unnamed containers in between do not count; an unnamed window, or
// the widget itself unnamed, goes by its class.
QString pathOf(const QWidget *w) {
  QStringList names;
  for (const QWidget *p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
    if (!p->objectName().isEmpty())
      names.prepend(p->objectName());
    else if (p->isWindow() || p == w)
      names.prepend(QLatin1String(p->metaObject()->className()));
  }
  return names.join(QLatin1Char('/'));
}

// What the widget shows as its own text: a window's title, a button's or
// label's text, a read-only text box's text (a notice's; an editable one
// may hold what the operator types).
QString textOf(const QWidget *w) {
  if (w->isWindow()) return w->windowTitle().simplified();
  if (auto *b = qobject_cast<const QAbstractButton *>(w)) return b->text().simplified();
  if (auto *l = qobject_cast<const QLabel *>(w)) return l->text().simplified();
  if (auto *e = qobject_cast<const QTextEdit *>(w))
    return e->isReadOnly() ? e->toPlainText().simplified() : QString();
  return QString();
}

QString textPath(const QModelIndex &index) {
  QStringList texts;
  for (QModelIndex i = index; i.isValid(); i = i.parent())
    texts.prepend(i.data(Qt::DisplayRole).toString().simplified());
  return texts.join(QLatin1Char('/'));
}

class ItemTracer {
 public:
  ItemTracer(QAbstractItemView *view, const QString &path)
      : m_view(view),
        m_path(path),
        m_tree(qobject_cast<QTreeView *>(view)),
        m_allColumns(qobject_cast<QTableView *>(view) != nullptr) {}

  void trace(const QModelIndex &parent) {
    const QAbstractItemModel *model = m_view->model();
    const int rows = model->rowCount(parent);
    const int columns = m_allColumns ? model->columnCount(parent) : 1;
    for (int r = 0; r < rows && m_left > 0; ++r) {
      for (int c = 0; c < columns && m_left > 0; ++c) traceOne(model->index(r, c, parent));
      const QModelIndex first = model->index(r, 0, parent);
      if (m_tree && m_tree->isExpanded(first)) trace(first);
    }
  }

 private:
  void traceOne(const QModelIndex &index) {
    const QRect rect = m_view->visualRect(index);
    if (!rect.isValid() || !m_view->viewport()->rect().intersects(rect)) return;
    --m_left;
    const QPoint at = m_view->viewport()->mapToGlobal(rect.topLeft());
    qCDebug(lcLayout).noquote() << QStringLiteral("item %1 %2 %3 %4 %5 %6 %7 %8")
                                       .arg(m_path)
                                       .arg(index.row())
                                       .arg(index.column())
                                       .arg(at.x())
                                       .arg(at.y())
                                       .arg(rect.width())
                                       .arg(rect.height())
                                       .arg(textPath(index));
  }

  QAbstractItemView *m_view;
  QString m_path;
  QTreeView *m_tree;
  bool m_allColumns;
  int m_left = kMaxItemsPerView;
};

// One line of a part of `owner` (a tab, a menu entry): `head`, then the
// part's place on the screen and size, then its text.
void tracePart(const QString &head, const QWidget *owner, const QRect &rect, const QString &text) {
  const QPoint at = owner->mapToGlobal(rect.topLeft());
  qCDebug(lcLayout).noquote() << QStringLiteral("%1 %2 %3 %4 %5 %6")
                                     .arg(head)
                                     .arg(at.x())
                                     .arg(at.y())
                                     .arg(rect.width())
                                     .arg(rect.height())
                                     .arg(text.simplified());
}

void traceWidget(QWidget *w) {
  const QString path = pathOf(w);
  const QPoint at = w->mapToGlobal(QPoint(0, 0));
  qCDebug(lcLayout).noquote() << QStringLiteral("widget %1 %2 %3 %4 %5 %6")
                                     .arg(path)
                                     .arg(at.x())
                                     .arg(at.y())
                                     .arg(w->width())
                                     .arg(w->height())
                                     .arg(textOf(w));
  if (auto *bar = qobject_cast<QTabBar *>(w); bar)
    for (int i = 0; i < bar->count(); ++i)
      tracePart(QStringLiteral("tab %1 %2").arg(path).arg(i), bar, bar->tabRect(i),
                bar->tabText(i));
  // A menu's entries as the rows of a one-column view.
  if (auto *menu = qobject_cast<QMenu *>(w); menu) {
    const QList<QAction *> actions = menu->actions();
    for (int i = 0; i < actions.size(); ++i) {
      const QRect rect = menu->actionGeometry(actions[i]);
      if (actions[i]->isSeparator() || !actions[i]->isVisible() || !rect.isValid()) continue;
      tracePart(QStringLiteral("item %1 %2 0").arg(path).arg(i), menu, rect,
                actions[i]->text().remove(QLatin1Char('&')));
    }
  }
  auto *view = qobject_cast<QAbstractItemView *>(w);
  if (view && view->model()) ItemTracer(view, path).trace(view->rootIndex());
}

void traceAll() {
  static int count = 0;
  ++count;
  qCDebug(lcLayout, "layout trace begins %d", count);
  for (QWidget *top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    traceWidget(top);
    for (QWidget *w : top->findChildren<QWidget *>())
      if (w->isVisible() && !w->isWindow()) traceWidget(w);
  }
  qCDebug(lcLayout, "layout trace ends %d", count);
}

}  // namespace

void InstallLayoutTrace(QObject *parent) {
  if (!lcLayout().isDebugEnabled()) return;
  // Installed once: a second call finds the signal held and leaves it.
  auto *notifier = new zplatform::SignalNotifier({SIGUSR1}, parent);
  if (notifier->held().isEmpty()) {
    delete notifier;
    return;
  }
  QObject::connect(notifier, &zplatform::SignalNotifier::raised, notifier, [] { traceAll(); });
  qCDebug(lcLayout, "layout trace on SIGUSR1");
}
