#pragma once
// Helpers shared by the core tests.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "cinitlanguage.h"

// The source tree's language folder; tests outside tests/core name it.
#ifndef ZORV_LANGUAGE_DIR
#define ZORV_LANGUAGE_DIR ZORV_TEST_SOURCE_DIR "/../../resources/Language"
#endif

namespace coretest {

// Makes the English language file of the source tree current, through a
// throw-away program tree (bin/, Language/, User/Config.ini).
inline bool loadEnglish(const QTemporaryDir &tree) {
  const QString root = tree.path();
  QDir().mkpath(root + QStringLiteral("/bin"));
  QDir().mkpath(root + QStringLiteral("/Language"));
  QDir().mkpath(root + QStringLiteral("/User"));
  const QString source = QStringLiteral(ZORV_LANGUAGE_DIR "/English.ini");
  QFile::remove(root + QStringLiteral("/Language/English.ini"));
  if (!QFile::copy(source, root + QStringLiteral("/Language/English.ini"))) return false;
  QFile config(root + QStringLiteral("/User/Config.ini"));
  if (!config.open(QIODevice::WriteOnly)) return false;
  config.write("[Basic]\nLanguage=English\n");
  config.close();
  CInitLanguage *language = CInitLanguage::GetInstance();
  language->Init(root + QStringLiteral("/bin"));
  return language->LoadLanguage(config.fileName());
}

inline QByteArray readAll(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

inline bool writeAll(const QString &path, const QByteArray &data) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(data) == data.size();
}

}  // namespace coretest
