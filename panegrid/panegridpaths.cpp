/*
 * Resolves folders against the program's folder, which is the application's directory unless an
 * override is set. The override is read anew at each lookup, so a change affects later calls but
 * not paths already handed out.
 */
#include "panegridpaths.h"

#include <QCoreApplication>
#include <QDir>

namespace panegrid {
namespace {
QString &overriddenFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString ProgramFolder() {
  if (!overriddenFolder().isEmpty()) return overriddenFolder();
  return QCoreApplication::applicationDirPath();
}

// An empty folder removes the override.
void SetProgramFolder(const QString &folder) { overriddenFolder() = folder; }

QString ExistingFolder(const QString &relative) {
  const QDir dir(ProgramFolder() + QLatin1Char('/') + relative);
  return dir.exists() ? QDir::cleanPath(dir.absolutePath()) : QString();
}

QString ButtonsFolderOrProgram() {
  const QString buttons = ExistingFolder(QStringLiteral("../Resources/buttons/"));
  return buttons.isEmpty() ? ProgramFolder() : buttons;
}
}  // namespace panegrid
