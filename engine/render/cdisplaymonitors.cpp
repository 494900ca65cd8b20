/*
 * Records the geometry of the application's screens under a lock and answers, for a desktop point,
 * with the origin of the listed screen that contains it. EnumerateDevices has to succeed before
 * FindMonitor can match a point.
 */
#include "cdisplaymonitors.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "zsync.h"

CDisplayMonitors *CDisplayMonitors::GetInstance() {
  static CDisplayMonitors instance;
  return &instance;
}

int CDisplayMonitors::EnumerateDevices() {
  ZMutexLocker lock(&m_lock);
  if (m_enumerated) return 0;
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) return -1;
  const QList<QScreen *> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return -1;
  for (QScreen *screen : screens) m_devices.append(DisplayDevice{ZGUID{}, screen->geometry()});
  m_enumerated = true;
  return 0;
}

int CDisplayMonitors::FindMonitor(const QPoint &windowTopLeft, ZGUID **device, int *originX,
                                  int *originY) {
  // A match fills in the origin alone: with a second 1920x1080 screen at (1920, 0), point (2000,
  // 10) gives origin (1920, 0).
  if (device) *device = nullptr;
  if (originX) *originX = 0;
  if (originY) *originY = 0;
  ZMutexLocker lock(&m_lock);
  for (const DisplayDevice &entry : m_devices) {
    if (!entry.screen.contains(windowTopLeft)) continue;
    if (originX) *originX = entry.screen.left();
    if (originY) *originY = entry.screen.top();
    break;
  }
  return 0;
}

QList<DisplayDevice> CDisplayMonitors::Devices() const {
  ZMutexLocker lock(&m_lock);
  return m_devices;
}
