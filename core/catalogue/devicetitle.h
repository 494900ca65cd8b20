#pragma once
// The text that names a device wherever the operator sees one.
#include <QString>

struct DEVICE_INFO;

// The device's name, its address when the name is empty; empty for none.
QString DeviceTitle(const DEVICE_INFO *device);
