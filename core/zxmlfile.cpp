/*
 * Prints XML documents to text, writes that text through a temporary file and renames an
 * unreadable file out of the way, a move beforeSave() requires before the path may be written.
 */
#include "zxmlfile.h"

#include <tinyxml.h>

#include <QFile>
#include <QSaveFile>

QByteArray PrintXmlDocument(const TiXmlDocument &doc) {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\n");
  doc.Accept(&printer);
  return QByteArray(printer.CStr(), static_cast<int>(printer.Size()));
}

bool SaveXmlDocumentAtomic(const TiXmlDocument &doc, const char *path) {
  if (!path || !*path) return false;
  QSaveFile file(QString::fromUtf8(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = PrintXmlDocument(doc);
  if (file.write(text) != text.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

QString MoveAsideBrokenFile(const char *path) {
  if (!path || !*path) return QString();
  const QString original = QString::fromUtf8(path);
  if (!QFile::exists(original)) return QString();
  const QString base = original + QStringLiteral(".broken");
  QString target = base;
  // With .broken and .broken1 already there, the loop stops at .broken2, so files kept earlier
  // survive.
  for (int n = 1; QFile::exists(target); ++n) target = base + QString::number(n);
  return QFile::rename(original, target) ? target : QString();
}

bool CBrokenFileGuard::beforeSave(const char *path) {
  if (!m_broken) return true;
  // A path with no file has nothing to keep and passes; after a failed move the flag stays set, so
  // the next save tries again.
  if (path && *path && QFile::exists(QString::fromUtf8(path)) &&
      MoveAsideBrokenFile(path).isEmpty())
    return false;
  m_broken = false;
  return true;
}
