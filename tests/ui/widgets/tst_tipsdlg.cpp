// The message box and the frameless dialog: keys, close button, icon and
// title rules, the test seam, and dragging by the top band.
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "ctitledialog.h"
#include "ctopmovewiget.h"
#include "tipsdlg.h"
#include "widgettestutil.h"

namespace {
// Runs `act` once the box's own event loop runs.
void whenShown(TipsDlg *box, std::function<void()> act) {
  QTimer::singleShot(0, box, [box, act] {
    QTRY_VERIFY(box->isVisible());
    act();
  });
}

QToolButton *button(TipsDlg &box, const char *name) {
  return box.findChild<QToolButton *>(QLatin1String(name));
}
}  // namespace

class TestTipsDlg : public QObject {
  Q_OBJECT
 private slots:
  void enterRightAfterOpeningConfirms_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
  }
  void enterRightAfterOpeningConfirms() {
    QFETCH(int, key);
    TipsDlg box;
    whenShown(&box, [&box, key] {
      QTRY_VERIFY(button(box, "m_OKBtn")->hasFocus());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    QCOMPARE(box.ShowTips(QStringLiteral("text"), QStringLiteral("title"), false, 0), 1);
  }

  void escapeKeepsTheBoxOpenAndTheCloseButtonAnswersZero() {
    TipsDlg box;
    bool stillOpenAfterEscape = false;
    whenShown(&box, [&box, &stillOpenAfterEscape] {
      QTRY_VERIFY(button(box, "m_OKBtn")->hasFocus());
      QTest::keyClick(&box, Qt::Key_Escape);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QCoreApplication::processEvents();
      stillOpenAfterEscape = box.isVisible();
      QToolButton *close = nullptr;
      for (QToolButton *b : box.findChildren<QToolButton *>())
        if (b->objectName().isEmpty()) close = b;  // the title strip's button
      QVERIFY(close);
      close->click();
    });
    QCOMPARE(box.ShowTips(QStringLiteral("text"), QStringLiteral("title"), false, 0), 0);
    QVERIFY(stillOpenAfterEscape);
  }

  void cancelAnswersZero() {
    TipsDlg box;
    whenShown(&box, [&box] { button(box, "m_CancelBtn")->click(); });
    QCOMPARE(box.ShowTips(QStringLiteral("text"), QString(), false, 0), 0);
  }

  void iconOnlyForTypesZeroToTwo_data() {
    QTest::addColumn<int>("iconType");
    QTest::addColumn<bool>("icon");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("-1") << -1 << false;
  }
  void iconOnlyForTypesZeroToTwo() {
    QFETCH(int, iconType);
    QFETCH(bool, icon);
    TipsDlg box;
    box.fillTips(QStringLiteral("text"), QString(), true, iconType);
    const QLabel *picture = box.findChild<QLabel *>(QStringLiteral("m_lbPic"));
    QCOMPARE(!picture->pixmap(Qt::ReturnByValue).isNull(), icon);
  }

  void emptyTitleLeavesTheTitleAndHideCancelHidesCancel() {
    TipsDlg box;
    box.setTitle(QStringLiteral("kept"));
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    bool kept = false;
    for (QLabel *label : box.findChildren<QLabel *>())
      kept = kept || label->text() == QLatin1String("kept");
    QVERIFY(kept);
    QVERIFY(button(box, "m_CancelBtn")->isHidden());
    QVERIFY(!button(box, "m_OKBtn")->isHidden());
  }

  // A text longer than the drawn form holds (the names of what an action
  // left out) is shown whole: the box grows downwards, the buttons below
  // the text; a short text again gives the drawn size.
  void longTextGrowsTheBoxDownwards() {
    TipsDlg box;
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    const QSize drawn = box.size();
    QStringList names;
    for (int n = 65; n <= 80; ++n) names << QStringLiteral("Lift & Hall:Channel %1").arg(n);
    box.fillTips(QStringLiteral("The devices of these channels are offline, so they were not "
                                "opened:\nGate:Channel 1, Gate:Channel 2\n\nNo window of this "
                                "page was left for these channels, so they were not opened:\n") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(", …"),
                 QString(), true, 0);
    const QLabel *text = box.findChild<QLabel *>(QStringLiteral("m_Tips"));
    QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(QStringLiteral("%1 < %2 at %3").arg(text->height()).arg(text->heightForWidth(text->width())).arg(text->width())));
    QVERIFY(box.height() > drawn.height());
    QVERIFY(box.width() >= drawn.width());
    const QToolButton *ok = button(box, "m_OKBtn");
    // Below the text (whose drawn place reaches 1 px into the buttons' row).
    QVERIFY(ok->mapTo(&box, QPoint(0, 0)).y() + 1 >=
            text->mapTo(&box, QPoint(0, text->heightForWidth(text->width()))).y());
    QVERIFY(ok->mapTo(&box, QPoint(ok->width(), ok->height())).y() <= box.height());
    QVERIFY(ok->mapTo(&box, QPoint(ok->width(), 0)).x() <= box.width());
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    QCOMPARE(box.size(), drawn);
  }

  void testSeamRecordsAndAnswersWithoutShowing() {
    TipsDlg::TestSeam seam;
    seam.answer = 0;
    TipsDlg::setTestSeam(&seam);
    TipsDlg box;
    const int result =
        box.ShowTips(QStringLiteral("Tip.No power!"), QStringLiteral("System.Prompt"), false, 0);
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(result, 0);
    QVERIFY(!box.isVisible());
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown.first().first, QStringLiteral("System.Prompt"));
    QCOMPARE(seam.shown.first().second, QStringLiteral("Tip.No power!"));
  }

  void dragStartsOnlyInTheTopBand_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("49 left") << 49 << int(Qt::LeftButton) << true;
    QTest::newRow("50 left") << 50 << int(Qt::LeftButton) << false;
    QTest::newRow("10 right") << 10 << int(Qt::RightButton) << false;
  }
  void dragStartsOnlyInTheTopBand() {
    QFETCH(int, y);
    QFETCH(int, button);
    QFETCH(bool, moves);
    CTitleDialog dialog;
    dialog.resize(300, 200);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    const Qt::MouseButton b = Qt::MouseButton(button);
    widgettest::sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(150, y), b, b);
    widgettest::sendMouse(&dialog, QEvent::MouseMove, QPoint(180, y + 20), Qt::NoButton, b);
    widgettest::sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(180, y + 20), b, {});
    QCOMPARE(dialog.pos(), moves ? start + QPoint(30, 20) : start);
  }

  void moveStripLeavesAFullScreenWindowInPlace_data() {
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("normal") << false;
    QTest::newRow("full screen") << true;
  }
  void moveStripLeavesAFullScreenWindowInPlace() {
    QFETCH(bool, fullScreen);
    QWidget window;
    auto *middle = new QWidget(&window);
    auto *strip = new CTopMoveWiget(middle);
    strip->setGeometry(0, 0, 200, 30);
    window.resize(400, 300);
    if (fullScreen)
      window.showFullScreen();
    else
      window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    widgettest::sendMouse(strip, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton,
                          Qt::LeftButton);
    widgettest::sendMouse(strip, QEvent::MouseMove, QPoint(50, 30), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), fullScreen ? start : start + QPoint(40, 20));
  }
};

QTEST_MAIN(TestTipsDlg)
#include "tst_tipsdlg.moc"
