#pragma once
// Debugger-output traces: one line per trace on standard error.

namespace zplatform {

// Writes `text` to standard error, adding a line end when it has none.
void debugOutput(const char *text);

}  // namespace zplatform
