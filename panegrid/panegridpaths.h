#pragma once
// Where the library finds the skin: folders relative to the program's folder.
#include <QString>

namespace panegrid {
// The program's folder (the executable's own); tests and tools may point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString &folder);
// Absolute path of a folder relative to the program's folder, empty when it does not exist.
QString ExistingFolder(const QString &relative);
// The buttons folder, or the program's folder itself when there is none.
QString ButtonsFolderOrProgram();
}  // namespace panegrid
