/*
 * Reads a file of section and key=value lines once into a map in memory, and keeps one such reader
 * for the process-wide translations. SetLanguageFilePath creates that reader; until then, and for
 * a missing or empty text, translate returns the key itself. SetValue changes the map and not the
 * file.
 */
#include "ciniTextfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>
#include <memory>

CIniTextFile::CIniTextFile(const QString &path) : m_path(path) { Load(); }

void CIniTextFile::Load() {
  if (m_path.isEmpty()) return;
  QFile file(m_path);
  // A file that cannot be opened leaves the map empty, so look-ups give empty texts.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  in.setCodec(QTextCodec::codecForLocale());
  QString section;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Brackets anywhere make a section line; nothing is trimmed.
    if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
      section = line;
      section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
      continue;
    }
    if (!line.contains(QLatin1Char('='))) continue;
    const QStringList parts = line.split(QLatin1Char('='), Qt::KeepEmptyParts);
    const QString value = parts.size() > 1 ? parts.at(1) : QString();
    // "[String]" followed by "Ok=Yes" is filed as "String/Ok"; a line before any section gets a
    // key that starts with "/".
    m_values.insert(section + QLatin1Char('/') + parts.at(0), value);
  }
}

QString CIniTextFile::GetValue(const QString &key) {
  auto it = m_values.find(key);
  // An unknown key is added with an empty text, so even a look-up can change the map.
  if (it == m_values.end()) it = m_values.insert(key, QString());
  return it.value();
}

void CIniTextFile::SetValue(const QString &key, const QString &value) {
  m_values.insert(key, value);
}

namespace {
struct LanguageState {
  QString path;
  std::unique_ptr<CIniTextFile> reader;
};

LanguageState &language() {
  static LanguageState state;
  return state;
}
}  // namespace

QString translate(const QString &key) {
  LanguageState &state = language();
  if (!state.reader) return key;
  // The pattern passes through Qt's translator before the key is filled in; untranslated, key "Ok"
  // becomes "String/Ok".
  const QString flat = QCoreApplication::translate("CIniTextFile", "String/%1").arg(key);
  const QString value = state.reader->GetValue(flat);
  return value.isEmpty() ? key : value;
}

namespace panegrid {
void SetLanguageFilePath(const QString &path) {
  LanguageState &state = language();
  // The first non-empty path wins; after an empty one, a later call can still set the file.
  if (!state.path.isEmpty()) return;
  state.path = path;
  state.reader = std::make_unique<CIniTextFile>(path);
}

void ResetLanguageForTest() {
  // The path must be cleared too, or the next SetLanguageFilePath would return early.
  language().path.clear();
  language().reader.reset();
}
}  // namespace panegrid
