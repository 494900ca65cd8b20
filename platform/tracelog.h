#pragma once
// Diagnostic trace of the main program: printf-style, at most 255
// characters, to the debugger output (debug lines of "zorv.trace", off
// unless QT_LOGGING_RULES turns them on). Always 0.

int TraceLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
