// Every store's save that does not reach the disk is told once, naming the
// file and why: a full disk (a small file system of the test's own, filled)
// or a folder that cannot be written; a later save that succeeds is told
// again when it fails again.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

#include "corefixtures.h"
#include "coretestsupport.h"
#include "csqlconnections.h"
#include "inisave.h"
#include "owndisk.h"
#include "savefailure.h"
#include "storekinds.h"
#include "zwritefault.h"

// QFETCH and addColumn carry SaveFailureCause through QVariant, which needs the type known to Qt's
// meta-type system. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(SaveFailureCause)

namespace {

// Collects what the save code reports while the object lives. The lambda holds this, so the object
// has to stay where it was built. The destructor takes the notifier out again, because a failure
// told after that would write into a list that is gone.
struct Told {
  QList<SaveFailure> failures;
  Told() {
    SetSaveFailureNotifier([this](const SaveFailure &f) { failures << f; });
  }
  ~Told() { SetSaveFailureNotifier(nullptr); }
};

}  // namespace

class TestSaveFailure : public QObject {
  Q_OBJECT

 private slots:
  // Each row pairs an errno value with the cause it must be told as. Quota and file-size limits
  // count as a full disk, and ENOTDIR counts as not writable, which the folder-below-a-file rows
  // further down rely on.
  void causeOfAFailure_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<SaveFailureCause>("cause");
    QTest::newRow("no space") << ENOSPC << SaveFailureCause::DiskFull;
    QTest::newRow("quota") << EDQUOT << SaveFailureCause::DiskFull;
    QTest::newRow("file too large") << EFBIG << SaveFailureCause::DiskFull;
    QTest::newRow("read-only file system") << EROFS << SaveFailureCause::NotWritable;
    QTest::newRow("no permission") << EACCES << SaveFailureCause::NotWritable;
    QTest::newRow("a file where a folder should be") << ENOTDIR << SaveFailureCause::NotWritable;
    // Error 0 stands for a save that failed without an errno. The temporary folder is writable and
    // has room, so neither of the two specific causes applies and Other is left.
    QTest::newRow("unknown, writable folder") << 0 << SaveFailureCause::Other;
  }
  void causeOfAFailure() {
    QFETCH(int, error);
    QFETCH(SaveFailureCause, cause);
    QTemporaryDir dir;
    QCOMPARE(ClassifySaveFailure(dir.filePath("store.xml"), error), cause);
  }

  // A store's save, a database and a recording judge a disk alike: with
  // some room left, but less than any of them needs, each calls it full.
  void aNearlyFullDiskIsFullForEveryWriter() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // Declared after dir and so destroyed before it, while the folder it is mounted on still
    // exists.
    OwnDisk disk(folder, 4096);
    if (!disk.mounted()) QSKIP("this process may not mount a file system of its own");
    // The disk is filled first and then handed back exactly 512 KiB by shortening the filler, so
    // the free room is a known small amount instead of nothing at all. A plain out-of-space write
    // would not show whether the three checks share a threshold.
    QVERIFY(disk.fill());
    // Half a MiB given back.
    QVERIFY(QFile::resize(folder + QStringLiteral("/filler"),
                          QFileInfo(folder + QStringLiteral("/filler")).size() - 512 * 1024));
    QCOMPARE(zplatform::folderWriteFault(folder), zplatform::WriteFault::NoSpace);
    // No errno is given here, so the answer has to come from the room left in the folder.
    QCOMPARE(ClassifySaveFailure(folder + QStringLiteral("/data.xml"), 0),
             SaveFailureCause::DiskFull);
    // Even an errno that does not speak of space is told as a full disk while the room is this
    // small: the state of the folder outweighs the EIO.
    QCOMPARE(ClassifySaveFailure(folder + QStringLiteral("/data.xml"), EIO),
             SaveFailureCause::DiskFull);
    QCOMPARE(DiagnoseDatabaseFault(folder + QStringLiteral("/ProcessInfo.db")),
             DatabaseFault::DiskFull);
    // With room again, none of them is full.
    disk.unfill();
    QCOMPARE(zplatform::folderWriteFault(folder), zplatform::WriteFault::None);
    QCOMPARE(ClassifySaveFailure(folder + QStringLiteral("/data.xml"), 0), SaveFailureCause::Other);
    // Nothing in this test creates ProcessInfo.db, so once there is room the diagnosis falls
    // through to CannotOpen and not to a healthy database.
    QCOMPARE(DiagnoseDatabaseFault(folder + QStringLiteral("/ProcessInfo.db")),
             DatabaseFault::CannotOpen);
  }

  // Makes two rows for each store kind. The row carries the index into storeKinds(), a plain int
  // that QFETCH can handle, and the test looks the store up again by it.
  void everyStoreTellsItsFailedSaveOnce_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("full");
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k) {
      QTest::addRow("%s full disk", coretest::storeKinds()[k].file) << k << true;
      QTest::addRow("%s folder below a file", coretest::storeKinds()[k].file) << k << false;
    }
  }
  void everyStoreTellsItsFailedSaveOnce() {
    QFETCH(int, kind);
    QFETCH(bool, full);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    // Stays empty in the folder-below-a-file rows. It is declared after dir so that the disk goes
    // before the temporary folder that holds its mount point.
    std::unique_ptr<OwnDisk> disk;
    if (full) {
      disk = std::make_unique<OwnDisk>(folder, 64);
      if (!disk->mounted()) QSKIP("this process may not mount a file system of its own");
    } else {
      // "plain" is an ordinary file, and the target is placed below it as plain/<store file>. No
      // path can pass through a file, so the save fails whatever the user's rights are, even for
      // root, whom a read-only folder mode would not stop.
      QVERIFY(coretest::writeAll(dir.filePath(QStringLiteral("plain")), "x"));
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(store.file);
    QVERIFY(coretest::writeAll(path, fileText(coreFixture(QLatin1String(store.fixture)))));
    const QString target = full ? path : dir.filePath(QStringLiteral("plain/")) + store.file;
    // The fixture has to be on the disk before it is filled; afterwards there would be no room to
    // put it there, and the check that the old store survived would have nothing to compare.
    if (full) QVERIFY(disk->fill());

    Told told;
    int saveRc = 0;
    // The load's own result is ignored: below "plain" there is no file to load, and only the
    // save's code matters to this test.
    store.loadAndSave(QFile::encodeName(full ? path : target), &saveRc);
    QVERIFY(saveRc != 0);
    QCOMPARE(told.failures.size(), 1);
    QCOMPARE(told.failures.first().path, target);
    QCOMPARE(told.failures.first().cause,
             full ? SaveFailureCause::DiskFull : SaveFailureCause::NotWritable);
    // The store as it was is still there, whole.
    if (full) QCOMPARE(fileText(path), fileText(coreFixture(QLatin1String(store.fixture))));
    // A saver that tries again is not told again...
    store.loadAndSave(QFile::encodeName(target), &saveRc);
    // Still 1 after a second failed save of the same store: the repeat returned its error but told
    // nobody.
    QCOMPARE(told.failures.size(), 1);
    // The path below a file cannot be made to work by freeing space, so the success that re-arms
    // the telling can be staged only on the full disk.
    if (!full) return;
    // ...until a save got through and failed once more.
    disk->unfill();
    // The count goes 1 after the first failure, 1 after the repeat, no change for this success,
    // then 2 for the failure after it. Without the success in between it would stay at 1.
    store.loadAndSave(QFile::encodeName(path), &saveRc);
    QCOMPARE(saveRc, 0);
    QVERIFY(disk->fill());
    store.loadAndSave(QFile::encodeName(path), &saveRc);
    QVERIFY(saveRc != 0);
    QCOMPARE(told.failures.size(), 2);
  }

  void settingsFileTellsItsFailedSave_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("full disk") << true;
    QTest::newRow("folder below a file") << false;
  }
  void settingsFileTellsItsFailedSave() {
    QFETCH(bool, full);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(folder));
    QString path = folder + QStringLiteral("/Config.ini");
    std::unique_ptr<OwnDisk> disk;
    if (full) {
      disk = std::make_unique<OwnDisk>(folder, 64);
      if (!disk->mounted()) QSKIP("this process may not mount a file system of its own");
      QVERIFY(coretest::writeAll(path, "[Basic]\nLanguage=English\n"));
      // Filled after Config.ini is written, so the save starts from a readable settings file and
      // fails for want of room alone.
      QVERIFY(disk->fill());
    } else {
      QVERIFY(coretest::writeAll(dir.filePath(QStringLiteral("plain")), "x"));
      path = dir.filePath(QStringLiteral("plain/Config.ini"));
    }
    Told told;
    // The 8192-character title makes the new file larger than 8 KiB, so the save needs space that
    // the filled disk does not have. In the other row the path itself stops it, whatever the size.
    QVERIFY(!SaveIniAtomic(path, [](QSettings &ini) {
      ini.setValue(QStringLiteral("Basic/Title"), QString(8192, QLatin1Char('t')));
    }));
    QCOMPARE(told.failures.size(), 1);
    QCOMPARE(told.failures.first().path, path);
    QCOMPARE(told.failures.first().cause,
             full ? SaveFailureCause::DiskFull : SaveFailureCause::NotWritable);
  }
};

QTEST_MAIN(TestSaveFailure)
#include "tst_savefailure.moc"
