#pragma once
// The system's own reader of small INI-like files: section lines in brackets
// and key=value lines, read once, no trimming, no comments, no quoting.
#include <QMap>
#include <QString>

class CIniReader {
 public:
  explicit CIniReader(const QString &fileName);
  ~CIniReader();

  // Value under "section/key"; the empty text when absent.
  QString value(const QString &key) const;
  void setValue(const QString &key, const QString &value);

 private:
  void parseFile();

  QString m_fileName;
  QMap<QString, QString> m_table;
};
