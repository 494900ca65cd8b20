/*
 * Defines the alarm log category, which passes warnings and worse by default.
 */
#include "alarmlog.h"

Q_LOGGING_CATEGORY(lcAlarmUi, "zorv.ui.alarm", QtWarningMsg)
