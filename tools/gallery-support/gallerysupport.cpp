#include "gallerysupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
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
  const QString buttons = PictureButtonsDir();
  if (!buttons.isEmpty() &&
      !SavePictureButtons(widget, buttons, QFileInfo(QLatin1String(name)).completeBaseName())) {
    std::fprintf(stderr, "%s: cannot write the buttons of %s to %s\n", tool, name,
                 qPrintable(buttons));
    return false;
  }
  if (widget->grab().save(path)) return true;
  std::fprintf(stderr, "%s: cannot write %s\n", tool, qPrintable(path));
  return false;
}

QString PictureButtonsDir() { return qEnvironmentVariable("ZORV_GALLERY_BUTTONS"); }

bool SavePictureButtons(QWidget *root, const QString &dir, const QString &prefix) {
  if (!QDir().mkpath(dir)) return false;
  // The pad's sectors are masked parts of one picture: it is seen whole.
  const auto inPad = [root](const QWidget *w) {
    for (const QWidget *up = w->parentWidget(); up && up != root; up = up->parentWidget())
      if (up->inherits("CPTZButtons")) return true;
    return false;
  };
  // A widget whose own style sheet paints a skin picture (a title strip, a
  // logo, a toggle) is set against its scale-1 self as a button is: a
  // picture repeated in tiles or cut shows there too.
  const auto pictured = [](const QWidget *w) {
    return w->styleSheet().contains(QRegularExpression(QStringLiteral("image\\s*:\\s*url")));
  };
  int index = 0;
  bool ok = true;
  for (QWidget *w : root->findChildren<QWidget *>()) {
    const bool pad = w->inherits("CPTZButtons");
    if (!pad && ((!qobject_cast<QToolButton *>(w) && !pictured(w)) || inPad(w))) continue;
    if (!w->isVisibleTo(root) || w->size().isEmpty()) continue;
    const QString name = QStringLiteral("%1/%2-%3-%4-%5.png")
                             .arg(dir, prefix)
                             .arg(index++, 3, 10, QLatin1Char('0'))
                             .arg(QLatin1String(w->metaObject()->className()), w->objectName());
    ok = w->grab().save(name) && ok;
  }
  return ok;
}
