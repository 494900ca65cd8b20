#include "cstylesheet.h"

#include <QDir>
#include <QTextStream>

#include "resourcefileread.h"

QString LoadGlobalStyleSheet(const QString &exeDir) {
  QString style;
  QByteArray bytes;
  // One the disk fails to read gives no style, as a missing one (told once).
  if (ReadResourceFile(exeDir + QStringLiteral("/../Resources/Style.conf"), &bytes) ==
      WholeFileRead::Read) {
    QTextStream in(&bytes, QIODevice::ReadOnly | QIODevice::Text);
    in.setCodec("UTF-8");
    style = in.readAll();
  }
  QDir dir(exeDir);
  const QString resources = dir.cd(QStringLiteral("../Resources/")) ? dir.absolutePath() : QString();
  style.replace(QStringLiteral("../Resources"), resources);
  return style;
}
