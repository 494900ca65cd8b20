// skin-painter OUTDIR: writes every registered skin picture under OUTDIR.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "painter.h"

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: skin-painter OUTDIR\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  int failures = 0;
  for (const SkinPicture &picture : skinPictures()) {
    const QString path = out + QLatin1Char('/') + picture.relativePath;
    QDir().mkpath(QFileInfo(path).path());
    // Pictures with a suffix of their own (the logo) are written as PNG.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    const bool known = suffix == "png" || suffix == "jpg" || suffix == "bmp";
    if (!picture.draw().save(path, known ? nullptr : "PNG")) {
      std::fprintf(stderr, "skin-painter: cannot write %s\n", qPrintable(path));
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
