#pragma once
// The library's own reader of the language files (section lines in
// brackets, key=value lines) and its translation look-up.
#include <QMap>
#include <QString>

class CIniTextFile {
 public:
  explicit CIniTextFile(const QString &path);

  void Load();
  // The value under "section/key"; an absent key is added with an empty value.
  QString GetValue(const QString &key);
  void SetValue(const QString &key, const QString &value);

 private:
  QString m_path;
  QMap<QString, QString> m_values;
};

// The library's text for a language key; the key itself when there is none.
QString translate(const QString &key);

namespace panegrid {
// Chooses the language file; only the first call takes effect (see CPanegrid::SetLanguageFile).
void SetLanguageFilePath(const QString &path);
// Forgets the language file, so tests can start over.
void ResetLanguageForTest();
}  // namespace panegrid
