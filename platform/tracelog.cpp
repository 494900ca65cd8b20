/*
 * Formats the message into a stack buffer, only when the trace category is enabled; vsnprintf cuts
 * longer text.
 */
#include "tracelog.h"

#include <cstdarg>
#include <cstdio>

#include "ztrace.h"

int TraceLog(const char *format, ...) {
  if (!format || !lcTrace().isDebugEnabled()) return 0;
  char text[256];  // 255 characters and the terminator
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  zplatform::debugOutput(text);
  return 0;
}
