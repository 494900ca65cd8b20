// The playback handle beside the threads that share its records: the
// module's query thread replacing a stored answer while a by-time start
// paints its time line, and the dispatch thread holding a window record's
// guard while the GUI thread stops, seeks or silences that window.
#include <QtTest>
#include <atomic>
#include <thread>

#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "handlefixture.h"

namespace {

constexpr int kWindow = 3;
constexpr int kChannel = 1;
constexpr int kEntries = 400;
constexpr int kStarts = 400;
// A call that reads the record without its guard returns long before this.
constexpr int kBlockedMs = 200;

int32_t Midnight() {
  return int32_t(QDateTime(QDate(2026, 12, 13), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch());
}

// An answer of `kEntries` half-minute recordings of `type`, one a minute.
QD_Record_Result_Info Answer(int device, int channel, int type, int32_t span) {
  QD_Record_Result_Info r{};
  r.nCount = kEntries;
  r.pFiles = new RecordFileInfo[kEntries];
  std::memset(r.pFiles, 0, sizeof(RecordFileInfo) * kEntries);
  for (int i = 0; i < kEntries; ++i) {
    RecordFileInfo &e = r.pFiles[i];
    e.deviceId = device;
    e.channel = uint8_t(channel);
    e.recordType = uint8_t(type);
    e.startTime = Midnight() + (span ? 0 : i * 60);
    e.endTime = e.startTime + (span ? span : 30);
  }
  return r;
}

}  // namespace

class TstPlaybackHandleThreads : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void timeLineOfAStartIsPaintedFromAWholeAnswer();
  void windowCallsWaitForTheRecordsGuard_data();
  void windowCallsWaitForTheRecordsGuard();
  void failedStartsBesideNewStartsLeaveEveryPlaybackAccountedFor();

 private:
  int startTime();

  HandleFixture m_f;
  RecordingHost m_host;
  CPlaybackHandle m_handle;
  int m_device = 0;
};

void TstPlaybackHandleThreads::initTestCase() {
  QVERIFY(m_f.start());
  m_device = m_f.addDevice("gate", 4, 7);
  QVERIFY(m_device > 0);
  m_handle.SetHost(&m_host);
}

void TstPlaybackHandleThreads::init() {
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i) m_f.context->playbackWndInfo(i)->reset();
  m_host.posted.clear();
}

int TstPlaybackHandleThreads::startTime() {
  Time_Play_Info_t s;
  std::memset(&s, 0, sizeof s);
  s.nStartTime = Midnight();
  s.nPlayTime = Midnight();
  s.nEndTime = Midnight() + 86399;
  s.nDevId = m_device;
  s.nChannel = kChannel;
  s.nWndIndex = kWindow;
  m_handle.StartTimePlayback(&s);
  return s.nReqId;
}

// The channel's answer is green minutes; while the starts run, the query
// thread replaces it and at once files another device's all-day yellow
// answer, which takes the freed block. A time line that shows yellow was
// painted from an array freed under it.
void TstPlaybackHandleThreads::timeLineOfAStartIsPaintedFromAWholeAnswer() {
  CPlaybackStore *store = CPlaybackStore::instance();
  std::atomic<bool> stop{false};
  const int other = m_device + 100;
  std::thread queryThread([&] {
    while (!stop.load()) {
      QD_Record_Result_Info mine = Answer(m_device, kChannel, 0, 0);
      store->putQueryResult(1, &mine);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      store->removeQueryResult(1);
      QD_Record_Result_Info foreign = Answer(other, kChannel, 2, 86399);
      store->putQueryResult(2, &foreign);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      store->removeQueryResult(2);
    }
  });
  const QRgb yellow = qRgb(255, 255, 0);
  int painted = 0, torn = 0;
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  for (int i = 0; i < kStarts; ++i) {
    startTime();
    CPlayWndInfo::Guard guard(wnd);
    if (!wnd->pTimeline) continue;
    const QRgb *line = wnd->pTimeline.get();
    if (line[10] == qRgb(0, 255, 0)) ++painted;
    for (int k = 0; k < CPlayWndInfo::kTimelineSeconds; ++k)
      if (line[k] == yellow) {
        ++torn;
        break;
      }
  }
  stop.store(true);
  queryThread.join();
  m_handle.StopAllWindows();
  QCOMPARE(torn, 0);
  QVERIFY2(painted > 0, "no start found the channel's answer");
}

void TstPlaybackHandleThreads::windowCallsWaitForTheRecordsGuard_data() {
  QTest::addColumn<QString>("call");
  QTest::newRow("stop") << "stop";
  QTest::newRow("seek") << "seek";
  QTest::newRow("sound off") << "sound";
  QTest::newRow("end of a local file") << "fileEnd";
}

// While the dispatch thread holds a window's guard, a call on the window
// from another thread waits for it instead of reading the record mid-change.
void TstPlaybackHandleThreads::windowCallsWaitForTheRecordsGuard() {
  QFETCH(QString, call);
  startTime();
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  QCOMPARE(wnd->nState, 2);
  m_host.posted.clear();
  std::atomic<bool> done{false};
  bool wentOn = false;
  std::thread caller;
  {
    CPlayWndInfo::Guard guard(wnd);
    caller = std::thread([&] {
      if (call == "stop")
        m_handle.StopWindow(kWindow);
      else if (call == "seek")
        m_handle.SeekWindow(kWindow, 500);
      else if (call == "sound")
        m_handle.SetWindowSound(kWindow, false);
      else
        m_handle.OnFileEnd(CPlaybackHandle::kFirstDecodeChannel + kWindow);
      done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(kBlockedMs));
    // Nothing done and nothing posted: a call that read the record before
    // taking the guard has posted its request by now.
    wentOn = done.load() || !m_host.posted.isEmpty();
  }
  caller.join();
  QVERIFY2(!wentOn, "the call went on while the record's guard was held");
  QVERIFY(done.load());
  if (call == "stop") QCOMPARE(m_host.of(404).size(), 1);
  if (call == "seek") QCOMPARE(m_host.of(406).size(), 1);
  m_handle.StopAllWindows();
}

// The GUI thread starts playback after playback in one pane while the reply
// thread answers each start it sees there as failed. Every playback ends
// one way: stopped by the next start, failed, or still in the pane at the
// end. A failed answer that freed the pane after the guard was released
// wiped the next playback instead, which then was never stopped.
void TstPlaybackHandleThreads::failedStartsBesideNewStartsLeaveEveryPlaybackAccountedFor() {
  constexpr int kRounds = 20000;
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  const int before = m_handle.TimePlaybackCount();
  std::atomic<bool> stop{false};
  QSet<int> failed;
  std::thread replyThread([&] {
    int last = 0;
    while (!stop.load()) {
      int id = 0;
      {
        CPlayWndInfo::Guard guard(wnd);
        id = wnd->nPlayID;
      }
      if (id == 0 || id == last) {
        std::this_thread::yield();
        continue;
      }
      last = id;
      ModuleMessage request;
      ClearModuleMessage(&request);
      request.code = BUS_PLAYBACK_START;
      request.kind = MESSAGE_REQUEST;
      request.setIntAt(CPlaybackHandle::kSessionOffset, id);
      request.setIntAt(CPlaybackHandle::kKindOffset, CPlaybackHandle::kPlayTime);
      ModuleMessage reply = request;
      reply.kind = MESSAGE_REPLY;
      reply.result = -10;
      m_handle.OnResponse(&request, &reply);
      failed.insert(id);
    }
  });
  QList<int> started;
  for (int i = 0; i < kRounds; ++i) started << startTime();
  stop.store(true);
  replyThread.join();

  QSet<int> stopped;
  for (const ModuleMessage &m : m_host.of(404)) stopped.insert(m.intAt(16));
  int current = 0, state = 0;
  {
    CPlayWndInfo::Guard guard(wnd);
    current = wnd->nPlayID;
    state = wnd->nState;
  }
  int lost = 0, firstLost = 0;
  for (int id : started)
    if (!stopped.contains(id) && !failed.contains(id) && id != current && !lost++) firstLost = id;
  QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 playbacks neither stopped nor failed, first %2")
                                     .arg(lost)
                                     .arg(firstLost)));
  QCOMPARE(m_handle.TimePlaybackCount() - before, state == 2 ? 1 : 0);
  m_handle.StopAllWindows();
}

QTEST_GUILESS_MAIN(TstPlaybackHandleThreads)
#include "tst_playbackhandle_threads.moc"
