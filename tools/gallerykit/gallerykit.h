#pragma once
// What the gallery tools share: the language and application style sheet of
// the staged runtime tree they run from, and saving a settled picture of a
// widget.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "cinitlanguage.h"
#include "cstylesheet.h"

namespace gallerykit {

constexpr int kSettleMs = 400;

// The program folder's ../Language and ../Resources, as the client reads them.
inline void LoadSkin(QApplication &app) {
  const QString appDir = QCoreApplication::applicationDirPath();
  CInitLanguage *language = CInitLanguage::GetInstance();
  language->Init(appDir);
  language->LoadLanguage(appDir + QStringLiteral("/../User/Config.ini"));
  app.setStyleSheet(LoadGlobalStyleSheet(appDir));
}

// Lets layouts, timers and paints run before a picture is taken.
inline void Settle() {
  QEventLoop loop;
  QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
}

// Saves `widget` as DIR/NAME once settled; false (and a line on standard
// error naming `tool`) when the file cannot be written.
inline bool Save(QWidget *widget, const QString &dir, const char *name, const char *tool) {
  Settle();
  const QString path = dir + QLatin1Char('/') + QLatin1String(name);
  if (widget->grab().save(path)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
  return false;
}

}  // namespace gallerykit
