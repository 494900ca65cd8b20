// preview.xml, the clock-synchronisation moment, the processor load and the
// version lines: the main window's logic without its widgets.
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include "cappcontext.h"
#include "cclocksync.h"
#include "ccpuload.h"
#include "cinitlanguage.h"
#include "cpreviewfile.h"
#include "crecordstoptips.h"
#include "ctipmessagewidget.h"
#include "versiondlg.h"
#include "windowplacement.h"
#include "zdynlib.h"
#include "zxmlfile.h"

// Pure helpers are checked through row tables: a slot whose name ends in _data fills the rows, and
// the slot of the same name runs once for each row, fetching its columns by name. The pop-up tests
// build a real widget, wait until it is exposed, and then drive its timer slot by hand instead of
// waiting for real time. Files go into one temporary folder shared by the slots, and the
// main-window widget itself is not created.
class TstMainHelpers : public QObject {
  Q_OBJECT

  QString write(const QByteArray &text) {
    // Each row of previewRead writes this same name, which previewRoundTrip uses too, so a test
    // must write its own text before it reads.
    const QString path = m_dir.filePath(QStringLiteral("preview.xml"));
    QFile file(path);
    // Truncate matters because rows differ in length: a short text written over a long one would
    // otherwise keep the old tail.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The QFile is local, so it is flushed and closed when this function returns, before the
    // caller opens the path.
    file.write(text);
    return path;
  }
  // Lives as long as the test object, so a file written by one slot is still there for the next.
  // The name absent.xml must stay unused by the others, since previewMissingFile relies on it not
  // existing.
  QTemporaryDir m_dir;

 private slots:
  // Checks the written text as well as the values read back. A round trip alone would still pass
  // if writer and reader changed an attribute name together, and files already stored would then
  // no longer load.
  void previewRoundTrip() {
    PreviewState state;
    state.ScreenNumber = 9;
    state.planRunning = true;
    state.planName = QStringLiteral("Night tour");
    PreviewWindow a;
    a.WndNo = 0;
    a.RealPlayType = 1;
    // Above 2147483647, the largest signed 32-bit value, so an id passed through an int on the way
    // out or back would be caught.
    a.DevID = 4000000000u;
    a.ChannelNo = 3;
    a.PlayStatus = 1;
    a.NerverFocus = 2;
    // The list keeps a copy, so the same variable is altered for the second entry; fields not set
    // again, such as ChannelNo 3, carry over to it.
    state.windows << a;
    a.WndNo = 8;
    a.DevID = 6;
    state.windows << a;
    const QString path = m_dir.filePath(QStringLiteral("preview.xml"));
    QVERIFY(SavePreviewFile(path, state));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Matched as a plain substring: attribute order, quoting and spacing are all part of what is
    // checked.
    QVERIFY(text.contains("<monitor ScreenNumber=\"9\" bProj=\"1\" ProjName=\"Night tour\">"));
    // ShowType is not set above and is expected as 0. The element ends after NerverFocus, so
    // restorable is not stored in it.
    QVERIFY(
        text.contains("<Wnd WndNo=\"0\" RealPlayType=\"1\" DevID=\"4000000000\" ChannelNo=\"3\" "
                      "PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"2\" />"));
    PreviewState back;
    QVERIFY(LoadPreviewFile(path, &back));
    QCOMPARE(back.ScreenNumber, 9);
    QVERIFY(back.planRunning);
    QCOMPARE(back.planName, state.planName);
    QCOMPARE(back.windows.size(), 2);
    QCOMPARE(back.windows[0].DevID, 4000000000u);
    QCOMPARE(back.windows[1].WndNo, 8);
    // Worked out while loading, from the attributes read. Both windows are playing and numbered
    // below ScreenNumber 9.
    QVERIFY(back.windows[0].restorable && back.windows[1].restorable);
  }

  // Saving succeeds although the plan has no name; what is lost is the running flag. The reader
  // also clears a plan with an empty name, so this test holds whichever side drops it.
  void previewPlanWithoutNameIsNotSaved() {
    PreviewState state;
    state.ScreenNumber = 4;
    state.planRunning = true;
    const QString path = m_dir.filePath(QStringLiteral("noname.xml"));
    QVERIFY(SavePreviewFile(path, state));
    PreviewState back;
    QVERIFY(LoadPreviewFile(path, &back));
    QVERIFY(!back.planRunning);
  }

  // The restorable string checks two things at once: its length is the number of windows read, its
  // letters their state in file order. A window that cannot be restored still counts as read.
  void previewRead_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("restorable");  // one letter per Wnd read: y / n
    QTest::addColumn<bool>("plan");
    // Leaves the preview element open; each XML row has to close it.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><preview>";
    // The fourth window has PlayStatus 0: it is read, but marked n, which gives yyyn.
    QTest::newRow("three of nine, fourth stopped")
        << head +
               "<monitor ScreenNumber=\"9\" bProj=\"0\" ProjName=\"\">"
               "<Wnd WndNo=\"0\" RealPlayType=\"0\" DevID=\"6\" ChannelNo=\"0\" PlayStatus=\"1\" />"
               "<Wnd WndNo=\"1\" RealPlayType=\"1\" DevID=\"6\" ChannelNo=\"1\" PlayStatus=\"1\" />"
               "<Wnd WndNo=\"2\" RealPlayType=\"0\" DevID=\"7\" ChannelNo=\"0\" PlayStatus=\"1\" />"
               "<Wnd WndNo=\"3\" RealPlayType=\"0\" DevID=\"7\" ChannelNo=\"1\" PlayStatus=\"0\" />"
               "</monitor></preview>"
        << true << "yyyn" << false;
    // Two Wnd elements under ScreenNumber 1: the second is not read at all, so the result is y and
    // not yn.
    QTest::newRow("only ScreenNumber elements are read")
        << head +
               "<monitor ScreenNumber=\"1\">"
               "<Wnd WndNo=\"0\" RealPlayType=\"0\" DevID=\"6\" ChannelNo=\"0\" PlayStatus=\"1\" />"
               "<Wnd WndNo=\"1\" RealPlayType=\"0\" DevID=\"6\" ChannelNo=\"1\" PlayStatus=\"1\" />"
               "</monitor></preview>"
        << true << "y" << false;
    // The first window's number is outside the range, the second lacks RealPlayType. Each spoils
    // only its own window: the file still loads, and the plan named Tour is kept.
    QTest::newRow("window 75 and a missing attribute")
        << head +
               "<monitor ScreenNumber=\"4\" bProj=\"1\" ProjName=\"Tour\">"
               "<Wnd WndNo=\"75\" RealPlayType=\"0\" DevID=\"6\" ChannelNo=\"0\" PlayStatus=\"1\" "
               "/>"
               "<Wnd WndNo=\"1\" DevID=\"6\" ChannelNo=\"1\" PlayStatus=\"1\" />"
               "</monitor></preview>"
        << true << "nn" << true;
    // bProj is 1 here, yet the plan ends up not running because there is no name to run. No
    // windows are read either, and that is still a successful load.
    QTest::newRow("empty plan name clears the plan")
        << head + "<monitor ScreenNumber=\"4\" bProj=\"1\" ProjName=\"\"></monitor></preview>"
        << true << "" << false;
    // 256 bytes is the first length over the limit. Only the plan is refused; the load itself
    // succeeds, so the file is not marked broken.
    QTest::newRow("plan name over 255 bytes is refused")
        << head + "<monitor ScreenNumber=\"4\" bProj=\"1\" ProjName=\"" + QByteArray(256, 'x') +
               "\"></monitor></preview>"
        << true << "" << false;
    // Without ScreenNumber the load fails as a whole, unlike a bad window or plan name, which
    // costs only that part.
    QTest::newRow("no ScreenNumber")
        << head + "<monitor></monitor></preview>" << false << "" << false;
    QTest::newRow("no monitor") << head + "</preview>" << false << "" << false;
    QTest::newRow("not XML") << QByteArray("garbage") << false << "" << false;
    // The parser recurses once a level: a file this deep would overflow the stack.
    QTest::newRow("nested 50,000 deep") << head + QByteArray("<a>").repeated(50000) +
                                               QByteArray("</a>").repeated(50000) + "</preview>"
                                        << false << "" << false;
  }
  // On a row that fails to load, the empty string and false expected below also require that no
  // windows and no running plan are left in the state.
  void previewRead() {
    QFETCH(QByteArray, text);
    QFETCH(bool, loads);
    QFETCH(QString, restorable);
    QFETCH(bool, plan);
    PreviewState state;
    CBrokenFileGuard broken;
    // The text is written while the arguments are evaluated, so the file is complete and closed
    // before loading starts.
    QCOMPARE(LoadPreviewFile(write(text), &state, &broken), loads);
    // A file there that cannot be used is marked to be kept aside.
    QCOMPARE(broken.isBroken(), !loads);
    // Builds the string of y and n in the order of the windows list, to compare it with the column
    // in one go.
    QString got;
    for (const PreviewWindow &w : state.windows) got += w.restorable ? 'y' : 'n';
    QCOMPARE(got, restorable);
    QCOMPARE(state.planRunning, plan);
  }

  // A first start's: nothing to keep aside.
  void previewMissingFile() {
    PreviewState state;
    CBrokenFileGuard broken;
    QVERIFY(!LoadPreviewFile(m_dir.filePath(QStringLiteral("absent.xml")), &state, &broken));
    QVERIFY(!broken.isBroken());
  }

  // The rows fix a half-open interval: due when the set time lies after the previous tick and not
  // after the current one. Each moment then belongs to exactly one pair of successive ticks, so it
  // is neither missed nor hit twice.
  void clockSync_data() {
    QTest::addColumn<int>("isCheck");
    QTest::addColumn<QDateTime>("previous");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("due");
    const QDate monday(2024, 1, 1);
    const QDate tuesday(2024, 1, 2);
    // Milliseconds default to 0; only the late tick row needs them.
    auto at = [](const QDate &d, int h, int m, int s, int ms = 0) {
      return QDateTime(d, QTime(h, m, s, ms));
    };
    // Two flags added up: 1 switches the synchronisation on, 2 selects Monday. The row that passes
    // 2 alone is therefore not due, even on a Monday.
    const int mondayOnly = 1 + 2;
    QTest::newRow("monday 03:00:00")
        << mondayOnly << at(monday, 2, 59, 59) << at(monday, 3, 0, 0) << true;
    // The ticks are at 02:59:59.900 and 03:00:01.100, so none falls within the second 03:00:00.
    // Comparing the current second with the set time would miss the day.
    QTest::newRow("late tick still hits")
        << mondayOnly << at(monday, 2, 59, 59, 900) << at(monday, 3, 0, 1, 100) << true;
    // The previous tick is exactly 03:00:00 and has already reported it; counting the lower end in
    // would synchronise a second time.
    QTest::newRow("next tick does not repeat")
        << mondayOnly << at(monday, 3, 0, 0) << at(monday, 3, 0, 1) << false;
    QTest::newRow("tuesday not selected")
        << mondayOnly << at(tuesday, 2, 59, 59) << at(tuesday, 3, 0, 0) << false;
    QTest::newRow("switched off") << 2 << at(monday, 2, 59, 59) << at(monday, 3, 0, 0) << false;
    QTest::newRow("other second") << mondayOnly << at(monday, 3, 0, 0) << at(monday, 3, 0, 1)
                                  << false;
  }
  void clockSync() {
    QFETCH(int, isCheck);
    QFETCH(QDateTime, previous);
    QFETCH(QDateTime, now);
    QFETCH(bool, due);
    // The set time is 03:00:00 in each row; only the flags and the two ticks vary.
    QCOMPARE(ClockSyncDue(isCheck, QTime(3, 0, 0), previous, now), due);
  }

  // The window's default size is 1056 x 700, its minimum 562 x 700.
  void windowOpensInsideTheAvailableArea_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    // The default width 1056 does not fit and shrinks to 1024. The height 700 fits and is centred:
    // (768 - 700) / 2 = 34.
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 34, 1024, 700);
    // The offset of the area is added after centring within it: 24 + (744 - 700) / 2 = 46.
    QTest::newRow("1024x768, a 24 high panel on top")
        << QRect(0, 24, 1024, 744) << QRect(0, 46, 1024, 700);
    // Only 976 pixels are left beside the panel, so the window takes them all and starts at x 48,
    // not at 0.
    QTest::newRow("1024x768, a 48 wide panel on the left")
        << QRect(48, 0, 976, 768) << QRect(48, 34, 976, 700);
    // Both sides fit: (1280 - 1056) / 2 = 112 and (800 - 700) / 2 = 50.
    QTest::newRow("1280x800: centred") << QRect(0, 0, 1280, 800) << QRect(112, 50, 1056, 700);
    // The area does not start at 0, so x is 1280 + (1600 - 1056) / 2 = 1552. Leaving out the 1280
    // would open the window on the first screen.
    QTest::newRow("second screen right of the first")
        << QRect(1280, 0, 1600, 900) << QRect(1552, 100, 1056, 700);
    QTest::newRow("exactly the minimum") << QRect(0, 0, 562, 700) << QRect(0, 0, 562, 700);
    // Below the minimum nothing fits: the logo and the tabs stay in sight.
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 700);
  }
  void windowOpensInsideTheAvailableArea() {
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    // Takes the wanted size, then the minimum, then the area. At 800 x 600 the width shrinks to
    // 800, but the height stops at the minimum of 700; y stays 0, so the part that does not fit
    // hangs over the bottom.
    QCOMPARE(CentredInArea(QSize(1056, 700), QSize(562, 700), available), placed);
  }

  // A geometry restored after maximise or full screen on a screen that has
  // since become smaller.
  void restoredWindowIsKeptInsideTheAvailableArea_data() {
    QTest::addColumn<QRect>("restored");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    QTest::newRow("inside stays put")
        << QRect(100, 40, 900, 700) << QRect(0, 0, 1280, 800) << QRect(100, 40, 900, 700);
    // The right edge would lie at 300 + 900 = 1200, so x becomes 1024 - 900 = 124. Size and y are
    // left alone.
    QTest::newRow("past the right edge moves left")
        << QRect(300, 40, 900, 700) << QRect(0, 0, 1024, 768) << QRect(124, 40, 900, 700);
    // 1056 is cut to 1024 and x goes to 0. The height still fits, 50 + 700 = 750 within 768, so y
    // stays 50 and is not centred again.
    QTest::newRow("wider than the screen shrinks")
        << QRect(112, 50, 1056, 700) << QRect(0, 0, 1024, 768) << QRect(0, 50, 1024, 700);
    QTest::newRow("left of the area moves right")
        << QRect(-200, 0, 800, 700) << QRect(0, 0, 1024, 768) << QRect(0, 0, 800, 700);
    // The area ends at 24 + 744 = 768, hence y = 768 - 700 = 68. Taking the height 744 for the
    // bottom would give 44.
    QTest::newRow("below the bottom moves up")
        << QRect(0, 300, 800, 700) << QRect(0, 24, 1024, 744) << QRect(0, 68, 800, 700);
  }
  void restoredWindowIsKeptInsideTheAvailableArea() {
    QFETCH(QRect, restored);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    // Unlike CentredInArea, this keeps the position given and moves or shrinks the window only as
    // far as needed.
    QCOMPARE(KeepInArea(restored, QSize(562, 700), available), placed);
  }

  // The first sample adds up to 1000 ticks, the second to 1200. Of the 200 between them, 50 are
  // idle and 50 are waiting for input or output, which leaves 100 busy, or 50 percent. Counting
  // the waiting as busy would give 75.
  void cpuLoad() {
    // Text in the layout of /proc/stat. The cpu0 line after the total must not change the result.
    const CpuTimes a = ParseCpuTimes("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
    const CpuTimes b = ParseCpuTimes("cpu  150 0 150 750 150 0 0 0 0 0\n");
    QVERIFY(a.valid && b.valid);
    QCOMPARE(CpuLoadPercent(a, b), 50);
    // Two equal samples have no ticks between them; the answer is 0 instead of a division by zero.
    QCOMPARE(CpuLoadPercent(b, b), 0);
    QVERIFY(!ParseCpuTimes("intr 1 2 3").valid);
    // One field that is not a number makes the whole line invalid, so no load is computed from
    // half a line.
    QVERIFY(!ParseCpuTimes("cpu  1 x 3 4").valid);
  }

  // Each line is read from its file: the running program under its own
  // file name, another of our binaries under its prefix, and no line for a
  // missing file or one without our version record.
  void versionLines() {
    // An empty path stands for the running program; the name passed with it does not show up in
    // the line.
    const QString own = GetFileVersionText(QString(), QStringLiteral("ignored"));
    QVERIFY(own.startsWith(QFileInfo(zplatform::executablePath()).fileName() + QLatin1Char('\t')));
    // A tab, four numbers joined by dots, then carriage return and line feed at the end.
    QVERIFY(QRegularExpression(QStringLiteral("\\t\\d+\\.\\d+\\.\\d+\\.\\d+\\r\\n$"))
                .match(own)
                .hasMatch());
    // Everything from the tab on, line end included. A copy of the same program must give exactly
    // this after its own prefix.
    const QString numbers = own.mid(own.indexOf(QLatin1Char('\t')));
    const QString copy = m_dir.filePath(QStringLiteral("Archivist3"));
    // The copy carries the version record of this test program. QFile::copy does not overwrite, so
    // the name must be free here; the removals below free it again for the next step.
    QVERIFY(QFile::copy(zplatform::executablePath(), copy));
    QCOMPARE(GetFileVersionText(copy, QStringLiteral("Archivist3")),
             QStringLiteral("Archivist3") + numbers);
    QVERIFY(QFile::remove(copy));
    QCOMPARE(GetFileVersionText(copy, QStringLiteral("Archivist3")), QString());
    QFile plain(copy);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("not a program\n");
    // Closed before the query, so the bytes are in the file and not still in a buffer when it is
    // read.
    plain.close();
    QCOMPARE(GetFileVersionText(copy, QStringLiteral("Archivist3")), QString());
    QVERIFY(QFile::remove(copy));
  }

  // The OK button takes its look from one picture of the skin, which it
  // shows whole: no edge cut off, nothing repeated.
  void versionDialogButtonShowsItsWholePicture() {
    VersionDlg dialog;
    dialog.show();
    // Waits for the window to be on screen, so that styles and layout have been applied before the
    // button is measured.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *ok = dialog.findChild<QToolButton *>(QStringLiteral("m_OKBtn"));
    QVERIFY(ok);
    const QPixmap picture(CAppContext::instance()->resourcesDir() +
                          QStringLiteral("/buttons/sys_bdbtn_normal.png"));
    // A picture that failed to load has size 0 x 0, and the comparison below would then say
    // nothing about the skin.
    QVERIFY(!picture.isNull());
    // Equal sizes mean that the picture is neither cut, which a smaller button would do, nor
    // repeated, which a larger one could do.
    QCOMPARE(ok->size(), picture.size());
  }

  // The notice pop-up's title strip is not left empty.
  void tipPopupHasATitle() {
    CTipMessageWidget tip;
    tip.setText(QStringLiteral("The devices have been added."));
    // The expected title comes from the same language table, so the test does not depend on the
    // language loaded. The check for an empty text is needed because a missing entry could make
    // both sides empty and equal.
    const QString title = CInitLanguage::GetInstance()->GetString(QStringLiteral("System.Prompt"));
    QVERIFY(!title.isEmpty());
    QCOMPARE(tip.windowTitle(), title);
  }

  // The notice that names a kept-aside file: no line breaks inside a file
  // or folder name. A path that fits the screen shows whole on one line, a
  // longer one breaks only after a "/"; every line shows without scrolling.
  void tipPopupShowsANamedPathWhole_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("whole");
    QTest::newRow("kept aside") << QStringLiteral("/home/operator/Zorv3/User/admin/data.xml.1.bad")
                                << true;
    // Nine folders of 32 characters after /srv give 292, and the file name brings the path to 307
    // characters.
    QString deep = QStringLiteral("/srv");
    for (int i = 1; i <= 9; ++i) deep += QStringLiteral("/surveillance-archive-folder-%1.d").arg(i);
    QTest::newRow("wider than the screen") << deep + QStringLiteral("/data.xml.1.bad") << false;
  }
  void tipPopupShowsANamedPathWhole() {
    QFETCH(QString, path);
    QFETCH(bool, whole);
    CTipMessageWidget tip;
    tip.setText(QStringLiteral("A stored file could not be read in full. It is kept aside as named "
                               "below; what could be read is used.\n") +
                path);
    tip.show();
    // The text is split into lines for its final width only once the notice is laid out, so the
    // lines are read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    auto *edit = tip.findChild<QTextEdit *>(QStringLiteral("textEdit"));
    QStringList lines;
    // A block is one paragraph of the text; the lines it was wrapped into are in its layout, hence
    // the two loops. Trimming drops the space left at the end of a wrapped line.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
      for (int i = 0; i < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        lines << block.text().mid(line.textStart(), line.textLength()).trimmed();
      }
    // All lines in quotes, used only in failure messages to show where the text was broken.
    const QString shown = QStringLiteral("'%1'").arg(lines.join(QStringLiteral("' | '")));
    bool onOneLine = false;
    for (const QString &line : lines) onOneLine = onOneLine || line.contains(path);
    QVERIFY2(onOneLine == whole,
             qPrintable(QStringLiteral("lines of %1 px: ").arg(edit->width()) + shown));
    // With breaks only after a slash, each folder or file name lies complete within one line. The
    // leading slash gives an empty first part, which is skipped.
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      bool found = false;
      for (const QString &line : lines) found = found || line.contains(name);
      QVERIFY2(found, qPrintable(QStringLiteral("'%1' is broken: ").arg(name) + shown));
    }
    // A maximum of 0 means there is nothing to scroll to, so the box has grown as high as its
    // text.
    QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
    QVERIFY(tip.width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
  }

  // A notice without a path keeps its size.
  void tipPopupWithoutAPathKeepsItsSize() {
    CTipMessageWidget tip;
    tip.setText(QStringLiteral("The devices have been added."));
    tip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tip));
    // The sizes of a notice without a path are fixed here, so that making room for long paths does
    // not change the ordinary ones.
    QCOMPARE(tip.findChild<QTextEdit *>(QStringLiteral("textEdit"))->size(), QSize(300, 80));
    QCOMPARE(tip.findChild<QWidget *>(QStringLiteral("CPtzFunctionSetWidgetback"))->size(),
             QSize(300, 160));
  }

  // The notice rises to sit whole on the screen, at its right and bottom
  // edges, also when it names a folder longer than the screen is wide; the
  // folder then breaks after a "/" only. Run at several scale factors.
  void tipPopupRisesInsideTheScreen_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("The devices have been added.");
    // The loop stops after twelve parts at 233 characters; cutting to 229 makes the last one
    // /camera-picture. The length is thus exact, whatever the parts add up to.
    QString folder = QStringLiteral("/home/operator");
    for (int i = 1; folder.size() < 229; ++i)
      folder += QStringLiteral("/camera-pictures-%1").arg(i);
    folder.truncate(229);
    const QString said = QStringLiteral("The disk is full, the picture was not saved:\n");
    QTest::newRow("picture folder") << said + folder;
  }
  void tipPopupRisesInsideTheScreen() {
    QFETCH(QString, text);
    // A QPointer turns null if the notice is deleted meanwhile, and deleting null does nothing, so
    // the delete at the end holds either way.
    QPointer<CTipMessageWidget> tip = new CTipMessageWidget;
    tip->setText(text);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts with its top left corner on the last pixel of the area, so nearly all of it is out of
    // sight until it rises.
    tip->move(screen.right(), screen.bottom());
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    // One call more than kRiseSteps, so the rise is complete when the position is measured.
    for (int step = 0; step <= CTipMessageWidget::kRiseSteps; ++step) tip->slot_TimerOut();
    const QRect shown = tip->frameGeometry();
    const QString where = QStringLiteral("notice at %1,%2 %3x%4 on a screen of %5x%6")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height())
                              .arg(screen.width())
                              .arg(screen.height());
    QVERIFY2(screen.contains(shown), qPrintable(where));
    // Lying inside is not enough: a notice that stopped short of the corner would pass the check
    // above but not this one.
    QVERIFY2(shown.bottom() == screen.bottom() && shown.right() == screen.right(),
             qPrintable(where));
    auto *edit = tip->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    // Starts at the second line of each block, because the first follows no wrap. The character
    // just before a line's start is the one the text was broken after.
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
      for (int i = 1; i < block.layout()->lineCount(); ++i) {
        const int start = block.layout()->lineAt(i).textStart();
        QVERIFY2(block.text().at(start - 1) == QLatin1Char('/') ||
                     block.text().at(start - 1) == QLatin1Char(' '),
                 qPrintable(block.text().left(start) + QStringLiteral(" | ")));
      }
    QCOMPARE(edit->verticalScrollBar()->maximum(), 0);
    delete tip;
  }

  // The notice goes at its time when the pointer rests where it rises, and
  // stays while the operator moves the pointer onto it.
  void tipPopupGoesUnderAPointerAtRest_data() {
    QTest::addColumn<bool>("pointerMoves");
    QTest::newRow("pointer at rest") << false;
    QTest::newRow("pointer moved onto it") << true;
  }
  void tipPopupGoesUnderAPointerAtRest() {
    QFETCH(bool, pointerMoves);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // 20 pixels in from the corner, a spot the notice covers once it has risen.
    const QPoint corner = screen.bottomRight() - QPoint(20, 20);
    // Placed before the notice exists, so in the first row the notice comes to the pointer and not
    // the pointer to it.
    QCursor::setPos(corner);
    QPointer<CTipMessageWidget> tip = new CTipMessageWidget;
    QSignalSpy closed(tip.data(), &CTipMessageWidget::sig_TipMessageClose);
    tip->setText(QStringLiteral("The devices have been added."));
    tip->move(screen.right(), screen.bottom());
    tip->show();
    QVERIFY(QTest::qWaitForWindowExposed(tip));
    // Gives at most kCloseStep - 1 ticks and ends early once the notice has closed.
    for (int step = 1; step < CTipMessageWidget::kCloseStep && closed.isEmpty(); ++step) {
      // The window system tells the notice of the pointer it rose under,
      // and of one moved onto it, alike.
      if (step == CTipMessageWidget::kRiseSteps + 2) {
        // Still over the notice after moving 5 pixels. Both rows get the same enter event below,
        // so only the changed position can tell them apart.
        if (pointerMoves) QCursor::setPos(corner - QPoint(5, 5));
        const QPoint local = tip->mapFromGlobal(QCursor::pos());
        QEnterEvent enter(local, local, QCursor::pos());
        QCoreApplication::sendEvent(tip, &enter);
      }
      tip->slot_TimerOut();
    }
    // At rest, the notice has closed once within these ticks; with the pointer moved, it is still
    // open after the last of them.
    QCOMPARE(closed.count(), pointerMoves ? 0 : 1);
    delete tip;
  }

  // Recordings that stop for one cause in one folder while its notice is
  // shown are named in that notice, each once, the folder still on its last
  // line; a stop for another cause, or after the notice went, is told in a
  // notice of its own that names only what it tells.
  void recordStopsShareTheNoticeShownForTheirFolder() {
    // Declared before tips, whose callback holds a reference to it, so it is destroyed after tips.
    QList<QPointer<CTipMessageWidget>> shown;
    CRecordStopTips tips([&shown](const QString &text) {
      auto *tip = new CTipMessageWidget;
      tip->setText(text);
      tip->show();
      shown << tip;
      return tip;
    });
    const QString full = QStringLiteral("The disk of this folder is full:\n/media/rec/");
    const QString failed = QStringLiteral("Writing to this folder failed:\n/media/rec/");
    CTipMessageWidget *first = tips.Tell(full, QStringLiteral("gate:Camera 01"));
    QVERIFY(first);
    QVERIFY(!first->text().contains(QLatin1String("hall")));
    // The same text, meaning the same cause and folder, leads back to the notice already shown;
    // the callback is not asked for a new one.
    QCOMPARE(tips.Tell(full, QStringLiteral("hall:Camera 02")), first);
    CTipMessageWidget *other = tips.Tell(failed, QStringLiteral("yard:Camera 03"));
    QVERIFY(other && other != first);
    // The same channel stops again: it belongs to the first notice but must not be listed twice,
    // as the count below checks.
    QCOMPARE(tips.Tell(full, QStringLiteral("gate:Camera 01")), first);
    // Four stops were told, but only two notices were made.
    QCOMPARE(shown.size(), 2);
    const QString text = first->text();
    QCOMPARE(text.count(QLatin1String("gate:Camera 01")), 1);
    QCOMPARE(text.count(QLatin1String("hall:Camera 02")), 1);
    // The cause first, the channels below it, the folder on its own last line.
    const QString channels =
        CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Channels:")) +
        QStringLiteral(" gate:Camera 01, hall:Camera 02");
    QCOMPARE(text.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("The disk of this folder is full:"), channels,
                          QStringLiteral("/media/rec/")}));
    // The folder is taken from the last line, without its closing slash. A list of channels added
    // below the folder would break this.
    QCOMPARE(CTipMessageWidget::PathOfText(text), QStringLiteral("/media/rec"));
    QCOMPARE(other->text().count(QLatin1String("Camera 0")), 1);
    QVERIFY(other->text().contains(QLatin1String("yard:Camera 03")));
    // From here on the notice must no longer be reused, although cause and folder of the next stop
    // are the same.
    first->slot_Closewindow();
    CTipMessageWidget *later = tips.Tell(full, QStringLiteral("lane:Camera 04"));
    QVERIFY(later && later != first);
    QCOMPARE(shown.size(), 3);
    QVERIFY(later->text().contains(QLatin1String("lane:Camera 04")));
    QVERIFY2(!later->text().contains(QLatin1String("gate")), qPrintable(later->text()));
    // A notice already deleted after closing is null in this list, and deleting null has no
    // effect.
    for (const QPointer<CTipMessageWidget> &tip : shown) delete tip.data();
  }

  // A stop added to a notice that has stayed most of its time is seen: the
  // notice, grown for it, sits whole on the screen's bottom edge and stays
  // its whole time again from then.
  void recordStopAddedLateShowsTheNoticeAnew() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the pointer far from the corner where the notice rises, so that hovering cannot keep it
    // open and upset the count of steps.
    QCursor::setPos(screen.topLeft());
    CRecordStopTips tips([&screen](const QString &text) {
      auto *tip = new CTipMessageWidget;
      tip->setText(text);
      tip->move(screen.right(), screen.bottom());
      tip->show();
      return tip;
    });
    const QString full =
        QStringLiteral("The recording stopped. The disk of this folder is full:\n/media/rec/");
    QPointer<CTipMessageWidget> tip = tips.Tell(full, QStringLiteral("gate:Camera 01"));
    QVERIFY(tip && QTest::qWaitForWindowExposed(tip));
    QSignalSpy closed(tip.data(), &CTipMessageWidget::sig_TipMessageClose);
    constexpr int kStepsLeft = 5;
    // Brings the notice close to its end: without a new start of its stay it would close within
    // the next five ticks.
    for (int step = 1; step < CTipMessageWidget::kCloseStep - kStepsLeft; ++step)
      tip->slot_TimerOut();
    const int height = tip->frameGeometry().height();
    // Eleven more channels with long names, enough to need more lines. arg() fills both places
    // marked %1, as in gate 2:Camera 2.
    for (int camera = 2; camera <= 12; ++camera)
      QCOMPARE(tips.Tell(full, QStringLiteral("north car park gate %1:Camera %1").arg(camera)),
               tip.data());
    QVERIFY(closed.isEmpty());
    const QRect shown = tip->frameGeometry();
    QVERIFY2(shown.height() > height, "the notice did not grow for the channels added");
    // The notice has to grow upwards: with its top edge kept, the added lines would lie below the
    // screen.
    QVERIFY2(screen.contains(shown) && shown.bottom() == screen.bottom(),
             qPrintable(QStringLiteral("notice at %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    // Its stay, as after its rise, counted from the last channel added.
    const int stay = CTipMessageWidget::kCloseStep - CTipMessageWidget::kRiseSteps - 1;
    // One tick short of the full stay; the single tick after the check must then close it, so the
    // new stay is neither shorter nor longer.
    for (int step = 1; step < stay; ++step) tip->slot_TimerOut();
    QVERIFY(closed.isEmpty());
    tip->slot_TimerOut();
    QCOMPARE(closed.count(), 1);
    delete tip.data();
  }

  // The folder is what stands before the last slash of the last line. A slash in an earlier line,
  // such as the one in and/or, must not count, and a text without any slash comes back unchanged.
  void tipTextPath() {
    QCOMPARE(CTipMessageWidget::PathOfText(QStringLiteral("/home/op/Pictures/cam1.jpg")),
             QStringLiteral("/home/op/Pictures"));
    QCOMPARE(CTipMessageWidget::PathOfText(QStringLiteral("no slash")), QStringLiteral("no slash"));
    // A notice that says what happened above the file it names.
    QCOMPARE(CTipMessageWidget::PathOfText(QStringLiteral(
                 "Kept aside, and/or defaults used.\n/home/op/User/a/Config.ini.bad")),
             QStringLiteral("/home/op/User/a"));
  }
};

// Provides main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstMainHelpers)
#include "tst_mainhelpers.moc"
