// The library's own skin and language readers.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "ciniTextfile.h"
#include "cpanegrid.h"
#include "cpanegridstyle.h"
#include "qsubwidget.h"
#include "testutil.h"

namespace {
// Missing parent folders are made first because QFile::open() does not create them. Truncate drops
// the old text when a path is written twice. The file closes when the function returns, so a
// reader opened afterwards sees the whole text.
void writeFile(const QString &path, const QByteArray &text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}
}  // namespace

// The language choice and the held style outlive a single test, so each test works on files of its
// own under m_dir and cleanup() puts both back. m_dir removes its folder together with the test
// object.
class TestSkin : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  // The counter gives each call a new path (lang1.ini, lang2.ini and so on), so two language files
  // can exist side by side in one test and no row reads the text of an earlier one.
  QString textFile(const QByteArray &text) {
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("lang%1.ini").arg(++n));
    writeFile(path, text);
    return path;
  }

  // A program folder "bin" beside a Resources folder holding the given OEMStyle.conf.
  void useSkin(const QByteArray &oemStyle) {
    // Counts installs separately from textFile(). A fresh root for each call means that no file of
    // an earlier skin can be picked up.
    static int n = 0;
    const QString root = m_dir.filePath(QStringLiteral("install%1").arg(++n));
    // writeFile() makes only the Resources folder. bin must exist as well, because paths of the
    // form bin/../Resources are resolved through it.
    QDir().mkpath(root + QStringLiteral("/bin"));
    writeFile(root + QStringLiteral("/Resources/OEMStyle.conf"), oemStyle);
    // The conf file is written and the folder set before the held style is released, so the next
    // GetInstance() reads this install and not the one before.
    panegrid::SetProgramFolder(root + QStringLiteral("/bin"));
    CPanegridStyle::ReleaseInstance();
  }

 private slots:
  // Qt Test calls this after each test function and after each data row. Without the reset, the
  // language file of one row would still be the chosen one in the next, since the first file wins.
  void cleanup() {
    panegrid::ResetLanguageForTest();
    testutil::useStagedSkin();
  }

  void textFileLines_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QByteArray("[String]\nTip.a=b\n") << "String/Tip.a"
                           << "b";
    // The value ends at the second "=": from a=b=c only b is kept.
    QTest::newRow("second = cut off") << QByteArray("[String]\nTip.a=b=c\n") << "String/Tip.a"
                                      << "b";
    // Brackets win over "=": the line becomes a section named by its text without the brackets,
    // here Dev.x=y, so k is found under Dev.x=y/k.
    QTest::newRow("brackets make a section") << QByteArray("Dev.x=[y]\nk=v\n") << "Dev.x=y/k"
                                             << "v";
    QTest::newRow("nothing trimmed")
        << QByteArray("[String]\nMonitor.Name = Camera\n") << "String/Monitor.Name "
        << " Camera";
    // Until a section line is met the section name is empty, which leaves a key that starts with
    // the slash.
    QTest::newRow("before any section") << QByteArray("k=v\n[S]\n") << "/k"
                                        << "v";
    QTest::newRow("later line wins") << QByteArray("[S]\nk=1\nk=2\n") << "S/k"
                                     << "2";
    // QString compares null and empty as equal, so this row holds for either result.
    QTest::newRow("no value") << QByteArray("[S]\nk=\n") << "S/k"
                              << "";
    QTest::newRow("a line with = is a value even after ;")
        << QByteArray("[S]\n; k=1\nk2\n") << "S/; k"
        << "1";
    QTest::newRow("utf-8 text") << QByteArray("[S]\nk=Kamera \xc3\xa4\n") << "S/k"
                                << QString::fromUtf8("Kamera \xc3\xa4");
  }
  void textFileLines() {
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);
    CIniTextFile file(textFile(text));
    QCOMPARE(file.GetValue(key), value);
  }

  void missingTextFileIsEmpty() {
    CIniTextFile file(m_dir.filePath(QStringLiteral("absent.ini")));
    QCOMPARE(file.GetValue(QStringLiteral("String/x")), QString());
    // Braces are needed here: with round brackets the line would declare a function named none
    // instead of an object.
    CIniTextFile none{QString()};
    QCOMPARE(none.GetValue(QStringLiteral("String/x")), QString());
    // Without a path the object still works as a store in memory: a value that was set can be read
    // back.
    none.SetValue(QStringLiteral("String/x"), QStringLiteral("y"));
    QCOMPARE(none.GetValue(QStringLiteral("String/x")), QStringLiteral("y"));
  }

  // The keys are given without a section because translate() looks only in String. Where it finds
  // no text there, or an empty one, it returns the key, so a gap in a language file still shows
  // something readable.
  void translateLooksUnderString_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("found") << QByteArray("[String]\nPanegrid.Stop=Halt\n") << "Panegrid.Stop"
                           << "Halt";
    QTest::newRow("empty text gives the key")
        << QByteArray("[String]\nPanegrid.Stop=\n") << "Panegrid.Stop"
        << "Panegrid.Stop";
    // The reader keeps the space before "=", so the stored key is "Monitor.Name " and a lookup
    // without that space misses.
    QTest::newRow("spaced key gives the key")
        << QByteArray("[String]\nMonitor.Name = Camera\n") << "Monitor.Name"
        << "Monitor.Name";
    QTest::newRow("other section ignored")
        << QByteArray("[Info]\nPanegrid.Stop=Halt\n") << "Panegrid.Stop"
        << "Panegrid.Stop";
    QTest::newRow("key with colon") << QByteArray("[String]\nWnd.Quick:=Faster: \n") << "Wnd.Quick:"
                                    << "Faster: ";
  }
  void translateLooksUnderString() {
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Also shows that asking before a file is set does not fix the choice: the file named on the
    // next line is still accepted.
    QCOMPARE(translate(key), key);  // no language file yet
    CPanegrid::SetLanguageFile(textFile(text));
    QCOMPARE(translate(key), expected);
  }

  void firstLanguageFileWins() {
    CPanegrid::SetLanguageFile(textFile("[String]\nk=first\n"));
    CPanegrid::SetLanguageFile(textFile("[String]\nk=second\n"));
    QCOMPARE(translate(QStringLiteral("k")), QStringLiteral("first"));
  }

  // An empty path does not count as the first choice. The key comes back untranslated, and the
  // next call with a real path still takes effect.
  void emptyLanguagePathLeavesTheChoiceOpen() {
    CPanegrid::SetLanguageFile(QString());
    QCOMPARE(translate(QStringLiteral("k")), QStringLiteral("k"));
    CPanegrid::SetLanguageFile(textFile("[String]\nk=later\n"));
    QCOMPARE(translate(QStringLiteral("k")), QStringLiteral("later"));
  }

  // The text is read up to each colon. With 10:20 the part after the only colon serves for both
  // green and blue, giving 10, 20, 20. With no colon, or nothing before the first one, the colour
  // passed in is left as it was.
  void colourTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    const QColor start(249, 249, 249, 255);
    QTest::newRow("red") << "255:0:0" << QColor(255, 0, 0);
    QTest::newRow("three numbers") << "30:36:46" << QColor(30, 36, 46);
    QTest::newRow("one colon reuses green") << "10:20" << QColor(10, 20, 20);
    QTest::newRow("not a number gives 0") << "x:5:7" << QColor(0, 5, 7);
    QTest::newRow("no colon") << "12" << start;
    QTest::newRow("empty") << "" << start;
    QTest::newRow("leading colon") << ":1:2" << start;
  }
  void colourTexts() {
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    // Must equal start in colourTexts_data(), because the rows that change nothing expect exactly
    // this colour back.
    QColor colour(249, 249, 249, 255);
    ParseColorText(text, colour);
    QCOMPARE(colour, expected);
  }

  void styleValuesFromOemStyle() {
    useSkin(
        "[Panegrid_MonitoBar]\nBarPlace=0\nBarHeight=40\nstopbtnMinWidth=50\nstopbtnMaxWidth=60\n"
        "stopbtnHeight=22\nOneScreenbtnWidth=20\nOneScreenbtnHeight=18\n"
        "style=\"QFrame{color:#010203;}\"\n[Panegrid_Widget]\nflushColor=1:2:3\n"
        "titleStyle=\"QLabel{font-size:9px;}\"\n[RarizIzid]\nSUB_BKGround=\"color:red;\"\n");
    const CPanegridStyle *style = CPanegridStyle::GetInstance();
    QCOMPARE(style->BarPlace, 0);
    QCOMPARE(style->BarHeight, 40);
    QCOMPARE(style->stopbtnMinWidth, 50);
    QCOMPARE(style->stopbtnMaxWidth, 60);
    QCOMPARE(style->stopbtnHeight, 22);
    QCOMPARE(style->OneScreenbtnWidth, 20);
    QCOMPARE(style->OneScreenbtnHeight, 18);
    // The quotes around the style in the conf file are not part of the value.
    QCOMPARE(style->m_monitorBarStyle, QStringLiteral("QFrame{color:#010203;}"));
    QCOMPARE(style->m_titleStyle, QStringLiteral("QLabel{font-size:9px;}"));
    QCOMPARE(style->flushColor, QColor(1, 2, 3));
    QCOMPARE(style->ReadConfValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                  QStringLiteral("OEMStyle.conf")),
             QStringLiteral("color:red;"));
    QVERIFY(style->m_iconsFolder.isEmpty());  // no icons folder in this install
    // Bar on top: the panes start below it.
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // BarPlace 0 with BarHeight 40 takes the top 40 of 300 pixels, so the panes begin at y 40 and
    // keep 260.
    QCOMPARE(grid.GetArea(), QRect(0, 40, 400, 260));
  }

  void withoutBarHeightThePanesFillTheGrid() {
    useSkin("[Panegrid_MonitoBar]\nBarPlace=3\n[Panegrid_Widget]\nflushColor=12\n");
    const CPanegridStyle *style = CPanegridStyle::GetInstance();
    // A missing BarHeight reads as 0, so the bar takes no room whatever BarPlace says. The
    // flushColor text 12 has no colon and leaves the default colour.
    QCOMPARE(style->BarHeight, 0);
    QCOMPARE(style->flushColor, QColor(249, 249, 249, 255));
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.GetArea(), QRect(0, 0, 400, 300));
  }

  void styleIsReadAgainAfterAGridGoes() {
    useSkin("[Panegrid_MonitoBar]\nBarHeight=10\n");
    {
      // The style is read once and held while the grid lives, so the rewritten file is not noticed
      // inside this block. When the grid goes the held style goes too, and the next GetInstance()
      // reads 200. Do not keep a style pointer across that point.
      CPanegrid grid(nullptr, WND_TYPE_ALARM, 1);
      QCOMPARE(CPanegridStyle::GetInstance()->BarHeight, 10);
      writeFile(panegrid::ProgramFolder() + QStringLiteral("/../Resources/OEMStyle.conf"),
                "[Panegrid_MonitoBar]\nBarHeight=200\n");  // another size: Qt keeps files by size
                                                           // and time
      QCOMPARE(CPanegridStyle::GetInstance()->BarHeight, 10);
    }
    QCOMPARE(CPanegridStyle::GetInstance()->BarHeight, 200);
  }

  void stagedSkinNamesEveryPicture() {
    // cleanup() runs after a test and not before it, so this function sets the staged skin itself
    // and also works when run alone.
    testutil::useStagedSkin();
    const CPanegridStyle *style = CPanegridStyle::GetInstance();
    for (const char *name : {"ptzcenter", "ptzup", "ptzdown", "ptzleft", "ptzright", "ptzleftup",
                             "ptzleftdown", "ptzrightup", "ptzrightdown", "window_Drag"}) {
      QVERIFY2(QFile::exists(style->GetIconPath(QLatin1String(name))), name);
    }
    QCOMPARE(style->GetIconPath(QString()), style->m_iconsFolder);
    const QString sheet = style->ButtonStyleSheet(QStringLiteral("Panegrid_Wnd4_Chk"), true,
                                                  QStringLiteral("PicSetting.Conf"));
    QVERIFY(sheet.startsWith(QStringLiteral("QToolButton{background-image:url(") +
                             style->m_buttonsFolder + QLatin1Char('/')));
    QVERIFY(sheet.endsWith(QStringLiteral("QToolButton::menu-indicator {image: None;}")));
    // Captures the text between "url(" and the next closing bracket, which is the bare picture
    // path to look for on disk.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    auto it = url.globalMatch(sheet);
    int pictures = 0;
    while (it.hasNext()) {
      QVERIFY2(QFile::exists(it.next().captured(1)), qPrintable(sheet));
      ++pictures;
    }
    // The count matters as much as the loop: a sheet without a single url would pass through the
    // loop unchecked.
    QCOMPARE(pictures, 4);
  }
};

QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
