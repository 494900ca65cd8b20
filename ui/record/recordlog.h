#pragma once
#include <QLoggingCategory>

// Operator-visible events of the playback window at info; row and pane
// positions at debug.
Q_DECLARE_LOGGING_CATEGORY(lcRecord)
