#pragma once
// The system's own reader of small INI-like files: section lines in brackets
// and key=value lines, read once, no trimming, no comments, no quoting. A
// file the disk keeps failing to read gives no values, as a missing one.
#include <QMap>
#include <QString>

class CIniReader {
 public:
  explicit CIniReader(const QString &fileName);
  ~CIniReader();

  // Value under "section/key"; the empty text when absent.
  QString value(const QString &key) const;
  void setValue(const QString &key, const QString &value);
  // The errno of a read the disk kept failing; 0 when it read or was not there.
  int readError() const { return m_readError; }

 private:
  void parseFile();

  QString m_fileName;
  QMap<QString, QString> m_table;
  int m_readError = 0;
};
