#include "zautostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zplatform {

namespace {
QString entryPath(const QString &name) {
  return autostartDir() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}
}  // namespace

QString autostartDir() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is an absolute path.
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/autostart");
}

QString autostartExec(const QString &program) {
  QString quoted;
  for (const QChar c : program) {
    // Inside double quotes these four take a backslash; the format then
    // doubles every backslash once more for the string level.
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
      quoted += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\\'))
      quoted += QStringLiteral("\\\\\\");
    quoted += c;
    // "%" starts a field code anywhere in the line, quoted or not.
    if (c == QLatin1Char('%')) quoted += c;
  }
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool setAutostart(const QString &name, const QString &program) {
  if (!QDir().mkpath(autostartDir())) return false;
  QSaveFile file(entryPath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                            "X-GNOME-Autostart-enabled=true\n")
                            .arg(name, autostartExec(program));
  file.write(entry.toUtf8());
  return file.commit();
}

bool hasAutostart(const QString &name) { return QFile::exists(entryPath(name)); }

bool removeAutostart(const QString &name) {
  QFile file(entryPath(name));
  return !file.exists() || file.remove();
}

}  // namespace zplatform
