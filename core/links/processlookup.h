#pragma once
// Finding a running program by scanning /proc.
#include <QString>

// True when a process other than this one runs the program file at
// `programPath` (an absolute path); its name is compared first, then the
// file it was started from. Processes whose file cannot be read (another
// user's, ended ones) do not count.
bool IsProgramRunning(const QString &programPath);
