#pragma once
// Diagnostic trace of the main program: printf-style, at most 255
// characters, to the debugger output (standard error here). Always 0.

int TraceLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
