#pragma once
// Trace categories of the decode and display path; quiet unless enabled
// (QT_LOGGING_RULES="zorv.engine.decode.debug=true").
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcDecode)
Q_DECLARE_LOGGING_CATEGORY(lcRender)
