// Record-index database: overlap search, table choice, pruning of missing
// files, and the clean-up against a fake disk-space source.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "cstorageinfodb.h"
#include "damageddatabase.h"
#include "owndisk.h"
#include "savefailure.h"

namespace {
RecordFileInfo entry(int dev, int channel, int type, bool picture, int start, int end,
                     const QString &path, int size = 10) {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.deviceId = dev;
  e.channel = static_cast<uint8_t>(channel);
  e.recordType = static_cast<uint8_t>(type);
  e.pictureFlag = picture ? 1 : 0;
  e.startTime = start;
  e.endTime = end;
  const QByteArray utf8 = path.toUtf8();
  recordindex::SetEntryPath(e, utf8.constData(), static_cast<size_t>(utf8.size()));
  e.fileSize = size;
  std::strcpy(e.address, "127.0.1.9");
  return e;
}

RecordQueryCond query(int dev, int channel, int type, bool picture, int start, int end,
                      int max = 20) {
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.deviceId = dev;
  c.channel = channel;
  c.recordKind = type;
  c.pictureFlag = picture ? 1 : 0;
  c.startTime = start;
  c.endTime = end;
  c.maxEntries = max;
  return c;
}

int modeOf(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

bool touch(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A fake disk: its free space grows by one MiB per file removed from the
// folder it watches.
struct FakeDisk {
  QString folder;
  int files = 0;
  std::atomic<int> queries{0};
  int64_t freeMiB() {
    ++queries;
    const int left = QDir(folder).entryList(QDir::Files).size();
    return files - left;
  }
};

// Rows of a table as another program reads the file.
int rowsOnDisk(const QString &file, const QString &table) {
  int rows = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reader");
    db.setDatabaseName(file);
    QSqlQuery q(db);
    if (db.open() && q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next())
      rows = q.value(0).toInt();
  }
  QSqlDatabase::removeDatabase("reader");
  return rows;
}

// Holds the file as another program's sqlite3 does with "BEGIN EXCLUSIVE":
// writers wait, readers read.
struct Holder {
  QSqlDatabase db;
  explicit Holder(const QString &file) {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
    db.setDatabaseName(file);
    held = db.open() && QSqlQuery(db).exec("BEGIN EXCLUSIVE");
  }
  ~Holder() { release(); }
  void release() {
    if (!db.isValid()) return;
    if (held) QSqlQuery(db).exec("ROLLBACK");
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
  }
  bool held = false;
};

struct Harness {
  QTemporaryDir dir;
  FakeDisk disk;
  int minimum = 1;
  std::unique_ptr<CStorageInfoDb> db;

  explicit Harness(bool fakeDisk = true) {
    disk.folder = dir.path() + "/rec";
    QDir().mkpath(disk.folder);
    CStorageInfoDb::Hooks hooks;
    hooks.manualRecordPath = [this] { return disk.folder; };
    hooks.miniLimitSpaceMiB = [this] { return minimum; };
    if (fakeDisk) hooks.freeSpaceMiB = [this](const QString &) { return disk.freeMiB(); };
    // Drive of a path: the folder directly below the temporary folder.
    hooks.driveOfPath = [this](const QString &path) {
      return QDir(dir.path()).relativeFilePath(path).section(QLatin1Char('/'), 0, 0);
    };
    db.reset(new CStorageInfoDb(dir.path(), hooks));
  }
  QString file(const QString &name) { return disk.folder + "/" + name; }
  int rows(const QString &table) {
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("StoryageInfo")));
    if (!q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) || !q.next()) return -1;
    return q.value(0).toInt();
  }
};
}  // namespace

class TestStorageInfoDb : public QObject {
  Q_OBJECT
 private slots:
  void searchFindsOverlappingSpans_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("found");
    // The indexed entry spans 100..200.
    QTest::newRow("before") << 50 << 99 << false;
    QTest::newRow("touches the start") << 50 << 100 << true;
    QTest::newRow("inside") << 120 << 150 << true;
    QTest::newRow("covers") << 0 << 1000 << true;
    QTest::newRow("touches the end") << 200 << 300 << true;
    QTest::newRow("after") << 201 << 300 << false;
  }
  void searchFindsOverlappingSpans() {
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(bool, found);
    Harness h;
    QVERIFY(touch(h.file("a.h264")));
    QVERIFY(h.db->AddRecord(entry(3, 2, 4, false, 100, 200, h.file("a.h264"), 77)));
    RecordFileInfo out[4];
    std::memset(out, 0, sizeof out);
    const int count = h.db->QueryRecords(query(3, 2, 4, false, start, end), out, 4);
    QCOMPARE(count, found ? 1 : 0);
    if (found) {
      QCOMPARE(out[0].deviceId, 3);
      QCOMPARE(int(out[0].localFlag), 1);
      QCOMPARE(int(out[0].pictureFlag), 0);
      QCOMPARE(int(out[0].recordType), 4);
      QCOMPARE(int(out[0].channel), 2);
      QCOMPARE(out[0].startTime, 100);
      QCOMPARE(out[0].endTime, 200);
      QCOMPARE(out[0].fileSize, 77);
      QCOMPARE(QString::fromUtf8(recordindex::EntryPath(out[0])), h.file("a.h264"));
      QCOMPARE(out[0].address[0], '\0');  // the address is not read back
    }
  }

  void searchMatchesDeviceChannelAndType_data() {
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("count");
    QTest::newRow("match") << 3 << 2 << 1;
    QTest::newRow("other device") << 4 << 2 << 0;
    QTest::newRow("other channel") << 3 << 1 << 0;
  }
  void searchMatchesDeviceChannelAndType() {
    QFETCH(int, dev);
    QFETCH(int, channel);
    QFETCH(int, count);
    Harness h;
    QVERIFY(touch(h.file("a.h264")));
    QVERIFY(h.db->AddRecord(entry(3, 2, 4, false, 100, 200, h.file("a.h264"))));
    RecordFileInfo out[2];
    QCOMPARE(h.db->QueryRecords(query(dev, channel, 4, false, 0, 500), out, 2), count);
  }

  void tableFollowsPictureFlagAndType_data() {
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("table");
    QTest::newRow("manual") << false << 4 << "ManualRecord";
    QTest::newRow("other type") << false << 1 << "TimeRecord";
    QTest::newRow("picture, type 4") << true << 4 << "Picture";
    QTest::newRow("picture, type 11") << true << 11 << "Picture";
  }
  void tableFollowsPictureFlagAndType() {
    QFETCH(bool, picture);
    QFETCH(int, type);
    QFETCH(QString, table);
    QCOMPARE(CStorageInfoDb::TableName(CStorageInfoDb::TableFor(picture, type)), table);
  }

  void picturesAreIndexedApartAndCarryTheQueryFlag() {
    Harness h;
    QVERIFY(touch(h.file("p.jpg")));
    QVERIFY(h.db->AddRecord(entry(1, 0, 11, true, 500, 500, h.file("p.jpg"))));
    QCOMPARE(h.rows("Picture"), 1);
    QCOMPARE(h.rows("ManualRecord"), 0);
    RecordFileInfo out[2];
    QCOMPARE(h.db->QueryRecords(query(1, 0, 11, true, 400, 600), out, 2), 1);
    QCOMPARE(int(out[0].pictureFlag), 1);
    QCOMPARE(int(out[0].recordType), 11);
  }

  void theIndexAndItsJournalAreOwnerOnly_data() {
    QTest::addColumn<bool>("looseBefore");
    QTest::newRow("fresh tree") << false;
    QTest::newRow("world-readable files of an older run") << true;
  }

  void theIndexAndItsJournalAreOwnerOnly() {
    QFETCH(bool, looseBefore);
    QTemporaryDir dir;
    const QString db = dir.path() + "/StoryageInfo.db";
    if (looseBefore) {
      { CStorageInfoDb earlier(dir.path(), CStorageInfoDb::Hooks()); }
      QVERIFY(QFile::exists(db));
      QVERIFY(::chmod(QFile::encodeName(db).constData(), 0644) == 0);
    }
    {
      CStorageInfoDb index(dir.path(), CStorageInfoDb::Hooks());
      QVERIFY(touch(dir.path() + "/a.h264"));
      QVERIFY(index.AddRecord(entry(1, 0, 11, true, 100, 100, dir.path() + "/a.h264")));
      QVERIFY(QFile::exists(db + "-wal"));
      for (const char *suffix : {"", "-wal", "-shm"}) QCOMPARE(modeOf(db + suffix), 0600);
    }
  }

  // An index SQLite cannot open or read through is kept aside as it was and
  // a new one made, so new recordings and snapshots are indexed and found;
  // an empty file is SQLite's own new database and is used as it is.
  void damagedIndexGoesAsideForANewOne_data() {
    QTest::addColumn<QString>("damage");
    for (const QString &damage : databaseDamages()) QTest::newRow(qPrintable(damage)) << damage;
  }
  void damagedIndexGoesAsideForANewOne() {
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const QString file = dir.path() + "/StoryageInfo.db";
    QVERIFY(putDamagedDatabase(file, damage));
    const QByteArray bytes = fileText(file);
    CStorageInfoDb index(dir.path(), CStorageInfoDb::Hooks());
    const QString clip = dir.path() + "/clip.h264";
    const QString picture = dir.path() + "/snap.jpg";
    QVERIFY(touch(clip) && touch(picture));
    QVERIFY2(index.AddRecord(entry(2, 1, 4, false, 100, 200, clip)), "a new recording not indexed");
    QVERIFY2(index.AddRecord(entry(2, 1, 11, true, 150, 150, picture)), "a snapshot not indexed");
    RecordFileInfo out[2];
    QCOMPARE(index.QueryRecords(query(2, 1, 4, false, 0, 1000), out, 2), 1);
    QCOMPARE(index.QueryRecords(query(2, 1, 11, true, 0, 1000), out, 2), 1);
    QVERIFY(QFileInfo(file).isFile());
    const bool kept = damage != QLatin1String("empty");
    QVERIFY2(entryPresent(file + ".bad") == kept,
             kept ? "the damaged index was not kept aside" : "an empty index was kept aside");
    if (kept) QVERIFY2(keptAsItWas(file + ".bad", damage, bytes), "the kept copy changed");
    QCOMPARE(index.KeptAside(), kept ? file + ".bad" : QString());
  }

  // A write into a missing "TimeRecord" still fails; a search makes the
  // table and finds nothing, instead of failing like a broken index.
  void searchWithoutTimeRecordTableMakesIt() {
    Harness h;
    RecordFileInfo out[2];
    QVERIFY(touch(h.file("t.h264")));
    QVERIFY(!h.db->AddRecord(entry(1, 0, 1, false, 0, 10, h.file("t.h264"))));
    QCOMPARE(h.db->QueryRecords(query(1, 0, 1, false, 0, 10), out, 2), 0);
    QVERIFY(h.db->AddRecord(entry(1, 0, 1, false, 0, 10, h.file("t.h264"))));
    QCOMPARE(h.db->QueryRecords(query(1, 0, 1, false, 0, 10), out, 2), 1);
  }

  void timeRecordWorksWhenTheTableExists() {
    Harness h;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("StoryageInfo")));
    QVERIFY(
        q.exec("CREATE TABLE TimeRecord (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER "
               "NOT NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime "
               "INTEGER NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, "
               "filesize INTEGER NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath "
               "VARCHAR(256) NOT NULL)"));
    QVERIFY(touch(h.file("t.h264")));
    QVERIFY(h.db->AddRecord(entry(1, 0, 1, false, 0, 10, h.file("t.h264"))));
    RecordFileInfo out[2];
    QCOMPARE(h.db->QueryRecords(query(1, 0, 1, false, 0, 10), out, 2), 1);
  }

  void missingFilesArePrunedAndNotReturned() {
    Harness h;
    for (const char *name : {"a.h264", "b.h264", "c.h264"}) {
      QVERIFY(touch(h.file(name)));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 0, 10, h.file(name))));
    }
    QVERIFY(QFile::remove(h.file("b.h264")));
    RecordFileInfo out[3];
    QCOMPARE(h.db->QueryRecords(query(1, 0, 4, false, 0, 10), out, 3), 2);
    QCOMPARE(QString::fromUtf8(recordindex::EntryPath(out[0])), h.file("a.h264"));
    QCOMPARE(QString::fromUtf8(recordindex::EntryPath(out[1])), h.file("c.h264"));
    QCOMPARE(h.rows("ManualRecord"), 2);
  }

  void capacityBoundsTheCopies() {
    Harness h;
    for (int i = 0; i < 5; ++i) {
      const QString name = h.file(QString::number(i));
      QVERIFY(touch(name));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 0, 10, name)));
    }
    RecordFileInfo out[3];
    std::memset(out, 0x5a, sizeof out);
    QCOMPARE(h.db->QueryRecords(query(1, 0, 4, false, 0, 10, 5), out, 2), 2);
    QCOMPARE(int(static_cast<unsigned char>(recordindex::EntryPath(out[2])[0])), 0x5a);
  }

  void quotesInPathsAndAddressesAreStored() {
    Harness h;
    const QString path = h.file("it's \"cam\".h264");
    QVERIFY(touch(path));
    RecordFileInfo e = entry(1, 0, 4, false, 0, 10, path);
    std::strcpy(e.address, "o'clock\"");
    QVERIFY(h.db->AddRecord(e));
    RecordFileInfo out[1];
    QCOMPARE(h.db->QueryRecords(query(1, 0, 4, false, 0, 10), out, 1), 1);
    QCOMPARE(QString::fromUtf8(recordindex::EntryPath(out[0])), path);
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("StoryageInfo")));
    QVERIFY(q.exec("SELECT ip, fileDriver FROM ManualRecord") && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("o'clock\""));
    QCOMPARE(q.value(1).toString(), QStringLiteral("rec"));
  }

  // A path longer than the entry's field is stored and found whole, and
  // two that share their first 255 bytes stay two.
  void pathsAreStoredAndFoundWhole_data() {
    QTest::addColumn<QStringList>("names");  // below the index's folder
    QTest::newRow("a short path") << QStringList{QStringLiteral("short.h264")};
    QTest::newRow("a name of 245 characters")
        << QStringList{QString(240, QLatin1Char('n')) + QStringLiteral(".h264")};
    const QString alike =
        QString(200, QLatin1Char('d')) + QLatin1Char('/') + QString(100, QLatin1Char('n'));
    QTest::newRow("two paths alike in their first 255 bytes")
        << QStringList{alike + QStringLiteral("a.h264"), alike + QStringLiteral("b.h264")};
  }
  void pathsAreStoredAndFoundWhole() {
    QFETCH(QStringList, names);
    Harness h;
    QStringList paths;
    for (const QString &name : names) {
      const QString path = h.file(name);
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      QVERIFY(touch(path));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 0, 10, path)));
      paths << path;
    }
    RecordFileInfo out[4];
    QCOMPARE(h.db->QueryRecords(query(1, 0, 4, false, 0, 10), out, 4), paths.size());
    QStringList found;
    for (int i = 0; i < paths.size(); ++i)
      found << QString::fromUtf8(recordindex::WholeEntryPath(out[i]));
    found.sort();
    QCOMPARE(found, paths);
  }

  void cleanupRemovesTheOldestUntilTheMinimumHolds() {
    Harness h;
    constexpr int kFiles = 25;
    for (int i = 0; i < kFiles; ++i) {
      const QString name = h.file(QStringLiteral("%1.h264").arg(i, 2, 10, QLatin1Char('0')));
      QVERIFY(touch(name));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, i, i + 1, name)));
    }
    h.disk.files = kFiles;
    h.minimum = 15;  // ten files a pass: the second pass frees enough
    h.db->RequestCleanup(true, true);
    QVERIFY(!h.db->isRunning());
    const QStringList left = QDir(h.disk.folder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(left, QStringList({"20.h264", "21.h264", "22.h264", "23.h264", "24.h264"}));
    QCOMPARE(h.rows("ManualRecord"), 5);
  }

  void cleanupStopsAtOnceWhenSpaceIsEnough() {
    Harness h;
    for (int i = 0; i < 12; ++i) {
      const QString name = h.file(QString::number(i));
      QVERIFY(touch(name));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, i, i, name)));
    }
    h.disk.files = 12;
    h.minimum = 0;  // taken as 1 MiB
    h.db->RequestCleanup(false, true);
    QCOMPARE(h.rows("ManualRecord"), 2);  // one pass of ten
  }

  void cleanupWithNothingIndexedEndsAfterOnePass() {
    Harness h;
    h.db->RequestCleanup(true, true);
    QVERIFY(!h.db->isRunning());
    QCOMPARE(h.disk.queries.load(), 0);
  }

  void cleanupEndsWhenFilesCannotBeRemoved() {
    Harness h;
    // Twelve entries whose "files" are folders with content: removal fails.
    for (int i = 0; i < 12; ++i) {
      const QString stuck = h.file(QStringLiteral("stuck%1").arg(i, 2, 10, QLatin1Char('0')));
      QVERIFY(QDir().mkpath(stuck + "/inner"));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, i, i, stuck)));
    }
    for (int i = 0; i < 3; ++i) {
      const QString name = h.file(QStringLiteral("free%1").arg(i));
      QVERIFY(touch(name));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 100 + i, 100 + i, name)));
    }
    h.disk.files = 1000;  // never enough: only the index can end the run
    h.minimum = 5000;
    h.db->RequestCleanup(true, true);
    QVERIFY(!h.db->isRunning());
    QCOMPARE(QDir(h.disk.folder).entryList(QDir::Files).size(), 0);  // reached past the stuck
    QCOMPARE(h.rows("ManualRecord"), 12);
    // A later request runs and ends again.
    h.db->RequestCleanup(false, true);
    QVERIFY(!h.db->isRunning());
    QCOMPARE(h.rows("ManualRecord"), 12);
  }

  void cleanupKeepsOtherDrives() {
    Harness h;
    QVERIFY(QDir().mkpath(h.dir.path() + "/other"));
    const QString elsewhere = h.dir.path() + "/other/x.h264";
    QVERIFY(touch(elsewhere));
    QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 0, 1, elsewhere)));
    QVERIFY(touch(h.file("y.h264")));
    QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 2, 3, h.file("y.h264"))));
    h.disk.files = 1;
    h.minimum = 100;
    h.db->RequestCleanup(true, true);
    QVERIFY(QFile::exists(elsewhere));
    QVERIFY(!QFile::exists(h.file("y.h264")));
    QCOMPARE(h.rows("ManualRecord"), 1);
  }

  void theRealDiskSourceIsUsedByDefault() {
    Harness h(false);
    QVERIFY(touch(h.file("z.h264")));
    QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, 0, 1, h.file("z.h264"))));
    h.minimum = 1;  // any test machine has more than a MiB free
    h.db->RequestCleanup(true, true);
    QVERIFY(!QFile::exists(h.file("z.h264")));  // one pass, then enough room
  }

  // Entries that another program's lock holds back are written in order
  // once it goes: the next search finds them, or the close writes them.
  void entriesHeldBackByALockAreWrittenLater_data() {
    QTest::addColumn<bool>("atTheClose");
    QTest::newRow("by the next search") << false;
    QTest::newRow("at the close") << true;
  }
  void entriesHeldBackByALockAreWrittenLater() {
    QFETCH(bool, atTheClose);
    Harness h;
    const QString file = h.dir.path() + "/StoryageInfo.db";
    QVERIFY(touch(h.file("a.h264")));
    QVERIFY(touch(h.file("p.jpg")));
    {
      Holder holder(file);
      QVERIFY(holder.held);
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("entries are held"));
      QVERIFY(!h.db->AddRecord(entry(3, 2, 4, false, 100, 200, h.file("a.h264"))));
      QVERIFY(!h.db->AddRecord(entry(3, 2, 11, true, 150, 150, h.file("p.jpg"))));
      QCOMPARE(h.db->HeldRows(), 2);
    }
    if (atTheClose) {
      h.db->CloseDatabase();
      QCOMPARE(rowsOnDisk(file, "ManualRecord"), 1);
      QCOMPARE(rowsOnDisk(file, "Picture"), 1);
    } else {
      RecordFileInfo out[2];
      QCOMPARE(h.db->QueryRecords(query(3, 2, 4, false, 0, 300), out, 2), 1);
      QCOMPARE(QString::fromUtf8(recordindex::WholeEntryPath(out[0])), h.file("a.h264"));
      QCOMPARE(h.db->QueryRecords(query(3, 2, 11, true, 0, 300), out, 2), 1);
    }
    QCOMPARE(h.db->HeldRows(), 0);
  }

  // The start and the searches run on the window's thread: a statement
  // waits only briefly for another program's lock, yet waits (a writer of
  // this process may be between two steps).
  void aLockIsWaitedForOnlyBriefly() {
    Harness h;
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("StoryageInfo")));
    QVERIFY(q.exec("PRAGMA busy_timeout") && q.next());
    QVERIFY2(q.value(0).toInt() > 0 && q.value(0).toInt() <= 250,
             qPrintable(QStringLiteral("waits %1 ms").arg(q.value(0).toInt())));
  }

  // Entries a lock still holds at the close are lost with the program: that
  // is logged and told, naming the file.
  void entriesStillHeldAtTheCloseAreTold() {
    Harness h;
    const QString file = h.dir.path() + "/StoryageInfo.db";
    QVERIFY(touch(h.file("a.h264")));
    Holder holder(file);
    QVERIFY(holder.held);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("entries are held"));
    h.db->AddRecord(entry(3, 2, 4, false, 100, 200, h.file("a.h264")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("1 record index entries could not be written:.*" +
                                            QRegularExpression::escape(file)));
    QList<SaveFailure> told;
    SetSaveFailureNotifier([&told](const SaveFailure &failure) { told << failure; });
    h.db->CloseDatabase();
    SetSaveFailureNotifier(nullptr);
    // The operator's notice of the close names the file and the entries lost.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().path, file);
    QCOMPARE(told.first().lostRows, 1);
  }

  // An index on a read-only file system is told as not writable, whether
  // or not the last run left its journals beside it, and stays as it was.
  void indexOnAReadOnlyFolderIsToldNotWritable_data() {
    QTest::addColumn<bool>("journals");
    QTest::newRow("alone") << false;
    QTest::newRow("journals beside") << true;
  }
  void indexOnAReadOnlyFolderIsToldNotWritable() {
    QFETCH(bool, journals);
    QTemporaryDir seed;
    const QString seedFile = seed.path() + "/StoryageInfo.db";
    QTemporaryDir dir;
    const QString disk = dir.path() + "/disk";
    QVERIFY(QDir().mkpath(disk));
    OwnDisk small(disk, 4096);
    if (!small.mounted()) QSKIP("this process may not mount a file system of its own");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "seed");
      db.setDatabaseName(seedFile);
      QVERIFY(db.open());
      QSqlQuery q(db);
      QVERIFY(q.exec("PRAGMA journal_mode=WAL"));
      QVERIFY(
          q.exec("CREATE TABLE ManualRecord (id INTEGER PRIMARY KEY AUTOINCREMENT,devID "
                 "INTEGER NOT NULL,ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL,"
                 "startTime INTEGER NOT NULL,endTime INTEGER NOT NULL,recordType INTEGER NOT "
                 "NULL,fileSize INTEGER NOT NULL,fileDriver VARCHAR(256) NOT NULL,filePath "
                 "VARCHAR(256) NOT NULL)"));
      // Copied while it is open: the journals are there as a run leaves them.
      for (const char *suffix : {"", "-wal", "-shm"}) {
        if (!journals && *suffix) continue;
        QVERIFY(QFile::copy(seedFile + suffix, disk + "/StoryageInfo.db" + suffix));
      }
      db.close();
    }
    QSqlDatabase::removeDatabase("seed");
    QVERIFY(small.setReadOnly(true));
    const QByteArray before = fileText(disk + "/StoryageInfo.db");
    {
      CStorageInfoDb db(disk, CStorageInfoDb::Hooks());
      QCOMPARE(db.Fault(), DatabaseFault::NotWritable);
      QVERIFY(db.KeptAside().isEmpty());
    }
    QCOMPARE(fileText(disk + "/StoryageInfo.db"), before);
  }

  // A write that fails for a cause of its own (no such table) is not held.
  void entryFailingOfItsOwnIsNotHeld() {
    Harness h;
    QVERIFY(touch(h.file("t.h264")));
    QVERIFY(!h.db->AddRecord(entry(1, 0, 1, false, 0, 10, h.file("t.h264"))));
    QCOMPARE(h.db->HeldRows(), 0);
  }

  // A page of the index that cannot be read part-way through the rows fails
  // the search: a cut list is never given as all there is.
  void readErrorPartWayFailsTheSearch() {
    constexpr int kEntries = 300;
    Harness h;
    for (int i = 0; i < kEntries; ++i) {
      const QString path = h.file(QStringLiteral("%1-%2.h264").arg(i).arg(QString(80, 'r')));
      QVERIFY(touch(path));
      QVERIFY(h.db->AddRecord(entry(3, 2, 4, false, 100 + i, 200 + i, path)));
    }
    h.db->CloseDatabase();
    QVERIFY(damageLastPage(h.dir.path() + "/StoryageInfo.db"));
    std::vector<RecordFileInfo> out(kEntries);
    QCOMPARE(h.db->QueryRecords(query(3, 2, 4, false, 0, 1000, kEntries), out.data(), kEntries),
             -1);
  }

  void cleanupLeavesTheFilesWhenTheIndexFailsPartWay_data() {
    QTest::addColumn<bool>("kind");
    QTest::newRow("ten a pass") << false;
    QTest::newRow("fifty a pass") << true;
  }
  // A list of old files that a damaged page cuts short is no list to remove
  // files by: every file stays, though the pages before the damage read.
  void cleanupLeavesTheFilesWhenTheIndexFailsPartWay() {
    QFETCH(bool, kind);
    constexpr int kEntries = 10;  // within one pass of either kind
    Harness h;
    // Paths this long put two rows on a page: the damaged last page holds
    // only the last rows, so the first ones are read before it.
    QString folder = h.disk.folder;
    for (int i = 0; i < 7; ++i) folder += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(folder));
    QStringList paths;
    for (int i = 0; i < kEntries; ++i) {
      paths << folder + QStringLiteral("/%1.h264").arg(i);
      QVERIFY(touch(paths.last()));
      QVERIFY(h.db->AddRecord(entry(1, 0, 4, false, i, i + 1, paths.last())));
    }
    h.db->CloseDatabase();
    QVERIFY(damageLastPage(h.dir.path() + "/StoryageInfo.db"));
    h.disk.files = kEntries;
    h.minimum = 5000;  // never enough room: only the index can end the run
    h.db->RequestCleanup(kind, true);
    QVERIFY(!h.db->isRunning());
    for (const QString &path : paths) QVERIFY2(QFile::exists(path), qPrintable(path));
  }

  void missingUserFolderLeavesSearchesFailingSoftly() {
    CStorageInfoDb db{QString(), CStorageInfoDb::Hooks()};
    RecordFileInfo out[1];
    // A private temporary database: the tables exist, nothing is found.
    QCOMPARE(db.QueryRecords(query(1, 0, 4, false, 0, 10), out, 1), 0);
  }
};

QTEST_MAIN(TestStorageInfoDb)
#include "tst_storageinfodb.moc"
