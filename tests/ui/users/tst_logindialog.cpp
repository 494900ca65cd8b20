// The login check: names that become folders, one folder per user whatever
// the case, the stores loaded once for the accepted user, the password key
// read first, and owner-only files.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "corefixtures.h"
#include "failingreads.h"
#include "logindialog.h"
#include "passwordcipher.h"
#include "tipsdlg.h"
#include "userinfo.h"
#include "userstestworld.h"
#include "wholefileread.h"

namespace {

const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerDir = kOwnerFile | QFileDevice::ExeOwner;
const char kOtherKey[] = "0102030405060708";

QString tip(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Permission bits as the file system has them (Qt adds the user's own bits).
QFileDevice::Permissions modeOf(const QString &path) {
  // permissions() also reports what the current user may do. Unmasked, a file of mode 0600 would
  // show ReadUser and WriteUser too and would not equal kOwnerFile.
  const QFileDevice::Permissions all = QFileInfo(path).permissions();
  return all & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

QList<int> deviceIds(CDataManager *m) {
  QList<int> ids;
  // The manager keeps the place in the walk itself: nextDevice() takes no argument, so each device
  // can be released before the next one is asked for. Its ID has to be read first.
  for (DEVICE_INFO *d = m->firstDevice(); d; d = m->nextDevice()) {
    ids << d->ID;
    ReleaseDevice(d);
  }
  return ids;
}

// bin/ (the program folder), User/ and what the tests put in them.
using Tree = userstest::World;

// Runs the check as the OK button does; the message shown, if any.
QString clickOk(LoginDialog &dialog, const QString &name, const QString &password) {
  TipsDlg::TestSeam seam;
  // The seam lives on this function's stack, so it is taken out again before the return; otherwise
  // TipsDlg would keep a pointer to a dead object.
  TipsDlg::setTestSeam(&seam);
  dialog.findChild<QComboBox *>(QStringLiteral("m_usrCombo"))->setEditText(name);
  dialog.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"))->setText(password);
  QMetaObject::invokeMethod(&dialog, "onOkClicked");
  TipsDlg::setTestSeam(nullptr);
  // Only the first message counts, and none gives an empty string, which the tests compare with
  // QString() to mean that no refusal was shown.
  return seam.shown.isEmpty() ? QString() : seam.shown.first().second;
}

}  // namespace

class TestLoginDialog : public QObject {
  Q_OBJECT
 private slots:
  // The data manager and the password key both belong to the whole process. Without the second
  // reset, a test that configures another key would pass it on to the tests after it.
  void cleanup() {
    CDataManager::destroyInstance();
    SetPasswordKey(DefaultPasswordKey());
  }

  void refusedPasswordLoadsNoStores() {
    Tree tree;
    QVERIFY(tree.putUser("User/admin", "a1", "admin_data.xml"));
    QVERIFY(tree.putUser("User/bob", "b2", "user_data.xml"));
    LoginDialog dialog;
    // The refusal comes first and the same dialog is then used for bob, so the checks in between
    // see just what a refused login leaves behind.
    QCOMPARE(clickOk(dialog, "admin", "wrong"), tip("Tip.The password error!"));
    CDataManager *dm = CDataManager::instance();
    QVERIFY(deviceIds(dm).isEmpty());
    QVERIFY(dm->userFolder().isEmpty());
    QVERIFY(!QFileInfo::exists(tree.users() + "/admin/Config.ini"));
    QCOMPARE(clickOk(dialog, "bob", "b2"), QString());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(deviceIds(dm), (QList<int>{6, 9}));
  }

  // Names that are no folder of "../User" never reach the file system, even
  // where a record with a known password waits outside.
  void namesThatLeaveTheUserFolderAreRefused_data() {
    QTest::addColumn<QString>("name");
    // From User/ this reaches the folder "outside" beside it, where the test puts a record whose
    // password is the one typed.
    QTest::newRow("parent") << "../outside";
    QTest::newRow("deeper") << "../../tmpx/../outside";
    // A real folder under User/ with a matching record, so only the leading dot stands against it.
    QTest::newRow("hidden") << ".outside";
    QTest::newRow("the users' root itself") << "";
    QTest::newRow("current folder") << ".";
  }
  void namesThatLeaveTheUserFolderAreRefused() {
    QFETCH(QString, name);
    Tree tree;
    QVERIFY(tree.putUser("User/admin", "a1"));
    QVERIFY(tree.putUser("outside", "p"));
    QVERIFY(tree.putUser("User/.outside", "p"));
    // The names "" and "." both lead to User/ itself. This copy gives them a record with the
    // password "p" there, so the refusal cannot be due to a missing file.
    QVERIFY(QFile::copy(tree.root() + "/outside/userinfo.xml", tree.users() + "/userinfo.xml"));
    LoginDialog dialog;
    QCOMPARE(clickOk(dialog, name, "p"), tip("Tip.Can't find the user!"));
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QVERIFY(CDataManager::instance()->userFolder().isEmpty());
    QVERIFY(!QFileInfo::exists(tree.root() + "/outside/Config.ini"));
  }

  void oneUserReachesOneFolderWhateverTheCase_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::newRow("as on disk") << "bob"
                                << "bob";
    QTest::newRow("capital first") << "bob"
                                   << "Bob";
    QTest::newRow("all capitals") << "bob"
                                  << "BOB";
    QTest::newRow("folder with a capital") << "Guard1"
                                           << "guard1";
  }
  void oneUserReachesOneFolderWhateverTheCase() {
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    Tree tree;
    QVERIFY(tree.putUser("User/" + folder, "pw"));
    LoginDialog dialog;
    QCOMPARE(clickOk(dialog, typed, "pw"), QString());
    CDataManager *dm = CDataManager::instance();
    QCOMPARE(dm->userFolder(), tree.users() + "/" + folder);
    // userName() is lower case whatever was typed, while userFolder() keeps the spelling on disk:
    // "BOB" for the folder "bob" gives the name "bob", and "guard1" for "Guard1" still gives the
    // folder "Guard1".
    QCOMPARE(dm->userName(), typed.toLower());
    // Outside programs (the backup program) are given the folder's own name.
    QCOMPARE(dm->userFolderName(), folder);
    QCOMPARE(QSettings(tree.config(), QSettings::IniFormat).value("Login/User").toString(), typed);
    // A second folder spelled as typed must not appear beside the first. Where both spellings are
    // the same the folder does exist, hence the second half.
    QVERIFY(!QFileInfo::exists(tree.users() + "/" + typed) || typed == folder);
  }

  void rememberedPasswordAndStoresUseTheConfiguredKey() {
    Tree tree;
    QVERIFY(SetPasswordKeyText(kOtherKey));
    QVERIFY(tree.putUser("User/bob", "b2"));
    QString remembered;
    QVERIFY(EncryptPassword(QStringLiteral("b2"), &remembered));
    // The record and the remembered password were made under the other key. With the default one
    // back in force, the dialog can read them only by taking the key from the settings file first.
    SetPasswordKey(DefaultPasswordKey());
    {
      QSettings ini(tree.config(), QSettings::IniFormat);
      ini.setValue("Security/PasswordKey", kOtherKey);
      ini.setValue("Login/User", "bob");
      ini.setValue("Login/RemeberPW", 1);
      ini.setValue("Login/PW", remembered);
    }
    LoginDialog dialog;
    QLineEdit *password = dialog.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"));
    QCOMPARE(password->text(), QStringLiteral("b2"));
    QCOMPARE(clickOk(dialog, "bob", password->text()), QString());
  }

  void filesAreOwnerOnlyAndRememberIsZeroOrOne_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
  }
  void filesAreOwnerOnlyAndRememberIsZeroOrOne() {
    QFETCH(bool, remember);
    Tree tree;
    {
      // No "../User" yet: the dialog makes it, owner-only.
      LoginDialog first;
      QVERIFY(QFileInfo(tree.users()).isDir());
      QCOMPARE(modeOf(tree.users()), kOwnerDir);
    }
    QVERIFY(tree.putUser("User/bob", "b2"));
    // A file that others could read before is closed to them by the login.
    QVERIFY(QFile(tree.config()).open(QIODevice::WriteOnly));
    // Opens the file to others, so that the later comparison with kOwnerFile shows a mode the
    // login itself has set.
    QVERIFY(QFile::setPermissions(tree.config(), kOwnerFile | QFileDevice::ReadOther));
    LoginDialog dialog;
    dialog.findChild<QCheckBox *>(QStringLiteral("m_SaveBtn"))->setChecked(remember);
    QCOMPARE(clickOk(dialog, "bob", "b2"), QString());
    QCOMPARE(modeOf(tree.config()), kOwnerFile);
    QFile ini(tree.config());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The raw bytes are searched because the written form matters here: "true" or "false" in place
    // of 1 or 0 has to fail.
    const QByteArray text = ini.readAll();
    QVERIFY2(text.contains(remember ? "RemeberPW=1" : "RemeberPW=0"), text.constData());
    const QString db = tree.users() + "/ProcessInfo.db";
    QVERIFY(QFileInfo::exists(db));
    QCOMPARE(modeOf(db), kOwnerFile);
    // SQLite keeps these two files beside a database in write-ahead mode and may remove them when
    // it is closed, so their absence is no failure. When they are there, they must be as closed to
    // others as the database.
    for (const char *suffix : {"-wal", "-shm"}) {
      if (QFileInfo::exists(db + suffix)) QCOMPARE(modeOf(db + suffix), kOwnerFile);
    }
  }

  // The login's keys join what the global file holds; a missing or damaged
  // file first gets the settings' defaults (the damaged one kept aside).
  void loginKeepsTheGlobalFilesOtherKeys_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ddns");
    QTest::newRow("no file") << QByteArray() << "English" << "" << "127.0.0.1";
    // A readable file keeps its other keys and gains no defaults: User changes from alice to bob,
    // the title and language stay, and the missing DDNS/ServerIP still reads as empty.
    QTest::newRow("other keys")
        << QByteArray("[Basic]\nTitle=Site A\nLanguage=Deutsch\n[Login]\nUser=alice\n")
        << "Deutsch"
        << "Site A"
        << "";
    // The length is given because the text has zero bytes: 2 for the byte order mark and 8
    // characters of 2 bytes each make 18. Without it the array would end after "[", at 3 bytes.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0B\0a\0s\0i\0c\0]\0\n\0", 18)
                            << "English"
                            << ""
                            << "127.0.0.1";
  }
  void loginKeepsTheGlobalFilesOtherKeys() {
    QFETCH(QByteArray, before);
    Tree tree;
    QVERIFY(tree.putUser("User/bob", "b2"));
    if (!before.isEmpty()) {
      QFile file(tree.config());
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(before);
    }
    LoginDialog dialog;
    QCOMPARE(clickOk(dialog, "bob", "b2"), QString());
    QSettings ini(tree.config(), QSettings::IniFormat);
    QCOMPARE(ini.value("Login/User").toString(), QString("bob"));
    QTEST(ini.value("Basic/Language").toString(), "language");
    QTEST(ini.value("Basic/Title").toString(), "title");
    QTEST(ini.value("DDNS/ServerIP").toString(), "ddns");
    QCOMPARE(ini.status(), QSettings::NoError);
    // The damaged file has to survive byte for byte under its name with ".bad" added, since a new
    // one now stands in its place.
    if (before.startsWith("\xff\xfe")) {
      QFile aside(tree.config() + ".bad");
      QVERIFY(aside.open(QIODevice::ReadOnly));
      QCOMPARE(aside.readAll(), before);
    }
  }

  void wrongPasswordKeepsTheDialogAsTyped() {
    Tree tree;
    QVERIFY(tree.putUser("User/bob", "b2"));
    LoginDialog dialog;
    dialog.show();
    QCOMPARE(clickOk(dialog, "bob", "B2"), tip("Tip.The password error!"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"))->text(),
             QStringLiteral("B2"));
    QVERIFY(!QFileInfo::exists(tree.config()));
    // No key closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
  }

  // A record that cannot be read holds no password: no typed one, the empty
  // one least, lets its user in; nothing is loaded and the record stays as
  // it was for the administrator to mend. The refusal and the log name the
  // file to mend (the administrator's own has no other way back).
  void unreadableRecordLetsNoOneIn_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("typed");
    // Two rows for each of three kinds of damage, plus the administrator's below, make seven. "b2"
    // is the password the record was made with, so even the right one must be refused.
    for (const char *damage : {"cut", "garbage", "empty"}) {
      QTest::addRow("%s, empty password", damage) << "bob" << damage << "";
      QTest::addRow("%s, the user's password", damage) << "bob" << damage << "b2";
    }
    QTest::newRow("the administrator's, cut") << "admin"
                                              << "cut"
                                              << "b2";
  }
  void unreadableRecordLetsNoOneIn() {
    QFETCH(QString, user);
    QFETCH(QString, damage);
    QFETCH(QString, typed);
    Tree tree;
    if (user == "admin")
      QVERIFY(tree.putAdmin("b2"));
    else
      QVERIFY(tree.putUser("User/bob", "b2", "user_data.xml"));
    const QByteArray damaged = tree.damageRecord(user, damage);
    QCOMPARE(damaged.isEmpty(), damage == "empty");
    const QStringList files = tree.filesOf(user);
    const QString record = tree.folder(user) + "/userinfo.xml";

    LoginDialog dialog;
    dialog.show();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(record) + "\"?$"));
    QCOMPARE(clickOk(dialog, user, typed),
             tip("Tip.The user's record cannot be read!") + "\n" + record);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    CDataManager *dm = CDataManager::instance();
    QVERIFY(dm->userFolder().isEmpty());
    QVERIFY(deviceIds(dm).isEmpty());
    QCOMPARE(fileText(record), damaged);
    // The list of files is unchanged as well, so no copy is set aside here, unlike with a damaged
    // settings file.
    QCOMPARE(tree.filesOf(user), files);
    QVERIFY(!QFileInfo::exists(tree.config()));
  }

  // A read the disk keeps failing is no damaged record and no missing user:
  // the refusal names the file and the error, and the record stays.
  void aRecordTheDiskFailsToReadIsNamedWithItsError() {
    Tree tree;
    QVERIFY(tree.putUser("User/bob", "b2", "user_data.xml"));
    const QString record = tree.folder("bob") + "/userinfo.xml";
    const QByteArray before = fileText(record);
    const QStringList files = tree.filesOf("bob");
    LoginDialog dialog;
    dialog.show();
    // Both warnings are required, one about the failed read and one about the unchecked password;
    // a missing one fails the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be read"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("password is not checked"));
    QString told;
    {
      // Reads fail only while this object lives. Its block ends before the record is compared and
      // the second login is tried, since both need to read it again.
      coretest::FailingReads disk(-1);
      told = clickOk(dialog, "bob", "b2");
    }
    QCOMPARE(told, tip("Tip.The user's record cannot be read!") + "\n" +
                       ReadFailureText(record, EIO));
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QVERIFY(CDataManager::instance()->userFolder().isEmpty());
    QCOMPARE(fileText(record), before);
    QCOMPARE(tree.filesOf("bob"), files);
    // The disk reading again, he is let in.
    QCOMPARE(clickOk(dialog, "bob", "b2"), QString());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void automaticLoginIsAcceptedUnseen() {
    Tree tree;
    QVERIFY(tree.putUser("User/bob", "b2"));
    QString remembered;
    QVERIFY(EncryptPassword(QStringLiteral("b2"), &remembered));
    {
      QSettings ini(tree.config(), QSettings::IniFormat);
      // The capital shows that the automatic login, like a typed one, ends with the lower-case
      // user name.
      ini.setValue("Login/User", "Bob");
      ini.setValue("Login/RemeberPW", 1);
      ini.setValue("Login/AutoLogin", true);
      ini.setValue("Login/PW", remembered);
    }
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    LoginDialog dialog;
    QCOMPARE(dialog.Exec(), 1);
    TipsDlg::setTestSeam(nullptr);
    QVERIFY(seam.shown.isEmpty());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(CDataManager::instance()->userName(), QStringLiteral("bob"));
  }

  void uncheckedRememberLeavesTheStoredPassword_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("none stored") << QString();
    QTest::newRow("an older one stored") << QStringLiteral("0011223344556677");
  }
  void uncheckedRememberLeavesTheStoredPassword() {
    QFETCH(QString, before);
    Tree tree;
    QVERIFY(tree.putUser("User/bob", "b2"));
    if (!before.isEmpty())
      QSettings(tree.config(), QSettings::IniFormat).setValue("Login/PW", before);
    LoginDialog dialog;
    QVERIFY(!dialog.findChild<QCheckBox *>(QStringLiteral("m_SaveBtn"))->isChecked());
    QCOMPARE(clickOk(dialog, "bob", "b2"), QString());
    const QSettings ini(tree.config(), QSettings::IniFormat);
    // The first row expects an empty text, as an absent key reads. The second expects the older
    // text, so a login with the box unchecked neither stores nor clears a password.
    QCOMPARE(ini.value("Login/PW").toString(), before);
    QCOMPARE(ini.value("Login/User").toString(), QStringLiteral("bob"));
  }

  void automaticLoginGoesWithARememberedPassword() {
    Tree tree;
    LoginDialog dialog;
    auto *save = dialog.findChild<QCheckBox *>(QStringLiteral("m_SaveBtn"));
    auto *autoLogin = dialog.findChild<QCheckBox *>(QStringLiteral("m_Autobtn"));
    // click() acts as the user does and emits clicked(), which setChecked() would not. Choosing
    // automatic login checks remembering too, but the second click, which turns it off, leaves
    // remembering on.
    autoLogin->click();
    QVERIFY(autoLogin->isChecked() && save->isChecked());
    autoLogin->click();
    QVERIFY(!autoLogin->isChecked() && save->isChecked());
    autoLogin->click();
    // Automatic login needs the remembered password, so unchecking that one has to take automatic
    // login off as well.
    save->click();
    QVERIFY(!autoLogin->isChecked() && !save->isChecked());
  }
};

QTEST_MAIN(TestLoginDialog)
#include "tst_logindialog.moc"
