/*
 * Exercises the playback store through its public calls: queries, query results, file sessions,
 * time sessions and aux records, filed under integer ids. A test puts a record, reads it back,
 * changes or removes it, and compares the return codes. Two tests run threads against one store to
 * show that puts, searches and session copies can overlap. Tests work on a local store, apart from
 * the one that checks the singleton, which cleanup() destroys.
 */
#include <QtTest>
#include <atomic>
#include <cstring>

#include "cplaybackstore.h"
#include "timeplayinfo.h"

namespace {
RecordQueryCond query(int device, int start) {
  RecordQueryCond q;
  std::memset(&q, 0, sizeof q);
  q.deviceId = device;
  q.startTime = start;
  return q;
}

// A result whose entries all begin with the given device and channel byte.
QD_Record_Result_Info result(int count, int device, int channel, int allocated = -1) {
  // Left at -1, the array is as long as the count. result(0, 9, 0, 2) instead gives two filled
  // entries behind nCount 0, which shows whether a search goes by the count.
  if (allocated < 0) allocated = count;
  QD_Record_Result_Info r{};
  r.nCount = count;
  r.pFiles = allocated ? new RecordFileInfo[allocated]() : nullptr;
  for (int i = 0; i < allocated; ++i) {
    r.pFiles[i].deviceId = device;
    // 200 is kept as the byte 0xC8. Read back through a signed char it would be -56 and no longer
    // equal the 200 the search is given.
    r.pFiles[i].channel = static_cast<uint8_t>(channel);
  }
  return r;
}
}  // namespace

class TestPlaybackStore : public QObject {
  Q_OBJECT
 private slots:
  // QtTest runs this after each test function and each data row, so records in the singleton can't
  // carry over into the next test.
  void cleanup() { CPlaybackStore::destroy(); }

  void instanceIsOneUntilDestroyed() {
    CPlaybackStore *a = CPlaybackStore::instance();
    QCOMPARE(CPlaybackStore::instance(), a);
    RecordQueryCond q = query(1, 5);
    a->putQuery(1, &q);
    CPlaybackStore::destroy();
    // Comparing pointers would prove little, as a new object may land at the freed address. The
    // query filed under id 1 before destroy() is looked up instead.
    RecordQueryCond out;
    QCOMPARE(CPlaybackStore::instance()->getQuery(1, &out), -1);  // a new, empty store
  }

  void queries() {
    CPlaybackStore s;
    RecordQueryCond out = query(99, 99);
    QCOMPARE(s.getQuery(4, &out), -1);
    QCOMPARE(out.deviceId, 99);
    RecordQueryCond a = query(1, 100), b = query(2, 200);
    QCOMPARE(s.putQuery(4, &a), 0);
    QCOMPARE(s.putQuery(4, &b), 0);  // replaces
    QCOMPARE(s.getQuery(4, &out), 0);
    QCOMPARE(out.deviceId, 2);
    // The state lands in startTime: query b was stored with 200 and reads back as 201.
    QCOMPARE(s.setQueryState(4, 201), 0);
    s.getQuery(4, &out);
    QCOMPARE(out.startTime, 201);
    QCOMPARE(s.setQueryState(5, 1), -1);
    QCOMPARE(s.removeQuery(4), 0);
    QCOMPARE(s.removeQuery(4), 0);  // absent: still 0
    QCOMPARE(s.getQuery(4, &out), -1);
  }

  void resultsShareTheArrayUntilRemoved() {
    CPlaybackStore s;
    QD_Record_Result_Info r = result(3, 7, 1);
    QCOMPARE(s.putQueryResult(10, &r), 0);
    QD_Record_Result_Info copy{};
    QCOMPARE(s.getQueryResult(10, &copy), 0);
    // The record is copied but its array is not: both pFiles hold the same address, so the caller
    // gets no entries of its own.
    QCOMPARE(copy.pFiles, r.pFiles);
    QCOMPARE(copy.nCount, 3);
    QCOMPARE(s.removeQueryResult(10), 0);
    QCOMPARE(s.removeQueryResult(10), -1);
    QCOMPARE(s.getQueryResult(10, &copy), -1);
  }

  void recordFileMatch_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("expectedCount");  // count of the matched result, -1 none
    QTest::newRow("first of two with the same start") << 7 << 1 << 2;
    QTest::newRow("other channel") << 7 << 200 << 5;  // byte 7 read unsigned
    QTest::newRow("empty result never matches") << 9 << 0 << -1;
    QTest::newRow("unknown device") << 8 << 1 << -1;
  }
  void recordFileMatch() {
    QFETCH(int, device);
    QFETCH(int, channel);
    QFETCH(int, expectedCount);
    CPlaybackStore s;
    QD_Record_Result_Info later = result(4, 7, 1);
    QD_Record_Result_Info earlier = result(2, 7, 1);
    QD_Record_Result_Info wide = result(5, 7, 200);
    QD_Record_Result_Info empty = result(0, 9, 0, 2);  // entries allocated, count 0
    // The ids arrive as 30, 20, 25, 5. Device 7, channel 1 fits both 30 (4 entries) and 20 (2
    // entries), and the expected count of 2 means the lowest id wins, not the first one put.
    s.putQueryResult(30, &later);
    s.putQueryResult(20, &earlier);
    s.putQueryResult(25, &wide);
    s.putQueryResult(5, &empty);
    QD_Record_Result_Info out{};
    QCOMPARE(s.hasRecordFile(device, channel), expectedCount >= 0);
    QCOMPARE(s.getResultOfFile(device, channel, &out), expectedCount >= 0);
    if (expectedCount >= 0) QCOMPARE(out.nCount, expectedCount);
  }

  void fileSessionPointerStaysValid() {
    CPlaybackStore s;
    Series_Play_Info_t session;
    session.nDevId = 3;
    session.fileList.resize(2);
    session.fileList[1].fileSize = 4096;
    QCOMPARE(s.putFileSession(1, &session), 0);
    session.fileList.clear();  // the store holds its own copy of the list
    Series_Play_Info_t *stored = s.getFileSession(1);
    QVERIFY(stored);
    // Adds ids 2 to 1999, then removes 2 to 999. A container that moves its elements as it grows
    // or shrinks would change the address of session 1, and pointers already handed out would
    // dangle.
    for (int id = 2; id < 2000; ++id) s.putFileSession(id, &session);
    for (int id = 2; id < 1000; ++id) s.removeFileSession(id);
    QCOMPARE(s.getFileSession(1), stored);
    QCOMPARE(int(stored->fileList.size()), 2);
    QCOMPARE(stored->fileList[1].fileSize, 4096);
    QCOMPARE(s.setFileSessionPort(1, 77), 0);
    QCOMPARE(stored->nPort, 77);
    QCOMPARE(s.setFileSessionPort(5, 1), -1);
    QCOMPARE(s.removeFileSession(1), 0);
    QCOMPARE(s.removeFileSession(1), -1);
    QVERIFY(!s.getFileSession(1));
  }

  void timeSessions() {
    CPlaybackStore s;
    char record[kTimeSessionSize];
    for (int i = 0; i < kTimeSessionSize; ++i) record[i] = char(i);
    QVERIFY(!s.getTimeSession(8));
    QCOMPARE(s.putTimeSession(8, record), 0);
    void *stored = s.getTimeSession(8);
    QVERIFY(stored);
    for (int id = 100; id < 1100; ++id) s.putTimeSession(id, record);
    QCOMPARE(s.getTimeSession(8), stored);
    QCOMPARE(std::memcmp(stored, record, kTimeSessionSize), 0);
    QCOMPARE(s.removeTimeSession(8), 0);
    QCOMPARE(s.removeTimeSession(8), -1);
  }

  void auxRecords() {
    CPlaybackStore s;
    char out[kAuxRecordSize] = {};
    for (int id : {0, 1, -1, 408}) QCOMPARE(s.getAuxRecord(id, out), -1);
    char record[kAuxRecordSize];
    std::memset(record, 0x42, sizeof record);
    s.putAuxRecord(408, record);
    QCOMPARE(s.getAuxRecord(408, out), 0);
    QCOMPARE(std::memcmp(out, record, sizeof out), 0);
  }

  void concurrentPutsAndGets() {
    CPlaybackStore s;
    auto work = [&s](int base) {
      for (int i = 0; i < 500; ++i) {
        RecordQueryCond q = query(base, i);
        // The id ranges don't overlap: base 1 writes 1000 to 1499 and base 2 writes 2000 to 2499.
        // So id 2499 must end with start time 499, however the threads interleave.
        s.putQuery(base * 1000 + i, &q);
        QD_Record_Result_Info r = result(1, base, i % 4);
        s.putQueryResult(base * 1000 + i, &r);
        s.hasRecordFile(base, 1);
      }
    };
    QThread *a = QThread::create(work, 1);
    QThread *b = QThread::create(work, 2);
    a->start();
    b->start();
    a->wait();
    b->wait();
    delete a;
    delete b;
    RecordQueryCond out;
    QCOMPARE(s.getQuery(2499, &out), 0);
    QCOMPARE(out.startTime, 499);
    QVERIFY(s.hasRecordFile(1, 3));
  }

  // The user interface moves a session from file to file and replaces it
  // while the module and the player read it: every copy is one whole
  // session (its index inside its own list, every entry of that list).
  void sessionCopiesAreWholeWhileAnotherThreadChangesThem() {
    CPlaybackStore s;
    auto series = [](int files) {
      Series_Play_Info_t session;
      for (int i = 0; i < files; ++i) {
        RecordFileInfo e;
        std::memset(&e, 0, sizeof e);
        e.deviceId = files;  // each entry names the length of its list
        session.fileList.push_back(e);
      }
      // series(1) has index 0 and entries marked 1; series(300) has index 299 and entries marked
      // 300. Index 299 beside a one-entry list, or a 1 inside the long list, therefore counts as
      // torn.
      session.nCurIndex = files - 1;
      return session;
    };
    const Series_Play_Info_t shortList = series(1), longList = series(300);
    s.putFileSession(7, &shortList);
    std::atomic<bool> stop{false};
    QThread *writer = QThread::create([&] {
      for (int i = 0; !stop.load(); ++i) {
        s.putFileSession(7, i % 2 ? &longList : &shortList);
        // Index 0 fits both lists, so this write alone is not counted as torn.
        s.setFileSessionIndex(7, 0);
      }
    });
    writer->start();
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
      Series_Play_Info_t copy;
      QVERIFY(s.copyFileSession(7, &copy));
      const int files = int(copy.fileList.size());
      if (copy.nCurIndex >= files) ++torn;
      for (const RecordFileInfo &e : copy.fileList)
        if (e.deviceId != files) {
          ++torn;
          break;
        }
    }
    stop.store(true);
    writer->wait();
    delete writer;
    QCOMPARE(torn, 0);
    Time_Play_Info_t time;
    std::memset(&time, 0, sizeof time);
    time.nPlayTime = 5;
    s.putTimeSession(9, &time);
    QVERIFY(s.setTimeSessionPlayTime(9, 1234));
    Time_Play_Info_t out;
    QVERIFY(s.copyTimeSession(9, &out));
    QCOMPARE(out.nPlayTime, 1234);
    QVERIFY(!s.copyTimeSession(10, &out));
  }
};

QTEST_GUILESS_MAIN(TestPlaybackStore)
#include "tst_cplaybackstore.moc"
