#pragma once
// Which display device drives the screen a window is on, and where that
// screen's origin lies. Every screen is driven by the default device here
// (one software surface per pane), so the list records the screens known at
// the first enumeration with an all-zero device id each.
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QRect>

#include "zwintypes.h"

struct DisplayDevice {
  ZGUID guid;    // device id; all zero: the default device
  QRect screen;  // the screen's geometry in desktop coordinates
};

class CDisplayMonitors {
 public:
  static CDisplayMonitors *GetInstance();

  // Lists the screens once per process; a failure (no screens yet) leaves
  // the list unset so that the next call tries again. 0 on success.
  int EnumerateDevices();
  // The device and the origin of the screen listed for `windowTopLeft` (in
  // desktop coordinates): null and the screen's top-left; null and (0, 0)
  // for a point on no listed screen.
  int FindMonitor(const QPoint &windowTopLeft, ZGUID **device, int *originX, int *originY);

  QList<DisplayDevice> Devices() const;

 private:
  mutable QMutex m_lock;
  QList<DisplayDevice> m_devices;
  bool m_enumerated = false;
};
