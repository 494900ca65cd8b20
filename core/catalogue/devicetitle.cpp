/*
 * Chooses between two fixed-size fields of a device record for the text on display.
 */
#include "devicetitle.h"

#include "deviceinfo.h"
#include "textconvert.h"

QString DeviceTitle(const DEVICE_INFO *device) {
  if (!device) return QString();
  const QString name = FieldText(device->DevName, sizeof device->DevName);
  return name.isEmpty() ? FieldText(device->Adress, sizeof device->Adress) : name;
}
