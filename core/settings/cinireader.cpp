#include "cinireader.h"

#include <QStringList>
#include <QTextCodec>

#include "wholefileread.h"

CIniReader::CIniReader(const QString &fileName) : m_fileName(fileName) { parseFile(); }

CIniReader::~CIniReader() = default;

QString CIniReader::value(const QString &key) const { return m_table.value(key); }

void CIniReader::setValue(const QString &key, const QString &value) { m_table.insert(key, value); }

void CIniReader::parseFile() {
  if (m_fileName.isEmpty())
    return;
  QByteArray bytes;
  // A read that fails part-way must not pass for a shorter file.
  if (ReadWholeFile(m_fileName, &bytes, &m_readError) != WholeFileRead::Read)
    return;
  // Always UTF-8 (a byte-order mark still selects its own encoding): the
  // locale codec of a shell without LANG would read Latin-1.
  QString text = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"))
                     ->toUnicode(bytes);
  if (text.startsWith(QChar(QChar::ByteOrderMark)))
    text.remove(0, 1);

  QString section;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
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
