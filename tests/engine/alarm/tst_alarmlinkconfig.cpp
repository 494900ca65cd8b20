// The alarm linkage store: alarmlink.xml read and written byte for byte,
// the load's edge cases, the atomic save with a broken file kept aside, the
// target walk, and the data manager's seam (loaded at login, saved on
// request, asked for sources).
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "alarmlinktestutil.h"
#include "calarmlinkconfig.h"
#include "cdatamanager.h"
#include "zxmlstorecodes.h"

namespace {

// ZORV_FIXTURE_DIR has to be a string literal: the preprocessor leaves it next to the path text
// and the two are joined at compile time.
QString fixture(const char *name) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/engine/alarmlink/") + QLatin1String(name);
}

// An unopenable file reads as an empty array, just like an empty one, so the tests check the
// result of the save or write before they compare contents.
QByteArray readAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the whole array was accepted. The file closes when `f` goes out of scope, so the
// bytes are on disk before the caller lets a store load them.
bool writeAll(const QString &path, const QByteArray &data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// The returned array is a temporary that lives to the end of the calling expression, long enough
// for one Load or Save; a pointer into it must not be kept.
QByteArray path8(const QString &path) { return path.toUtf8(); }

}  // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in `_data` supplies
// the rows for the slot it is named after. Tests build their own stores and temporary folders, so
// none relies on what an earlier one left.
class TstAlarmLinkConfig : public QObject {
  Q_OBJECT
 private slots:
  void loadThenSaveIsByteStable() {
    QTemporaryDir dir;
    CAlarmLinkConfig store;
    QCOMPARE(store.Load(path8(fixture("roundtrip.xml"))), 0);
    const QString out = dir.filePath("alarmlink.xml");
    QCOMPARE(store.Save(path8(out)), 0);
    QCOMPARE(readAll(out), readAll(fixture("roundtrip.xml")));

    // What was read is what the file says, values beyond 16 bits included.
    AlarmLinkSource *source = store.Find(10, 0, 0);
    // QVERIFY returns from the test on failure, so a missing source ends it here instead of being
    // dereferenced below.
    QVERIFY(source);
    AlarmLinkKind *motion = source->FindKind(1);
    QVERIFY(motion);
    QCOMPARE(motion->TargetCount(), 2);
    AlarmLinkTarget t;
    QCOMPARE(motion->FindTarget(2, 3, &t), 0);
    // 4294967295 is 2^32 - 1. The cast makes the check independent of the field's signedness: a
    // signed 32-bit field would hold -1 and still compare equal.
    QCOMPARE(uint32_t(t.Decoder), 4294967295u);
    QCOMPARE(int(t.Prepoint), 5);
    QVERIFY(store.HasSource(-1, 31, 0));
    QVERIFY(store.HasSource(10, 1, 1));
    // Only the third part of the key differs from the line above, so the channel type takes part
    // in the lookup.
    QVERIFY(!store.HasSource(10, 1, 0));
  }

  void sourcesAreWrittenInKeyTextOrder() {
    QTemporaryDir dir;
    CAlarmLinkConfig store;
    store.CreateSource(2, 0, 0);
    store.CreateSource(10, 0, 0);
    store.CreateSource(2, 0, 1);
    QStringList order;
    // The walk's position is kept in the store, not in the caller, so a second FirstSource would
    // restart a walk already under way.
    for (AlarmLinkSource *s = store.FirstSource(); s; s = store.NextSource())
      order << QString::fromStdString(s->Key());
    // Keys sort as text, not as numbers: "10:0:0" comes before "2:0:0" because '1' is less than
    // '2'. The sources were created as 2, 10, 2, so creation order would fail here.
    QCOMPARE(order, QStringList({"10:0:0", "2:0:0", "2:0:1"}));
    const QString out = dir.filePath("alarmlink.xml");
    QCOMPARE(store.Save(path8(out)), 0);
    const QByteArray text = readAll(out);
    QVERIFY(text.indexOf("DevID=\"10\"") < text.indexOf("DevID=\"2\""));
  }

  void loadEdgeCases_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("later duplicate wins, first record of a type read")
        << "duplicates.xml" << 0 << QStringList({"3:0:0"});
    // A failing load still keeps what it read: 5:0:0 is complete, and 6:2:0 is the source in which
    // reading stopped.
    QTest::newRow("missing attribute keeps what came before")
        << "missing_attribute.xml" << kXmlNoNumber << QStringList({"5:0:0", "6:2:0"});
    // The empty list means that a file that parses but has no root clears the store, source 99
    // included, although the load reports an error.
    QTest::newRow("no root") << "noroot.xml" << kXmlNoRoot << QStringList();
  }
  void loadEdgeCases() {
    QFETCH(QString, file);
    QFETCH(int, result);
    QFETCH(QStringList, keys);
    CAlarmLinkConfig store;
    store.CreateSource(99, 0, 0);  // replaced by what the file holds
    QCOMPARE(store.Load(path8(fixture(file.toUtf8().constData()))), result);
    QStringList found;
    for (AlarmLinkSource *s = store.FirstSource(); s; s = store.NextSource())
      found << QString::fromStdString(s->Key());
    QCOMPARE(found, keys);
  }

  void duplicateElementsDetail() {
    CAlarmLinkConfig store;
    QCOMPARE(store.Load(path8(fixture("duplicates.xml"))), 0);
    AlarmLinkKind *motion = store.Find(3, 0, 0)->FindKind(1);
    QCOMPARE(int(motion->TimeBefore), 20);
    // Two targets in all, together with the two different hits below, fix the list exactly.
    QCOMPARE(motion->TargetCount(), 2);
    QVERIFY(motion->HasTarget(3, 1) && motion->HasTarget(3, 2) && !motion->HasTarget(3, 0));
  }

  void partlyReadSourceKeepsItsEarlierTargets() {
    CAlarmLinkConfig store;
    QCOMPARE(store.Load(path8(fixture("missing_attribute.xml"))), kXmlNoNumber);
    AlarmLinkKind *motion = store.Find(6, 2, 0)->FindKind(1);
    QVERIFY(motion);
    QCOMPARE(motion->TargetCount(), 1);
    QVERIFY(motion->HasTarget(6, 2));
  }

  // Load must find out that a file cannot be read or parsed before it clears anything. The one
  // check at the end covers all the refused calls, since source 1:2:0 would be gone if one of them
  // had emptied the store.
  void unreadableFileLeavesTheStoreAndNullPathIsRefused() {
    CAlarmLinkConfig store;
    store.CreateSource(1, 2, 0);
    QCOMPARE(store.Load(nullptr), kXmlNoPath);
    QCOMPARE(store.Save(nullptr), kXmlNoPath);
    QCOMPARE(store.Load(path8(fixture("broken.xml"))), kXmlFileError);
    QCOMPARE(store.Load("/nonexistent/alarmlink.xml"), kXmlFileError);
    QVERIFY(store.HasSource(1, 2, 0));
  }

  void brokenFileIsKeptAsideBeforeTheNextSave_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("result");
    QTest::newRow("unparsable") << "broken.xml" << kXmlFileError;
    QTest::newRow("no root") << "noroot.xml" << kXmlNoRoot;
    QTest::newRow("missing attribute") << "missing_attribute.xml" << kXmlNoNumber;
  }
  void brokenFileIsKeptAsideBeforeTheNextSave() {
    QFETCH(QString, file);
    QFETCH(int, result);
    QTemporaryDir dir;
    const QString path = dir.filePath("alarmlink.xml");
    const QByteArray original = readAll(fixture(file.toUtf8().constData()));
    // The broken fixture is copied into the temporary folder, because the save replaces the file
    // and puts a `.bad` file beside it.
    QVERIFY(writeAll(path, original));
    CAlarmLinkConfig store;
    QCOMPARE(store.Load(path8(path)), result);
    QCOMPARE(store.Save(path8(path)), 0);
    QCOMPARE(readAll(path + ".bad"), original);
    CAlarmLinkConfig reread;
    // In the "no root" row the store is empty when saved, so a result of 0 here also shows that an
    // empty store is written with a root element.
    QCOMPARE(reread.Load(path8(path)), 0);
    // A second save has nothing more to keep aside.
    QVERIFY(QFile::remove(path + ".bad"));
    QCOMPARE(store.Save(path8(path)), 0);
    QVERIFY(!QFile::exists(path + ".bad"));
  }

  void failedSaveReportsAndLeavesNothingBehind() {
    QTemporaryDir dir;
    CAlarmLinkConfig store;
    store.CreateSource(1, 0, 0);
    // Save does not create a missing folder; it reports the file error.
    QCOMPARE(store.Save(path8(dir.filePath("missing/alarmlink.xml"))), kXmlFileError);
    // A folder where the file should be: the write aside cannot replace it.
    const QString path = dir.filePath("alarmlink.xml");
    // The subfolder makes the folder at `path` non-empty, so it can be neither overwritten by a
    // rename nor removed as an empty folder.
    QVERIFY(QDir().mkpath(path + "/keep"));
    QCOMPARE(store.Save(path8(path)), kXmlFileError);
    QVERIFY(QFileInfo(path + "/keep").isDir());
    // QDir::Files leaves out the folder named alarmlink.xml, so an empty list means that no
    // temporary or `.bad` file remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
  }

  void targetWalkAndEdits() {
    AlarmLinkKind kind(1);
    AlarmLinkTarget t;
    // The walk returns 0 and fills `t` while there is a target, and -1 when there is none, also
    // for an empty list or a call past the end; it does not wrap round.
    QCOMPARE(kind.FirstTarget(&t), -1);
    QCOMPARE(kind.NextTarget(&t), -1);
    kind.AddTarget(TestTarget(1, 0, 0));
    kind.AddTarget(TestTarget(1, 1, 1));
    QCOMPARE(kind.FirstTarget(&t), 0);
    QCOMPARE(int(t.Channel), 0);
    QCOMPARE(kind.NextTarget(&t), 0);
    QCOMPARE(int(t.Channel), 1);
    QCOMPARE(kind.NextTarget(&t), -1);
    QCOMPARE(kind.NextTarget(&t), -1);
    // The question is whether a target other than the given one uses the window. Window 1 belongs
    // to (1, 1), so it is taken for (1, 0) but not for (1, 1) itself; once (1, 1) moves to window
    // 5 it is free for both.
    QVERIFY(kind.IsWindowUsed(1, 0, 1));   // used by (1, 1)
    QVERIFY(!kind.IsWindowUsed(1, 1, 1));  // its own pane
    QCOMPARE(kind.UpdateTarget(1, 1, TestTarget(1, 1, 5)), 0);
    QVERIFY(!kind.IsWindowUsed(1, 0, 1));
    QCOMPARE(kind.UpdateTarget(9, 9, TestTarget(9, 9, 0)), -1);
    QCOMPARE(kind.RemoveTarget(1, 0), 0);
    QCOMPARE(kind.RemoveTarget(1, 0), -1);
    // Two added and one removed leave one, so the failed update of (9, 9) did not add a target.
    QCOMPARE(kind.TargetCount(), 1);
  }

  void copiesAreDeepAndKeepTheChannelType() {
    CAlarmLinkConfig a;
    a.CreateSource(4, 1, 1)->AddKind(0)->AddTarget(TestTarget(4, 1, 0));
    CAlarmLinkConfig b;
    QCOMPARE(b.CopyFrom(nullptr), -1);
    QCOMPARE(b.CopyFrom(&a), 0);
    // The original is emptied after the copy; if the two stores shared kinds, the count in `b`
    // would drop to 0 as well.
    a.Find(4, 1, 1)->FindKind(0)->ClearTargets();
    QCOMPARE(b.Find(4, 1, 1)->FindKind(0)->TargetCount(), 1);

    AlarmLinkSource other(7, 3, 0);
    other.AddKind(2);
    AlarmLinkSource mine(1, 1, 1);
    // Device, channel and kinds come from `other`, but the channel type stays the target's own:
    // 1:1:1 copied from 7:3:0 becomes 7:3:1.
    QCOMPARE(mine.CopyFrom(&other), 0);
    QCOMPARE(mine.GetDevId(), 7);
    QCOMPARE(mine.GetChannel(), 3);
    QCOMPARE(mine.GetChannelType(), 1);
    QVERIFY(mine.FindKind(2));
    QVERIFY(!mine.FindKind(0));
  }

  void removalDuringTheWalkIsSafe() {
    CAlarmLinkConfig store;
    store.CreateSource(1, 0, 0);
    store.CreateSource(2, 0, 0);
    store.CreateSource(3, 0, 0);
    AlarmLinkSource *s = store.FirstSource();
    // The source under the cursor is removed, so `s` must not be used again until NextSource has
    // set it. The walk goes on at 2, skipping nothing.
    QCOMPARE(store.RemoveSource(s->GetDevId(), 0, 0), 0);
    s = store.NextSource();
    QVERIFY(s);
    QCOMPARE(s->GetDevId(), 2);
    QCOMPARE(store.RemoveSource(1, 0, 0), -1);
  }

  // The data manager reads alarmlink.xml at login and writes it on request.
  void dataManagerLoadsAtLoginAndSaves() {
    QTemporaryDir tree;
    const QString folder = tree.path() + "/User/admin";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(tree.path() + "/bin"));
    QVERIFY(QFile::copy(fixture("roundtrip.xml"), folder + "/alarmlink.xml"));
    // The data manager is a singleton; dropping it first makes sure that no store installed
    // earlier is found below.
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    QVERIFY(!dm->findAlarmLink(10, 0, 0));  // no store yet: nothing found
    CAlarmLinkConfig *store = InstallAlarmLinkConfig(dm);
    QVERIFY(store);
    QCOMPARE(InstallAlarmLinkConfig(dm), store);
    // Program folder, user and user folder must be set before loadAll, which needs them to find
    // the user's alarmlink.xml.
    dm->setProgramDir(tree.path() + "/bin");
    dm->setUserName("admin");
    dm->setUserFolder(folder);
    dm->loadAll();
    // One lock spans the lookups, the edit and the save. As it is not recursive, saveAlarmLinks,
    // like findAlarmLink, has to work without taking it.
    dm->lockAlarmLink();
    QVERIFY(dm->findAlarmLink(10, 0, 0));
    QVERIFY(dm->findAlarmLink(10, 1, 1));
    QVERIFY(!dm->findAlarmLink(10, 1, 0));
    // The pointer from before loadAll is still good: the load fills the installed store and does
    // not replace it.
    store->RemoveSource(2, 0, 0);
    QCOMPARE(dm->saveAlarmLinks(), 0);
    dm->unlockAlarmLink();
    CAlarmLinkConfig reread;
    QCOMPARE(reread.Load(path8(folder + "/alarmlink.xml")), 0);
    QVERIFY(!reread.HasSource(2, 0, 0));
    QVERIFY(reread.HasSource(10, 0, 0));
    CDataManager::destroyInstance();
  }

  // The add-source dialog asks whether a source is kept while it holds the
  // alarm-link lock; the lock is not recursive, so the question must not
  // take it again.
  void findAnswersUnderTheAlarmLinkLock() {
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    CAlarmLinkConfig *store = InstallAlarmLinkConfig(dm);
    QVERIFY(store);
    store->CreateSource(3, 1, 0);
    // -1 means no answer yet, 0 a wrong answer and 1 the right one, so the wait below ends on any
    // value from 0 up.
    std::atomic<int> answer{-1};
    // A hang here is the fault: the waiting thread is left behind.
    std::thread asker([dm, &answer] {
      dm->lockAlarmLink();
      const bool kept = dm->findAlarmLink(3, 1, 0) && !dm->findAlarmLink(3, 1, 1);
      dm->unlockAlarmLink();
      answer = kept ? 1 : 0;
    });
    const bool answered = QTest::qWaitFor([&answer] { return answer.load() >= 0; }, 20000);
    if (!answered) {
      // Destroying a std::thread that is still joinable terminates the program, so it is detached
      // before QFAIL returns.
      asker.detach();
      QFAIL("findAlarmLink hangs while its caller holds the alarm-link lock");
    }
    // The join comes before the comparison, which may return early, and before the data manager
    // the thread uses is destroyed.
    asker.join();
    QCOMPARE(answer.load(), 1);
    CDataManager::destroyInstance();
  }
};

QTEST_GUILESS_MAIN(TstAlarmLinkConfig)
#include "tst_alarmlinkconfig.moc"
