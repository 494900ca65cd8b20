// A store the load after login cannot read is kept aside at once, told once
// in the notice after the login by the name it now has, and logged; the
// start after it finds a readable file and tells nothing.
#include <unistd.h>

#include <QtTest>
#include <cerrno>
#include <cstring>

#include "baremainwidget.h"
#include "calarmlinkconfig.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "corefixtures.h"
#include "damageddatabase.h"
#include "failingreads.h"
#include "cpreviewfile.h"
#include "keptasidenotice.h"
#include "resourcefileread.h"
#include "wholefileread.h"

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
  // The load after login.
  CDataManager *load() {
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(dir.filePath("bin"));
    dm->setUserName("admin");
    dm->setUserFolder(dir.filePath("User/admin"));
    InstallAlarmLinkConfig(dm);
    dm->loadAll();
    return dm;
  }
  // One start: the load after login and the notice the main window shows.
  QString start() { return KeptAsideNotice(load()); }
  // One start of the client: the load, the main window bringing back the
  // live windows of the last exit, then its notice.
  QString startRestoring(CMainWidget *window) {
    CDataManager *dm = load();
    window->LoadPreview();
    return KeptAsideNotice(dm);
  }
};

// A store's file damaged as `damage` says (cut, garbage, empty, a folder
// holding the whole file, unreadable), from its sound text `whole`. Returns
// the bytes the kept copy must hold and sets `kept` to where they will be
// once the file was kept aside.
QByteArray damageFile(const QString &path, const QString &damage, const QByteArray &whole,
                      QString *kept) {
  const QByteArray bytes = damage == QLatin1String("garbage")
                               ? QByteArray("\x01\x7f<\xff\xfe garbage >>\x02").repeated(40)
                           : damage == QLatin1String("cut")   ? whole.left(whole.size() / 2)
                           : damage == QLatin1String("empty") ? QByteArray()
                                                              : whole;
  const QString inside = QStringLiteral("/left.xml");
  const QString aside = path + ".bad";
  if (damage == QLatin1String("folder")) {
    if (!QDir().mkpath(path)) return QByteArray("no folder made");
    writeFile(path + inside, bytes);
  } else if (damage == QLatin1String("self-link")) {
    if (!QFile::link(path, path)) return QByteArray("no link made");
  } else {
    writeFile(path, bytes);
    if (damage == QLatin1String("unreadable") && !QFile::setPermissions(path, {}))
      return QByteArray("not made unreadable");
  }
  *kept = damage == QLatin1String("folder") ? aside + inside : aside;
  return bytes;
}

// The file kept aside is the damaged one as it was: the same bytes, or for
// a link, the link itself.
bool KeptAsItWas(const QString &kept, const QString &damage, const QByteArray &bytes) {
  const QFileInfo info(kept);
  if (damage == QLatin1String("self-link"))
    return info.isSymLink() && info.symLinkTarget().endsWith(info.completeBaseName());
  QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner);
  return fileText(kept) == bytes;
}

// The live windows of the last exit as the close writes them.
const char kSoundPreview[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<preview>\n"
    "    <monitor ScreenNumber=\"4\" bProj=\"0\" ProjName=\"\">\n"
    "        <Wnd WndNo=\"0\" RealPlayType=\"1\" DevID=\"6\" ChannelNo=\"0\" PlayStatus=\"1\" "
    "ShowType=\"0\" NerverFocus=\"0\" />\n"
    "        <Wnd WndNo=\"3\" RealPlayType=\"0\" DevID=\"7\" ChannelNo=\"1\" PlayStatus=\"1\" "
    "ShowType=\"0\" NerverFocus=\"0\" />\n"
    "    </monitor>\n</preview>\n";

void setRecoverPreview(Install *install, bool on) {
  writeFile(install->store("Config.ini"),
            QByteArray("[Basic]\nRecoverPreview=") + (on ? "true" : "false") + "\n");
}

int linesNaming(const QStringList &lines, const QString &path) {
  int n = 0;
  for (const QString &line : lines) n += line.contains(path) ? 1 : 0;
  return n;
}

// Writes the login's operator-log entry, as the main window does after the
// login, and reads back how many entries the log holds at that time.
int loginEntries(CDataManager *dm) {
  ALARM_INFO when{};
  when.time = 1780272000;
  char text[256] = "Tip.Login System[admin]";
  CLogDatabase *log = dm->logDatabase();
  if (!log->addOperation(&when, text)) return -1;
  ALARM_INFO found{};
  OperationLogRow rows[3] = {};
  for (OperationLogRow &row : rows) row.info = &found;
  OperationLogQuery query;
  query.startTime = when.time;
  query.endTime = when.time + 1;
  query.limit = 3;
  query.results = rows;
  return log->queryOperations(query);
}

int deviceCount(CDataManager *dm) {
  int count = 0;
  for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
    ++count;
    ReleaseDevice(d);
  }
  return count;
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

  // Each store, cut short, garbage, a folder in its place (kept aside as a
  // folder) or unreadable.
  void damagedStoreIsToldOnce_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("damage");
    const QList<QPair<const char *, const char *>> stores = {
        {"data.xml", "core/datastore/admin_data.xml"},
        {"userlist.xml", "core/users/userlist_good.xml"},
        {"backup.xml", "core/backup/good_backup.xml"},
        {"backupPeriod.xml", "core/backup/good_backupPeriod.xml"},
        {"MonitorScheme.xml", "core/monitorscheme/good.xml"},
        {"alarmlink.xml", "engine/alarmlink/roundtrip.xml"}};
    for (const auto &store : stores) {
      for (const char *damage : {"cut", "garbage", "folder", "unreadable", "self-link"})
        QTest::addRow("%s %s", store.first, damage)
            << QString(store.first) << QString(store.second) << QString(damage);
    }
  }
  void damagedStoreIsToldOnce() {
    QFETCH(QString, file);
    QFETCH(QString, good);
    QFETCH(QString, damage);
    if (damage == QLatin1String("unreadable") && geteuid() == 0)
      QSKIP("running as root: a file without read permission is still read");
    Install install;
    const QByteArray whole = fileText(fixture(good));
    QVERIFY(!whole.isEmpty());
    const QString path = install.store(file);
    const QString aside = path + ".bad";
    QString kept;
    const QByteArray bytes = damageFile(path, damage, whole, &kept);
    QVERIFY2(!kept.isEmpty(), bytes.constData());

    const QString notice = install.start();
    QCOMPARE(linesNaming(notice.split('\n'), aside), 1);
    QVERIFY(KeptAsItWas(kept, damage, bytes));
    QCOMPARE(linesNaming(g_warnings, aside), 1);
    QVERIFY2(g_warnings.filter(aside).first().startsWith("zorv.core: "),
             qPrintable(g_warnings.join('\n')));
    // Told once: the notice is not raised again in this run.
    QCOMPARE(KeptAsideNotice(CDataManager::instance()), QString());

    // The next start reads what was written in its place and tells nothing.
    g_warnings.clear();
    QCOMPARE(install.start(), QString());
    QVERIFY(QFileInfo(path).isFile());
    QVERIFY(KeptAsItWas(kept, damage, bytes));
    QVERIFY(!QFile::exists(path + ".1.bad"));
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
  }

  // A store the disk fails to read at the login is no damage: nothing is
  // kept aside or written over (the administrator's device list gets no new
  // Root), the notice names it with the error, and the next start, the disk
  // reading again, reads it whole and tells nothing.
  void storeTheDiskFailsToReadIsLeftAsItIs_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("good");
    QTest::newRow("data.xml") << "data.xml" << "core/datastore/admin_data.xml";
    QTest::newRow("userlist.xml") << "userlist.xml" << "core/users/userlist_good.xml";
    QTest::newRow("MonitorScheme.xml") << "MonitorScheme.xml" << "core/monitorscheme/good.xml";
    QTest::newRow("alarmlink.xml") << "alarmlink.xml" << "engine/alarmlink/roundtrip.xml";
  }
  void storeTheDiskFailsToReadIsLeftAsItIs() {
    QFETCH(QString, file);
    QFETCH(QString, good);
    Install install;
    const QString path = install.store(file);
    writeFile(path, fileText(fixture(good)));
    const QString folder = QFileInfo(path).path();
    auto filesNow = [&folder] {
      QMap<QString, QByteArray> files;
      for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, fileText(folder + '/' + name));
      return files;
    };
    const QMap<QString, QByteArray> before = filesNow();
    QString notice;
    {
      coretest::FailingReads disk(-1);
      notice = install.start();
    }
    QVERIFY2(notice.contains(CInitLanguage::GetInstance()->GetString(
                 "Tip.These files could not be read; they are left as they are:") +
                             '\n'),
             qPrintable(notice));
    QVERIFY2(notice.contains(ReadFailureText(path, EIO)), qPrintable(notice));
    QVERIFY2(!notice.contains(".bad"), qPrintable(notice));
    const QMap<QString, QByteArray> after = filesNow();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
      QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(brokenCopies(folder), QStringList());
    QCOMPARE(KeptAsideNotice(CDataManager::instance()), QString());

    QCOMPARE(install.start(), QString());
    QCOMPARE(fileText(path), before.value(file));
    QCOMPARE(brokenCopies(folder), QStringList());
  }

  // The live windows of the last exit, read after the login when the
  // settings bring them back: a file that cannot be read (a folder in its
  // place goes aside as a folder) is kept aside, told once and logged; the
  // close writes the windows of this run in a new file, which the next start
  // reads without a word.
  void damagedPreviewIsToldOnce_data() {
    QTest::addColumn<QString>("damage");
    for (const char *damage : {"folder", "garbage", "cut", "empty", "unreadable", "self-link"})
      QTest::newRow(damage) << QString(damage);
  }
  void damagedPreviewIsToldOnce() {
    QFETCH(QString, damage);
    if (damage == QLatin1String("unreadable") && geteuid() == 0)
      QSKIP("running as root: a file without read permission is still read");
    Install install;
    setRecoverPreview(&install, true);
    const QString path = install.store("preview.xml");
    const QString aside = path + ".bad";
    QString kept;
    const QByteArray bytes = damageFile(path, damage, kSoundPreview, &kept);
    QVERIFY2(!kept.isEmpty(), bytes.constData());

    QString notice;
    {
      BareMainWidget window;
      notice = install.startRestoring(&window);
      const QStringList lines = notice.split('\n');
      QVERIFY2(linesNaming(lines, aside) == 1,
               qPrintable("the notice does not name the kept file: " + notice));
      QCOMPARE(lines.value(lines.indexOf(aside) - 1),
               CInitLanguage::GetInstance()->GetString(QStringLiteral(
                   "Tip.The live windows of the last exit could not be read; they are kept aside "
                   "and none is reopened.")));
      QVERIFY(KeptAsItWas(kept, damage, bytes));
      QVERIFY2(linesNaming(g_warnings, aside) == 1, qPrintable(g_warnings.join('\n')));
      QVERIFY(g_warnings.filter(aside).first().startsWith("zorv.core: "));
      QCOMPARE(KeptAsideNotice(CDataManager::instance()), QString());

      // The close writes this run's windows in the file's place.
      window.SavePreview();
      QVERIFY(QFileInfo(path).isFile());
      PreviewState state;
      QVERIFY(LoadPreviewFile(path, &state));
    }

    g_warnings.clear();
    BareMainWidget next;
    QCOMPARE(install.startRestoring(&next), QString());
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
    QVERIFY(!QFileInfo::exists(path + ".1.bad"));
    QVERIFY(KeptAsItWas(kept, damage, bytes));
  }

  // A sound file and a missing one (the first start) are read without a
  // word; with the windows not brought back the file is not read at all,
  // so a damaged one is neither kept aside nor told.
  void previewToldOnlyWhenReadAndDamaged_data() {
    QTest::addColumn<bool>("recover");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("sound") << true << true << QByteArray(kSoundPreview);
    QTest::newRow("missing") << true << false << QByteArray();
    QTest::newRow("not brought back, garbage") << false << true << QByteArray("\x01<\xff garbage");
    QTest::newRow("not brought back, cut")
        << false << true << QByteArray(kSoundPreview).left(int(sizeof kSoundPreview) / 2);
  }
  void previewToldOnlyWhenReadAndDamaged() {
    QFETCH(bool, recover);
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    Install install;
    setRecoverPreview(&install, recover);
    const QString path = install.store("preview.xml");
    if (present) writeFile(path, content);

    BareMainWidget window;
    QCOMPARE(install.startRestoring(&window), QString());
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
    QVERIFY(!QFileInfo::exists(path + ".bad"));
    QCOMPARE(QFileInfo::exists(path), present);
    if (present) QCOMPARE(fileText(path), content);
  }

  // The notice says what became of each list, above its kept file: a device
  // list cut in half starts empty while its copy still holds the groups and
  // devices; the other stores use only what came before the damage, which
  // for a file cut short is nothing.
  void noticeSaysWhatBecameOfTheList_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("cutBefore");
    QTest::addColumn<QString>("headline");
    const QString others(
        "Tip.Stored data could not be read in full; it is kept aside and only what was read "
        "before the damage is used.");
    QTest::newRow("device list")
        << "data.xml"
        << "core/datastore/admin_data.xml"
        << "<Device ID=\"8\""
        << "Tip.The device list could not be read; it is kept aside and the list starts empty.";
    QTest::newRow("user list")
        << "userlist.xml"
        << "core/users/userlist_good.xml" << QString()
        << "Tip.The user list could not be read; it is kept aside and the list is made again from "
           "the users' records.";
    QTest::newRow("storage plan") << "backup.xml"
                                  << "core/backup/good_backup.xml" << QString() << others;
    QTest::newRow("monitor scheme") << "MonitorScheme.xml"
                                    << "core/monitorscheme/good.xml" << QString() << others;
  }
  void noticeSaysWhatBecameOfTheList() {
    QFETCH(QString, file);
    QFETCH(QString, good);
    QFETCH(QString, cutBefore);
    QFETCH(QString, headline);
    Install install;
    const QByteArray whole = fileText(fixture(good));
    const int at = cutBefore.isEmpty() ? whole.size() / 2 : whole.indexOf(cutBefore.toUtf8());
    QVERIFY(at > 0);
    const QByteArray cut = whole.left(at);
    writeFile(install.store(file), cut);

    const QStringList lines = install.start().split('\n');
    const int named = lines.indexOf(install.store(file) + ".bad");
    QVERIFY2(named > 0, qPrintable(lines.join('\n')));
    QCOMPARE(lines.at(named - 1), headline);
    if (file == QLatin1String("data.xml")) {
      QCOMPARE(cut.count("<Device "), 2);
      QCOMPARE(fileText(install.store(file) + ".bad"), cut);
      QCOMPARE(deviceCount(CDataManager::instance()), 0);
    }
  }

  // A log database that cannot be opened or read through is kept aside as
  // it was, told once and logged, and a new one takes the login's entry;
  // the next start tells nothing and finds the entry. An empty file is
  // SQLite's own new database: used, not told.
  void damagedLogIsToldOnce_data() {
    QTest::addColumn<QString>("damage");
    for (const QString &damage : databaseDamages()) QTest::newRow(qPrintable(damage)) << damage;
  }
  void damagedLogIsToldOnce() {
    QFETCH(QString, damage);
    Install install;
    const QString file = install.dir.filePath("User/ProcessInfo.db");
    QVERIFY(putDamagedDatabase(file, damage));
    const QByteArray bytes = fileText(file);

    const QString notice = install.start();
    QVERIFY2(loginEntries(CDataManager::instance()) == 1, "the login's entry was lost");
    const QString aside = file + ".bad";
    if (damage == QLatin1String("empty")) {
      QCOMPARE(notice, QString());
      QCOMPARE(g_warnings.filter(".bad"), QStringList());
      QVERIFY(!QFileInfo::exists(aside));
    } else {
      QVERIFY2(linesNaming(notice.split('\n'), aside) == 1,
               qPrintable("the notice does not name the kept log: " + notice));
      QVERIFY2(linesNaming(g_warnings, aside) == 1, qPrintable(g_warnings.join('\n')));
      QVERIFY(g_warnings.filter(aside).first().startsWith("zorv.core: "));
      QVERIFY2(keptAsItWas(aside, damage, bytes), "the kept log changed");
      QVERIFY(notice.contains(
          "Tip.The alarm and operator log could not be read; it is kept aside and a new log is "
          "kept."));
    }

    g_warnings.clear();
    QCOMPARE(install.start(), QString());
    QCOMPARE(g_warnings.filter(".bad"), QStringList());
    QCOMPARE(loginEntries(CDataManager::instance()), 2);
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

  void recordTheDiskFailsToReadIsNamedOnce_data() {
    QTest::addColumn<bool>("listThere");
    QTest::newRow("user list damaged") << true;
    QTest::newRow("user list missing") << false;
  }
  // A user's record the disk fails to read while the list is made again is
  // named once, with the users' records that cannot be read, its error on
  // the line after it; the record stays as it is.
  void recordTheDiskFailsToReadIsNamedOnce() {
    QFETCH(bool, listThere);
    Install install;
    const QString bob = install.dir.filePath("User/bob/userinfo.xml");
    QVERIFY(QDir().mkpath(install.dir.filePath("User/bob")));
    const QByteArray whole = fileText(coreFixture("users/userinfo_good.xml"));
    writeFile(bob, whole);
    if (listThere) writeFile(install.store("userlist.xml"), randomBytes(700));

    QString notice;
    {
      coretest::FailingReadsOf disk(bob);
      notice = install.start();
    }
    const QStringList lines = notice.split('\n');
    QVERIFY2(linesNaming(lines, bob) == 1, qPrintable(notice));
    const int named = lines.indexOf(bob);
    QVERIFY2(named > 0, qPrintable(notice));
    QCOMPARE(lines.value(named - 1),
             CInitLanguage::GetInstance()->GetString(QStringLiteral(
                 "Tip.These users' records cannot be read, so they are not in the user list; "
                 "they are left as they are for the administrator to mend:")));
    QCOMPARE(lines.value(named + 1), QString::fromLocal8Bit(std::strerror(EIO)));
    QCOMPARE(fileText(bob), whole);
    QCOMPARE(brokenCopies(install.dir.filePath("User/bob")), QStringList());
  }

  // The program's own files read before the login (language, skin) that the
  // disk failed to read are named with the stores' read errors, once.
  void resourceTheDiskFailedToReadIsNamedAfterTheLogin() {
    Install install;
    const QString skin = install.dir.filePath("Resources/OEMStyle.conf");
    QVERIFY(QDir().mkpath(install.dir.filePath("Resources")));
    writeFile(skin, "[FONT]\nmaincolor=1:2:3\n");
    {
      coretest::FailingReadsOf disk(skin);
      QCOMPARE(ReadableResourcePath(skin), QString());
    }
    const QStringList lines = install.start().split('\n');
    const int named = lines.indexOf(skin);
    QVERIFY2(named > 0, qPrintable(lines.join('\n')));
    QCOMPARE(lines.value(named - 1), CInitLanguage::GetInstance()->GetString(QStringLiteral(
                                         "Tip.These files could not be read; they are left as "
                                         "they are:")));
    QCOMPARE(lines.value(named + 1), QString::fromLocal8Bit(std::strerror(EIO)));
    QCOMPARE(install.start(), QString());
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
