// widget-gallery [--screenshot OUT.png]
// Shows every widget of the kit in its states, skinned from the staged
// runtime tree, for review by eye and for the screenshot test.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "gallerysections.h"
#include "gallerysupport.h"

namespace {
// Longer than the 200 ms after which the picture buttons are put into their wanted states, so
// those timers are due before the window is grabbed.
constexpr int kSettleMs = 600;
}

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot"), QStringLiteral("save the window and exit"),
                    QStringLiteral("file")});
  parser.process(app);

  LoadGalleryLook(app);

  QWidget window;
  window.setObjectName(QStringLiteral("WidgetGallery"));
  window.setWindowTitle(QStringLiteral("Zorv3 widget gallery"));
  window.setStyleSheet(QStringLiteral("QWidget#WidgetGallery{background-color:#f4f6f9;}"));
  auto *grid = new QGridLayout(&window);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(10);
  // The numbers are row, column, row span and column span. The accordion at 0, 2, 2, 1 fills rows
  // 0 and 1 of column 2, beside the dialogs and the picture buttons; a new panel must not overlap
  // such a span.
  grid->addWidget(gallery::dialogs(), 0, 0, 1, 2);
  grid->addWidget(gallery::pictureButtons(), 1, 0, 1, 2);
  grid->addWidget(gallery::pressButtons(), 2, 0, 1, 2);
  grid->addWidget(gallery::sliders(), 3, 0, 1, 2);
  grid->addWidget(gallery::accordion(), 0, 2, 2, 1);
  grid->addWidget(gallery::toolBox(), 2, 2, 2, 1);
  grid->addWidget(gallery::itemLists(), 0, 3, 2, 1);
  grid->addWidget(gallery::filterTree(), 2, 3, 2, 1);
  grid->addWidget(gallery::cardTable(), 4, 0, 1, 2);
  grid->addWidget(gallery::formResizer(), 4, 2, 1, 2);
  window.show();

  const QString screenshot = parser.value(QStringLiteral("screenshot"));
  if (!screenshot.isEmpty()) {
    // The timer fires once app.exec() runs. The window is captured by reference, which holds
    // because main stays in exec() until the lambda calls exit.
    QTimer::singleShot(kSettleMs, &window, [&window, screenshot] {
      // Saving an image does not create missing folders.
      QDir().mkpath(QFileInfo(screenshot).absolutePath());
      const QString buttons = PictureButtonsDir();
      // The single button pictures are tried after the whole window has been saved, and skipped
      // when no directory is set. Their base name drops just the last suffix: "kit.v2.png" gives
      // "kit.v2".
      const bool saved =
          window.grab().save(screenshot) &&
          (buttons.isEmpty() ||
           SavePictureButtons(&window, buttons, QFileInfo(screenshot).completeBaseName()));
      if (!saved) std::fprintf(stderr, "widget-gallery: cannot write %s\n", qPrintable(screenshot));
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
