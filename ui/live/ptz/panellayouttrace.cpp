/*
 * Logs the screen position and size of a panel's visible named controls; a property on the root
 * merges requests made before the event loop runs again into one trace.
 */
#include "panellayouttrace.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcLivePanel, "zorv.ui.live.panel", QtWarningMsg)

namespace {
const char kPending[] = "zorvLayoutTracePending";

void Trace(QWidget *root) {
  // Cleared before the visibility check, so a root that is hidden now can still be traced by a
  // later request.
  root->setProperty(kPending, false);
  if (!root->isVisible()) return;
  const QList<QWidget *> children = root->findChildren<QWidget *>();
  for (QWidget *w : children) {
    if (w->objectName().isEmpty() || !w->isVisible() || w->width() <= 0) continue;
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    qCDebug(lcLivePanel).noquote() << "layout" << root->objectName() << w->objectName() << at.x()
                                   << at.y() << w->width() << w->height();
  }
}
}  // namespace

void TracePanelLayout(QWidget *root) {
  if (!root || !lcLivePanel().isDebugEnabled() || root->property(kPending).toBool()) return;
  root->setProperty(kPending, true);
  QPointer<QWidget> guard(root);
  QTimer::singleShot(0, root, [guard] {
    if (guard) Trace(guard);
  });
}
