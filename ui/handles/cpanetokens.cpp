/*
 * Gives each render widget one token that stays the same from first use until the widget is
 * destroyed. Both functions take g_panesLock and go through EntryOf, which registers a new widget
 * and hooks its destroyed signal. That signal gives back both tokens and drops the entry.
 */
#include "cpanetokens.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWidget>
#include <map>
#include <utility>

#include "ctokenregistry.h"

namespace {

struct PaneEntry {
  uint32_t widgetToken = 0;
  WId handle = 0;
  uint32_t handleToken = 0;
};

QMutex g_panesLock;
std::map<const QWidget *, PaneEntry> g_panes;

// The widget's entry, made (and tied to its destruction) on first use.
// Called with g_panesLock held.
PaneEntry &EntryOf(QWidget *widget) {
  auto it = g_panes.find(widget);
  if (it != g_panes.end()) return it->second;
  PaneEntry &entry = g_panes[widget];
  entry.widgetToken = CTokenRegistry::instance()->Register(widget, TOKEN_WIDGET);
  // The pointer serves only as a map key here: the QWidget part is already gone when destroyed is
  // sent.
  QObject::connect(widget, &QObject::destroyed, [widget] {
    QMutexLocker lock(&g_panesLock);
    auto found = g_panes.find(widget);
    if (found == g_panes.end()) return;
    CTokenRegistry::instance()->Unregister(found->second.widgetToken);
    CTokenRegistry::instance()->Unregister(found->second.handleToken);
    g_panes.erase(found);
  });
  return entry;
}

}  // namespace

uint32_t PaneWidgetToken(QWidget *widget) {
  if (!widget) return 0;
  QMutexLocker lock(&g_panesLock);
  return EntryOf(widget).widgetToken;
}

uint32_t PaneHandleToken(QWidget *widget, WId handle) {
  if (!widget || !handle) return 0;
  QMutexLocker lock(&g_panesLock);
  PaneEntry &entry = EntryOf(widget);
  // A changed native handle gives up its old token first, so a widget has at most one handle
  // token.
  if (entry.handle != handle) {
    CTokenRegistry::instance()->Unregister(entry.handleToken);
    entry.handle = handle;
    entry.handleToken = CTokenRegistry::instance()->Register(reinterpret_cast<const void *>(handle),
                                                             TOKEN_WINDOW_HANDLE);
  }
  return entry.handleToken;
}
