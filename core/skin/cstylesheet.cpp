#include "cstylesheet.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

QString LoadGlobalStyleSheet(const QString &exeDir) {
  QString style;
  QFile file(exeDir + QStringLiteral("/../Resources/Style.conf"));
  if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&file);
    in.setCodec("UTF-8");
    style = in.readAll();
  }
  QDir dir(exeDir);
  const QString resources = dir.cd(QStringLiteral("../Resources/")) ? dir.absolutePath() : QString();
  style.replace(QStringLiteral("../Resources"), resources);
  return style;
}
