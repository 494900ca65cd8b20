/*
 * Probes each grip with a one-pixel change in both directions and switches off those whose
 * effective change is zero.
 */
#include "wallgrips.h"

#include "formresizer.h"
#include "sizehandlerect.h"

void SetWallGrips(FormResizer *resizer, int state) {
  for (SizeHandleRect *grip : resizer->handles()) {
    const bool resizes = !SizeHandleRect::effectiveDelta(grip->direction(), QSize(1, 1)).isNull();
    grip->setState(resizes ? state : int(SizeHandleRect::Off));
  }
}
