#include "cinireader.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

CIniReader::CIniReader(const QString &fileName) : m_fileName(fileName) { parseFile(); }

CIniReader::~CIniReader() = default;

QString CIniReader::value(const QString &key) const { return m_table.value(key); }

void CIniReader::setValue(const QString &key, const QString &value) { m_table.insert(key, value); }

void CIniReader::parseFile() {
  if (m_fileName.isEmpty())
    return;
  QFile file(m_fileName);
  if (!file.open(QIODevice::ReadOnly))
    return;
  QTextStream stream(&file);
  // Always UTF-8 (a byte-order mark still selects its own encoding): the
  // locale codec of a shell without LANG would read Latin-1.
  stream.setCodec("UTF-8");
  stream.setAutoDetectUnicode(true);

  QString section;
  QString line;
  while (stream.readLineInto(&line)) {
    if (line.endsWith(QLatin1Char('\r')))  // a CR left by mixed line ends
      line.chop(1);
    if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
      section = line;
      section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
      continue;
    }
    if (!line.contains(QLatin1Char('=')))
      continue;
    const QStringList pieces = line.split(QLatin1Char('='));
    const QString value = pieces.size() >= 2 ? pieces.at(1) : QString();
    setValue(section + QLatin1Char('/') + pieces.at(0), value);
  }
}
