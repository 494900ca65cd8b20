#pragma once
// Debugger-output traces: debug lines of the "zorv.trace" category, shown on
// standard error when QT_LOGGING_RULES turns them on.
#include "zlogcategory.h"

ZORV_LOG_CATEGORY(lcTrace, "zorv.trace")

namespace zplatform {

// Traces `text` as one line; a trailing line end is dropped.
void debugOutput(const char *text);

}  // namespace zplatform
