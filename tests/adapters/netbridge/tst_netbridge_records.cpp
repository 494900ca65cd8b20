// Record query, playback and download through the Netbridge adapter against
// a simulated device with a day of recordings.
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "../slowanswer.h"
#include "netbridgeharness.h"
#include "zframe.h"

namespace {

// Recordings start every 660 seconds and last 600, so the last one, number 129, runs from second
// 85140 to 85740 and all 130 fit into one day.
constexpr int kDayRecordings = 130;
// 2026-12-13 00:00:00 UTC.
constexpr int64_t kDay = 1797120000;

// What a query callback delivered. The callback comes on a worker thread, so fields are read under
// the mutex. A count of -99 means no answer yet, which keeps it apart from -1 for a failed search
// and 0 for nothing found.
struct QueryResult {
  QMutex mutex;
  QList<RecordFileInfo> entries;
  int count = -99;
  int calls = 0;
};

// Copies the entries during the call, so nothing depends on the adapter's array afterwards. With a
// count of -1 the loop does not run and entries may be null.
void onQuery(RecordFileInfo *entries, int32_t count, void *user) {
  auto *r = static_cast<QueryResult *>(user);
  QMutexLocker lock(&r->mutex);
  ++r->calls;
  r->count = count;
  for (int i = 0; i < count; ++i) r->entries.append(entries[i]);
}

// Collects the time stamps of played video. The parser lives here because it has to carry an
// unfinished frame from one callback to the next.
struct Timestamps {
  QMutex mutex;
  zframe::Parser parser;
  QList<int64_t> videoMs;
};

// Feeds the data to the parser and takes out whatever frames are complete by then, which may be
// none or several. Other kinds of frames are dropped.
void onPlayData(int32_t, int32_t, const char *buffer, int32_t size, void *user) {
  auto *t = static_cast<Timestamps *>(user);
  QMutexLocker lock(&t->mutex);
  t->parser.feed(reinterpret_cast<const uint8_t *>(buffer), size_t(size));
  zframe::Parser::Frame f;
  while (t->parser.next(&f))
    if (f.header.kind == zframe::KindVideo) t->videoMs.append(int64_t(f.header.timestampMs));
}

// Shared by playbacks and downloads, so a test that waits for a value must reset it first;
// otherwise an older 100 could end the wait early.
std::atomic<int> g_lastPercent{-1};
void onPos(int32_t, int32_t, int32_t done, void *) { g_lastPercent = done; }

}  // namespace

class TstNetbridgeRecords : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void dayIsQueriedOverSeveralPages();
  void maximumEndsTheQuery();
  void recordingsAcrossMidnightKeepTheirTimesAndTypes();
  void searchTellsNothingFoundFromFailure_data();
  void searchTellsNothingFoundFromFailure();
  void secondQueryWhileOneRunsIsRefused();
  void queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns();
  void playbackByTimeStaysInTheSpan();
  void playbackByFileStaysInTheFile();
  void playbackSpeedFollowsTheAskedSpeed_data();
  void playbackSpeedFollowsTheAskedSpeed();
  void downloadByTimeIsDecodable();
  void downloadIntoAFileThatFailsIsToldOnce_data();
  void downloadIntoAFileThatFailsIsToldOnce();
  void seekChoosesThePosition_data();
  void seekChoosesThePosition();

 private:
  // With login 0 the shared login is used. The result belongs to m_results and must not be deleted
  // by the caller.
  QueryResult *query(int channel, int64_t from, int64_t to, int max, int kind = 0,
                     int32_t login = 0);
  NetbridgeHarness m_h;
  int32_t m_login = 0;
  QTemporaryDir m_dir;
  // Keeps each result until the suite ends, since a late callback may still write to it. Holding
  // pointers lets the vector grow without moving the results.
  std::vector<std::unique_ptr<QueryResult>> m_results;
};

void TstNetbridgeRecords::initTestCase() {
  // Set before the simulator and the adapter start, so that a conversion to or from local time
  // gives the seconds used here, whatever zone the machine is in.
  setenv("TZ", "UTC", 1);
  tzset();
  simdev::World w = SmallWorld();
  simdev::DeviceDef d = NetbridgeDevice("dvr", 2);
  for (int i = 0; i < kDayRecordings; ++i) {
    simdev::RecordDef r;
    r.channel = 0;
    // 60 seconds lie between two recordings, and the type runs from 1 to 4 in turn: number 5
    // starts at kDay + 3300 and has type 2.
    r.start = kDay + i * 660;
    r.end = r.start + 600;
    r.type = 1 + i % 4;
    d.records.push_back(r);
  }
  // Channel 1 holds only these two, of types 3 and 1; the row for a type without recordings relies
  // on that.
  d.records.push_back({1, kDay - 1800, kDay + 2400, 3});
  d.records.push_back({1, kDay + 23 * 3600, kDay + 25 * 3600, 1});
  w.devices.push_back(d);
  // A device that goes away while logged in.
  w.devices.push_back(NetbridgeDevice("gone", 1));
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  m_login = m_h.login("dvr");
  QVERIFY(m_login != 0);
}

void TstNetbridgeRecords::cleanupTestCase() {
  if (m_login) KVAR_CALL(m_h.lib(), Kvar_Logout, m_login);
  m_h.stop();
}

// Runs one search and waits for its answer. Returns null when the adapter never accepted the
// query. A result whose answer did not come in time is still returned, with calls at 0 and count
// at -99, so the caller's comparisons fail.
QueryResult *TstNetbridgeRecords::query(int channel, int64_t from, int64_t to, int max, int kind,
                                        int32_t login) {
  RecordQueryCond c;
  memset(&c, 0, sizeof c);
  c.loginHandle = login != 0 ? login : m_login;
  c.recordKind = kind;
  c.pictureFlag = kind == RECORD_KIND_PICTURE ? 1 : 0;
  c.deviceId = 5;
  c.channel = channel;
  // The interface takes seconds in 32 bits; the days used here, around 1797120000, lie below the
  // limit of 2147483647.
  c.startTime = int32_t(from);
  c.endTime = int32_t(to);
  c.maxEntries = max;
  m_results.push_back(std::make_unique<QueryResult>());
  QueryResult *r = m_results.back().get();
  // A query may still be finishing its callback.
  bool started = WaitFor([&] {
    return KVAR_CALL(m_h.lib(), Kvar_QueryRecrodFile, &c, &onQuery, static_cast<void *>(r)) == 0;
  });
  if (!started) return nullptr;
  WaitFor([&] {
    QMutexLocker lock(&r->mutex);
    return r->calls > 0;
  });
  return r;
}

// The maximum of 320 is above the 130 recordings, so it does not cut the list. However many pages
// the adapter fetches, they must arrive joined in one callback, in order of time.
void TstNetbridgeRecords::dayIsQueriedOverSeveralPages() {
  QueryResult *r = query(0, kDay, kDay + 86400, 320);
  QVERIFY(r);
  QMutexLocker lock(&r->mutex);
  QCOMPARE(r->calls, 1);
  QCOMPARE(r->count, kDayRecordings);
  std::set<int32_t> starts;
  for (int i = 0; i < r->entries.size(); ++i) {
    const RecordFileInfo &e = r->entries[i];
    QCOMPARE(int64_t(e.startTime), kDay + i * 660);
    QCOMPARE(int64_t(e.endTime), kDay + i * 660 + 600);
    // The deviceId from the query condition must come back in each entry.
    QCOMPARE(e.deviceId, 5);
    QVERIFY(e.fileSize > 0);
    // File names count channels from one: channel 0 appears as ch01.
    QVERIFY(QByteArray(e.fileName).startsWith("dvr_ch01_"));
    starts.insert(e.startTime);
  }
  QCOMPARE(int(starts.size()), kDayRecordings);  // no page repeated an entry
}

// With 130 matches and a maximum of 10, the query delivers the first ten; the last is number 9,
// which starts at kDay + 5940.
void TstNetbridgeRecords::maximumEndsTheQuery() {
  QueryResult *r = query(0, kDay, kDay + 86400, 10);
  QVERIFY(r);
  QMutexLocker lock(&r->mutex);
  QCOMPARE(r->count, 10);
  QCOMPARE(int64_t(r->entries.last().startTime), kDay + 9 * 660);
}

// Channel 2 recorded from 23:30 yesterday to 00:40 today (an alarm
// recording) and from 23:00 today to 01:00 tomorrow (a normal one): the day's
// search lists both with their own times and types.
void TstNetbridgeRecords::recordingsAcrossMidnightKeepTheirTimesAndTypes() {
  // The span ends at the day's last second. Both recordings only overlap it, and neither may be
  // cut to its borders: the first starts 1800 seconds before it.
  QueryResult *r = query(1, kDay, kDay + 86400 - 1, 64);
  QVERIFY(r);
  QMutexLocker lock(&r->mutex);
  QCOMPARE(r->count, 2);
  QCOMPARE(int64_t(r->entries[0].startTime), kDay - 1800);
  QCOMPARE(int64_t(r->entries[0].endTime), kDay + 2400);
  QCOMPARE(int(r->entries[0].recordType), 3);
  QCOMPARE(int64_t(r->entries[1].startTime), kDay + 23 * 3600);
  QCOMPARE(int64_t(r->entries[1].endTime), kDay + 25 * 3600);
  QCOMPARE(int(r->entries[1].recordType), 1);
}

// A search that finds nothing answers 0 entries, as every family does, so
// that the page says nothing was found; only a search the device could not
// carry out answers -1.
void TstNetbridgeRecords::searchTellsNothingFoundFromFailure_data() {
  QTest::addColumn<QString>("device");  // "dvr", "gone" (dropped first), "none" (no login)
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("day");  // days after the recorded one
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("count");
  QTest::newRow("a day without recordings") << "dvr" << 0 << 10 << 0 << 0;
  QTest::newRow("a type without recordings") << "dvr" << 1 << 0 << int(RECORD_KIND_MOTION) << 0;
  QTest::newRow("pictures on a device that holds none")
      << "dvr" << 0 << 0 << int(RECORD_KIND_PICTURE) << 0;
  QTest::newRow("a channel the device lacks") << "dvr" << 7 << 0 << 0 << -1;
  QTest::newRow("an unknown login") << "none" << 0 << 0 << 0 << -1;
  QTest::newRow("a device that went away") << "gone" << 0 << 0 << 0 << -1;
}

void TstNetbridgeRecords::searchTellsNothingFoundFromFailure() {
  QFETCH(QString, device);
  QFETCH(int, channel);
  QFETCH(int, day);
  QFETCH(int, kind);
  int32_t login = m_login;
  if (device == QLatin1String("none")) {
    // A number that was not returned by a login.
    login = 99999;
  } else if (device == QLatin1String("gone")) {
    // The login has to succeed before the device is dropped, so that the handle is one the adapter
    // knows and the failure comes from the device. The rfind with position 0 tests how the reply
    // begins.
    login = m_h.login("gone");
    QVERIFY(login != 0);
    QVERIFY(m_h.sim().control("drop gone").rfind("OK dropped", 0) == 0);
  }
  // Day 0 is the recorded day; day 10 begins 864000 seconds later, well past the last recording.
  const int64_t from = kDay + int64_t(day) * 86400;
  QueryResult *r = query(channel, from, from + 86400 - 1, 320, kind, login);
  QVERIFY(r);
  QMutexLocker lock(&r->mutex);
  // A failure is also reported through the callback, and only once; the start of the query itself
  // is accepted.
  QCOMPARE(r->calls, 1);
  QTEST(r->count, "count");
  if (device == QLatin1String("gone")) KVAR_CALL(m_h.lib(), Kvar_Logout, login);
}

// Starts a second query straight after the first. Whether the first is still running then depends
// on timing, so both outcomes are accepted and only their consequences are checked.
void TstNetbridgeRecords::secondQueryWhileOneRunsIsRefused() {
  RecordQueryCond c;
  memset(&c, 0, sizeof c);
  c.loginHandle = m_login;
  c.startTime = int32_t(kDay);
  c.endTime = int32_t(kDay + 86400);
  c.maxEntries = 320;
  QueryResult r;
  QVERIFY(WaitFor([&] {
    return KVAR_CALL(m_h.lib(), Kvar_QueryRecrodFile, &c, &onQuery, static_cast<void *>(&r)) == 0;
  }));
  QueryResult other;
  const int32_t second =
      KVAR_CALL(m_h.lib(), Kvar_QueryRecrodFile, &c, &onQuery, static_cast<void *>(&other));
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&r.mutex);
    return r.calls > 0;
  }));
  // Either the first was still running (refused) or had already ended.
  if (second == -1) QCOMPARE(other.calls, 0);
  // A failing first search reports -1.
  c.loginHandle = 99999;
  QueryResult failed;
  // Repeated until accepted, as the second query may still be running at this point.
  QVERIFY(WaitFor([&] {
    return KVAR_CALL(m_h.lib(), Kvar_QueryRecrodFile, &c, &onQuery, static_cast<void *>(&failed)) ==
           0;
  }));
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&failed.mutex);
    return failed.calls > 0;
  }));
  QCOMPARE(failed.count, -1);
  // other lives on this stack, so if its query was accepted, the callback has to be awaited before
  // the function returns.
  WaitFor([&] {
    QMutexLocker lock(&other.mutex);
    return second == -1 || other.calls > 0;
  });
}

// A search asks for its next channel as soon as it has handled an answer,
// while the worker that called back is still on its way out: the new
// query waits for that worker instead of being refused.
void TstNetbridgeRecords::queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns() {
  RecordQueryCond c;
  memset(&c, 0, sizeof c);
  c.loginHandle = m_login;
  c.channel = 0;
  c.startTime = int32_t(kDay);
  c.endTime = int32_t(kDay + 3600);
  c.maxEntries = 32;
  SlowAnswer first, second;
  // Wraps the export in a plain function, so that the helper can start queries without knowing the
  // adapter library.
  const QueryAsk ask = [this](RecordQueryCond *q, RecordQueryCallback cb, void *user) {
    return KVAR_CALL(m_h.lib(), Kvar_QueryRecrodFile, q, cb, user);
  };
  QCOMPARE(AskTwiceBackToBack(ask, &c, &first, &second,
                              [](const std::function<bool()> &done) { return WaitFor(done); }),
           0);
  // Both queries must end in a real answer; -1 would mean that the search itself failed.
  QVERIFY(first.count >= 0);
  QVERIFY(second.count >= 0);
}

void TstNetbridgeRecords::playbackByTimeStaysInTheSpan() {
  Timestamps t;
  // Ten seconds into recording number 3, which runs from kDay + 1980 to kDay + 2580, so the three
  // seconds asked for lie wholly inside it.
  const int64_t from = kDay + 3 * 660 + 10, to = from + 3;
  const int32_t h =
      KVAR_CALL(m_h.lib(), Kvar_PlaybackByTime, m_login, int32_t(0), int32_t(from), int32_t(to),
                &onPos, &onPlayData, static_cast<void *>(&t), int32_t(0), int32_t(0));
  QVERIFY(h != 0);
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&t.mutex);
    return t.videoMs.size() >= 10;
  }));
  // The playback is stopped before the time stamps are checked, and before t, which the callback
  // writes to, goes out of scope.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopPlayback, h, int32_t(0), int32_t(0)));
  QMutexLocker lock(&t.mutex);
  for (int64_t ms : t.videoMs) {
    // Time stamps are milliseconds since the epoch, while the span is in seconds.
    QVERIFY2(ms >= from * 1000 && ms <= to * 1000, qPrintable(QString::number(ms)));
  }
}

// Takes the fifth entry of a real query, since playback by file needs the entry as the device
// reported it. It starts at kDay + 2640.
void TstNetbridgeRecords::playbackByFileStaysInTheFile() {
  QueryResult *r = query(0, kDay, kDay + 86400, 5);
  QVERIFY(r && r->count == 5);
  RecordFileInfo file = r->entries[4];
  Timestamps t;
  const int32_t h = KVAR_CALL(m_h.lib(), Kvar_PlaybackByRecordFile, m_login, int32_t(0), &file,
                              &onPos, &onPlayData, static_cast<void *>(&t));
  QVERIFY(h != 0);
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&t.mutex);
    return t.videoMs.size() >= 10;
  }));
  // Pause, resume and the control call are checked only for being accepted while the playback
  // runs; the time stamps below must stay within the file in spite of them.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_PausePlayback, h, int32_t(0), int32_t(0), true));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_PausePlayback, h, int32_t(0), int32_t(0), false));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_PlaybackControl, h, int32_t(1), int32_t(2), int32_t(0),
                    int32_t(0)));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopPlayback, h, int32_t(0), int32_t(0)));
  QMutexLocker lock(&t.mutex);
  for (int64_t ms : t.videoMs) {
    QVERIFY(ms >= int64_t(file.startTime) * 1000 && ms <= int64_t(file.endTime) * 1000);
  }
}

// The rows come from a shared helper that supplies the speeds column.
void TstNetbridgeRecords::playbackSpeedFollowsTheAskedSpeed_data() { AddSpeedRows(); }

// Vendril takes the speed a playback is to stand at.
void TstNetbridgeRecords::playbackSpeedFollowsTheAskedSpeed() {
  QFETCH(QVector<int>, speeds);
  Timestamps t;
  const int32_t h =
      KVAR_CALL(m_h.lib(), Kvar_PlaybackByTime, m_login, int32_t(0), int32_t(kDay),
                int32_t(kDay + 3600), &onPos, &onPlayData, static_cast<void *>(&t), int32_t(0),
                int32_t(0));
  QVERIFY(h != 0);
  // Waits for the first picture, so that the speeds are changed on a playback that is already
  // delivering.
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&t.mutex);
    return !t.videoMs.isEmpty();
  }));
  QString error;
  const bool followed = FollowsSpeeds(m_h.lib(), m_h.device("dvr"), h, speeds, &error);
  QVERIFY2(followed, qPrintable(error));
}

void TstNetbridgeRecords::downloadByTimeIsDecodable() {
  // A short recording of its own, so that the whole file comes down quickly.
  QueryResult *r = query(0, kDay, kDay + 86400, 1);
  QVERIFY(r && r->count == 1);
  RecordFileInfo file = r->entries[0];
  file.endTime = file.startTime + 4;  // the device serves the file by its name
  const QString target = m_dir.filePath("download.264");
  // Earlier playbacks report to the same variable, so it is cleared before the wait for 100.
  g_lastPercent = -1;
  const int32_t h =
      KVAR_CALL(m_h.lib(), KVAR_DownLoadByTime, m_login, int32_t(0), int32_t(file.startTime),
                int32_t(file.startTime + 4), int32_t(0), target.toLocal8Bit().constData(), false,
                &onPos, static_cast<void *>(nullptr), int32_t(0));
  QVERIFY(h != 0);
  // Allowed 30 seconds, as the whole span must arrive and not just the first few frames.
  QVERIFY(WaitFor([&] { return g_lastPercent.load() == 100; }, 30000));
  // A finished download still holds its handle and has to be stopped by the caller.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_StopDownLoad, h, int32_t(0), int32_t(0)));
  const QString annexB = m_dir.filePath("download.h264");
  // The download is stored with the adapter's frame headers, so it is turned into plain Annex B
  // before a decoder can read it.
  const int units = FramedToAnnexB(target, annexB);
  // Four seconds at 25 frames per second make 100 units. Each must also decode to one picture, so
  // a lost or damaged frame shows.
  QCOMPARE(units, 4 * 25);
  const Decoded d = DecodeAnnexB(annexB);
  QVERIFY(d.ok);
  QCOMPARE(d.frames, units);
  QCOMPARE(d.width, 320);
}

void TstNetbridgeRecords::downloadIntoAFileThatFailsIsToldOnce_data() { AddUnwrittenRows(); }

// A file that cannot take the download, from its first write or only at
// its close, is told once as not written, and never as complete.
void TstNetbridgeRecords::downloadIntoAFileThatFailsIsToldOnce() {
  QFETCH(bool, lastBytes);
  QueryResult *r = query(0, kDay, kDay + 86400, 1);
  QVERIFY(r && r->count == 1);
  const int32_t start = r->entries[0].startTime;
  // Passed to the shared helper, which chooses the target file and the recorder; login, channel
  // and the four-second span stay fixed here.
  const auto download = [&](const QString &target, PosCalls *calls) {
    return KVAR_CALL(m_h.lib(), KVAR_DownLoadByTime, m_login, int32_t(0), start,
                     int32_t(start + 4), int32_t(0), target.toLocal8Bit().constData(), false,
                     &PosCalls::On, static_cast<void *>(calls), int32_t(0));
  };
  // An empty text means that all checks passed; otherwise it says what went wrong.
  const QString failed = UnwrittenDownloadText(
      lastBytes, m_dir.path(), download,
      [this](int32_t h) { KVAR_CALL(m_h.lib(), Kvar_StopDownLoad, h, int32_t(0), int32_t(0)); },
      [this] { return m_h.device("dvr").playbackCount() == 0; }, 100);
  QVERIFY2(failed.isEmpty(), qPrintable(failed));
}

void TstNetbridgeRecords::seekChoosesThePosition_data() {
  QTest::addColumn<int>("byTime");
  QTest::addColumn<int>("byFile");
  QTest::addColumn<bool>("accepted");
  // The playback is by time: a position by file is the other kind's.
  QTest::newRow("by file") << -1 << 2 << false;
  QTest::newRow("by time") << 1 << -1 << true;
  QTest::newRow("both given") << 1 << 2 << false;
}

void TstNetbridgeRecords::seekChoosesThePosition() {
  QFETCH(int, byTime);
  QFETCH(int, byFile);
  Timestamps t;
  // Eight seconds inside the first recording, so there is footage for the whole span.
  const int64_t from = kDay + 10, to = from + 8;
  const int32_t h =
      KVAR_CALL(m_h.lib(), Kvar_PlaybackByTime, m_login, int32_t(0), int32_t(from), int32_t(to),
                &onPos, &onPlayData, static_cast<void *>(&t), int32_t(0), int32_t(0));
  QVERIFY(h != 0);
  QTEST(KVAR_CALL(m_h.lib(), Kvar_SeekPlayBack, h, int32_t(byTime), int32_t(byFile), int32_t(0),
                  int32_t(0)),
        "accepted");
  // Stops the playback before t, which the data callback writes to, goes out of scope.
  KVAR_CALL(m_h.lib(), Kvar_StopPlayback, h, int32_t(0), int32_t(0));
}

QTEST_GUILESS_MAIN(TstNetbridgeRecords)
#include "tst_netbridge_records.moc"
