#pragma once
// Stages a fixture SDK catalogue under a temporary program folder, with the
// fixture plug-ins put where the fixture's libraries.txt says.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

inline bool CopyTree(const QString &from, const QString &to) {
  QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
    QDir().mkpath(QFileInfo(target).path());
    if (!QFile::copy(file, target)) return false;
  }
  return true;
}

// Copies a fixture catalogue into `root` + "/bin" (the program folder) and
// puts the fixture plug-ins where its libraries.txt says, relative to SDK.
inline QString Stage(const QTemporaryDir &root, const QString &fixture) {
  const QString source = QStringLiteral(ZORV_FIXTURE_DIR "/engine/") + fixture;
  const QString bin = root.path() + QStringLiteral("/bin");
  if (!CopyTree(source + QStringLiteral("/SDK"), bin + QStringLiteral("/SDK"))) return QString();
  QFile list(source + QStringLiteral("/libraries.txt"));
  if (!list.open(QIODevice::ReadOnly)) return QString();
  const QString plugins = qEnvironmentVariable("ZORV_ENGINE_PLUGIN_DIR");
  for (const QByteArray &line : list.readAll().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() != 2) continue;
    const QString target = bin + QStringLiteral("/SDK/") + QString::fromUtf8(parts[0]);
    QDir().mkpath(QFileInfo(target).path());
    if (!QFile::copy(plugins + QStringLiteral("/lib%1.so").arg(QString::fromUtf8(parts[1])),
                     target))
      return QString();
  }
  return bin;
}
