// The settings page offscreen on fixture Config.ini files: the form
// loaded from the record, OK writing both files and the autostart entry,
// the restart questions and the backup program's restart.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "cappcontext.h"
#include "cbackuplink.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "csystemmanagepage.h"
#include "fakebackupprogram.h"
#include "tipsdlg.h"
#include "zautostart.h"

namespace {

QString fixture(const QString &name) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/ui/settings/") + name;
}

// A program tree with both Config.ini files from fixtures (or a global file
// of the given bytes), two language files, and a data manager logged in as
// admin; with `autostart`, the autostart entry is there before the login.
class Tree {
 public:
  Tree(const QString &global, const QString &user, const QByteArray &globalBytes = QByteArray(),
       bool autostart = false) {
    QDir().mkpath(bin());
    QDir().mkpath(folder());
    QDir().mkpath(m_dir.path() + "/Language");
    if (globalBytes.isEmpty()) {
      QFile::copy(fixture(global), m_dir.path() + "/User/Config.ini");
    } else {
      QFile file(m_dir.path() + "/User/Config.ini");
      file.open(QIODevice::WriteOnly);
      file.write(globalBytes);
    }
    QFile::copy(fixture(user), folder() + "/Config.ini");
    for (const char *name : {"English", "Deutsch"}) {
      QFile f(m_dir.path() + "/Language/" + name + ".ini");
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray("[Info]\nLanguage=") + name + "\nAuthor=t\n[String]\n");
    }
    CInitLanguage::ReleaseInstance();
    CInitLanguage::GetInstance()->Init(bin());
    qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/xdg").toUtf8());
    if (autostart) zplatform::setAutostart(kAutostartEntryName, "/opt/zorv/bin/Zorv3");
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(bin());
    dm->setUserName("admin");
    dm->setUserFolder(folder());
    dm->loadSettings();
  }
  ~Tree() { CDataManager::destroyInstance(); }
  QString bin() const { return m_dir.path() + "/bin"; }
  QString folder() const { return m_dir.path() + "/User/admin"; }
  QString root() const { return m_dir.path(); }
  QSettings global() const { return {m_dir.path() + "/User/Config.ini", QSettings::IniFormat}; }
  QSettings user() const { return {folder() + "/Config.ini", QSettings::IniFormat}; }

 private:
  QTemporaryDir m_dir;
};

template <typename T>
T *child(QWidget *page, const char *name) {
  T *w = page->findChild<T *>(QLatin1String(name));
  if (!w) qWarning("no widget %s", name);
  return w;
}

// A page with a fake disk (931 GB under /srv, read-only under
// /srv/readonly) and a fake folder chooser.
struct Page {
  CSystemManagePage page;
  QString chosen;
  Page() {
    page.setDiskTotal([](const QString &path, unsigned *gib) {
      if (!path.startsWith("/srv")) return false;
      *gib = 931;
      return true;
    });
    page.setFolderCheck([](const QString &path) { return !path.startsWith("/srv/readonly"); });
    page.setFolderChooser([this](QWidget *, const QString &) { return chosen; });
    page.setProgramPath("/opt/zorv 3/bin/Zorv3");
    page.LoadConfig();
  }
  template <typename T>
  T *w(const char *name) {
    return child<T>(&page, name);
  }
};

// Moves the user's folder below a plain file ("<root>/blocked"): its
// Config.ini cannot be written, not even by root.
bool blockUserFolder(const Tree &tree) {
  QFile blocker(tree.root() + "/blocked");
  if (!blocker.open(QIODevice::WriteOnly)) return false;
  blocker.close();
  CDataManager::instance()->setUserFolder(tree.root() + "/blocked");
  return true;
}

struct Tips {
  TipsDlg::TestSeam seam;
  explicit Tips(int answer = 1) {
    seam.answer = answer;
    TipsDlg::setTestSeam(&seam);
  }
  ~Tips() { TipsDlg::setTestSeam(nullptr); }
  QStringList texts() const {
    QStringList list;
    for (const auto &s : seam.shown) list << s.second;
    return list;
  }
};

}  // namespace

class TestSystemManagePage : public QObject {
  Q_OBJECT
 private slots:
  void loadsTheRecord_data() {
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<bool>("popDialog");
    QTest::addColumn<int>("panes");
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("tuesday");
    QTest::addColumn<bool>("bmp");
    QTest::addColumn<bool>("avi");
    QTest::addColumn<int>("minimumGb");
    QTest::addColumn<int>("minimumMax");
    QTest::addColumn<int>("packMinutes");
    QTest::addColumn<int>("alarmDays");
    QTest::addColumn<QString>("manualPath");
    QTest::newRow("full") << "global_full.ini"
                          << "user_full.ini" << true << true << 4 << true << true << true << true
                          << 20 << 931 << 45 << 30 << "/srv/manual";
    QTest::newRow("empty") << "global_empty.ini"
                           << "user_empty.ini" << false << false << 1 << false << false << false
                           << false << 1 << 1000 << 5 << 10 << "/ManualRecord";
  }
  void loadsTheRecord() {
    QFETCH(QString, global);
    QFETCH(QString, user);
    Tree tree(global, user);
    Page p;
    QTEST(p.w<QCheckBox>("m_ckbAutoStart")->isChecked(), "autoStart");
    QTEST(p.w<QCheckBox>("m_ckbAlarmDialog")->isChecked(), "popDialog");
    QTEST(p.w<QSpinBox>("m_spbDlgWndCount")->value(), "panes");
    QTEST(p.w<QCheckBox>("m_ckbCheckTime")->isChecked(), "check");
    QTEST(p.w<QToolButton>("m_btnTuesday")->isChecked(), "tuesday");
    QCOMPARE(p.w<QToolButton>("m_btnTuesday")->isEnabled(),
             p.w<QCheckBox>("m_ckbCheckTime")->isChecked());
    QTEST(p.w<QRadioButton>("m_radioBMP")->isChecked(), "bmp");
    QTEST(p.w<QRadioButton>("m_radioavi")->isChecked(), "avi");
    QTEST(p.w<QSpinBox>("m_spbMiniLimitSpace")->value(), "minimumGb");
    QTEST(p.w<QSpinBox>("m_spbMiniLimitSpace")->maximum(), "minimumMax");
    QTEST(p.w<QSpinBox>("m_spTimePackInterval")->value(), "packMinutes");
    QTEST(p.w<QSpinBox>("m_spbAlarmLogSV")->value(), "alarmDays");
    QFETCH(QString, manualPath);
    QVERIFY(p.w<QLineEdit>("m_leHandleRdPath")->text().endsWith(manualPath));
    // The relay key is never shown in the clear.
    QCOMPARE(p.w<QLineEdit>("m_leQvP2Pkey")->echoMode(), QLineEdit::Password);
  }

  void okWritesBothFilesAndTheAutostartEntry() {
    Tree tree("global_empty.ini", "user_empty.ini");
    Tips tips;
    Page p;
    p.w<QCheckBox>("m_ckAutoLogin")->setChecked(true);
    p.w<QCheckBox>("m_ckbAutoStart")->setChecked(true);
    p.w<QCheckBox>("m_ckEmap")->setChecked(true);
    p.w<QRadioButton>("m_radioBMP")->setChecked(true);
    p.w<QCheckBox>("m_ckbCheckTime")->setChecked(true);
    p.w<QToolButton>("m_btnSunday")->setChecked(true);
    p.w<QTimeEdit>("m_teTime")->setTime(QTime(4, 15));
    p.w<QSpinBox>("m_spbSysLogSV")->setValue(60);
    p.page.on_m_btnOK_clicked();
    // The picture format is a storage setting of the backup program.
    QCOMPARE(tips.texts(), QStringList{"Tip.If you change the time backup configure,you need to "
                                       "restart the backup progress?"});
    QCOMPARE(tree.global().value("Login/AutoLogin").toBool(), true);
    QCOMPARE(tree.global().value("Login/AutoStart").toBool(), true);
    QCOMPARE(tree.global().value("Storyage/Capture").toInt(), 1);
    QCOMPARE(tree.user().value("Alarm/PopEmap").toBool(), true);
    QCOMPARE(tree.user().value("Time/isCheck").toInt(), 1 | (1 << 7));
    QCOMPARE(tree.user().value("Time/CheckTime").toString(), QString("04:15:00"));
    QCOMPARE(tree.user().value("Storage/MiniLimitSpace").toInt(), 1024);
    QCOMPARE(tree.user().value("Others/SystemLogSaveTime").toInt(), 60);
    QCOMPARE(CDataManager::instance()->settingsSnapshot().Alarm.PopEmap, true);
    QFile entry(zplatform::autostartDir() + "/ZorvClient.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("Exec=\"/opt/zorv 3/bin/Zorv3\"\n"));
    entry.close();

    p.w<QCheckBox>("m_ckbAutoStart")->setChecked(false);
    p.page.on_m_btnOK_clicked();
    QVERIFY(!QFile::exists(zplatform::autostartDir() + "/ZorvClient.desktop"));
  }

  // An unreadable global file is replaced by the defaults at the load: OK
  // saves, and the switch it could not give (nor a file without it) shows
  // the entry's state, so an OK with nothing changed neither removes nor
  // adds the entry.
  void unreadGlobalSwitchKeepsTheAutostartEntry_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("entry");
    const QByteArray utf16("\xff\xfe[\0L\0o\0g\0i\0n\0]\0\n\0", 18);
    const QByteArray random("\x8f\xa1\x00\x13[\xfe\xff\x00\x7f=\x93\x80", 12);
    QTest::newRow("UTF-16, entry there") << utf16 << true;
    QTest::newRow("UTF-16, no entry") << utf16 << false;
    QTest::newRow("random bytes, entry there") << random << true;
    QTest::newRow("no switch stored, entry there") << QByteArray("[Basic]\nLanguage=English\n")
                                                   << true;
  }
  void unreadGlobalSwitchKeepsTheAutostartEntry() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, entry);
    Tree tree("", "user_full.ini", bytes, entry);
    Tips tips(0);
    Page p;
    QCOMPARE(p.w<QCheckBox>("m_ckbAutoStart")->isChecked(), entry);
    p.page.on_m_btnOK_clicked();
    QVERIFY2(!tips.texts().contains("Tip.Save the settings failed!"),
             qPrintable(tips.texts().join('|')));
    QCOMPARE(QFile::exists(zplatform::autostartDir() + "/ZorvClient.desktop"), entry);
    QCOMPARE(tree.global().value("Login/AutoStart").toBool(), entry);
    QCOMPARE(tree.global().status(), QSettings::NoError);
  }

  void okWithoutChangesAsksNothing() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips;
    Page p;
    QSignalSpy restart(&p.page, &CSystemManagePage::sig_restartApp);
    QSignalSpy backup(&p.page, &CSystemManagePage::sig_sendBackProgressInfo);
    p.page.on_m_btnOK_clicked();
    QVERIFY(tips.texts().isEmpty());
    QCOMPARE(restart.count(), 0);
    QCOMPARE(backup.count(), 0);
    QVERIFY(QFile::exists(zplatform::autostartDir() + "/ZorvClient.desktop"));
  }

  // Without a [Storage] section the stored 1 MB minimum shows as the form's
  // least, 1 GB: that is no change of the operator's, and the backup program
  // is not asked to restart, at the first OK or the next.
  void storageTheFormCannotShowAsksNoBackupRestart() {
    Tree tree("global_empty.ini", "user_empty.ini");
    Tips tips;
    Page p;
    QSignalSpy backup(&p.page, &CSystemManagePage::sig_sendBackProgressInfo);
    p.w<QCheckBox>("m_ckEmap")->setChecked(!p.w<QCheckBox>("m_ckEmap")->isChecked());
    p.page.on_m_btnOK_clicked();
    QVERIFY2(tips.texts().isEmpty(), qPrintable(tips.texts().join('|')));
    p.w<QCheckBox>("m_ckEmap")->setChecked(!p.w<QCheckBox>("m_ckEmap")->isChecked());
    p.page.on_m_btnOK_clicked();
    QVERIFY2(tips.texts().isEmpty(), qPrintable(tips.texts().join('|')));
    QCOMPARE(backup.count(), 0);
    // A minimum the operator does change is asked for.
    p.w<QSpinBox>("m_spbMiniLimitSpace")->setValue(3);
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    QCOMPARE(backup.count(), 1);
  }

  void languageChangeOffersTheRestart() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(1);
    Page p;
    QSignalSpy restart(&p.page, &CSystemManagePage::sig_restartApp);
    QComboBox *language = p.w<QComboBox>("m_cmblanguage");
    QCOMPARE(language->count(), 2);
    const int other = language->findData("Deutsch");
    const int english = language->findData("English");
    language->setCurrentIndex(other);
    language->setCurrentIndex(english);
    p.page.on_m_btnOK_clicked();
    QVERIFY(tips.texts().isEmpty());  // there and back is no change
    language->setCurrentIndex(other);
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    QVERIFY(tips.texts().first().contains("\n  1.Tip.Change language.\n"));
    QCOMPARE(restart.count(), 1);
    QCOMPARE(restart.first().first().toBool(), false);
    QCOMPARE(tree.global().value("Basic/Language").toString(), QString("Deutsch"));
  }

  // A language the program-wide file names but no language file gives (or
  // none at all) runs the program in English: the list shows English, also
  // after an edit left another entry chosen, and OK with nothing changed
  // stores the language in effect without asking for a restart.
  void languageNotInstalledShowsTheOneInEffect_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not installed") << QByteArray("[Basic]\nLanguage=Klingon\n");
    QTest::newRow("installed name in another case") << QByteArray("[Basic]\nLanguage=deutsch\n");
    QTest::newRow("empty") << QByteArray("[Basic]\nLanguage=\n");
    QTest::newRow("key missing") << QByteArray("[Login]\nAutoLogin=false\n");
  }
  void languageNotInstalledShowsTheOneInEffect() {
    QFETCH(QByteArray, bytes);
    Tree tree("", "user_full.ini", bytes);
    QVERIFY(CInitLanguage::GetInstance()->LoadLanguage(tree.root() + "/User/Config.ini"));
    Tips tips(1);
    Page p;
    QSignalSpy restart(&p.page, &CSystemManagePage::sig_restartApp);
    QComboBox *language = p.w<QComboBox>("m_cmblanguage");
    QCOMPARE(language->currentData().toString(), QString("English"));
    language->setCurrentIndex(language->findData("Deutsch"));
    p.page.LoadConfig();  // left without OK and shown again
    QCOMPARE(language->currentData().toString(), QString("English"));
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(restart.count(), 0);
    QCOMPARE(tree.global().value("Basic/Language").toString(), QString("English"));
    QCOMPARE(CDataManager::instance()->settingsSnapshot().Language, QString("English"));
  }

  void serverChangeIsListedUntilTheRestart() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(0);
    Page p;
    p.page.slot_OnBtnChangeOrlesk();
    QVERIFY(!p.w<QLineEdit>("m_leOrleskAddr")->isReadOnly());
    p.w<QLineEdit>("m_leOrleskAddr")->setText("ddns2.example:16000");
    p.page.slot_OnQvP2PKeyChanged();
    p.w<QLineEdit>("m_leQvP2Pkey")->setText("new-key");
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    QVERIFY(tips.texts().first().contains(
        "\n 1.Tip.Change Orlesk server address.\n 2.Tip.Change Quviop2p server info.\n"));
    QCOMPARE(tree.global().value("DDNS/ServerIP").toString(), QString("ddns2.example"));
    QCOMPARE(tree.global().value("DDNS/ServerPort").toInt(), 16000);
    // The key is stored enciphered, never as typed.
    const QString stored = tree.global().value("Quvio/LoginPwd").toString();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains("new-key"));
    QCOMPARE(CDataManager::instance()->settingsSnapshot().Quvio.LoginPwd, QString("new-key"));
    // Cancelled: the next OK lists the change again.
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 2);
    QVERIFY(tips.texts().last().contains("1.Tip.Change Orlesk server address."));
  }

  // Both "host:port" fields take the device dialog's port rule; a refused
  // port keeps its field open as typed, at the field's own OK and at the
  // page's, and nothing is stored.
  void serverPortOutsideOneTo65535IsRefusedInWords_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    for (const char *field : {"m_leOrleskAddr", "m_leQvP2PServerAddr"}) {
      auto row = [field](const char *name) -> QTestData & {
        return QTest::addRow("%s %s", field + 4, name) << QString(field);
      };
      row("port 0") << "server.example:0" << false;
      row("port 70000") << "server.example:70000" << false;
      row("port 4294967297") << "server.example:4294967297" << false;
      row("negative port") << "server.example:-8000" << false;
      row("no port after the colon") << "server.example:" << false;
      row("no colon") << "server.example" << false;
      row("port not a number") << "server.example:80a" << false;
      row("port 1") << "server.example:1" << true;
      row("port 65535") << "server.example:65535" << true;
      row("emptied") << "" << true;
    }
  }
  void serverPortOutsideOneTo65535IsRefusedInWords() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    const bool ddns = field == QLatin1String("m_leOrleskAddr");
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(0);
    Page p;
    auto toggle = [&] {
      if (ddns)
        p.page.slot_OnBtnChangeOrlesk();
      else
        p.page.slot_OnQvP2PServerAddrChanged();
    };
    QLineEdit *edit = p.w<QLineEdit>(field.toLatin1().constData());
    toggle();  // Change
    edit->setText(typed);
    toggle();  // OK
    const QString group = ddns ? "DDNS" : "Quvio";
    if (taken) {
      QVERIFY(tips.texts().isEmpty());
      QVERIFY(edit->isReadOnly());
      p.page.on_m_btnOK_clicked();
      QCOMPARE(tips.texts().size(), 1);  // the restart question alone
      QVERIFY(tips.texts().first().contains("Tip.Change"));
      QCOMPARE(tree.global().value(group + "/ServerPort").toInt(),
               typed.isEmpty() ? 0 : typed.section(':', 1).toInt());
      return;
    }
    QCOMPARE(tips.texts(), QStringList{"Tip.The port is not valid!"});
    QVERIFY(!edit->isReadOnly());
    QCOMPARE(edit->text(), typed);
    // The page's OK refuses it too and stores nothing.
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts(),
             (QStringList{"Tip.The port is not valid!", "Tip.The port is not valid!"}));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(tree.global().value(group + "/ServerIP").toString(),
             QString(ddns ? "ddns.example" : "relay.example"));
    QCOMPARE(tree.global().value(group + "/ServerPort").toInt(), ddns ? 15001 : 8001);
    const SYSTEM_CONFIG kept = CDataManager::instance()->settingsSnapshot();
    QCOMPARE(ddns ? kept.DDNS.ServerPort : kept.Quvio.ServerPort, ddns ? 15001 : 8001);
    // Mended, both OKs take it.
    edit->setText("server.example:16000");
    toggle();
    QVERIFY(edit->isReadOnly());
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tree.global().value(group + "/ServerPort").toInt(), 16000);
  }

  void backupFolderChangeAsksForTheBackupRestart() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(1);
    Page p;
    QSignalSpy backup(&p.page, &CSystemManagePage::sig_sendBackProgressInfo);
    p.chosen = "";  // cancelled: nothing changes
    p.page.on_m_btnBackupRd_clicked();
    QCOMPARE(p.w<QLineEdit>("m_leBackupRdPath")->text(), QString("/srv/backup"));
    p.chosen = "/srv\\other\\backup";
    p.page.on_m_btnHandlePreview_clicked();
    p.page.on_m_btnOK_clicked();
    QVERIFY(tips.texts().isEmpty());  // the manual-record folder alone asks nothing
    QCOMPARE(p.w<QLineEdit>("m_leHandleRdPath")->text(), QString("/srv/other/backup"));
    p.page.on_m_btnBackupRd_clicked();
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    QCOMPARE(backup.count(), 1);
    QCOMPARE(backup.first().first().toInt(), 4);
    QCOMPARE(tree.user().value("Storage/BackupRecordPath").toString(),
             QString("/srv/other/backup"));
  }

  // A chosen folder that cannot be written is warned of by name and kept
  // all the same (a removable disk may come back); a writable one is taken
  // without a word.
  void chosenFolderThatCannotBeWrittenIsWarnedOfAndKept_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("warned");
    QTest::newRow("pictures, read-only") << "m_btnPicturePreview" << "m_lePicturePath"
                                         << "Storage/PicturePath" << "/srv/readonly/pic" << true;
    QTest::newRow("manual records, read-only")
        << "m_btnHandlePreview" << "m_leHandleRdPath" << "Storage/HandleRecordPath"
        << "/srv/readonly/rec" << true;
    QTest::newRow("device records, read-only")
        << "m_btnRomotePreview" << "m_leRemoteRdPath" << "Storage/RemoteRecordPath"
        << "/srv/readonly/dev" << true;
    QTest::newRow("backup records, read-only")
        << "m_btnBackupRd" << "m_leBackupRdPath" << "Storage/BackupRecordPath"
        << "/srv/readonly/bak" << true;
    QTest::newRow("manual records, writable") << "m_btnHandlePreview" << "m_leHandleRdPath"
                                              << "Storage/HandleRecordPath" << "/srv/rec" << false;
  }
  void chosenFolderThatCannotBeWrittenIsWarnedOfAndKept() {
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QString, chosen);
    QFETCH(bool, warned);
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(0);
    Page p;
    p.chosen = chosen;
    QVERIFY(QMetaObject::invokeMethod(
        &p.page, qPrintable("on_" + button + "_clicked"), Qt::DirectConnection));
    QCOMPARE(p.w<QLineEdit>(qPrintable(field))->text(), chosen);
    const QStringList expected = {
        "Tip.This folder cannot be written now. It is kept, but nothing can be saved there "
        "until it can be written:\n" + chosen + "/"};
    QCOMPARE(tips.texts(), warned ? expected : QStringList());
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tree.user().value(key).toString(), chosen);
  }

  // The main window hands action 4 to the backup link's restart; here the
  // link reaches a fake backup program listening on an ephemeral port.
  void backupRestartReachesTheBackupProgram() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(1);
    FakeBackupProgram backup(tree.bin());
    QVERIFY(backup.start());
    CBackupLink &link = backup.link();
    Page p;
    connect(&p.page, &CSystemManagePage::sig_sendBackProgressInfo, &link, [&link](int action) {
      if (action == 4) link.SendRestart();
    });
    p.chosen = "/srv/elsewhere";
    p.page.on_m_btnBackupRd_clicked();
    p.page.on_m_btnOK_clicked();
    QCOMPARE(backup.firstCommand(), QByteArray("qprocess::restart\n"));
  }

  void leavingWithoutOkDropsTheEdits() {
    Tree tree("global_full.ini", "user_full.ini");
    Page p;
    p.w<QCheckBox>("m_ckAutoLogin")->setChecked(false);
    p.page.LoadConfig();  // shown again
    QVERIFY(p.w<QCheckBox>("m_ckAutoLogin")->isChecked());
  }

  // In the shipped language the page fits the main window's default width
  // (1056 px, the page without the side panel): a wider minimum would make
  // the window grow when the page is opened.
  void fitsTheMainWindowsDefaultWidth() {
    Tree tree("global_full.ini", "user_full.ini");
    QFile::remove(tree.root() + "/Language/English.ini");
    QVERIFY(QFile::copy(QStringLiteral(ZORV_LANGUAGE_DIR "/English.ini"),
                        tree.root() + "/Language/English.ini"));
    CInitLanguage::ReleaseInstance();
    CInitLanguage::GetInstance()->Init(tree.bin());
    QVERIFY(CInitLanguage::GetInstance()->LoadLanguage(tree.root() + "/User/Config.ini"));
    Page p;
    p.page.show();
    QVERIFY2(p.page.minimumSizeHint().width() <= 1056,
             qPrintable(QString::number(p.page.minimumSizeHint().width())));
  }

  void aFailedSaveIsReported() {
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(0);
    Page p;
    // The user's folder turned into a file: its Config.ini cannot be written.
    QVERIFY(blockUserFolder(tree));
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    // The message names the file and why it could not be written.
    const QStringList lines = tips.texts().first().split('\n');
    QCOMPARE(lines.value(0), QString("Tip.Save the settings failed!"));
    QVERIFY2(lines.contains(tree.root() + "/blocked/Config.ini") &&
                 lines.value(1).startsWith("Tip.The folder cannot be written"),
             qPrintable(lines.join('|')));
  }

  // After a save that did not reach the disk the restarts it would ask for
  // are not asked: they would start with the old settings.
  void aFailedSaveAsksNoRestart_data() {
    QTest::addColumn<bool>("language");  // else the backup folder
    QTest::addColumn<bool>("programFile");  // the file made unwritable
    QTest::newRow("backup folder, user file") << false << false;
    QTest::newRow("backup folder, program file") << false << true;
    QTest::newRow("language, program file") << true << true;
  }
  void aFailedSaveAsksNoRestart() {
    QFETCH(bool, language);
    QFETCH(bool, programFile);
    Tree tree("global_full.ini", "user_full.ini");
    Tips tips(1);
    Page p;
    QSignalSpy restart(&p.page, &CSystemManagePage::sig_restartApp);
    QSignalSpy backup(&p.page, &CSystemManagePage::sig_sendBackProgressInfo);
    if (language) {
      QComboBox *box = p.w<QComboBox>("m_cmblanguage");
      box->setCurrentIndex(box->findData("Deutsch"));
    } else {
      p.chosen = "/srv/other/backup";
      p.page.on_m_btnBackupRd_clicked();
    }
    if (programFile) {
      // A folder in the place of the program-wide file: it cannot be replaced.
      const QString global = tree.root() + "/User/Config.ini";
      QVERIFY(QFile::remove(global) && QDir().mkpath(global));
    } else {
      QVERIFY(blockUserFolder(tree));
    }
    p.page.on_m_btnOK_clicked();
    QCOMPARE(tips.texts().size(), 1);
    QVERIFY2(tips.texts().first().startsWith("Tip.Save the settings failed!"),
             qPrintable(tips.texts().first()));
    QCOMPARE(restart.count(), 0);
    QCOMPARE(backup.count(), 0);
  }
};

QTEST_MAIN(TestSystemManagePage)
#include "tst_systemmanagepage.moc"
