// The message box and the frameless dialog: keys, close button, icon and
// title rules, the test seam, and dragging by the top band.
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTextLayout>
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
  // The context object is the box, so the call is dropped if the box is destroyed first. The
  // function is captured by copy because the parameter is gone by the time the timer fires; what
  // it captures by reference must live until ShowTips returns.
  QTimer::singleShot(0, box, [box, act] {
    // Processes events while it waits, since the timer may fire before the window counts as
    // visible.
    QTRY_VERIFY(box->isVisible());
    act();
  });
}

// Looks the button up by object name. The result is null when no child has that name, and callers
// use it unchecked, so the names here must follow those in the form.
QToolButton *button(TipsDlg &box, const char *name) {
  return box.findChild<QToolButton *>(QLatin1String(name));
}

QLabel *tipsLabel(TipsDlg &box) { return box.findChild<QLabel *>(QStringLiteral("m_Tips")); }

// The lines a word-wrapped label draws its plain text in, as its painter
// lays them out in its width.
QStringList drawnLines(const QLabel *label) {
  // QTextLayout does not break at a newline character but does at a line separator. One character
  // replaces one, so the positions the layout reports still index this text.
  QString text = label->text();
  text.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(text, label->font());
  QTextOption option;
  // Without word wrap, ManualWrap breaks only at the line separators.
  option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width decides how much text this line takes, so it must be set before the next line is
    // created. It is the label's current width, so callers show the box first.
    line.setLineWidth(label->contentsRect().width());
    // Drops the separator that ended the line and the space left at a wrap, so that only the
    // visible words are compared.
    lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
  }
  layout.endLayout();
  return lines;
}

// A path of 309 characters: 4 for "/srv", nine folders of 32 and 17 for the file. The single names
// stay short, so each can still fit on one line.
QString longFolders() {
  QString path = QStringLiteral("/srv");
  for (int i = 1; i <= 9; ++i) path += QStringLiteral("/surveillance-archive-folder-%1.d").arg(i);
  return path + QStringLiteral("/TVWall.xml.1.bad");
}
}  // namespace

// Qt Test runs each test slot once for every row of the slot with the same name and "_data", and
// once when there is none. Every test builds its own dialog, so no widget state passes from one to
// the next.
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
    // Queued before ShowTips because that call returns only when the box has been answered.
    whenShown(&box, [&box, key] {
      // The key goes to whichever widget has the focus, so the OK button must have received it
      // first.
      QTRY_VERIFY(button(box, "m_OKBtn")->hasFocus());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    });
    QCOMPARE(box.ShowTips(QStringLiteral("text"), QStringLiteral("title"), false, 0), 1);
  }

  // Zero alone would not tell a box closed by Escape from one closed by its button. The flag, set
  // inside the running box after the keys, makes that difference; it starts false, so the test
  // also fails if that step is never reached.
  void escapeKeepsTheBoxOpenAndTheCloseButtonAnswersZero() {
    TipsDlg box;
    bool stillOpenAfterEscape = false;
    whenShown(&box, [&box, &stillOpenAfterEscape] {
      QTRY_VERIFY(button(box, "m_OKBtn")->hasFocus());
      // Escape is sent both to the box itself and to the focused child, so that neither route may
      // close it.
      QTest::keyClick(&box, Qt::Key_Escape);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      // Lets anything the keys have posted take effect before the visibility is read.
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
    // 3 and -1 lie just outside the two ends of the range that has icons.
    QTest::newRow("3") << 3 << false;
    QTest::newRow("-1") << -1 << false;
  }
  void iconOnlyForTypesZeroToTwo() {
    QFETCH(int, iconType);
    QFETCH(bool, icon);
    TipsDlg box;
    // fillTips sets the contents without running the box, so the result can be checked straight
    // away.
    box.fillTips(QStringLiteral("text"), QString(), true, iconType);
    const QLabel *picture = box.findChild<QLabel *>(QStringLiteral("m_lbPic"));
    QCOMPARE(!picture->pixmap(Qt::ReturnByValue).isNull(), icon);
  }

  void emptyTitleLeavesTheTitleAndHideCancelHidesCancel() {
    TipsDlg box;
    box.setTitle(QStringLiteral("kept"));
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    bool kept = false;
    // The title's label is not looked up by name; any label still carrying the text will do.
    for (QLabel *label : box.findChildren<QLabel *>())
      kept = kept || label->text() == QLatin1String("kept");
    QVERIFY(kept);
    // The box is never shown here, so isVisible would be false for both buttons. isHidden tells
    // the one hidden explicitly from the other.
    QVERIFY(button(box, "m_CancelBtn")->isHidden());
    QVERIFY(!button(box, "m_OKBtn")->isHidden());
  }

  // A text longer than the drawn form holds (the names of what an action
  // left out) is shown whole: the box grows downwards, the buttons below
  // the text; a short text again gives the drawn size.
  void longTextGrowsTheBoxDownwards() {
    TipsDlg box;
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    // The size with a short text is the reference for both the growth and the return to it.
    const QSize drawn = box.size();
    QStringList names;
    for (int n = 65; n <= 80; ++n) names << QStringLiteral("Lift & Hall:Channel %1").arg(n);
    box.fillTips(QStringLiteral("The devices of these channels are offline, so they were not "
                                "opened:\nGate:Channel 1, Gate:Channel 2\n\nNo window of this "
                                "page was left for these channels, so they were not opened:\n") +
                     names.join(QStringLiteral(", ")) + QStringLiteral(", …"),
                 QString(), true, 0);
    const QLabel *text = box.findChild<QLabel *>(QStringLiteral("m_Tips"));
    // heightForWidth is the height the wrapped text needs at the label's present width; a lower
    // label would cut it off.
    QVERIFY2(text->height() >= text->heightForWidth(text->width()), qPrintable(QStringLiteral("%1 < %2 at %3").arg(text->height()).arg(text->heightForWidth(text->width())).arg(text->width())));
    QVERIFY(box.height() > drawn.height());
    QVERIFY(box.width() >= drawn.width());
    // The button sits in a container of its own, so corners are mapped to the box before they are
    // compared.
    const QToolButton *ok = button(box, "m_OKBtn");
    // Below the text (whose drawn place reaches 1 px into the buttons' row).
    QVERIFY(ok->mapTo(&box, QPoint(0, 0)).y() + 1 >=
            text->mapTo(&box, QPoint(0, text->heightForWidth(text->width()))).y());
    QVERIFY(ok->mapTo(&box, QPoint(ok->width(), ok->height())).y() <= box.height());
    QVERIFY(ok->mapTo(&box, QPoint(ok->width(), 0)).x() <= box.width());
    // The same box is filled again: the growth for the long text must be undone, not kept.
    box.fillTips(QStringLiteral("text"), QString(), true, 0);
    QCOMPARE(box.size(), drawn);
  }

  void testSeamRecordsAndAnswersWithoutShowing() {
    // The seam is handed over by address and written to by ShowTips, so it must live for as long
    // as it is set.
    TipsDlg::TestSeam seam;
    seam.answer = 0;
    TipsDlg::setTestSeam(&seam);
    TipsDlg box;
    const int result =
        box.ShowTips(QStringLiteral("Tip.No power!"), QStringLiteral("System.Prompt"), false, 0);
    // Cleared before the checks, because a failing QCOMPARE returns at once and would leave the
    // class pointing at a destroyed local.
    TipsDlg::setTestSeam(nullptr);
    QCOMPARE(result, 0);
    QVERIFY(!box.isVisible());
    QCOMPARE(seam.shown.size(), 1);
    // The recorded pair holds the title first and the text second, the reverse of ShowTips'
    // arguments.
    QCOMPARE(seam.shown.first().first, QStringLiteral("System.Prompt"));
    QCOMPARE(seam.shown.first().second, QStringLiteral("Tip.No power!"));
  }

  // A prompt that names a file: no line breaks inside a file or folder
  // name. A path that fits the screen is shown whole on one line, the box
  // widening for it; a longer one breaks only after a "/".
  void aNamedPathIsNeverBrokenInsideAName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("whole");
    const QString kept = QStringLiteral("/home/operator/Zorv3/User/admin/TVWall.xml.1.bad");
    QTest::newRow("kept aside, on its own line")
        << QStringLiteral(
               "The TV wall layout could not be read. It is kept aside as named below, "
               "and the wall starts empty.\n") +
               kept
        << kept << true;
    const QString record = QStringLiteral("/home/operator/Zorv3/User/bob/userinfo.xml.1.bad");
    QTest::newRow("inside a sentence")
        << QStringLiteral("The record ") + record +
               QStringLiteral(" cannot be read; ask the administrator to mend it.")
        << record << true;
    // Spaces are where word wrap would normally break, so these names would be the first to be
    // split.
    const QString folder = QStringLiteral("/home/operator/My Videos/Recorded by the client/");
    QTest::newRow("folder names with spaces")
        << QStringLiteral("This folder cannot be written now.\n") + folder << folder << true;
    QTest::newRow("wider than the screen")
        << QStringLiteral("A stored file could not be read in full.\n") + longFolders()
        << longFolders() << false;
  }
  void aNamedPathIsNeverBrokenInsideAName() {
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(bool, whole);
    TipsDlg box;
    box.fillTips(text, QStringLiteral("Prompt"), true, 0);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QLabel *label = tipsLabel(box);
    const QStringList lines = drawnLines(label);
    const QString shown = QStringLiteral("'%1'").arg(lines.join(QStringLiteral("' | '")));
    bool onOneLine = false;
    // The line may hold other words around the path, hence contains. The row wider than the screen
    // needs this to stay false.
    for (const QString &line : lines) onOneLine = onOneLine || line.contains(path);
    QVERIFY2(onOneLine == whole,
             qPrintable(QStringLiteral("lines of %1 px: ").arg(label->width()) + shown));
    // "/home/operator/My Videos/Recorded by the client/" gives home, operator, "My Videos" and
    // "Recorded by the client"; the empty parts at the outer slashes are skipped. Each name must
    // lie within a single line.
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      bool found = false;
      for (const QString &line : lines) found = found || line.contains(name);
      QVERIFY2(found, qPrintable(QStringLiteral("'%1' is broken: ").arg(name) + shown));
    }
    // Every line is seen whole, within the screen.
    QVERIFY2(
        lines.size() * label->fontMetrics().lineSpacing() <= label->height(),
        qPrintable(QStringLiteral("%1 lines in %2 px").arg(lines.size()).arg(label->height())));
    // The available geometry leaves out panels and task bars, so it may be smaller than the
    // screen.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(box.width() <= room.width() && box.height() <= room.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    QVERIFY(box.rect().contains(QRect(label->mapTo(&box, QPoint()), label->size())));
  }

  // Texts without a path, or with one that fits the text's place, keep the
  // box's look: its size and the places of the text and the buttons.
  void aShortTextKeepsTheBoxAsItWas_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("one line") << QStringLiteral("Please select one window!");
    QTest::newRow("three lines") << QStringLiteral(
        "This user's record cannot be read, so the password cannot be checked. "
        "The record is left as it is for the administrator to mend.");
    QTest::newRow("short path") << QStringLiteral("Cannot be read:\n/tmp/a/TVWall.xml.bad");
  }
  void aShortTextKeepsTheBoxAsItWas() {
    QFETCH(QString, text);
    TipsDlg box;
    box.fillTips(text, QStringLiteral("Prompt"), false, 0);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.size(), QSize(425, 180));
    QCOMPARE(box.minimumSize(), QSize(425, 180));
    // The height is fixed at 180 by equal limits, while the width may still go from 425 to 525.
    QCOMPARE(box.maximumSize(), QSize(525, 180));
    // The label ends at y = 20 + 91 = 111, one pixel into the buttons' row, which starts at 110.
    QCOMPARE(tipsLabel(box)->geometry(), QRect(120, 20, 291, 91));
    // The text must come back unchanged, with no line ends added, even for the row that names a
    // path.
    QCOMPARE(tipsLabel(box)->text(), text);
    QCOMPARE(button(box, "m_OKBtn")->parentWidget()->geometry(), QRect(220, 110, 171, 36));
  }

  void dragStartsOnlyInTheTopBand_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    // The band covers y below 50: 49 is its last row and 50 the first one outside.
    QTest::newRow("49 left") << 49 << int(Qt::LeftButton) << true;
    QTest::newRow("50 left") << 50 << int(Qt::LeftButton) << false;
    QTest::newRow("10 right") << 10 << int(Qt::RightButton) << false;
  }
  void dragStartsOnlyInTheTopBand() {
    QFETCH(int, y);
    // This local hides the button() helper within the test.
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
    // sendMouse works out the global position when it sends. The dialog has not moved yet, so the
    // pointer travels exactly (180 - 150, 20) = (30, 20).
    widgettest::sendMouse(&dialog, QEvent::MouseMove, QPoint(180, y + 20), Qt::NoButton, b);
    // If the dialog has moved, the same local point now lies a further (30, 20) away globally; the
    // release must not move it again.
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
    // The strip sits two levels below the window, yet the window's own position is what has to
    // change. Events are sent straight to the strip, so the middle widget needs no geometry.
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
    // From (10, 10) to (50, 30) the pointer moves by (40, 20), and a normal window follows by as
    // much.
    QCOMPARE(window.pos(), fullScreen ? start : start + QPoint(40, 20));
  }
};

// Supplies main with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTipsDlg)
#include "tst_tipsdlg.moc"
