// The playback handle without an engine: the bodies it posts (byte
// offsets), the speed steps and their limits, the replies it handles and
// the day's time line, and how a start in step frees its panes and tells
// the active window.
#include <QMap>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "cplaywndinfo.h"
#include "handlefixture.h"

namespace {

// The pane most tests play in. It is not 0, so the window checks at byte 48 can tell it from a
// zero field. kWindow + 1 must be a pane too, because the linked-pane test uses it.
constexpr int kWindow = 4;

// Zeroing first leaves the fields not set here at 0. The type is narrowed to one byte, as the
// record stores it.
RecordFileInfo Entry(int32_t start, int32_t end, int type) {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.startTime = start;
  e.endTime = end;
  e.recordType = uint8_t(type);
  e.fileSize = 4096;
  return e;
}

// Builds the stamp in the machine's own time zone, so 23:00 on the shown day is second 82800 of
// the line in whatever zone the test runs. Stamps of December 2026 are about 1.8 billion and fit a
// signed 32-bit value, which ends near 2.147 billion.
int32_t LocalTime(int day, int h, int m, int s) {
  return int32_t(QDateTime(QDate(2026, 12, day), QTime(h, m, s), Qt::LocalTime).toSecsSinceEpoch());
}

}  // namespace

// Drives the handle through its public calls and checks three things: the bodies left in the
// recording host, the shared window records and the session store. No module answers here, so a
// start stays pending unless a test builds the reply itself and passes it to OnResponse. The
// window records live in the fixture's context and outlast a test, so init resets them before each
// test and each data row.
class TstPlaybackHandle : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void bodies_data();
  void bodies();
  void speedStepsAndLimits_data();
  void speedStepsAndLimits();
  void failedTimeStartFreesWindowAndSession();
  void stopOfAnIdTheWindowNoLongerCarriesIsRefused();
  void pauseReachesTheLinkedPaneOnlyWhileItCarriesThePlayback_data();
  void pauseReachesTheLinkedPaneOnlyWhileItCarriesThePlayback();
  void timeline();
  void timelineOfTheShownDay_data();
  void timelineOfTheShownDay();
  void startInStepFreesItsPanesBeforeItsFirstChannel_data();
  void startInStepFreesItsPanesBeforeItsFirstChannel();
  void stepStartAndEndAreToldWithTheActiveWindow_data();
  void stepStartAndEndAreToldWithTheActiveWindow();

 private:
  // Both helpers return the request id that the handle wrote into the session struct. The tests
  // use it as the playback's id in bodies, window records and the store.
  int startTime(int window = kWindow);
  int startFile(int files, int window = kWindow);

  // Members are destroyed in reverse order: the handle goes first, then the host it holds a
  // pointer to, then the fixture. Keep this order when adding members.
  HandleFixture m_f;
  RecordingHost m_host;
  CPlaybackHandle m_handle;
  int m_device = 0;
};

// Runs once. If a check fails here, Qt Test runs none of the test functions, so they can rely on a
// valid device id.
void TstPlaybackHandle::initTestCase() {
  QVERIFY(m_f.start());
  m_device = m_f.addDevice("dvr", 4, 7);
  QVERIFY(m_device > 0);
  m_handle.SetHost(&m_host);
}

// Resets the records directly and makes no call on the handle. Tests that leave a playback running
// therefore end with StopAllWindows, since failedTimeStartFreesWindowAndSession expects a count of
// exactly 1 after its single start.
void TstPlaybackHandle::init() {
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i) m_f.context->playbackWndInfo(i)->reset();
  m_f.context->m_activePlaybackWnd = 0;
  m_host.posted.clear();
  m_host.calls.clear();
}

// Starts seconds 1000 to 2000 of channel 1 from the beginning. The result of the start is dropped
// on purpose: callers work with the id, which is read back after the call.
int TstPlaybackHandle::startTime(int window) {
  Time_Play_Info_t s;
  std::memset(&s, 0, sizeof s);
  s.nStartTime = 1000;
  s.nPlayTime = 1000;
  s.nEndTime = 2000;
  s.nDevId = m_device;
  s.nChannel = 1;
  s.nWndIndex = window;
  m_handle.StartTimePlayback(&s);
  return s.nReqId;
}

int TstPlaybackHandle::startFile(int files, int window) {
  // Not cleared with memset like the by-time struct, because fileList is a container and
  // overwriting its internals would break it.
  Series_Play_Info_t s;
  s.nDevId = m_device;
  s.nWndIndex = window;
  // Entries of 50 seconds with gaps of 50: two files give 1000 to 1050 and 1100 to 1150.
  for (int i = 0; i < files; ++i) s.fileList.push_back(Entry(1000 + 100 * i, 1050 + 100 * i, 0));
  m_handle.StartFilePlayback(&s);
  return s.nReqId;
}

// Rows: operation, then (offset, value) pairs the last body must carry.
void TstPlaybackHandle::bodies_data() {
  QTest::addColumn<QString>("operation");
  QTest::addColumn<int>("code");
  // Offsets that a row leaves out are not checked. The message kind, the session at byte 16 and
  // the target path are checked for every row in bodies().
  QTest::addColumn<QList<int>>("fields");  // offset, value, offset, value...
  QTest::newRow("query") << "query" << 402 << QList<int>{16, 55, 20, 0, 40, 1};
  // Byte 20 tells the playback kinds apart in these rows: 0 by file, 1 by time, 2 a file download,
  // 3 a time download.
  QTest::newRow("start time") << "startTime" << 403 << QList<int>{20, 1, 40, 0};
  QTest::newRow("start file") << "startFile" << 403 << QList<int>{20, 0, 40, 1};
  QTest::newRow("download file") << "downloadFile" << 403 << QList<int>{20, 2};
  QTest::newRow("download time") << "downloadTime" << 403 << QList<int>{20, 3};
  QTest::newRow("stop time") << "stopTime" << 404 << QList<int>{20, 1, 28, -1, 48, kWindow};
  QTest::newRow("stop file final")
      << "stopFile" << 404 << QList<int>{20, 0, 28, -1, 40, 1, 48, kWindow};
  QTest::newRow("stop file download")
      << "stopFileDownload" << 404 << QList<int>{20, 2, 28, 0, 48, 0};
  QTest::newRow("stop time download") << "stopTimeDownload" << 404 << QList<int>{20, 3};
  QTest::newRow("seek by time window")
      << "seek" << 406 << QList<int>{20, 1, 28, -1, 40, 1, 44, 250, 48, kWindow};
  QTest::newRow("seek all") << "seekAll" << 406 << QList<int>{20, 1, 28, -1, 40, 1, 48, kWindow};
  // Pause and resume share code 405 and differ at byte 40: 1 pauses, 0 resumes.
  QTest::newRow("pause") << "pause" << 405 << QList<int>{20, 1, 28, -1, 40, 1, 48, kWindow};
  QTest::newRow("resume") << "resume" << 405 << QList<int>{20, 1, 40, 0};
  // From normal speed, one step faster is direction 1 at byte 24 and level 1 at byte 44.
  QTest::newRow("fast") << "fast" << 407 << QList<int>{20, 1, 24, 1, 44, 1};
}

// Performs one operation and inspects just the last body posted. Operations that need a running
// playback start one first, and that start's body is passed over because a later one follows it.
void TstPlaybackHandle::bodies() {
  QFETCH(QString, operation);
  QFETCH(int, code);
  QFETCH(QList<int>, fields);
  int session = 0;
  QString target;
  if (operation == "query") {
    m_handle.QueryRecordFile(55, 1);
    session = 55;
  } else if (operation == "startTime" || operation == "stopTime" || operation == "seek" ||
             operation == "pause" || operation == "resume" || operation == "fast") {
    session = startTime();
    if (operation == "stopTime") QVERIFY(m_handle.StopTimePlayback(session));
    if (operation == "seek") QVERIFY(m_handle.SeekWindow(kWindow, 250));
    if (operation == "pause" || operation == "resume") QVERIFY(m_handle.PauseWindow(kWindow));
    // PauseWindow toggles: the second call on the paused window posts the resume, which becomes
    // the last body.
    if (operation == "resume") QVERIFY(m_handle.PauseWindow(kWindow));
    // No decode channel here: the request goes out, the speed stays.
    if (operation == "fast") QVERIFY(!m_handle.PlayFast(kWindow));
  } else if (operation == "startFile" || operation == "stopFile") {
    session = startFile(2);
    if (operation == "stopFile") QVERIFY(m_handle.StopFilePlayback(session, true, -1));
  } else if (operation == "downloadFile" || operation == "stopFileDownload") {
    Series_Play_Info_t s;
    s.nDevId = m_device;
    s.fileList.push_back(Entry(1000, 1050, 0));
    target = "/tmp/zorv-target.bin";
    QVERIFY(m_handle.StartFileDownload(&s, target));
    session = s.nReqId;
    if (operation == "stopFileDownload") {
      // Only the start of a download carries the path. The stop body must hold an empty string at
      // the same place.
      target.clear();
      QVERIFY(m_handle.StopFileDownload(session));
    }
  } else if (operation == "downloadTime" || operation == "stopTimeDownload") {
    Time_Play_Info_t s;
    std::memset(&s, 0, sizeof s);
    s.nDevId = m_device;
    target = "/tmp/zorv-target.bin";
    QVERIFY(m_handle.StartTimeDownload(&s, target));
    session = s.nReqId;
    if (operation == "stopTimeDownload") {
      target.clear();
      QVERIFY(m_handle.StopTimeDownload(session));
    }
  } else if (operation == "seekAll") {
    session = startTime();
    // Apart from the session id and the window everything stays zero, so the row does not check
    // the value at byte 44.
    Time_Play_Info_t s;
    std::memset(&s, 0, sizeof s);
    s.nReqId = session;
    s.nWndIndex = kWindow;
    QVERIFY(m_handle.SeekAllByTime(&s));
  }
  // Must come before last(), which may not be called on an empty list.
  QVERIFY(!m_host.posted.isEmpty());
  const ModuleMessage body = m_host.posted.last();
  QCOMPARE(body.code, code);
  QCOMPARE(body.kind, int(MESSAGE_REQUEST));
  QCOMPARE(body.intAt(16), session);
  // Walks the list in pairs. For {20, 1, 24, 1, 44, 1} it compares bytes 20, 24 and 44 with 1
  // each.
  for (int i = 0; i + 1 < fields.size(); i += 2)
    QVERIFY2(body.intAt(size_t(fields[i])) == fields[i + 1],
             qPrintable(
                 QStringLiteral("byte %1: %2").arg(fields[i]).arg(body.intAt(size_t(fields[i])))));
  // The path is text inside the message, read up to its terminating zero. For operations without a
  // target the first byte there must therefore be zero.
  const char *path = reinterpret_cast<const char *>(&body) + CPlaybackHandle::kTargetOffset;
  QCOMPARE(QString::fromLocal8Bit(path), target);
  m_handle.StopAllWindows();
}

// Speeds are in units where 1024 is normal. The level is the number of doublings or halvings
// between normal and the new speed, and the direction is 1 for faster, 0 for slower. For example
// 2048 goes to 4096, which is 4x and level 2; 256 goes to 128, which is 1/8 and level 3. In rows
// that post nothing, direction and level are not read.
void TstPlaybackHandle::speedStepsAndLimits_data() {
  QTest::addColumn<int>("speed");
  QTest::addColumn<bool>("faster");
  QTest::addColumn<bool>("paused");
  QTest::addColumn<bool>("posts");
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("level");
  QTest::newRow("2x to 4x") << 2048 << true << false << true << 1 << 2;
  QTest::newRow("normal to 1/2") << 1024 << false << false << true << 0 << 1;
  QTest::newRow("1/4 to 1/8") << 256 << false << false << true << 0 << 3;
  // Back to normal speed is level 0, but the direction still says which way the step went.
  QTest::newRow("1/2 to normal") << 512 << true << false << true << 1 << 0;
  QTest::newRow("8x is the top") << 8192 << true << false << false << 0 << 0;
  QTest::newRow("1/8 is the floor") << 128 << false << false << false << 0 << 0;
  QTest::newRow("paused fast") << 1024 << true << true << false << 0 << 0;
  QTest::newRow("paused slow") << 1024 << false << true << false << 0 << 0;
}

void TstPlaybackHandle::speedStepsAndLimits() {
  QFETCH(int, speed);
  QFETCH(bool, faster);
  QFETCH(bool, paused);
  QFETCH(bool, posts);
  QFETCH(int, direction);
  QFETCH(int, level);
  startTime();
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  // Written straight into the record, so a row can begin at any step, including the limits,
  // without stepping there.
  wnd->nSpeed = speed;
  // Play status 2 is paused and 1 is playing, as the pause test below also expects.
  if (paused) wnd->nPlayStatus = 2;
  m_host.posted.clear();
  // Without a decode channel the speed never changes, whatever was posted.
  QVERIFY(!(faster ? m_handle.PlayFast(kWindow) : m_handle.PlaySlow(kWindow)));
  QCOMPARE(wnd->nSpeed, speed);
  // At a limit or while paused the request itself must be missing, not just the change of speed.
  QCOMPARE(m_host.of(407).size(), posts ? 1 : 0);
  if (posts) {
    QCOMPARE(m_host.of(407).first().intAt(24), direction);
    QCOMPARE(m_host.of(407).first().intAt(44), level);
  }
  m_handle.StopAllWindows();
}

// A start takes the pane and counts its session before any answer is in. A failed reply has to
// undo all of it: the window's state, the count and the stored session.
void TstPlaybackHandle::failedTimeStartFreesWindowAndSession() {
  const int id = startTime();
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  // State 2 is set as soon as the request is posted; bStartPending marks that the reply is still
  // outstanding.
  QCOMPARE(wnd->nState, 2);
  QVERIFY(wnd->bStartPending);
  QCOMPARE(m_handle.TimePlaybackCount(), 1);
  ModuleMessage request = m_host.of(403).last();
  // Copying the request keeps the session id and kind in the reply, so both name the same
  // playback.
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = -1;
  m_handle.OnResponse(&request, &reply);
  QCOMPARE(wnd->nState, 0);
  QCOMPARE(m_handle.TimePlaybackCount(), 0);
  QVERIFY(CPlaybackStore::instance()->getTimeSession(id) == nullptr);
}

// A stop names a playback, not a pane. Once the pane carries another id, a late stop for the old
// one must return false and leave the newer playback running.
void TstPlaybackHandle::stopOfAnIdTheWindowNoLongerCarriesIsRefused() {
  const int first = startFile(1);
  const int second = startFile(1);  // the window moves on to a new session
  QVERIFY(first != second);
  // Drops what the two starts posted, so a body found below can only come from the stop calls.
  m_host.posted.clear();
  QVERIFY(!m_handle.StopFilePlayback(first, true, -1));
  QVERIFY(m_host.posted.isEmpty());
  // Not final, past the list's end: nothing to move on to, the window is
  // freed instead of reading past the entries.
  QVERIFY(m_handle.StopFilePlayback(second, false, -1));
  QCOMPARE(m_host.of(403).size(), 0);
  QCOMPARE(m_f.context->playbackWndInfo(kWindow)->nState, 0);
}

void TstPlaybackHandle::pauseReachesTheLinkedPaneOnlyWhileItCarriesThePlayback_data() {
  QTest::addColumn<QString>("linked");
  QTest::newRow("carries the playback: follows the pause") << "same";
  QTest::newRow("took another playback: left alone") << "other";
  QTest::newRow("freed: left alone") << "free";
}

// A record points at its linked pane with a plain pointer, and that pane may have moved on since.
// The pause may change it only while both carry the same play id.
void TstPlaybackHandle::pauseReachesTheLinkedPaneOnlyWhileItCarriesThePlayback() {
  QFETCH(QString, linked);
  const int id = startTime();
  CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  CPlayWndInfo *partner = m_f.context->playbackWndInfo(kWindow + 1);
  // The copy gives the partner the same state, id and status, which is what makes it count as the
  // same playback.
  if (linked == "same") partner->copyFrom(*wnd);
  {
    // Each guard covers just the writes to one record and is released before the handle is called.
    CPlayWndInfo::Guard guard(wnd);
    wnd->pPartner = partner;
  }
  if (linked == "other") {
    CPlayWndInfo::Guard guard(partner);
    partner->nState = 2;
    partner->nPlayID = id + 100;
    partner->nPlayStatus = 1;
  }
  QVERIFY(m_handle.PauseWindow(kWindow));
  QCOMPARE(wnd->nPlayStatus, 2);
  // One request is enough for both panes, as they show a single playback.
  QCOMPARE(m_host.of(405).size(), 1);
  CPlayWndInfo::Guard guard(partner);
  // State, play id and play status, read under the guard. The freed pane expects all zeros, as
  // init left it.
  const QList<int> got{partner->nState, partner->nPlayID, partner->nPlayStatus};
  if (linked == "same") QCOMPARE(got, (QList<int>{2, id, 2}));
  if (linked == "other") QCOMPARE(got, (QList<int>{2, id + 100, 1}));
  if (linked == "free") QCOMPARE(got, (QList<int>{0, 0, 0}));
}

void TstPlaybackHandle::timeline() {
  std::unique_ptr<QRgb[]> line(new QRgb[CPlayWndInfo::kTimelineSeconds]);
  const QRgb grey = 0x80808080u;
  // Without a result the whole line must still be written: the array from new holds no defined
  // colours. The step of 997 samples it at varied minutes and seconds.
  CPlaybackHandle::FillTimeline(line.get(), nullptr, QDate(2026, 12, 13));
  for (int i = 0; i < CPlayWndInfo::kTimelineSeconds; i += 997) QCOMPARE(line[i], grey);

  // The order of the entries matters, because a later one paints over an earlier one where they
  // overlap. A type outside the colour table is painted green, like type 0.
  std::vector<RecordFileInfo> entries = {
      Entry(LocalTime(13, 23, 0, 0), LocalTime(14, 1, 0, 0), 0),   // into the next day
      Entry(LocalTime(13, 8, 0, 0), LocalTime(13, 8, 10, 0), 1),   // red
      Entry(LocalTime(13, 8, 5, 0), LocalTime(13, 8, 20, 0), 4),   // blue over it
      Entry(LocalTime(13, 9, 0, 0), LocalTime(13, 9, 0, 30), 7)};  // outside the table
  QD_Record_Result_Info result{};
  // The vector keeps ownership of the entries; the result just points into it and must not be used
  // after it is gone.
  result.nCount = int32_t(entries.size());
  result.pFiles = entries.data();
  CPlaybackHandle::FillTimeline(line.get(), &result, QDate(2026, 12, 13));
  // The start second is painted and the end second is not. The entry from 23:00 begins at 82800,
  // so 82799 stays grey.
  QCOMPARE(line[23 * 3600 - 1], grey);
  QCOMPARE(line[23 * 3600], qRgb(0, 255, 0));
  QCOMPARE(line[86398], qRgb(0, 255, 0));
  // An entry that runs past midnight is cut at the end of the day: 86398 is the last painted
  // second and 86399 stays grey.
  QCOMPARE(line[86399], grey);
  QCOMPARE(line[8 * 3600 + 4 * 60], qRgb(255, 0, 0));
  // 8:05 is second 29100, covered by both the red and the blue entry. Blue comes later in the list
  // and wins.
  QCOMPARE(line[8 * 3600 + 5 * 60], qRgb(0, 0, 255));
  QCOMPARE(line[8 * 3600 + 10 * 60], qRgb(0, 0, 255));
  QCOMPARE(line[8 * 3600 + 20 * 60 - 1], qRgb(0, 0, 255));
  // 8:20:00 is second 30000, where the blue entry ends; 29999 is its last painted second.
  QCOMPARE(line[8 * 3600 + 20 * 60], grey);
  QCOMPARE(line[9 * 3600 + 10], qRgb(0, 255, 0));
  QCOMPARE(line[9 * 3600 + 30], grey);

  // A by-time start without a stored result keeps an all-grey line.
  startTime();
  const CPlayWndInfo *wnd = m_f.context->playbackWndInfo(kWindow);
  QVERIFY(wnd->hasTimeline());
  for (int i = 0; i < CPlayWndInfo::kTimelineSeconds; i += 997) QCOMPARE(wnd->pTimeline[i], grey);
  m_handle.StopAllWindows();
}

// One entry shown on the 13th: the seconds of that day it covers are
// painted, the others stay grey.
void TstPlaybackHandle::timelineOfTheShownDay_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end");
  QTest::addColumn<QList<int>>("painted");  // seconds of the day
  QTest::addColumn<QList<int>>("grey");
  const int h = 3600;
  // Cut at midnight, the entry covers seconds 0 to 3599 of the 13th, and 3600 is grey again.
  QTest::newRow("begun the day before") << LocalTime(12, 23, 0, 0) << LocalTime(13, 1, 0, 0)
                                        << QList<int>{0, 1800, h - 1} << QList<int>{h, 23 * h};
  QTest::newRow("runs into the next day") << LocalTime(13, 23, 0, 0) << LocalTime(14, 1, 0, 0)
                                          << QList<int>{23 * h, 86398} << QList<int>{0, 23 * h - 1};
  QTest::newRow("over the whole day") << LocalTime(12, 22, 0, 0) << LocalTime(14, 2, 0, 0)
                                      << QList<int>{0, 12 * h, 86398} << QList<int>{};
  QTest::newRow("within the day") << LocalTime(13, 8, 0, 0) << LocalTime(13, 9, 0, 0)
                                  << QList<int>{8 * h, 9 * h - 1} << QList<int>{8 * h - 1, 9 * h};
  // The grey samples lie at the entry's own clock times. They would be painted if only the time of
  // day counted and the date were ignored.
  QTest::newRow("the day before only") << LocalTime(12, 8, 0, 0) << LocalTime(12, 9, 0, 0)
                                       << QList<int>{} << QList<int>{8 * h, 8 * h + 1800};
  QTest::newRow("the day after only") << LocalTime(14, 8, 0, 0) << LocalTime(14, 9, 0, 0)
                                      << QList<int>{} << QList<int>{8 * h, 8 * h + 1800};
}

void TstPlaybackHandle::timelineOfTheShownDay() {
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(QList<int>, painted);
  QFETCH(QList<int>, grey);
  std::unique_ptr<QRgb[]> line(new QRgb[CPlayWndInfo::kTimelineSeconds]);
  // Type 1 is painted red, the colour checked below for each painted second.
  std::vector<RecordFileInfo> entries = {Entry(start, end, 1)};
  QD_Record_Result_Info result{};
  result.nCount = 1;
  result.pFiles = entries.data();
  CPlaybackHandle::FillTimeline(line.get(), &result, QDate(2026, 12, 13));
  for (int second : painted)
    QVERIFY2(line[second] == qRgb(255, 0, 0), qPrintable(QString::number(second)));
  for (int second : grey)
    QVERIFY2(line[second] == 0x80808080u, qPrintable(QString::number(second)));
}

namespace {
// By-time sessions of channels 0, 1, ... of `device` in `windows`, in that
// order.
QList<Time_Play_Info_t> InStep(int device, const QList<int> &windows) {
  QList<Time_Play_Info_t> sessions;
  for (int i = 0; i < windows.size(); ++i) {
    Time_Play_Info_t s;
    std::memset(&s, 0, sizeof s);
    s.nStartTime = 1000;
    s.nPlayTime = 1000;
    s.nEndTime = 2000;
    s.nDevId = device;
    // The channel follows the position in the list, not the window number: windows {0, 1, 2} get
    // channels 0, 1 and 2.
    s.nChannel = i;
    s.nWndIndex = windows[i];
    sessions << s;
  }
  return sessions;
}
}  // namespace

// Panes play (by file or by time) before channels start in step in some
// of them. The engine refuses a device channel that still plays: every
// pane of the start is stopped before the first channel starts, so that a
// channel only those panes played is free for the start. A pane the start
// leaves alone plays on.
void TstPlaybackHandle::startInStepFreesItsPanesBeforeItsFirstChannel_data() {
  QTest::addColumn<QList<int>>("playing");   // pairs: window, 1 by time / 0 by file
  QTest::addColumn<QList<int>>("starting");  // the windows of the start
  QTest::addColumn<QList<int>>("stopped");   // the windows whose stop comes first
  QTest::newRow("pane 3 plays a file, the start takes panes 1 to 3")
      << QList<int>{2, 0} << QList<int>{0, 1, 2} << QList<int>{2};
  QTest::newRow("pane 3 plays by time, the start takes panes 1 to 3")
      << QList<int>{2, 1} << QList<int>{0, 1, 2} << QList<int>{2};
  QTest::newRow("panes 1 and 6 play, the start takes panes 1 to 6")
      << QList<int>{0, 0, 5, 1} << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 5};
  QTest::newRow("pane 4 plays, the start leaves it alone")
      << QList<int>{3, 0} << QList<int>{0, 1, 2} << QList<int>{};
  QTest::newRow("nothing plays") << QList<int>{} << QList<int>{0, 1} << QList<int>{};
}

void TstPlaybackHandle::startInStepFreesItsPanesBeforeItsFirstChannel() {
  QFETCH(QList<int>, playing);
  QFETCH(QList<int>, starting);
  QFETCH(QList<int>, stopped);
  // Kept so that panes outside the start can be checked afterwards for still carrying their old
  // playback.
  QMap<int, int> before;  // window -> the playback it carried
  for (int i = 0; i + 1 < playing.size(); i += 2)
    before[playing[i]] = playing[i + 1] ? startTime(playing[i]) : startFile(1, playing[i]);
  m_host.posted.clear();
  m_handle.StartTimePlaybackAll(InStep(m_device, starting));

  // Codes are collected in posting order. Comparing the whole list proves that the stops come
  // first and also that no other request slips in between.
  QList<int> codes, stopWindows;
  for (const ModuleMessage &body : qAsConst(m_host.posted)) {
    codes << body.code;
    if (body.code == BUS_PLAYBACK_STOP) stopWindows << body.intAt(48);
  }
  // For panes 1 and 6 playing and a start in panes 1 to 6, this is two stops followed by six
  // starts.
  QList<int> expected;
  for (int i = 0; i < stopped.size(); ++i) expected << BUS_PLAYBACK_STOP;
  for (int i = 0; i < starting.size(); ++i) expected << BUS_PLAYBACK_START;
  QCOMPARE(codes, expected);
  QCOMPARE(stopWindows, stopped);
  const QList<ModuleMessage> starts = m_host.of(BUS_PLAYBACK_START);
  for (int i = 0; i < starting.size(); ++i) {
    const CPlayWndInfo *wnd = m_f.context->playbackWndInfo(starting[i]);
    // The start at position i belongs to the session at position i, so its id at byte 16 must be
    // the one the pane now carries.
    QCOMPARE(wnd->nPlayID, starts[i].intAt(16));
    QCOMPARE(wnd->nChannel, i);
  }
  for (auto it = before.cbegin(); it != before.cend(); ++it)
    if (!starting.contains(it.key()))
      QCOMPARE(m_f.context->playbackWndInfo(it.key())->nPlayID, it.value());
  // Play in step is on after such a start, whether or not a pane had to be stopped first.
  QVERIFY(m_handle.SyncMode());
  m_handle.StopAllWindows();
}

// Whether play in step runs decides what the bar offers over an empty
// active pane: its start and its end are told with the active window, a
// playback of its own in one pane is not.
void TstPlaybackHandle::stepStartAndEndAreToldWithTheActiveWindow_data() {
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QList<int>>("told");  // the windows sig_activeWnd carried
  QTest::newRow("a start in step") << QStringList{"step"} << QList<int>{5};
  QTest::newRow("a start in step, then stop all")
      << QStringList{"step", "stopAll"} << QList<int>{5, 5};
  // One pane still plays in step after the first stop, so no end is told yet. Only the stop of the
  // last pane adds the second 5.
  QTest::newRow("a start in step whose panes stop one after the other")
      << QStringList{"step", "stop0"} << QList<int>{5};
  QTest::newRow("a start in step whose panes all stop")
      << QStringList{"step", "stop0", "stop1"} << QList<int>{5, 5};
  QTest::newRow("one pane by time, stopped") << QStringList{"one", "stop0"} << QList<int>{};
  QTest::newRow("stop all, nothing in step") << QStringList{"one", "stopAll"} << QList<int>{};
}

void TstPlaybackHandle::stepStartAndEndAreToldWithTheActiveWindow() {
  QFETCH(QStringList, steps);
  QFETCH(QList<int>, told);
  // Pane 5 is not among the started panes 0 and 1, so a signal carrying a started window instead
  // of the active one would show.
  m_f.context->m_activePlaybackWnd = 5;
  QSignalSpy spy(&m_handle, &CPlaybackHandle::sig_activeWnd);
  for (const QString &step : qAsConst(steps)) {
    if (step == "step") m_handle.StartTimePlaybackAll(InStep(m_device, {0, 1}));
    if (step == "one") startTime(0);
    if (step == "stopAll") m_handle.StopAllWindows();
    // "stop1" gives window 1 from the text after the first four letters. "stopAll" has to be kept
    // out, since toInt turns "All" into 0 and pane 0 would be stopped.
    if (step.startsWith("stop") && step != "stopAll") {
      const int window = step.mid(4).toInt();
      // The id is read from the record at this moment, because each start gives the pane a new
      // one.
      QVERIFY(m_handle.StopTimePlayback(m_f.context->playbackWndInfo(window)->nPlayID));
    }
  }
  QList<int> windows;
  // The windows are gathered before the final StopAllWindows, so signals from that cleanup do not
  // count.
  for (const QList<QVariant> &signal : qAsConst(spy)) windows << signal.at(0).toInt();
  QCOMPARE(windows, told);
  m_handle.StopAllWindows();
}

// Runs with a QCoreApplication and needs no display; the colours used here are plain integers.
QTEST_GUILESS_MAIN(TstPlaybackHandle)
#include "tst_playbackhandle.moc"
