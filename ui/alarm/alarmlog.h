#pragma once
// Trace category of the alarm widgets. Quiet by default;
// QT_LOGGING_RULES="zorv.ui.alarm.info=true" shows it.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcAlarmUi)
