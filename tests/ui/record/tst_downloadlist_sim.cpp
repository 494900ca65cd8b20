// The download queue of the playback window against the simulator: the
// playback module, the Modelbridge adapter and a simulated hybrid DVR
// "Gate". Two recordings queued one after the other reach "100%" and decode
// with FFmpeg; a stopped download resumes under a new request into the same
// file; a device that is not logged in keeps its task waiting; a stalled
// transfer shows the failed text; a download removed on its way leaves no
// file, and the next download of that recording takes the name it had.
// With a recorder of every family ("Door" Netbridge, "Hall" Hcbridge and
// "Gate"): a row leaves the waiting text once its download's first bytes
// are in its file, whatever share they make, and such a row still ends
// deleted, failed or complete as any other; a download held back before
// its first byte fails by the stall time, leaves no file, and the next row
// starts.
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <atomic>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdownloaditem.h"
#include "cdownloadlist.h"
#include "chandlehost.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackmdl.h"
#include "cplaybackstore.h"
#include "downloadrules.h"
#include "liveworld.h"
#include "tipsdlg.h"
#include "mediaprobe.h"
#include "netbridgeharness.h"
#include "owndisk.h"

namespace {

constexpr int32_t kDay = 1797120000;  // 2026-12-13 00:00:00 UTC
constexpr int32_t kFirst = kDay + 9 * 3600 + 7 * 60 + 3;
constexpr int32_t kSecond = kFirst + 120;
constexpr int32_t kShortSeconds = 4;
constexpr int32_t kLong = kDay + 11 * 3600;
constexpr int32_t kLongSeconds = 1800;
// So long that a short release of a held recording brings well under one
// per cent of it.
constexpr int32_t kHuge = kDay + 12 * 3600;
constexpr int32_t kHugeSeconds = 12 * 3600;
constexpr int kChannel = 1;
constexpr int kWaitMs = 30000;  // upper bound only
constexpr int kStallAdvanceMs = 31000;

// Hands the handle's requests to the module and its replies back to the
// handle, as the main window's dispatcher does.
class ModuleHost : public CHandleHost {
 public:
  LiveWorld *world = nullptr;
  CProcessBase *module = nullptr;
  QList<int> starts;  // request ids of the 403s, in posting order
  QList<int> stops;

  int PostModuleMessage(void *body) override {
    auto *request = static_cast<ModuleMessage *>(body);
    request->id = ++m_nextId;
    request->source = MODULE_UI;
    request->destination = MODULE_PLAYBACK;
    if (request->code == BUS_PLAYBACK_START) starts << request->intAt(16);
    if (request->code == BUS_PLAYBACK_STOP) stops << request->intAt(16);
    ModuleMessage copy = *request;
    module->Post(&copy);
    // A stop sent while a notice is handed on (the sink's own thread) cannot
    // wait for its reply there; the reply of a download's stop changes nothing.
    if (QThread::currentThread() != qApp->thread()) return 0;
    ModuleMessage reply;
    const int id = request->id, code = request->code;
    if (world->login().sink().take(
            [id, code](const ModuleMessage &r) {
              return r.kind == MESSAGE_REPLY && r.id == id && r.code == code;
            },
            &reply, kWaitMs))
      CPlaybackHandle::GetInstance()->OnResponse(request, &reply);
    return 0;
  }

 private:
  std::atomic<int> m_nextId{1000};
};

}  // namespace

class TstDownloadListSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void twoRecordingsRunOneAfterTheOtherAndDecode();
  void stopAndResumeMakesANewRequest();
  void loggedOutDeviceStaysWaiting();
  void stallShowsFailed();
  void removedDownloadLeavesNoFileAndFreesItsName();
  void firstBytesLeaveWaiting_data();
  void firstBytesLeaveWaiting();
  void rowThatLeftWaitingEnds_data();
  void rowThatLeftWaitingEnds();
  void heldBeforeItsFirstByteFailsAndTheNextStarts_data();
  void heldBeforeItsFirstByteFailsAndTheNextStarts();
  void fullDiskFailsTheRowsTellsOnceAndKeepsPartial_data();
  void fullDiskFailsTheRowsTellsOnceAndKeepsPartial();

 private:
  RecordFileInfo recording(int32_t start, int device = -1);
  void queue(int32_t start, int device = -1);
  int deviceOf(const QString &name) const;
  // Lets `name` send the held recording of row 0 until its file holds
  // `bytes` (its first ones by default), then holds it again and lets a
  // second pass on the clock.
  void letFirstBytesThrough(const QString &name, qint64 bytes = 1);
  [[nodiscard]] bool stalledUntilFailed(CDownloadListItem *row);
  CDownloadList *list() const { return m_dlg->DownloadList(); }

  LiveWorld m_w;
  QTemporaryDir m_dir;
  std::unique_ptr<CPlayBackMdl> m_module;
  ModuleHost m_host;
  std::unique_ptr<CPlayBackDlg> m_dlg;
  int m_gate = -1;
  int m_door = -1;
  int m_hall = -1;
};

void TstDownloadListSim::initTestCase() {
  // Before any thread starts: the writers' threads see the disks mounted.
  OwnDisk::Prepare();
  simdev::World world = SmallWorld();
  simdev::DeviceDef gate = ModelbridgeDef("Gate");
  gate.records.push_back({kChannel, kFirst, kFirst + kShortSeconds, 1});
  gate.records.push_back({kChannel, kSecond, kSecond + kShortSeconds, 1});
  gate.records.push_back({kChannel, kLong, kLong + kLongSeconds, 1});
  gate.records.push_back({kChannel, kHuge, kHuge + kHugeSeconds, 1});
  world.devices.push_back(gate);
  for (simdev::DeviceDef d : {NetbridgeDef("Door"), HcbridgeDef("Hall")}) {
    d.records = gate.records;
    world.devices.push_back(d);
  }
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_gate = m_w.addLoggedIn("Gate", kModelbridgeFac);
  QVERIFY(m_gate > 0);
  m_door = m_w.addLoggedIn("Door", kNetbridgeFac);
  m_hall = m_w.addLoggedIn("Hall", kHcbridgeFac);
  QVERIFY(m_door > 0 && m_hall > 0);
  m_module = std::make_unique<CPlayBackMdl>(&m_w.login().sink(), m_w.services(),
                                            CPlaybackStore::instance());
  m_module->Start(QThread::InheritPriority);
  m_host.world = &m_w;
  m_host.module = m_module.get();
  CPlaybackHandle::GetInstance()->SetHost(&m_host);
  CPlaybackHandle::GetInstance()->SetDecodePool(m_w.pool());
  STORAGE_CONFIG &storage = CDataManager::instance()->systemConfig().Storage;
  storage.RemoteRecordPath = m_dir.filePath(QStringLiteral("DeviceRecord"));
  storage.RecordType = 1;
  m_dlg.reset(new CPlayBackDlg(nullptr));
  // Notices of the module reach the window as the dispatcher hands them on.
  CPlayBackDlg *dlg = m_dlg.get();
  m_w.login().sink().setRoute([dlg](ModuleMessage *m) {
    if (m->kind != MESSAGE_NOTICE || m->code != 7) return false;
    dlg->OnPlaybackMessage(m);
    return true;
  });
}

void TstDownloadListSim::cleanupTestCase() {
  m_w.login().sink().setRoute(nullptr);
  m_dlg.reset();
  m_module->Stop();
  m_module.reset();
  CPlaybackHandle::GetInstance()->SetHost(nullptr);
  CPlaybackHandle::GetInstance()->SetDecodePool(nullptr);
}

void TstDownloadListSim::init() {
  m_host.starts.clear();
  m_host.stops.clear();
}

void TstDownloadListSim::cleanup() {
  for (const char *name : {"Gate", "Door", "Hall"})
    m_w.login().device(name).setStall(-1, -1, false);
  while (list()->count() > 0) {
    list()->slot_itemRemoved(list()->Row(0));
    const int before = list()->count();
    QTRY_VERIFY(list()->count() < before);
  }
  for (const char *name : {"Gate", "Door", "Hall"})
    QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device(name).playbackCount(), 0, kWaitMs);
}

int TstDownloadListSim::deviceOf(const QString &name) const {
  return name == "Door" ? m_door : name == "Hall" ? m_hall : m_gate;
}

RecordFileInfo TstDownloadListSim::recording(int32_t start, int device) {
  const int queryId = CAppContext::instance()->newRequestId();
  RecordQueryCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.queryId = queryId;
  cond.deviceId = device > 0 ? device : m_gate;
  cond.channel = kChannel;
  cond.startTime = start;
  cond.endTime = start + 60;
  cond.recordKind = RECORD_KIND_ALL;
  cond.maxEntries = 64;
  CPlaybackStore *store = CPlaybackStore::instance();
  store->putQuery(queryId, &cond);
  CPlaybackHandle::GetInstance()->QueryRecordFile(queryId, 0);
  QD_Record_Result_Info stored{};
  RecordFileInfo found;
  std::memset(&found, 0, sizeof found);
  if (store->getQueryResult(queryId, &stored) == 0)
    for (int i = 0; i < stored.nCount; ++i)
      if (stored.pFiles[i].startTime == start) found = stored.pFiles[i];
  store->removeQueryResult(queryId);
  store->removeQuery(queryId);
  return found;
}

void TstDownloadListSim::queue(int32_t start, int device) {
  const RecordFileInfo entry = recording(start, device);
  QCOMPARE(entry.startTime, start);
  auto *task = new DownloadTask;
  task->deviceId = entry.deviceId;
  // The channel searched: this family keeps a file index in the entry's
  // channel byte.
  task->channel = kChannel;
  task->files.push_back(entry);
  QVERIFY(m_dlg->AddDownloadTask(task));
}

void TstDownloadListSim::twoRecordingsRunOneAfterTheOtherAndDecode() {
  queue(kFirst);
  queue(kSecond);
  QCOMPARE(list()->count(), 2);
  QCOMPARE(list()->Row(0)->StatusText(), QStringLiteral("Playback.Waiting"));
  list()->StartNextDownload();
  QCOMPARE(m_host.starts.size(), 1);
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskLoading));
  QCOMPARE(list()->TaskOfRow(1)->state, int(kTaskWaiting));
  list()->StartNextDownload();  // one at a time
  QCOMPARE(m_host.starts.size(), 1);
  QTRY_COMPARE_WITH_TIMEOUT(list()->Row(0)->StatusText(), QStringLiteral("100%"), kWaitMs);
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskComplete));
  QCOMPARE(list()->Row(0)->Progress(), 1000);
  QCOMPARE(list()->TaskOfRow(1)->state, int(kTaskWaiting));
  QVERIFY(m_host.stops.contains(list()->TaskOfRow(0)->handle));

  list()->StartNextDownload();
  QCOMPARE(m_host.starts.size(), 2);
  QTRY_COMPARE_WITH_TIMEOUT(list()->Row(1)->StatusText(), QStringLiteral("100%"), kWaitMs);

  const QString first =
      downloadrules::FileName(13, QStringLiteral("Gate"), kChannel, kFirst, false, 1);
  QVERIFY(first.endsWith(QLatin1String(".avi")));
  QCOMPARE(list()->TaskOfRow(0)->target,
           QDir(m_dir.filePath(QStringLiteral("DeviceRecord"))).filePath(first));
  for (int row = 0; row < 2; ++row) {
    const ProbedMedia m = ProbeMedia(list()->TaskOfRow(row)->target);
    QVERIFY2(m.opened, qPrintable(list()->TaskOfRow(row)->target));
    QVERIFY(m.frames > 0);
    QCOMPARE(m.width, 320);
  }
}

void TstDownloadListSim::stopAndResumeMakesANewRequest() {
  queue(kLong);
  list()->StartNextDownload();
  const int first = list()->TaskOfRow(0)->handle;
  const QString target = list()->TaskOfRow(0)->target;
  QTRY_VERIFY_WITH_TIMEOUT(list()->Row(0)->Progress() > 0, kWaitMs);
  CDownloadListItem *row = list()->Row(0);
  row->StopButton()->click();
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskStopped));
  QVERIFY(m_host.stops.contains(first));
  row->StopButton()->click();
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskWaiting));
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("Gate").playbackCount(), 0, kWaitMs);
  list()->StartNextDownload();
  QCOMPARE(m_host.starts.size(), 2);
  QVERIFY(list()->TaskOfRow(0)->handle != first);
  QCOMPARE(list()->TaskOfRow(0)->target, target);
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskLoading));
}

void TstDownloadListSim::loggedOutDeviceStaysWaiting() {
  queue(kFirst);
  DEVICE_INFO *d = CDataManager::instance()->getDevice(m_gate);
  const int login = d->LoginHandle;
  d->LoginHandle = 0;
  ReleaseDevice(d);
  list()->StartNextDownload();
  QCOMPARE(m_host.starts.size(), 0);
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskWaiting));
  d = CDataManager::instance()->getDevice(m_gate);
  d->LoginHandle = login;
  ReleaseDevice(d);
  list()->StartNextDownload();
  QCOMPARE(m_host.starts.size(), 1);
  QTRY_COMPARE_WITH_TIMEOUT(list()->Row(0)->StatusText(), QStringLiteral("100%"), kWaitMs);
}

void TstDownloadListSim::stallShowsFailed() {
  queue(kLong);
  simdev::Device &dev = m_w.login().device("Gate");
  list()->StartNextDownload();
  QTRY_VERIFY_WITH_TIMEOUT(list()->Row(0)->Progress() > 0, kWaitMs);
  dev.setStall(kChannel, 0, true);
  QVERIFY2(stalledUntilFailed(list()->Row(0)), qPrintable(list()->Row(0)->StatusText()));
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskFailed));
  QVERIFY(m_host.stops.contains(list()->TaskOfRow(0)->handle));
  QVERIFY(!list()->IsActive());
}

void TstDownloadListSim::removedDownloadLeavesNoFileAndFreesItsName() {
  queue(kLong);
  list()->StartNextDownload();
  const QString target = list()->TaskOfRow(0)->target;
  QTRY_VERIFY_WITH_TIMEOUT(list()->Row(0)->Progress() > 0, kWaitMs);
  QVERIFY(QFileInfo::exists(target));
  list()->slot_itemRemoved(list()->Row(0));
  QTRY_COMPARE(list()->count(), 0);
  QTRY_COMPARE_WITH_TIMEOUT(m_w.login().device("Gate").playbackCount(), 0, kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), kWaitMs);

  queue(kLong);
  list()->StartNextDownload();
  QCOMPARE(list()->TaskOfRow(0)->target, target);
}

// Steps the clock past a stall until ROW shows the failure: bytes that were
// on their way when the device stalled start the stall's count again, and on
// a busy machine they may come late.
bool TstDownloadListSim::stalledUntilFailed(CDownloadListItem *row) {
  QDeadlineTimer deadline(kWaitMs);
  do {
    m_w.clock().advance(kStallAdvanceMs);
    if (QTest::qWaitFor([row] { return row->StatusText() == QLatin1String("Playback.Failed"); },
                        1000))
      return true;
  } while (!deadline.hasExpired());
  return false;
}

void TstDownloadListSim::letFirstBytesThrough(const QString &name, qint64 bytes) {
  simdev::Device &dev = m_w.login().device(name.toStdString());
  const QString target = list()->TaskOfRow(0)->target;
  QTRY_COMPARE_WITH_TIMEOUT(dev.playbackCount(), 1, kWaitMs);
  QVERIFY(QFileInfo::exists(target));
  QCOMPARE(QFileInfo(target).size(), 0);
  QCOMPARE(list()->Row(0)->StatusText(), QStringLiteral("Playback.Waiting"));
  // Releases as short as the file allows, each until it grows (polled
  // without pausing for events), then held while what was on its way lands:
  // a long release would bring far more than asked.
  QDeadlineTimer deadline(kWaitMs);
  while (QFileInfo(target).size() < bytes && !deadline.hasExpired()) {
    const qint64 before = QFileInfo(target).size();
    dev.setStall(kChannel, 0, false);
    while (QFileInfo(target).size() == before && !deadline.hasExpired()) QThread::usleep(200);
    dev.setStall(kChannel, 0, true);
    if (QFileInfo(target).size() < bytes) QTest::qWait(100);
  }
  QVERIFY2(QFileInfo(target).size() >= bytes,
           qPrintable(QStringLiteral("%1 of %2 bytes came through the release")
                          .arg(QFileInfo(target).size())
                          .arg(bytes)));
  // The engine looks at a download's file once a second of its clock.
  m_w.clock().advance(1000);
}

// Every family counts a download its own way: Modelbridge in bytes (the
// first ones a share under a thousandth), Netbridge and Hcbridge in whole
// per cents (0 over the first bytes, and over a share under a per cent).
void TstDownloadListSim::firstBytesLeaveWaiting_data() {
  QTest::addColumn<QString>("device");
  // Released until the file holds more than its first bytes: a few
  // thousandths of the recording where the count is in bytes (Modelbridge,
  // so that the row shows a share above 0), a share under the per cent the
  // others count in (their row shows 0 per cent).
  QTest::addColumn<bool>("share");
  for (const char *device : {"Door", "Hall", "Gate"}) {
    QTest::addRow("%s, first bytes", device) << device << false;
    QTest::addRow("%s, a share", device) << device << true;
  }
}

void TstDownloadListSim::firstBytesLeaveWaiting() {
  QFETCH(QString, device);
  QFETCH(bool, share);
  simdev::Device &dev = m_w.login().device(device.toStdString());
  dev.setStall(kChannel, 0, true);
  queue(share && device == "Gate" ? kLong : kHuge, deviceOf(device));
  list()->StartNextDownload();
  CDownloadListItem *row = list()->Row(0);
  QVERIFY(!row->CompleteLabelShown());
  // The file is watched, not the row: what the row shows is the point.
  // Modelbridge counts bytes against the size the entry announces; the
  // others count pictures, and 32 KiB are some seconds of the simulator's
  // pictures, far from a per cent of the twelve-hour recording.
  constexpr qint64 kShareBytes = 32 * 1024;
  const qint64 announced = qint64(list()->TaskOfRow(0)->files.front().fileSize) * 1024;
  qint64 bytes = 1;
  if (share) bytes = device == "Gate" ? announced * 3 / 1000 : kShareBytes;
  QVERIFY(bytes > 0);
  letFirstBytesThrough(device, bytes);
  QTRY_VERIFY2_WITH_TIMEOUT(
      row->CompleteLabelShown(),
      qPrintable(row->StatusText() + QStringLiteral(" with ") +
                 QString::number(QFileInfo(list()->TaskOfRow(0)->target).size()) +
                 QStringLiteral(" bytes in")),
      kWaitMs);
  QVERIFY2(row->StatusText().endsWith(QLatin1Char('%')), qPrintable(row->StatusText()));
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskLoading));
  QVERIFY(row->StopButton()->isEnabled());
  if (!share) QVERIFY2(row->Progress() < 10, "more than a per cent came through the release");
  // A share that a whole per cent would show, or one that the count in
  // bytes shows as 0, would not test the row it is meant to.
  if (share && device == "Gate")
    QVERIFY2(row->Progress() > 0, "less than a thousandth came through the release");
  else if (share)
    QVERIFY2(row->Progress() == 0, "a per cent came through the release");
}

// A row that left the waiting text on its first bytes ends as any other:
// deleted with no file, failed on a stall with its bytes kept as partial,
// complete with its file whole.
void TstDownloadListSim::rowThatLeftWaitingEnds_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("end");
  for (const char *device : {"Door", "Hall", "Gate"})
    for (const char *end : {"deleted", "failed", "complete"})
      QTest::addRow("%s, %s", device, end) << device << end;
}

void TstDownloadListSim::rowThatLeftWaitingEnds() {
  QFETCH(QString, device);
  QFETCH(QString, end);
  simdev::Device &dev = m_w.login().device(device.toStdString());
  dev.setStall(kChannel, 0, true);
  queue(end == "complete" ? kFirst : kLong, deviceOf(device));
  list()->StartNextDownload();
  const QString target = list()->TaskOfRow(0)->target;
  const QString folder = QFileInfo(target).path();
  // What the case adds to the folder besides its own file (earlier cases
  // left theirs).
  const QStringList before = QDir(folder).entryList(QDir::Files);
  auto added = [&] {
    QStringList now = QDir(folder).entryList(QDir::Files);
    for (const QString &name : before) now.removeAll(name);
    return now;
  };
  letFirstBytesThrough(device);
  CDownloadListItem *row = list()->Row(0);
  QTRY_VERIFY_WITH_TIMEOUT(row->CompleteLabelShown(), kWaitMs);
  if (end == "deleted") {
    list()->slot_itemRemoved(row);
    QTRY_COMPARE(list()->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(dev.playbackCount(), 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), kWaitMs);
    QCOMPARE(added(), QStringList());
  } else if (end == "failed") {
    QVERIFY2(stalledUntilFailed(row), qPrintable(row->StatusText()));
    QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskFailed));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(added().size(), 1, kWaitMs);
    const QFileInfo partial(QDir(folder).filePath(added().constFirst()));
    QVERIFY2(partial.fileName().contains(QLatin1String(".partial")),
             qPrintable(partial.fileName()));
    QVERIFY(partial.size() > 0);
  } else {
    dev.setStall(kChannel, 0, false);
    QTRY_COMPARE_WITH_TIMEOUT(row->StatusText(), QStringLiteral("100%"), kWaitMs);
    QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskComplete));
    QVERIFY(QFileInfo(target).size() > 0);
    QCOMPARE(added(), QStringList());
  }
}

void TstDownloadListSim::heldBeforeItsFirstByteFailsAndTheNextStarts_data() {
  QTest::addColumn<QString>("device");
  for (const char *device : {"Door", "Hall", "Gate"}) QTest::newRow(device) << device;
}

void TstDownloadListSim::heldBeforeItsFirstByteFailsAndTheNextStarts() {
  QFETCH(QString, device);
  simdev::Device &dev = m_w.login().device(device.toStdString());
  dev.setStall(kChannel, 0, true);
  queue(kLong, deviceOf(device));
  queue(kFirst, deviceOf(device));
  list()->StartNextDownload();
  const QString target = list()->TaskOfRow(0)->target;
  QTRY_COMPARE_WITH_TIMEOUT(dev.playbackCount(), 1, kWaitMs);
  QVERIFY(QFileInfo::exists(target));
  CDownloadListItem *row = list()->Row(0);
  // The clock a second at a time, with a moment between the steps for an
  // adapter that reports its count on a timer (Hcbridge polls 0 per cent).
  const QString failed = QStringLiteral("Playback.Failed");
  int seconds = 0;
  while (seconds < 3 * int(kStallAdvanceMs / 1000) && row->StatusText() != failed) {
    QCOMPARE(row->StatusText(), QStringLiteral("Playback.Waiting"));
    m_w.clock().advance(1000);
    ++seconds;
    QTest::qWait(50);
  }
  QTRY_COMPARE_WITH_TIMEOUT(row->StatusText(), failed, 2000);
  QVERIFY2(seconds >= 30, qPrintable(QStringLiteral("failed after %1 s").arg(seconds)));
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskFailed));
  QVERIFY(m_host.stops.contains(list()->TaskOfRow(0)->handle));
  QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), kWaitMs);
  // The queue goes on with the next row.
  QTRY_COMPARE_WITH_TIMEOUT(m_host.starts.size(), 2, kWaitMs);
  QCOMPARE(list()->TaskOfRow(1)->state, int(kTaskLoading));
  QCOMPARE(list()->TaskOfRow(0)->state, int(kTaskFailed));
}

// Every family: the download folder's disk fills while a row runs. The row
// fails at once (never "100%"), what it wrote is kept as partial, and the
// operator is told once, naming the folder and the cause, however many of
// the next rows fail the same way.
// On a real disk, the adapter's own writes meet the full file system
// (ENOSPC); else the engine's look at the folder is told it is full.
void TstDownloadListSim::fullDiskFailsTheRowsTellsOnceAndKeepsPartial_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<bool>("realDisk");
  for (const char *device : {"Door", "Hall", "Gate"}) {
    QTest::newRow(device) << device << false;
    QTest::newRow(qPrintable(QStringLiteral("%1, file system full").arg(device)))
        << device << true;
  }
}

void TstDownloadListSim::fullDiskFailsTheRowsTellsOnceAndKeepsPartial() {
  QFETCH(QString, device);
  QFETCH(bool, realDisk);
  std::unique_ptr<OwnDisk> disk;
  if (realDisk) {
    const QString folder = CDataManager::instance()->systemConfig().Storage.RemoteRecordPath;
    QVERIFY(QDir().mkpath(folder));
    disk = std::make_unique<OwnDisk>(folder, 4096);
    if (!disk->mounted()) QSKIP("this process may not mount a file system of its own (not root)");
  }
  TipsDlg::TestSeam tips;
  TipsDlg::setTestSeam(&tips);
  simdev::Device &dev = m_w.login().device(device.toStdString());
  dev.setStall(kChannel, 0, true);
  queue(kLong, deviceOf(device));
  queue(kFirst, deviceOf(device));
  list()->StartNextDownload();
  const QString target = list()->TaskOfRow(0)->target;
  const QString folder = QFileInfo(target).path();
  letFirstBytesThrough(device);
  QTest::qWait(300);  // what was on its way arrives
  if (disk)
    QVERIFY(disk->fill());
  else
    m_w.fullFolder = folder;
  m_w.clock().advance(1000);
  CDownloadListItem *row = list()->Row(0);
  QTRY_COMPARE_WITH_TIMEOUT(row->StatusText(), QStringLiteral("Playback.Disk full"), kWaitMs);
  QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(target), kWaitMs);
  const QStringList partial =
      QDir(folder).entryList({QFileInfo(target).completeBaseName() + ".partial.*"}, QDir::Files);
  QCOMPARE(partial.size(), 1);
  QVERIFY(QFileInfo(QDir(folder).filePath(partial.first())).size() > 0);
  // The next row meets the same full disk: failed too, not told again.
  dev.setStall(kChannel, 0, false);
  QTRY_COMPARE_WITH_TIMEOUT(m_host.starts.size(), 2, kWaitMs);
  for (int i = 0; i < 3 && list()->TaskOfRow(1)->state != kTaskFailed; ++i) {
    m_w.clock().advance(1000);
    QTest::qWait(100);
  }
  QTRY_COMPARE_WITH_TIMEOUT(list()->TaskOfRow(1)->state, int(kTaskFailed), kWaitMs);
  m_w.fullFolder.clear();
  if (disk) disk->unfill();
  QTest::qWait(300);
  TipsDlg::setTestSeam(nullptr);
  QCOMPARE(tips.shown.size(), 1);
  const QString text = tips.shown.first().second;
  QVERIFY2(text.contains(QLatin1String("The download failed. The disk of this folder is full:")),
           qPrintable(text));
  QVERIFY2(text.endsWith(folder + QLatin1Char('/')), qPrintable(text));
  QVERIFY(row->StatusText() != QStringLiteral("100%"));
}


QTEST_MAIN(TstDownloadListSim)
#include "tst_downloadlist_sim.moc"
