#pragma once
// Trace category of the main window: engine start and stop, shutdown steps.
// Quiet by default; QT_LOGGING_RULES="zorv.ui.main.info=true" shows it.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)
