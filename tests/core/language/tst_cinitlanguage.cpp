/*
 * Runs the language singleton against throwaway folder trees and checks which text, file, name and
 * locale it ends up with. A test writes language files and mostly a user Config.ini, passes the
 * program folder to Init(), then the settings path to LoadLanguage(), and only then asks for
 * texts. The singleton outlives a test function, so it is released after each one. Later tests
 * damage the language file or make the disk fail, and check that the problem is reported once and
 * through the right channel.
 */
#include "cinitlanguage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>
#include <cerrno>

#include "corefixtures.h"
#include "failingreads.h"
#include "resourcefileread.h"

// A program tree: <tmp>/bin (the program folder), <tmp>/Language, <tmp>/User.
class LanguageTree {
 public:
  // write() opens files without creating folders, so the three folders have to exist before the
  // first file is written.
  LanguageTree() {
    QDir(m_dir.path()).mkpath("bin");
    QDir(m_dir.path()).mkpath("Language");
    QDir(m_dir.path()).mkpath("User");
  }
  QString appDir() const { return m_dir.filePath("bin"); }
  QString settings() const { return m_dir.filePath("User/Config.ini"); }
  // Replaces a file that is already there. QVERIFY only returns from this helper, so after a
  // failed open the calling test is marked failed but still runs on. The bytes are on disk when
  // the call returns, because the QFile closes on leaving the scope.
  void write(const QString &relative, const QByteArray &bytes) {
    QFile f(m_dir.filePath(relative));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The text ends inside the [String] section, so strings must be whole "key=text" lines, each
  // with its own line end. The name may be empty, which gives a file that does not name its
  // language.
  void language(const QString &file, const QByteArray &name, const QByteArray &strings) {
    write("Language/" + file, "[Info]\nLanguage=" + name + "\nAuthor=t\n[String]\n" + strings);
  }
  // Rewrites the whole Config.ini, so a second call replaces the earlier choice and drops other
  // settings.
  void chooses(const QByteArray &name) { write("User/Config.ini", "[Basic]\nLanguage=" + name + "\n"); }

 private:
  // Deletes the tree with the LanguageTree object, which is before cleanup() releases the
  // singleton.
  QTemporaryDir m_dir;
};

class TstCInitLanguage : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this after every test function and data row, failed ones included. Without it a
  // language loaded by one row could answer for the next, and the notifiers set below would still
  // refer to local lists that no longer exist.
  void cleanup() { CInitLanguage::ReleaseInstance(); }

  void translatesFromTheChosenFile() {
    LanguageTree tree;
    tree.language("English.ini", "English", "Tip.Success!=Done\nTip.Empty=\n");
    // The name inside the file differs from the file name on purpose: the choice is matched with
    // the Language entry of [Info], so "FRANCAIS" leads to French.ini.
    tree.language("French.ini", "FRANCAIS", "Tip.Success!=Fait\n");
    tree.chooses("FRANCAIS");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    QVERIFY(lang->Init(tree.appDir()));
    QVERIFY(lang->LoadLanguage(tree.settings()));
    QCOMPARE(lang->GetString("Tip.Success!"), QString("Fait"));
    // A key without a text comes back as it is, which several tests below use to recognise a
    // missing translation.
    QCOMPARE(lang->GetString("Tip.Unknown"), QString("Tip.Unknown"));
    QVERIFY(lang->GetCurLanguageFile().endsWith("/Language/French.ini"));
    QCOMPARE(lang->GetLocale(), QLocale(QLocale::French, QLocale::France));
  }

  void keyShownWhenTextEmpty() {
    LanguageTree tree;
    tree.language("English.ini", "English", "Tip.Success!=Done\nTip.Empty=\n");
    tree.chooses("English");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    QVERIFY(lang->LoadLanguage(tree.settings()));
    // The key is present in the file here, but an empty text counts as no text.
    QCOMPARE(lang->GetString("Tip.Empty"), QString("Tip.Empty"));
  }

  // Whatever the global Config.ini holds, or when there is none, an
  // installed default language is used rather than the bare keys.
  void defaultLanguageWhenNoneIsChosen_data() {
    // Kept apart from the config bytes, so that a missing file and an empty one remain different
    // cases.
    QTest::addColumn<bool>("hasConfig");
    QTest::addColumn<QByteArray>("config");
    QTest::newRow("no Config.ini") << false << QByteArray();
    QTest::newRow("no Basic/Language") << true << QByteArray("[Login]\nUser=admin\n");
    QTest::newRow("empty Basic/Language") << true << QByteArray("[Basic]\nLanguage=\n");
    QTest::newRow("not installed") << true << QByteArray("[Basic]\nLanguage=Chinese\n");
    // Names are compared with their letter case: "francais" does not select the installed
    // "FRANCAIS", so the default is used.
    QTest::newRow("other letter case") << true << QByteArray("[Basic]\nLanguage=francais\n");
    // The length is given because the bytes hold a zero, at which a plain C string would end.
    QTest::newRow("random bytes") << true << QByteArray("\x8f\x01[\xfe]\x00=\x93\xff\n\x7f", 11);
  }
  void defaultLanguageWhenNoneIsChosen() {
    QFETCH(bool, hasConfig);
    QFETCH(QByteArray, config);
    LanguageTree tree;
    tree.language("French.ini", "FRANCAIS", "Tip.Success!=Fait\n");
    tree.language("English.ini", "English", "Tip.Success!=Done\n");
    if (hasConfig) tree.write("User/Config.ini", config);
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    QVERIFY(lang->LoadLanguage(tree.settings()));
    QCOMPARE(lang->GetString("Tip.Success!"), QString("Done"));
    QVERIFY(lang->GetCurLanguageFile().endsWith("/Language/English.ini"));
    // After the fallback the index must point to the language in use, not to the name that
    // Config.ini asked for.
    QCOMPARE(lang->GetLanguageName(lang->GetLanguageIndex()), QString("English"));
    QCOMPARE(lang->GetLocale(), QLocale(QLocale::English, QLocale::UnitedStates));
  }

  // French is installed but is neither chosen nor the default, so it must not be picked as a last
  // resort.
  void keysWhenNeitherChosenNorDefaultIsInstalled() {
    LanguageTree tree;
    tree.language("French.ini", "FRANCAIS", "Tip.Success!=Fait\n");
    tree.chooses("Chinese");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    QVERIFY(!lang->LoadLanguage(tree.settings()));
    QCOMPARE(lang->GetString("Tip.Success!"), QString("Tip.Success!"));
    QVERIFY(lang->GetCurLanguage().isEmpty());
  }

  void listsOnlyFilesThatNameTheirLanguage() {
    LanguageTree tree;
    tree.language("Nameless.ini", "", "Tip.A=x\n");
    // Accepted without a dot: the ending "ini" is enough. readme.txt below has a proper [Info]
    // section but the wrong ending, so it stays out.
    tree.language("dotlessini", "Russian", "Tip.A=Da\n");
    tree.write("Language/readme.txt", "[Info]\nLanguage=Spanish\n");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    QCOMPARE(lang->GetLanguageName(0), QString("Russian"));
    // An empty name at index 1 shows that the list ended after Russian, and that an index past the
    // end is harmless to ask for.
    QCOMPARE(lang->GetLanguageName(1), QString());
    tree.chooses("Russian");
    QVERIFY(lang->LoadLanguage(tree.settings()));
    QCOMPARE(lang->GetString("Tip.A"), QString("Da"));
  }

  void missingLanguageFolderLeavesKeys() {
    QTemporaryDir dir;
    CInitLanguage *lang = CInitLanguage::GetInstance();
    // Init() reports success even without a Language folder; the lack shows only when
    // LoadLanguage() finds nothing to load.
    QVERIFY(lang->Init(dir.path()));
    QVERIFY(!lang->LoadLanguage(dir.filePath("none.ini")));
    QCOMPARE(lang->GetString("System.Prompt"), QString("System.Prompt"));
  }

  void readsUtf8WhateverTheLocaleCodec() {
    QTextCodec *before = QTextCodec::codecForLocale();
    // Under ISO-8859-1 the bytes C3 A9 would become two characters instead of one é, so the
    // comparison below fails if the reader follows the locale codec.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
    LanguageTree tree;
    tree.language("English.ini", "English", "Tip.Cafe=Caf\xC3\xA9\n");
    tree.chooses("English");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    QVERIFY(lang->LoadLanguage(tree.settings()));
    QCOMPARE(lang->GetString("Tip.Cafe"), QString::fromUtf8("Caf\xC3\xA9"));
    QTextCodec::setCodecForLocale(before);
  }

  void localeByLanguageName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Chinese") << "Chinese" << QLocale(QLocale::Chinese, QLocale::China);
    QTest::newRow("TradChinese") << "TradChinese" << QLocale(QLocale::Chinese, QLocale::Taiwan);
    QTest::newRow("English") << "English" << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("FRANCAIS") << "FRANCAIS" << QLocale(QLocale::French, QLocale::France);
    QTest::newRow("Polan") << "Polan" << QLocale(QLocale::Polish, QLocale::Poland);
    QTest::newRow("Russian") << "Russian" << QLocale(QLocale::Russian, QLocale::RussianFederation);
    QTest::newRow("Spanish") << "Spanish" << QLocale(QLocale::Spanish, QLocale::Spain);
    // The lookup is exact here too: "chinese" is not "Chinese" and gets the English locale, as an
    // empty name does.
    QTest::newRow("other case falls back") << "chinese" << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("empty falls back") << "" << QLocale(QLocale::English, QLocale::UnitedStates);
  }
  void localeByLanguageName() {
    QFETCH(QString, name);
    QFETCH(QLocale, locale);
    // A static call, so these rows need neither a tree nor a loaded language.
    QCOMPARE(CInitLanguage::localeForLanguage(name), locale);
  }

  // A language file that cannot be read in full is told once, naming it,
  // however many texts are asked for; a sound file tells nothing.
  void unreadLanguageFileIsToldOnceByName_data() {
    QTest::addColumn<QByteArray>("bytes");  // English.ini; "-": none
    QTest::addColumn<bool>("told");
    const QByteArray whole = "[Info]\nLanguage=English\nAuthor=t\n[String]\n"
                             "Login.OK=OK\nTab.Monitor=Monitor\n";
    QByteArray garbage;
    quint32 x = 7;
    // A small generator with a fixed seed, so each run gets the same 2048 bytes. It takes the top
    // byte of the state: 7 becomes 3429651764, whose top byte is 0xCC.
    for (int i = 0; i < 2048; ++i) garbage.append(char((x = x * 1103515245u + 12345u) >> 24));
    QTest::newRow("sound") << whole << false;
    // The cut falls on a line boundary, so what is left is well-formed and lacks only Tab.Monitor.
    // The damage can be seen only from the missing key.
    QTest::newRow("cut") << whole.left(whole.indexOf("Tab.")) << true;
    QTest::newRow("key removed") << QByteArray(whole).replace("Login.OK=OK\n", "") << true;
    QTest::newRow("garbage") << garbage << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("missing") << QByteArray("-") << true;
  }
  void unreadLanguageFileIsToldOnceByName() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, told);
    LanguageTree tree;
    if (bytes != "-") tree.write("Language/English.ini", bytes);
    tree.chooses("English");
    CInitLanguage *lang = CInitLanguage::GetInstance();
    lang->Init(tree.appDir());
    lang->LoadLanguage(tree.settings());
    QStringList files;
    // Set after loading, so a problem found while loading must be kept until there is someone to
    // tell.
    lang->setUnreadNotifier([&files](const QString &file) { files << file; });
    for (int i = 0; i < 3; ++i) {
      lang->GetString("Login.OK");
      lang->GetString("Tab.Monitor");
    }
    // This text is in no file, yet in the sound row it must not count as a missing key, or titles
    // passed through GetString() would raise false reports.
    lang->GetString("A title, not a key");
    if (!told) {
      QCOMPARE(files, QStringList());
      return;
    }
    QCOMPARE(files.size(), 1);
    // The reported path is the cleaned one, without the "bin/.." step.
    QCOMPARE(files.first(), QDir::cleanPath(tree.appDir() + "/../Language/English.ini"));
  }

  void languageFileTheDiskFailsToReadLeavesTheDefault_data() {
    QTest::addColumn<QByteArray>("chosen");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("told");
    // A count of -1 stands for a disk that does not recover, 2 for an error that passes and leaves
    // nothing to tell.
    QTest::newRow("chosen language") << QByteArray("FRANCAIS") << "French.ini" << -1 << "Done"
                                     << true;
    QTest::newRow("default language chosen")
        << QByteArray("English") << "English.ini" << -1 << "Tip.Success!" << true;
    // The failing default is told although the chosen French loads and its text is shown.
    QTest::newRow("default language not chosen")
        << QByteArray("FRANCAIS") << "English.ini" << -1 << "Fait" << true;
    QTest::newRow("passing error") << QByteArray("FRANCAIS") << "French.ini" << 2 << "Fait"
                                   << false;
  }
  // No missing or damaged file either: the program starts with the texts it
  // would have without the file, tells it once after the login with the
  // error (not as a file lacking texts), and leaves it as it is.
  void languageFileTheDiskFailsToReadLeavesTheDefault() {
    QFETCH(QByteArray, chosen);
    QFETCH(QString, failing);
    QFETCH(int, failures);
    QFETCH(QString, shown);
    QFETCH(bool, told);
    LanguageTree tree;
    tree.language("English.ini", "English", "Tip.Success!=Done\n");
    tree.language("French.ini", "FRANCAIS", "Tip.Success!=Fait\n");
    tree.chooses(chosen);
    const QString file = QDir::cleanPath(tree.appDir() + "/../Language/" + failing);
    // Read before the failures are set up, so that the last check can compare the true bytes.
    const QByteArray before = fileText(file);
    CInitLanguage *lang = CInitLanguage::GetInstance();
    {
      // The failures cover only Init() and LoadLanguage(). They end with this block, because
      // fileText() has to read the same file again below.
      coretest::FailingReadsOf disk(file, failures);
      lang->Init(tree.appDir());
      lang->LoadLanguage(tree.settings());
    }
    QStringList notified;
    lang->setUnreadNotifier([&notified](const QString &named) { notified << named; });
    QCOMPARE(lang->GetString("Tip.Success!"), shown);
    // The notifier is for files that lack texts. A read error goes through TakeResourcesUnread()
    // instead, so the user is not told twice.
    QCOMPARE(notified, QStringList());
    QCOMPARE(TakeResourcesUnread(),
             told ? QStringList{ReadFailureText(file, EIO)} : QStringList());
    // Taking the list empties it, so a second call has nothing left to report.
    QCOMPARE(TakeResourcesUnread(), QStringList());
    QCOMPARE(fileText(file), before);
  }
};

QTEST_GUILESS_MAIN(TstCInitLanguage)
#include "tst_cinitlanguage.moc"
