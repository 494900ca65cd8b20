#pragma once
// The global style sheet of the program folder.
#include <QString>

// Reads "../Resources/Style.conf" beside `exeDir` (UTF-8; empty when it
// cannot be opened, or when the disk keeps failing its read, told once) and
// makes every "../Resources" in it absolute (the empty text when that folder
// is missing).
QString LoadGlobalStyleSheet(const QString &exeDir);
