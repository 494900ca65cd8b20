/*
 * Formats a printf-style message, cut to the stack buffer's size, and hands it to the debug
 * output.
 */
#include "tracelog.h"

#include "ztrace.h"

#include <cstdarg>
#include <cstdio>

void TraceLog(const char *format, ...) {
  if (!format)
    return;
  char text[256];  // 255 characters and the terminator
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  zplatform::debugOutput(text);
}
