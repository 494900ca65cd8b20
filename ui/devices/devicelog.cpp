/*
 * Holds the one definition of the category the header declares.
 */
#include "devicelog.h"

Q_LOGGING_CATEGORY(lcDevicePage, "zorv.ui.devices", QtWarningMsg)
