#pragma once
// Small helpers shared by the core store tests: fixture paths, file texts,
// and copying a fixture into a temporary folder before a store touches it.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString coreFixture(const QString &relative) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/core/") + relative;
}

inline QByteArray fileText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Copies fixture `relative` to `dir`/`name` and returns the new path.
inline QString stageFixture(const QTemporaryDir &dir, const QString &relative,
                            const QString &name) {
  const QString target = dir.filePath(name);
  QFile::remove(target);
  QFile::copy(coreFixture(relative), target);
  QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
  return target;
}

inline QStringList brokenCopies(const QString &folder) {
  return QDir(folder).entryList({QStringLiteral("*.bad")}, QDir::Files, QDir::Name);
}

inline QStringList brokenCopies(const QTemporaryDir &dir) { return brokenCopies(dir.path()); }
