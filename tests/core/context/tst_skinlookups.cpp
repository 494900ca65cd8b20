// Skin look-ups of the application context against a fixture skin tree.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "cappcontext.h"
#include "corefixtures.h"
#include "failingreads.h"
#include "resourcefileread.h"

namespace {
// ZORV_FIXTURE_DIR has to be a string literal, since the compiler joins it to the rest of the path
// inside QStringLiteral.
QString fixtureSkin() { return QStringLiteral(ZORV_FIXTURE_DIR "/core/skin"); }

// Copies a folder depth first and stops at the first failure, leaving what was copied so far.
// QFile::copy never overwrites, so a target that already holds one of the files gives false.
// Hidden entries are not listed and so are not copied. An empty source folder gives an empty
// target and true.
bool copyTree(const QString &from, const QString &to) {
  QDir source(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo &info :
       source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString target = to + QLatin1Char('/') + info.fileName();
    if (info.isDir() ? !copyTree(info.filePath(), target) : !QFile::copy(info.filePath(), target))
      return false;
  }
  return true;
}

// Stands in for a real button and records what setButtonSkin hands over. The only thing it tells
// the context is whether it is checkable, which decides between four and eight pictures.
class FakeButton : public CSkinButtonTarget {
 public:
  explicit FakeButton(bool checkable) : m_checkable(checkable) {}
  bool isCheckable() const override { return m_checkable; }
  void setPictures(const QStringList &pictures) override { m_pictures = pictures; }
  // The flag is set even for an empty list, so a test can tell "called with no colours" from "not
  // called at all".
  void setTextColors(const QStringList &colours) override {
    m_colours = colours;
    m_hasColours = true;
  }
  void setFixedSkinSize(int width, int height) override { m_size = QSize(width, height); }

  bool m_checkable;
  QStringList m_pictures;
  QStringList m_colours;
  bool m_hasColours = false;
  // Stays at -1,-1 until setFixedSkinSize is called, which is how the rows with an ignored size
  // recognise that no size was set.
  QSize m_size{-1, -1};
};
}  // namespace

// Qt Test runs initTestCase first, then the slots in the order they are declared, and
// cleanupTestCase last. Most slots only query the one context built at the start, so none of them
// may change it or its tree. The two slots about missing and unreadable files build a tree and a
// context of their own. A slot ending in _data supplies the rows for the slot named without that
// ending.
class TestSkinLookups : public QObject {
  Q_OBJECT
 private:
  // Deletes the copied tree when the test object goes, which is after cleanupTestCase has deleted
  // the context that was built on it.
  QTemporaryDir m_tree;
  // Owned here. It starts as null because cleanupTestCase also runs when initTestCase fails before
  // creating it, and deleting null does nothing.
  CAppContext *m_ctx = nullptr;
  // Absolute path of the buttons folder without a trailing slash; expected values add the slash
  // themselves.
  QString m_buttons;

 private slots:
  void initTestCase() {
    QVERIFY(m_tree.isValid());
    // Works on a copy because a picture is added to the tree below, and the fixture folder in the
    // source tree must stay as it is.
    QVERIFY(copyTree(fixtureSkin(), m_tree.path()));
    // The tool-box title's Normal picture is drawn here, not committed.
    QImage item(40, 22, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled. The colour matters to no check, but
    // the 40 by 22 size does: it returns as min-width:40 and max-height:22 in the first row of
    // toolBoxItemStyle.
    item.fill(Qt::darkBlue);
    QVERIFY(item.save(m_tree.path() + QStringLiteral("/Resources/buttons/item_normal.png")));
    // Built only after the picture is saved, so the tree is complete from the context's first
    // look. It is given the bin folder, while the expected folders lie beside that, under
    // Resources.
    m_ctx = new CAppContext(m_tree.path() + QStringLiteral("/bin"));
    m_buttons = QDir(m_tree.path() + QStringLiteral("/Resources/buttons")).absolutePath();
  }
  void cleanupTestCase() { delete m_ctx; }

  void foldersResolveBelowTheProgramFolder() {
    QCOMPARE(m_ctx->buttonsDir(), m_buttons);
    QCOMPARE(m_ctx->iconsDir(), QDir(m_tree.path() + "/Resources/icons").absolutePath());
    QCOMPARE(m_ctx->resourcesDir(), QDir(m_tree.path() + "/Resources").absolutePath());
  }

  void fontSection() {
    QCOMPARE(m_ctx->m_mainColor, qRgb(200, 210, 220));
    // The text form carries its own closing semicolon. That is why the style sheets expected from
    // toolButtonStyle show ";;" after each colour.
    QCOMPARE(m_ctx->m_mainColorText, QStringLiteral("rgb(200,210,220);"));
    QCOMPARE(m_ctx->m_sideItemColor, qRgb(1, 2, 3));
    QCOMPARE(m_ctx->m_sideItemSelColor, qRgb(44, 0, 0));       // 300 modulo 256
    QCOMPARE(m_ctx->m_subSideItemColor, qRgb(10, 20, 20));     // missing blue repeats green
    QCOMPARE(m_ctx->m_subSideItemSelColor, qRgb(10, 10, 10));  // no colon: default
  }

  void borderSection() {
    QCOMPARE(m_ctx->m_sideWidth, 2);
    QCOMPARE(m_ctx->m_borderColor, qRgb(40, 50, 60));
    QCOMPARE(m_ctx->m_borderColorText, QStringLiteral("rgb(40,50,60);"));
    // Side 0 draws the left and bottom edges, side 1 the right and top. The 2px equals
    // m_sideWidth, but the colour is 1,2,3, not the 40,50,60 held in m_borderColor.
    QCOMPARE(
        m_ctx->sideBorderStyle(0),
        QStringLiteral("border-left:2px solid rgb(1,2,3);border-bottom:2px solid rgb(1,2,3);"));
    QCOMPARE(m_ctx->sideBorderStyle(1),
             QStringLiteral("border-right:2px solid rgb(1,2,3);border-top:2px solid rgb(1,2,3);"));
    // A side other than 0 and 1 gives an empty style, here even though a border width is set.
    QCOMPARE(m_ctx->sideBorderStyle(2), QString());
    QCOMPARE(m_ctx->m_subSideItemBorder, 3);
    // QRgb(0) has alpha 0 as well, so it differs from qRgb(0, 0, 0), which is opaque black.
    QCOMPARE(m_ctx->m_subSideItemBorderColor, QRgb(0));
  }

  void interfaceSection() {
    // Starting at -1 makes an output that was never written stand out, since the expected values
    // are all positive.
    int l = -1, t = -1, r = -1, b = -1, space = -1;
    m_ctx->mainMargins(&l, &t, &r, &b);
    m_ctx->mainSpacing(&space);
    QCOMPARE(QList<int>({l, t, r, b, space}), QList<int>({4, 5, 6, 7, 8}));
    QCOMPARE(m_ctx->m_leftRight, 1);
    QCOMPARE(m_ctx->m_mainSideWidth, 240);
    const SIDE_MARGINS &m = m_ctx->m_mainSideContentMargins;
    QCOMPARE(QList<int>({m.left, m.top, m.right, m.bottom}), QList<int>({1, 2, 3, 4}));
    QCOMPARE(m_ctx->m_playbackSideWidth, 260);
    const SIDE_MARGINS &p = m_ctx->m_playbackSideContentMargins;
    QCOMPARE(QList<int>({p.left, p.top, p.right, p.bottom}), QList<int>({0, 0, 0, 0}));
  }

  void ptzPadAndSystemButtons() {
    QCOMPARE(m_ctx->m_ptzPadWidth, 127);  // no size key
    QCOMPARE(m_ctx->m_ptzPadHeight, 127);
    QCOMPARE(m_ctx->m_ptzOutRadius, 0);
    QCOMPARE(m_ctx->m_ptzInRadius, 20);
    QCOMPARE(m_ctx->m_sysButtonWidth, 90);
    QCOMPARE(m_ctx->m_sysButtonHeight, 30);
    QCOMPARE(m_ctx->m_sysButtonSingleWidth, 0);  // "30" does not split
    QCOMPARE(m_ctx->m_sysButtonSingleHeight, 0);
    QCOMPARE(m_ctx->m_sysButtonSpace, 2);
  }

  void oemTypeAndP2pFromUserSettings() {
    // Both values differ from the 0 that missingResourcesGiveDefaults expects, so they can only
    // pass if the settings were really read.
    QCOMPARE(m_ctx->oemType(), 2);
    QCOMPARE(m_ctx->m_p2pEnabled, 1);
  }

  // Each row must stream its values in the order and with the types of the columns here, because
  // setButtonSkin fetches them by name and type. Pictures are given as bare file names; the test
  // puts the folder in front.
  void setButtonSkin_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<bool>("hasColours");
    QTest::addColumn<QStringList>("colours");
    QTest::addColumn<QSize>("size");
    const QString d = QStringLiteral("%1/");
    QTest::newRow("plain, four pictures")
        << "Plain_Btn" << false
        << QStringList{"plain_normal.png", "plain_hover.png", "plain_click.png",
                       "plain_disable.png"}
        << true
        << QStringList{"rgb(255,255,255);", "rgb(10,10,10);", "rgb(1,2,3);", "rgb(10,10,10);"}
        << QSize(80, 24);
    // Same section as the row before; only the button's checkable flag differs. It adds the four
    // "c" pictures after the first four, while the text colours stay at four.
    QTest::newRow("checkable, eight pictures")
        << "Plain_Btn" << true
        << QStringList{"plain_normal.png",  "plain_hover.png",   "plain_click.png",
                       "plain_disable.png", "plain_cnormal.png", "plain_chover.png",
                       "plain_cclick.png",  "plain_cdisable.png"}
        << true
        << QStringList{"rgb(255,255,255);", "rgb(10,10,10);", "rgb(1,2,3);", "rgb(10,10,10);"}
        << QSize(80, 24);
    // A picture key without a value still takes its place in the list, so "" here becomes the bare
    // folder path with a slash at its end.
    QTest::newRow("hover colour without normal: no colours, size 0:20 ignored")
        << "HoverOnly_Btn" << false << QStringList{"h_normal.png", "", "", ""} << false
        << QStringList{} << QSize(-1, -1);
    QTest::newRow("size without colon ignored")
        << "NoColon_Btn" << false << QStringList{"n_normal.png", "", "", ""} << false
        << QStringList{} << QSize(-1, -1);
  }
  void setButtonSkin() {
    QFETCH(QString, section);
    QFETCH(bool, checkable);
    QFETCH(QStringList, pictures);
    QFETCH(bool, hasColours);
    QFETCH(QStringList, colours);
    QFETCH(QSize, size);
    // A fresh button for each row, so colours or a size from an earlier row cannot remain in it.
    FakeButton button(checkable);
    m_ctx->setButtonSkin(&button, section, QStringLiteral("PicSetting.Conf"));
    QStringList expected;
    for (const QString &name : pictures) expected << m_buttons + QLatin1Char('/') + name;
    QCOMPARE(button.m_pictures, expected);
    // Checked apart from the list, because an untouched m_colours equals an empty expected list
    // whether or not setTextColors was called.
    QCOMPARE(button.m_hasColours, hasColours);
    QCOMPARE(button.m_colours, colours);
    QCOMPARE(button.m_size, size);
  }

  void iconSettingJoinsFolderAndValue() {
    const QString icons = m_ctx->iconsDir();
    QCOMPARE(m_ctx->iconSetting("search", "MainWnd"), icons + "/search.png");
    QCOMPARE(m_ctx->iconSetting("subItem", "bus_subitem"), icons + "/subitem.png");
    // An unknown key does not give an empty string but the folder and its slash, so callers cannot
    // test the result for emptiness to find a missing icon.
    QCOMPARE(m_ctx->iconSetting("nokey", "MainWnd"), icons + "/");
  }

  void checkableButtonSkinGivesFourPaths() {
    QString n, h, c, d;
    m_ctx->setCheckableButtonSkin("PTZ_DIRECTION", &n, &h, &c, &d, "PicSetting.Conf");
    QCOMPARE(QStringList({n, h, c, d}),
             QStringList({m_buttons + "/ptz_normal.png", m_buttons + "/ptz_hover.png",
                          m_buttons + "/ptz_checked.png", m_buttons + "/ptz_disable.png"}));
  }

  // The temporary folder's name is known only at run time, so the expected sheets write "B/" for
  // the buttons folder and toolButtonStyle puts the real path in.
  void toolButtonStyle_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("checkVariant");
    QTest::addColumn<bool>("withBorder");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const QString b = QStringLiteral("%1/");
    QTest::newRow("plain with border")
        << "Tool_Btn" << false << true
        << QStringLiteral(
               " QToolButton{background-image:url(B/t_normal.png);color:rgb(11,12,13);;border:1px "
               "solid rgb(40,50,60);;border-radius:4px;}QToolButton:hover{background-image:url(B/"
               "t_hover.png);color:rgb(11,12,13);;}QToolButton:pressed{background-image:url(B/"
               "t_click.png);color:rgb(21,22,23);;}QToolButton:disable{background-image:url(B/"
               "t_disable.png);color:rgb(11,12,13);;}QToolButton:checked{background-image:url(B/"
               "t_click.png);color:rgb(21,22,23);;}")
        << 36 << 28;
    // The variant swaps t_click.png for t_check.png in both the pressed and the checked state and
    // leaves the colours alone. Without a border the rule is still written, with a width of 0px.
    QTest::newRow("check variant without border")
        << "Tool_Btn" << true << false
        << QStringLiteral(
               " QToolButton{background-image:url(B/t_normal.png);color:rgb(11,12,13);;border:0px "
               "solid rgb(40,50,60);;border-radius:4px;}QToolButton:hover{background-image:url(B/"
               "t_hover.png);color:rgb(11,12,13);;}QToolButton:pressed{background-image:url(B/"
               "t_check.png);color:rgb(21,22,23);;}QToolButton:disable{background-image:url(B/"
               "t_disable.png);color:rgb(11,12,13);;}QToolButton:checked{background-image:url(B/"
               "t_check.png);color:rgb(21,22,23);;}")
        << 36 << 28;
    // States without a colour of their own take the main colour 200,210,220; pressed and checked
    // keep the section's 9,9,9. The size 0:20 does reach the outputs here, although setButtonSkin
    // ignores it for this same section.
    QTest::newRow("no colours, no size: main colour, caller's size kept")
        << "HoverOnly_Btn" << false << true
        << QStringLiteral(
               " QToolButton{background-image:url(B/h_normal.png);color:rgb(200,210,220);;"
               "border:1px solid rgb(40,50,60);;border-radius:4px;}QToolButton:hover{"
               "background-image:url(B/);color:rgb(200,210,220);;}QToolButton:pressed{"
               "background-image:url(B/);color:rgb(9,9,9);;}QToolButton:disable{background-image:"
               "url(B/);color:rgb(200,210,220);;}QToolButton:checked{background-image:url(B/);"
               "color:rgb(9,9,9);;}")
        << 0 << 20;
    // Nothing is found, so each picture is the bare folder, each colour the main colour, and both
    // outputs keep the -5 and -6 they came in with.
    QTest::newRow("unknown section")
        << "Nothing" << false << false
        << QStringLiteral(
               " QToolButton{background-image:url(B/);color:rgb(200,210,220);;border:0px solid "
               "rgb(40,50,60);;border-radius:4px;}QToolButton:hover{background-image:url(B/);"
               "color:rgb(200,210,220);;}QToolButton:pressed{background-image:url(B/);color:rgb("
               "200,210,220);;}QToolButton:disable{background-image:url(B/);color:rgb(200,210,220)"
               ";;}QToolButton:checked{background-image:url(B/);color:rgb(200,210,220);;}")
        << -5 << -6;
  }
  void toolButtonStyle() {
    QFETCH(QString, section);
    QFETCH(bool, checkVariant);
    QFETCH(bool, withBorder);
    QFETCH(QString, expected);
    QFETCH(int, width);
    QFETCH(int, height);
    // Two different negative values, so an output left alone, or the two swapped, shows up in the
    // comparison.
    int w = -5, h = -6;
    const QString sheet =
        m_ctx->toolButtonStyle(section, &w, &h, checkVariant, withBorder, "PicSetting.Conf");
    // QString::replace changes the string it is called on, hence the copy. Matching "url(B/"
    // rather than "B/" limits the change to picture paths.
    QCOMPARE(sheet, QString(expected).replace(QStringLiteral("url(B/"), "url(" + m_buttons + "/"));
    QCOMPARE(w, width);
    QCOMPARE(h, height);
  }

  void toolBoxItemStyle_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("fontStart");
    QTest::addColumn<QRgb>("fontNormal");
    QTest::addColumn<QRgb>("fontChecked");
    QTest::newRow("picture loads")
        << "ItemTitle_type1"
        << QStringLiteral(
               " QToolButton{background-image:url(B/item_normal.png);min-width:40;max-height:22;"
               "min-height:22;}QToolButton:hover{background-image:url(B/item_hover.png);}"
               "QToolButton:checked{background-image:url(B/item_checked.png);}QToolButton:disable{"
               "background-image:url(B/item_disable.png);}")
        << 14 << qRgb(200, 210, 220) << qRgb(7, 8, 9);
    // The path is written even though no such picture loads; only the sizes taken from the picture
    // drop to 0. With no checked colour found, the main colour is used for both font colours.
    QTest::newRow("picture missing")
        << "ItemTitle_type2"
        << QStringLiteral(
               " QToolButton{background-image:url(B/missing.png);min-width:0;max-height:0;"
               "min-height:0;}QToolButton:hover{background-image:url(B/);}QToolButton:checked{"
               "background-image:url(B/);}QToolButton:disable{background-image:url(B/);}")
        << 10 << qRgb(200, 210, 220) << qRgb(200, 210, 220);
  }
  void toolBoxItemStyle() {
    QFETCH(QString, section);
    QFETCH(QString, expected);
    QFETCH(int, fontStart);
    QFETCH(QRgb, fontNormal);
    QFETCH(QRgb, fontChecked);
    int start = -1;
    // 0 has alpha 0, so it cannot equal a colour made by qRgb, and an output left unset fails the
    // comparison.
    QRgb normal = 0, checked = 0;
    const QString sheet =
        m_ctx->toolBoxItemStyle(section, &start, &normal, &checked, "PicSetting.Conf");
    QCOMPARE(sheet, QString(expected).replace(QStringLiteral("url(B/"), "url(" + m_buttons + "/"));
    QCOMPARE(start, fontStart);
    QCOMPARE(normal, fontNormal);
    QCOMPARE(checked, fontChecked);
  }

  void skinValue_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading slash") << "/RarizIzid/MAIN_BKGround"
                                   << "background-color:rgb(30,38,51);";
    QTest::newRow("no leading slash") << "RarizIzid/MAIN_BKGround"
                                      << "background-color:rgb(30,38,51);";
    QTest::newRow("unquoted") << "/RarizIzid/SUB_BKGround"
                              << "background-color:#222";
    QTest::newRow("missing") << "/RarizIzid/POP_BKGround"
                             << "";
  }
  void skinValue() {
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // QString counts a null and an empty string as equal, so the "missing" row accepts either.
    QCOMPARE(m_ctx->skinValue(key, "OEMStyle.conf"), expected);
  }

  void stateIconsFollowTheTable() {
    // These checks compare pointers, not pictures: entries sharing an icon must return the same
    // object, as 5,0 and 5,1 do below.
    QVERIFY(m_ctx->stateIcon(2, 0) != m_ctx->stateIcon(2, 2));  // same file, two icons
    QCOMPARE(m_ctx->stateIcon(5, 0), m_ctx->stateIcon(5, 1));
    QVERIFY(m_ctx->stateIcon(4, 0) != m_ctx->stateIcon(4, 1));
    // The pointer is checked before it is followed. A state without an icon, and even -1 with 9,
    // yields a pointer to a null QIcon, so callers may use the result without testing the pointer.
    QVERIFY(m_ctx->stateIcon(6, 0) != nullptr);
    QVERIFY(m_ctx->stateIcon(6, 0)->isNull());  // no icon defined there
    QVERIFY(m_ctx->stateIcon(0, 1)->isNull());
    QVERIFY(m_ctx->stateIcon(-1, 9)->isNull());
  }

  void missingResourcesGiveDefaults() {
    QTemporaryDir empty;
    // Only bin exists in this tree, so there is neither a Resources folder nor a settings file to
    // find.
    QVERIFY(QDir().mkpath(empty.path() + "/bin"));
    CAppContext ctx(empty.path() + "/bin");
    QVERIFY(ctx.resourcesDir().isEmpty());
    QCOMPARE(ctx.m_mainColorText, QStringLiteral("rgb(10,10,10);"));
    QCOMPARE(ctx.m_ptzPadWidth, 127);
    QCOMPARE(ctx.sideBorderStyle(0), QString());
    // With no icons folder and no value, only the joining slash is left.
    QCOMPARE(ctx.iconSetting("Area", "MainWnd"), QStringLiteral("/"));
    QCOMPARE(ctx.oemType(), 0);
    QCOMPARE(ctx.m_p2pEnabled, 0);
  }

  void skinFileTheDiskFailsToReadGivesTheDefaults_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("style") << "Resources/OEMStyle.conf";
    QTest::newRow("buttons") << "Resources/buttons/PicSetting.Conf";
  }
  // As a missing file: the program starts on the defaults, the file is told
  // once with its error and left as it is.
  void skinFileTheDiskFailsToReadGivesTheDefaults() {
    QFETCH(QString, file);
    QTemporaryDir tree;
    QVERIFY(copyTree(fixtureSkin(), tree.path()));
    // One cleaned spelling of the path serves both the simulated failure and the expected message,
    // which is compared as exact text.
    const QString path = QDir::cleanPath(tree.filePath(file));
    const QByteArray before = fileText(path);
    // fileText returns nothing both for an empty file and for one it cannot open, so without this
    // check the last comparison could pass on two failed reads.
    QVERIFY(!before.isEmpty());
    std::unique_ptr<CAppContext> ctx;
    {
      // Lives only while the context is being constructed. It is gone before the later look-ups,
      // so any defaults they still give come from the context and not from a disk that keeps
      // failing.
      coretest::FailingReadsOf disk(path);
      ctx.reset(new CAppContext(tree.filePath("bin")));
    }
    // Tells which of the two files failed. Values from the other file must still come through:
    // with the style file unreadable, m_sideWidth falls from 2 to 0 but m_ptzInRadius stays 20,
    // and the reverse holds for the buttons file.
    const bool style = file.endsWith("OEMStyle.conf");
    QCOMPARE(ctx->m_sideWidth, style ? 0 : 2);
    QCOMPARE(ctx->m_mainColor, style ? qRgb(10, 10, 10) : qRgb(200, 210, 220));
    QCOMPARE(ctx->m_ptzInRadius, style ? 20 : 0);
    // Taking the list also empties it, as the second call below relies on. Exactly one entry is
    // expected, so a message left over from an earlier slot would fail here too.
    QCOMPARE(TakeResourcesUnread(), QStringList{ReadFailureText(path, EIO)});
    // Later look-ups of the same file keep to the defaults, told no more.
    int w = -1, h = -1;
    // The returned sheet is of no interest; the call is made to have PicSetting.Conf looked up
    // again. The next line does the same for OEMStyle.conf, whose main colour is empty only if
    // that was the file that failed.
    ctx->toolButtonStyle("Tool_Btn", &w, &h, false, false, "PicSetting.Conf");
    QCOMPARE(ctx->skinValue("FONT/maincolor", "OEMStyle.conf").isEmpty(), style);
    QCOMPARE(TakeResourcesUnread(), QStringList());
    QCOMPARE(fileText(path), before);
  }
};

// Supplies main() and the application object. The test class is declared in a .cpp file, so the
// moc output for its Q_OBJECT has to be included below, after the class.
QTEST_MAIN(TestSkinLookups)
#include "tst_skinlookups.moc"
