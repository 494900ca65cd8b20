// A store the load after login cannot read is kept aside at once, told once
// in the notice after the login by the name it now has, and logged; the
// start after it finds a readable file and tells nothing.
#include <QtTest>

#include "calarmlinkconfig.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "corefixtures.h"
#include "keptasidenotice.h"

namespace {

QStringList g_warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text) {
  if (type == QtWarningMsg) g_warnings << QStringLiteral("%1: %2").arg(context.category, text);
}

QString fixture(const QString &relative) { return QStringLiteral(ZORV_FIXTURE_DIR "/") + relative; }

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The administrator's program tree: bin beside User, his record in place.
struct Install {
  QTemporaryDir dir;
  Install() {
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("User/admin"));
    QFile::copy(coreFixture("users/userinfo_good.xml"), dir.filePath("User/admin/userinfo.xml"));
  }
  QString store(const QString &file) const { return dir.filePath("User/admin/" + file); }
  // One start: the load after login and the notice the main window shows.
  QString start() {
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(dir.filePath("bin"));
    dm->setUserName("admin");
    dm->setUserFolder(dir.filePath("User/admin"));
    InstallAlarmLinkConfig(dm);
    dm->loadAll();
    return KeptAsideNotice(dm);
  }
};

int linesNaming(const QStringList &lines, const QString &path) {
  int n = 0;
  for (const QString &line : lines) n += line.contains(path) ? 1 : 0;
  return n;
}

}  // namespace

class TstKeptAside : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    g_warnings.clear();
    qInstallMessageHandler(keepWarnings);
  }
  void cleanup() {
    qInstallMessageHandler(nullptr);
    CDataManager::destroyInstance();
  }

  void storeCutShortIsToldOnce_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("good");
    QTest::newRow("device list") << "data.xml"
                                 << "core/datastore/admin_data.xml";
    QTest::newRow("user list") << "userlist.xml"
                               << "core/users/userlist_good.xml";
    QTest::newRow("storage plan") << "backup.xml"
                                  << "core/backup/good_backup.xml";
    QTest::newRow("storage periods") << "backupPeriod.xml"
                                     << "core/backup/good_backupPeriod.xml";
    QTest::newRow("monitor scheme") << "MonitorScheme.xml"
                                    << "core/monitorscheme/good.xml";
    QTest::newRow("alarm linkage") << "alarmlink.xml"
                                   << "engine/alarmlink/roundtrip.xml";
  }
  void storeCutShortIsToldOnce() {
    QFETCH(QString, file);
    QFETCH(QString, good);
    Install install;
    const QByteArray whole = fileText(fixture(good));
    QVERIFY(!whole.isEmpty());
    const QByteArray cut = whole.left(whole.size() / 2);
    writeFile(install.store(file), cut);
    const QString aside = install.store(file) + ".bad";

    const QString notice = install.start();
    QCOMPARE(linesNaming(notice.split('\n'), aside), 1);
    QCOMPARE(fileText(aside), cut);
    QCOMPARE(linesNaming(g_warnings, aside), 1);
    QVERIFY2(g_warnings.filter(aside).first().startsWith("zorv.core: "),
             qPrintable(g_warnings.join('\n')));
    // Told once: the notice is not raised again in this run.
    QCOMPARE(KeptAsideNotice(CDataManager::instance()), QString());

    // The next start reads what was written in its place and tells nothing.
    g_warnings.clear();
    QCOMPARE(install.start(), QString());
    QCOMPARE(fileText(aside), cut);
    QVERIFY(!QFile::exists(install.store(file) + ".1.bad"));
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
  }

  // The user's record is not rewritten from a load that could not read it
  // (the copy would hold an empty password): it stays as it was, and is
  // neither kept aside nor told.
  void userRecordCutShortStaysAsItWas() {
    Install install;
    const QByteArray whole = fileText(coreFixture("users/userinfo_good.xml"));
    QVERIFY(!whole.isEmpty());
    const QByteArray cut = whole.left(whole.size() / 2);
    writeFile(install.store("userinfo.xml"), cut);

    QCOMPARE(install.start(), QString());
    QCOMPARE(fileText(install.store("userinfo.xml")), cut);
    QVERIFY(!QFile::exists(install.store("userinfo.xml.bad")));
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
  }

  // A user list that cannot be read is made again from the users' records:
  // one of them that cannot be read is named in the notice after the list
  // kept aside, logged, and left as it was; the start after tells nothing.
  void lostListNamesTheRecordsItCannotRead() {
    Install install;
    const QString bob = install.dir.filePath("User/bob/userinfo.xml");
    QVERIFY(QDir().mkpath(install.dir.filePath("User/bob")));
    const QByteArray whole = fileText(coreFixture("users/userinfo_good.xml"));
    writeFile(bob, whole.left(whole.size() / 2));
    writeFile(install.store("userlist.xml"), randomBytes(700));

    const QStringList lines = install.start().split('\n');
    QCOMPARE(linesNaming(lines, install.store("userlist.xml.bad")), 1);
    QCOMPARE(linesNaming(lines, bob), 1);
    const int headline = lines.indexOf(CInitLanguage::GetInstance()->GetString(QStringLiteral(
        "Tip.These users' records cannot be read, so they are not in the user list; they are "
        "left as they are for the administrator to mend:")));
    QVERIFY2(headline >= 0 && lines.value(headline + 1) == bob, qPrintable(lines.join('\n')));
    QCOMPARE(linesNaming(g_warnings.filter("zorv.core: "), bob), 1);
    QCOMPARE(fileText(bob), whole.left(whole.size() / 2));
    QVERIFY(QDir(install.dir.filePath("User/bob")).entryList(QDir::Files) ==
            QStringList{"userinfo.xml"});

    g_warnings.clear();
    QCOMPARE(install.start(), QString());
    QCOMPARE(g_warnings.filter(bob), QStringList());
  }

  // A missing file is a new user's, not a damaged one; an empty file holds
  // nothing readable and is told; a file damaged again after an earlier
  // copy was kept goes beside it, the earlier copy untouched.
  void neighbours_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("earlierCopy");
    QTest::addColumn<QString>("told");
    QTest::newRow("missing file") << false << QByteArray() << false << QString();
    QTest::newRow("empty file") << true << QByteArray() << false << "data.xml.bad";
    QTest::newRow("damaged again")
        << true << QByteArray("<OrgInfo><Org ID=") << true << "data.xml.1.bad";
  }
  void neighbours() {
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(bool, earlierCopy);
    QFETCH(QString, told);
    Install install;
    const QString path = install.store("data.xml");
    const QByteArray earlier("<GlobalID ID=\"2\" /><OrgInfo");
    if (earlierCopy) writeFile(path + ".bad", earlier);
    if (present) writeFile(path, content);

    const QString notice = install.start();
    if (told.isEmpty()) {
      QCOMPARE(notice, QString());
      QCOMPARE(g_warnings.filter(".bad"), QStringList());
      QVERIFY(!QFile::exists(path + ".bad"));
      return;
    }
    const QString aside = install.store(told);
    QCOMPARE(linesNaming(notice.split('\n'), aside), 1);
    QCOMPARE(linesNaming(g_warnings, aside), 1);
    QCOMPARE(fileText(aside), content);
    if (earlierCopy) QCOMPARE(fileText(path + ".bad"), earlier);
  }
};

QTEST_MAIN(TstKeptAside)
#include "tst_keptaside.moc"
