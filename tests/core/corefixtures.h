#pragma once
// Small helpers shared by the core store tests: fixture paths, file texts,
// and copying a fixture into a temporary folder before a store touches it.
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QTextCodec>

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

// Bytes of no format, the same on every run.
inline QByteArray randomBytes(int count) {
  QByteArray bytes;
  quint32 x = 2024;
  for (int i = 0; i < count; ++i)
    bytes.append(static_cast<char>((x = x * 1103515245u + 12345u) >> 24));
  return bytes;
}

// The ways damageStoreFile damages a store file.
inline const char *const kStoreDamages[] = {"random bytes", "cut", "empty", "folder", "missing"};

// Damages the store file at `path` as `how` says: "random bytes" (700 in
// its place), "cut" (its first half left), "empty", "folder" (a folder of
// its name in its place) or "missing". False when that could not be done.
inline bool damageStoreFile(const QString &path, const QString &how) {
  QByteArray whole;
  {
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) whole = old.readAll();
  }
  if (QFile::exists(path) && !QFile::remove(path)) return false;
  if (how == QLatin1String("missing")) return true;
  if (how == QLatin1String("folder")) return QDir().mkpath(path);
  QByteArray bytes;
  if (how == QLatin1String("random bytes"))
    bytes = randomBytes(700);
  else if (how == QLatin1String("cut"))
    bytes = whole.left(whole.size() / 2);
  else if (how != QLatin1String("empty"))
    return false;
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A text as an editor saves it in UTF-16, with its byte-order mark.
inline QByteArray utf16(const QByteArray &text) {
  QTextCodec *codec = QTextCodec::codecForName("UTF-16LE");
  return QByteArray("\xff\xfe", 2) + codec->fromUnicode(QString::fromUtf8(text));
}

// An INI text `keys` as a slip of the hand or an editor leaves it, each
// named: the keys all still stand in it, but the settings reader refuses it.
inline QList<QPair<QByteArray, QByteArray>> damagedIniTexts(const QByteArray &keys) {
  return {{"section without its ]", keys + "[Basic\nLanguage=English\n"},
          {"line without =", keys + "[Basic]\nLanguage English\n"},
          {"UTF-16", utf16(keys + "[Basic]\nLanguage=English\n")},
          {"random bytes after them", keys + randomBytes(256)}};
}
