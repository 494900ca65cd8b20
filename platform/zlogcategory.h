#pragma once
// Trace categories. Each library names its own in one small header with
// ZORV_LOG_CATEGORY(function, "zorv.area"). Debug lines stay off unless
// QT_LOGGING_RULES turns them on (for example "zorv.*.debug=true");
// warnings and errors always reach standard error.
#include <QLoggingCategory>

#define ZORV_LOG_CATEGORY(function, name)                    \
  inline const QLoggingCategory &function() {                \
    static const QLoggingCategory category(name, QtInfoMsg); \
    return category;                                         \
  }
