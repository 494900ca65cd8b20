#include "gallerysupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "cinitlanguage.h"
#include "cstylesheet.h"

namespace {
constexpr int kSettleMs = 400;
}  // namespace

void LoadGalleryLook(QApplication &app) {
  const QString appDir = QCoreApplication::applicationDirPath();
  CInitLanguage *language = CInitLanguage::GetInstance();
  language->Init(appDir);
  language->LoadLanguage(appDir + QStringLiteral("/../User/Config.ini"));
  app.setStyleSheet(LoadGlobalStyleSheet(appDir));
}

bool SaveSettled(QWidget *widget, const QString &dir, const char *name, const char *tool) {
  QEventLoop loop;
  QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
  loop.exec();
  const QString path = dir + QLatin1Char('/') + QLatin1String(name);
  if (widget->grab().save(path)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
  return false;
}
