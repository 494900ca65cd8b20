// The lock screen and the change of password against the logged-in user's
// record; a changed password is checked again by a fresh process.
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include "changepw.h"
#include "corefixtures.h"
#include "lockdlg.h"
#include "logindialog.h"
#include "userprompts.h"
#include "userstestworld.h"

using userstest::text;

namespace {

// While this variable is set and not empty, main() does one login check instead of running the
// tests. The test below puts it in the child's environment only, so the parent does not take that
// branch.
const char kFreshLoginVariable[] = "ZORV_TEST_FRESH_LOGIN";

// QVERIFY2 returns only from this helper: a missing field marks the test as failed, yet the caller
// goes on with its next line.
void setField(QWidget *dialog, const char *name, const QString &value) {
  QLineEdit *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
  QVERIFY2(edit, name);
  edit->setText(value);
}

// In the child process: one login check of "<program folder>|<name>|<password>";
// exit code 0 when it was accepted.
int freshLogin(const QString &request) {
  // "/x/bin|admin|new" gives three parts. A '|' inside the folder, name or password would give
  // four, and exit code 2 matches neither outcome the parent expects.
  const QStringList parts = request.split(QLatin1Char('|'));
  if (parts.size() != 3) return 2;
  // Set before the dialog is built, because LoginDialog already reads this folder's settings file
  // in its constructor.
  CDataManager::instance()->setProgramDir(parts.at(0));
  userstest::Tips tips;
  LoginDialog dialog;
  dialog.findChild<QComboBox *>(QStringLiteral("m_usrCombo"))->setEditText(parts.at(1));
  dialog.findChild<QLineEdit *>(QStringLiteral("m_PswEdit"))->setText(parts.at(2));
  QMetaObject::invokeMethod(&dialog, "onOkClicked");
  return dialog.result() == QDialog::Accepted ? 0 : 1;
}

}  // namespace

class TestAccountDialogs : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this after each test and each data row, failed ones too, so the next one starts
  // without the user who was logged in before.
  void cleanup() { CDataManager::destroyInstance(); }

  void lockScreenOpensOnlyForThePassword() {
    userstest::World world;
    QVERIFY(world.putAdmin("secret"));
    world.login("admin");
    LockDlg lock;
    lock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lock));
    QTest::keyClick(&lock, Qt::Key_Escape);
    QVERIFY(lock.isVisible());
    // A close event starts out accepted, so the refusal seen below must come from the dialog's own
    // handling.
    QCloseEvent close;
    QApplication::sendEvent(&lock, &close);
    QVERIFY(!close.isAccepted());
    QVERIFY(lock.isVisible());
    QVERIFY(lock.close() == false);
    QVERIFY(lock.isVisible());

    userstest::Tips tips;
    // Differs from the stored password only in the case of one letter, so a check that ignores
    // case would fail here.
    setField(&lock, "Edit_Input", "Secret");
    QTest::keyClick(lock.findChild<QLineEdit *>("Edit_Input"), Qt::Key_Return);
    QCOMPARE(tips.texts(), QStringList{text("Tip.The password error!")});
    QVERIFY(lock.isVisible());
    setField(&lock, "Edit_Input", "secret");
    QTest::keyClick(lock.findChild<QLineEdit *>("Edit_Input"), Qt::Key_Return);
    QCOMPARE(lock.result(), int(QDialog::Accepted));
    QVERIFY(!lock.isVisible());
  }

  void passwordFieldsTakeThirtyTwoCharacters() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    world.login("admin");
    LockDlg lock;
    ChangePW change;
    const QString longest(32, QLatin1Char('x'));
    for (QWidget *dialog : {static_cast<QWidget *>(&lock), static_cast<QWidget *>(&change)}) {
      for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // 33 characters go in: the field cuts the text to its maximum length, so the 32 x's stay
        // and the y is dropped.
        edit->setText(longest + QLatin1Char('y'));
        QCOMPARE(edit->text(), longest);
      }
    }
  }

  void changeRefusesWrongOrDifferingPasswords_data() {
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    // Each row breaks one rule alone: here "old!" is wrong while the new pair agrees, below "old"
    // is right while "n1" and "n2" differ.
    QTest::newRow("wrong current") << "old!"
                                   << "n"
                                   << "n"
                                   << "Tip.The password error!";
    QTest::newRow("repetition differs") << "old"
                                        << "n1"
                                        << "n2"
                                        << "Tip.Please make sure the input password is right!";
  }
  void changeRefusesWrongOrDifferingPasswords() {
    QFETCH(QString, origin);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    userstest::World world;
    QVERIFY(world.putAdmin("old"));
    world.login("admin");
    const QByteArray stored(CDataManager::instance()->userInfo().UserPassword);
    ChangePW change;
    setField(&change, "m_originPW", origin);
    setField(&change, "m_newPW", first);
    setField(&change, "m_newPW2", second);
    userstest::Tips tips;
    change.onOkClicked();
    QCOMPARE(tips.texts(), QStringList{text(message.toLatin1().constData())});
    QCOMPARE(QByteArray(CDataManager::instance()->userInfo().UserPassword), stored);
    QVERIFY(change.result() != int(QDialog::Accepted));
  }

  // A record the load could not read holds no password: neither dialog takes
  // the empty one for it, and the record stays as it was; the refusal and
  // the log name it.
  void unreadableRecordOpensNeitherDialog_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("lock");
    for (const char *damage : {"cut", "garbage", "empty"}) {
      QTest::addRow("lock screen, %s record", damage) << damage << true;
      QTest::addRow("change of password, %s record", damage) << damage << false;
    }
  }
  void unreadableRecordOpensNeitherDialog() {
    QFETCH(QString, damage);
    QFETCH(bool, lock);
    userstest::World world;
    QVERIFY(world.putUser("User/bob", "b2"));
    const QByteArray damaged = world.damageRecord("bob", damage);
    QCOMPARE(damaged.isEmpty(), damage == "empty");
    world.login("bob");
    const QStringList files = world.filesOf("bob");
    LockDlg lockDialog;
    ChangePW change;
    // The current password is left empty in both dialogs, the value an unread record could be
    // mistaken for. The new pair agrees, so that is no other reason to refuse.
    setField(&lockDialog, "Edit_Input", "");
    setField(&change, "m_originPW", "");
    setField(&change, "m_newPW", "n");
    setField(&change, "m_newPW2", "n");
    QDialog *dialog = lock ? static_cast<QDialog *>(&lockDialog) : &change;
    userstest::Tips tips;
    const QString record = world.folder("bob") + "/userinfo.xml";
    // The test fails if this warning does not come. The path is escaped because its dots would
    // match any character, and the pattern allows for the closing quote that Qt's debug stream
    // puts after a QString.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(record) + "\"?$"));
    // The pointer is a plain QDialog, so the slot is looked up by name at run time and found in
    // whichever dialog the row chose.
    QMetaObject::invokeMethod(dialog, "onOkClicked");
    QCOMPARE(tips.texts(),
             QStringList{text("Tip.The user's record cannot be read!") + "\n" + record});
    QVERIFY(dialog->result() != int(QDialog::Accepted));
    QCOMPARE(fileText(world.folder("bob") + "/userinfo.xml"), damaged);
    QCOMPARE(world.filesOf("bob"), files);
  }

  void changedPasswordWorksInAFreshProcess() {
    userstest::World world;
    QVERIFY(world.putAdmin("old"));
    {
      // The block ends the QSettings object, which writes the file before the login and the
      // dialogs run.
      QSettings ini(world.config(), QSettings::IniFormat);
      ini.setValue("Login/RemeberPW", 1);
      ini.setValue("Login/AutoLogin", true);
      ini.setValue("Login/PW", "ABCDEF0123456789");
    }
    world.login("admin");
    ChangePW change;
    setField(&change, "m_originPW", "old");
    setField(&change, "m_newPW", "new");
    setField(&change, "m_newPW2", "new");
    userstest::Tips tips;
    change.onOkClicked();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(change.result(), int(QDialog::Accepted));
    const QSettings ini(world.config(), QSettings::IniFormat);
    // A successful change turns remembering off, from 1 to 0, but leaves the stored text and the
    // automatic login setting as they were.
    QCOMPARE(ini.value("Login/RemeberPW").toInt(), 0);
    QCOMPARE(ini.value("Login/PW").toString(), QStringLiteral("ABCDEF0123456789"));
    QCOMPARE(ini.value("Login/AutoLogin").toBool(), true);

    // The lock screen of this run takes the new password at once.
    LockDlg lock;
    setField(&lock, "Edit_Input", "new");
    lock.onOkClicked();
    QCOMPARE(tips.texts(), QStringList());

    // Both directions count: exit code 0 for the new password and 1 for the old one show that the
    // new one replaced it on disk.
    for (const auto &attempt :
         {qMakePair(QStringLiteral("new"), 0), qMakePair(QStringLiteral("old"), 1)}) {
      QProcess child;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(kFreshLoginVariable, world.bin() + "|admin|" + attempt.first);
      child.setProcessEnvironment(env);
      // Runs this same test program again; the variable makes its main() call freshLogin, which
      // shares none of this process's memory.
      child.start(QCoreApplication::applicationFilePath(), QStringList());
      QVERIFY(child.waitForFinished(60000));
      QCOMPARE(child.exitCode(), attempt.second);
    }
  }
};

int main(int argc, char *argv[]) {
  // Comes before the branch because the child builds widgets too.
  QApplication app(argc, argv);
  const QString request = qEnvironmentVariable(kFreshLoginVariable);
  if (!request.isEmpty()) return freshLogin(request);
  TestAccountDialogs test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "tst_accountdialogs.moc"
