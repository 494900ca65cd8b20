#pragma once
// Trace category of the device and settings pages: searches ended, devices
// added, dialogs opened. Quiet by default;
// QT_LOGGING_RULES="zorv.ui.devices.info=true" shows it.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDevicePage)
