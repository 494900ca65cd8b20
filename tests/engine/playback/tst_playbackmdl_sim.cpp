// The playback module against the simulator, the three adapters and the
// player stand-in: record queries merged batch by batch, a busy device
// channel, the end of a playback reported once, a stalled download reported
// as a failure, a query, a playback and a download for every family, and a
// by-file playback sought through the module landing at the asked share of
// its record for every family, and record entries naming the channel they
// were found on, whose files play and download that channel's pictures;
// a download to be shown handed to the opener on the GUI thread by an
// absolute path once it is complete and stopped, and never before; a
// download the operator stops leaves no file, and one whose device is lost
// is reported failed at once and kept under a name that says it is partial;
// the client's close keeps a running download as partial and a complete one
// whole; one that got no byte leaves no file, failed or closed; a download
// whose end and its device's loss come close together is told once, and its
// file named after what was told; a download held back from its start
// fails by the stall time as one held after some bytes; a playback that
// gets nothing from its start or a seek fails by the quiet counted from
// there, one that got a moment of pictures at its start ends by the quiet,
// and one whose device is lost fails at once.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "cdecodechannelpool.h"
#include "cdeviceref.h"
#include "cplaybackchannel.h"
#include "cplaybackmdl.h"
#include "cplaybackstore.h"
#include "csdkmanager.h"
#include "ctokenregistry.h"
#include "glyphs.h"
#include "liveworld.h"
#include "netbridgeharness.h"
#include "playbackprogress.h"
#include "timeplayinfo.h"
#include "zframe.h"

namespace {

constexpr int32_t kDay = 1797120000;  // 2026-12-13 00:00:00 UTC
constexpr int32_t kShortStart = kDay + 9 * 3600;
constexpr int32_t kShortSeconds = 4;
constexpr int32_t kLongStart = kDay + 10 * 3600;
constexpr int32_t kLongSeconds = 1800;
constexpr int kPagedChannel = 1;
constexpr int kPagedRecords = 12;
constexpr int32_t kPagedStart = kDay + 8 * 3600;
constexpr int32_t kPagedStep = 120;
// Modelbridge downloads a file by playing it at eight times its speed: a
// paged file of a minute took 7.5 s to fetch, one of 16 s takes two.
constexpr int32_t kPagedSeconds = 16;
constexpr int kByTimeFlagOffset = 40;  // a by-file start played by time over the file's span

// A short and a long recording on channel 0, and a dozen on channel 1.
void AddRecords(simdev::DeviceDef *d) {
  d->records.push_back({0, kShortStart, kShortStart + kShortSeconds, 1});
  d->records.push_back({0, kLongStart, kLongStart + kLongSeconds, 1});
  for (int i = 0; i < kPagedRecords; ++i) {
    const int64_t start = kPagedStart + i * kPagedStep;
    d->records.push_back({kPagedChannel, start, start + kPagedSeconds, 1});
  }
}

simdev::DeviceDef WithRecords(simdev::DeviceDef d) {
  AddRecords(&d);
  return d;
}

// Decodes a downloaded file whatever the family wrote: framed units are
// taken out of their frames first.
Decoded DecodeDownload(const QString &path, const QString &scratch) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Decoded();
  const QByteArray head = file.read(4);
  file.close();
  if (head == QByteArray(zframe::kMagic, 4)) {
    if (FramedToAnnexB(path, scratch) <= 0) return Decoded();
    return DecodeAnnexB(scratch);
  }
  return DecodeMediaFile(path);
}

// The channel whose label the picture shows where the device draws it (its
// loop's label, top left), -1 when no channel's label fits.
int ShownChannel(const QImage &picture, const simdev::Device &device, int channels) {
  const simdev::LoopKey any = device.loopKey(0, 0);
  const int w = any.width, h = any.height;
  if (picture.isNull()) return -1;
  const QImage luma = picture.convertToFormat(QImage::Format_Grayscale8).scaled(w, h);
  const int scale = std::max(1, h / 120);
  const int x0 = scale * 4, y0 = scale * 4, dot = scale * 2;
  int best = -1;
  double bestShare = 0.9;  // below this nothing fits
  for (int c = 0; c < channels; ++c) {
    const std::string label = device.loopKey(c, 0).label;
    std::vector<uint8_t> drawn(size_t(w * h), 0);
    simdev::drawText(drawn.data(), w, w, h, x0, y0, dot, 235, label);
    const int right = std::min(w, x0 + simdev::textWidth(label, dot));
    int agree = 0, total = 0;
    for (int y = y0; y < std::min(h, y0 + 7 * dot); ++y)
      for (int x = x0; x < right; ++x, ++total)
        agree += (drawn[size_t(y * w + x)] != 0) == (luma.constScanLine(y)[x] > 170);
    const double share = total ? double(agree) / total : 0;
    if (share > bestShare) bestShare = share, best = c;
  }
  return best;
}

// The three families (device, file suffix), each twice: with bool `column`
// false in the row "<device> <no>", true in the row "<device> <yes>".
void FamiliesTwice(const char *column, const char *no, const char *yes) {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<bool>(column);
  for (const auto &family :
       {std::make_pair("nb", "zfr"), std::make_pair("hc", "h264"), std::make_pair("mb", "avi")}) {
    QTest::addRow("%s %s", family.first, no) << family.first << family.second << false;
    QTest::addRow("%s %s", family.first, yes) << family.first << family.second << true;
  }
}

}  // namespace

class TstPlaybackMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void queryMergesBatchesAndPagesPastTheFirst_data();
  void queryMergesBatchesAndPagesPastTheFirst();
  void startOnABusyChannelAnswersMinusTen();
  void busyRefusalNamesWhatHoldsTheChannel_data();
  void busyRefusalNamesWhatHoldsTheChannel();
  void filePlaybackEndsAt10000ExactlyOnce();
  void stalledDownloadIsReportedOnceAsAFailure_data();
  void stalledDownloadIsReportedOnceAsAFailure();
  void filePlaybackOfAPaneGoneBeforeItsStartDrawsNowhere();
  void familiesQueryPlayAndDownload_data();
  void familiesQueryPlayAndDownload();
  void fileSeekLandsAtTheShareOfTheRecord_data();
  void fileSeekLandsAtTheShareOfTheRecord();
  void timeSeekLandsAtTheTimeAsked_data();
  void timeSeekLandsAtTheTimeAsked();
  void resumeAfterALongPauseGoesOnFromWhereItStood_data();
  void resumeAfterALongPauseGoesOnFromWhereItStood();
  void channelSearchNamesTheChannelAndItsFilesPlayIt_data();
  void channelSearchNamesTheChannelAndItsFilesPlayIt();
  void resultRowPlayedByFileShowsItsChannel();
  void shownDownloadOpensOnTheGuiThreadOnceComplete_data();
  void shownDownloadOpensOnTheGuiThreadOnceComplete();
  void shownDownloadStoppedEarlyIsNotOpened();
  void stoppedDownloadLeavesNoFile_data();
  void stoppedDownloadLeavesNoFile();
  void downloadOfALostDeviceFailsAtOnceAndIsKeptAsPartial_data();
  void downloadOfALostDeviceFailsAtOnceAndIsKeptAsPartial();
  void clientCloseKeepsARunningDownloadAsPartial_data();
  void clientCloseKeepsARunningDownloadAsPartial();
  void downloadThatGotNothingLeavesNoFile_data();
  void downloadThatGotNothingLeavesNoFile();
  void downloadHeldBeforeItsFirstByteFailsByTheStall_data();
  void downloadHeldBeforeItsFirstByteFailsByTheStall();
  void endAndLossOfTheDeviceAreToldOnce_data();
  void endAndLossOfTheDeviceAreToldOnce();
  void playbackThatGetsNothingEndsByTheQuiet_data();
  void playbackThatGetsNothingEndsByTheQuiet();
  void playbackOfALostDeviceFailsAtOnce_data();
  void playbackOfALostDeviceFailsAtOnce();
  void downloadWhoseFolderCannotBeWrittenFailsWithTheCause_data();
  void downloadWhoseFolderCannotBeWrittenFailsWithTheCause();
  void downloadWhoseWritesFailIsToldAtOnceAsAWriteError_data();
  void downloadWhoseWritesFailIsToldAtOnceAsAWriteError();

 private:
  struct Opened {
    QString path;
    QThread *thread = nullptr;
  };
  // A by-file download of `entry` into `target` whose file is to be shown.
  int shownDownload(const RecordFileInfo &entry, const QString &target);
  ModuleMessage Body(int code, int session, int kind);
  int request(const ModuleMessage &m) { return m_w.request(m_module.get(), m); }
  // Queries and returns the stored result's entries; the reply's result in
  // *result.
  std::vector<RecordFileInfo> query(int queryId, int device, int channel, int32_t start,
                                    int32_t end, int max, int *result, int *lastBatch = nullptr);
  RecordFileInfo recording(int device, int32_t start);
  // A by-file session shown in a new pane (its sink in *pane), or in the
  // pane of `paneToken` when one is given.
  int fileSession(int device, const RecordFileInfo &entry, int window,
                  picturetest::FakeSink **pane = nullptr, uint32_t paneToken = 0, int channel = 0);
  // The entries the device's adapter itself answers for `channel`'s records
  // of the day.
  std::vector<RecordFileInfo> adapterQuery(int device, int channel);
  // Starts the by-file session (by time over the file's span when `byTime`)
  // and returns the channel its pane shows, -1 when none.
  int playedChannel(const char *name, int session, picturetest::FakeSink *pane, bool byTime);
  // Downloads `entry` by file into `target` and stops the session: the
  // times it reported itself complete, -1 when a notice other than a
  // position came or the start was refused.
  int downloadByFile(int device, const RecordFileInfo &entry, int window, const QString &target);
  int timeSession(int device, int32_t start, int32_t end, int window,
                  picturetest::FakeSink **pane = nullptr);
  // Takes the next notice 7 of `session`; false when none came.
  bool event(int session, int *type, int *value, int timeoutMs = 20000);
  int playbacks(const char *name) { return m_w.login().device(name).playbackCount(); }
  // Moves the clock a second at a time until a position of `session` falls
  // in [from, to]; false when none did. The last position seen in *last.
  bool positionLands(int session, int from, int to, int *last);
  // Starts a by-file download of device `name`'s long recording into
  // `target`, waits for its first progress and holds the rest back; the
  // session, -1 when no progress came.
  int runningDownload(const QString &name, const QString &target);
  int deviceOf(const QString &name);
  // What the router makes of the user interface's device-lost notice.
  void postDeviceLost(int device);
  // Starts a by-file download of the short recording of family `name` into
  // `target`; the session, -1 when the start was refused.
  int shortDownload(const QString &name, const QString &target);
  // A playback of the long recording of family `name` in a pane of its
  // own (by file or by time), as `held` (a `Held`) says: started onto a
  // held stream; started with pictures and then sought (anew, as the user
  // interface seeks) onto a held stream `before` seconds of the clock after
  // its last picture; or started with a moment of pictures and then held.
  // The session, -1 when a request was refused; its pane in *pane.
  int heldPlayback(const QString &name, int kind, int held, int before,
                   picturetest::FakeSink **pane);
  // The events of `session` until one is STALLED or complete (10000) or
  // none comes for `timeoutMs`: the last one's type and value; false when
  // none ended the download or a position past the end came.
  bool downloadEnd(int session, int *type, int *value, int timeoutMs = 20000);

  LiveWorld m_w;
  CPlaybackStore m_store;
  QTemporaryDir m_files;
  std::unique_ptr<CPlayBackMdl> m_module;
  int m_nextId = 100;
  int m_nb = -1, m_hc = -1, m_mb = -1;
  QMap<QString, int> m_lost;
  QList<Opened> m_opened;  // what the module handed to the opener
};

void TstPlaybackMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  world.devices.push_back(WithRecords(NetbridgeDef("nb")));
  world.devices.push_back(WithRecords(HcbridgeDef("hc")));
  world.devices.push_back(WithRecords(ModelbridgeDef("mb")));
  // Dropped by the lost-device case, one of every family.
  world.devices.push_back(WithRecords(NetbridgeDef("nb-lost")));
  world.devices.push_back(WithRecords(HcbridgeDef("hc-lost")));
  world.devices.push_back(WithRecords(ModelbridgeDef("mb-lost")));
  world.channelPictures = true;  // the pictures tell which channel plays
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_nb = m_w.addLoggedIn("nb", kNetbridgeFac);
  m_hc = m_w.addLoggedIn("hc", kHcbridgeFac);
  m_mb = m_w.addLoggedIn("mb", kModelbridgeFac);
  QVERIFY(m_nb > 0 && m_hc > 0 && m_mb > 0);
  m_lost["nb-lost"] = m_w.addLoggedIn("nb-lost", kNetbridgeFac);
  m_lost["hc-lost"] = m_w.addLoggedIn("hc-lost", kHcbridgeFac);
  m_lost["mb-lost"] = m_w.addLoggedIn("mb-lost", kModelbridgeFac);
  for (int id : m_lost) QVERIFY(id > 0);
}

void TstPlaybackMdlSim::init() {
  m_opened.clear();
  MediaServices services = m_w.services();
  services.openFile = [this](const QString &path) {
    m_opened.append(Opened{path, QThread::currentThread()});
  };
  m_module = std::make_unique<CPlayBackMdl>(&m_w.login().sink(), services, &m_store);
  m_module->Start(QThread::InheritPriority);
  m_w.login().sink().clear();
}

void TstPlaybackMdlSim::cleanup() {
  if (m_module) m_module->Stop();  // a close case ended it already
  m_module.reset();
  for (const char *name : {"nb", "hc", "mb"}) m_w.login().device(name).setStall(-1, -1, false);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks("nb") + playbacks("hc") + playbacks("mb"), 0, 20000);
}

ModuleMessage TstPlaybackMdlSim::Body(int code, int session, int kind) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = MESSAGE_REQUEST;
  m.id = ++m_nextId;
  m.source = MODULE_UI;
  m.destination = MODULE_PLAYBACK;
  m.setIntAt(16, session);
  m.setIntAt(20, kind);
  return m;
}

std::vector<RecordFileInfo> TstPlaybackMdlSim::query(int queryId, int device, int channel,
                                                     int32_t start, int32_t end, int max,
                                                     int *result, int *lastBatch) {
  RecordQueryCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.queryId = queryId;
  cond.deviceId = device;
  cond.channel = channel;
  cond.startTime = start;
  cond.endTime = end;
  cond.recordKind = RECORD_KIND_ALL;
  cond.maxEntries = max;
  m_store.putQuery(queryId, &cond);
  *result = request(Body(BUS_PLAYBACK_QUERY, queryId, 0));
  QD_Record_Result_Info stored{};
  if (m_store.getQueryResult(queryId, &stored) != 0) return {};
  if (lastBatch) *lastBatch = stored.nLastCount;
  return std::vector<RecordFileInfo>(stored.pFiles, stored.pFiles + stored.nCount);
}

RecordFileInfo TstPlaybackMdlSim::recording(int device, int32_t start) {
  int result = 99;
  const int id = ++m_nextId;
  const auto found = query(id, device, 0, start, start + 60, 64, &result);
  m_store.removeQueryResult(id);
  for (const RecordFileInfo &e : found)
    if (e.startTime == start) return e;
  RecordFileInfo none;
  std::memset(&none, 0, sizeof none);
  return none;
}

int TstPlaybackMdlSim::fileSession(int device, const RecordFileInfo &entry, int window,
                                   picturetest::FakeSink **pane, uint32_t paneToken, int channel) {
  Series_Play_Info_t s;
  s.nReqId = ++m_nextId;
  s.nDevId = device;
  s.nChannel = channel;
  s.nWndIndex = window;
  if (!paneToken) {
    LiveWorld::Pane &p = m_w.newPane();
    if (pane) *pane = p.sink.get();
    paneToken = p.token;
  }
  s.widgetToken = paneToken;
  s.fileList.push_back(entry);
  m_store.putFileSession(s.nReqId, &s);
  return s.nReqId;
}

int TstPlaybackMdlSim::timeSession(int device, int32_t start, int32_t end, int window,
                                   picturetest::FakeSink **pane) {
  LiveWorld::Pane &p = m_w.newPane();
  if (pane) *pane = p.sink.get();
  Time_Play_Info_t t;
  std::memset(&t, 0, sizeof t);
  t.nReqId = ++m_nextId;
  t.nStartTime = start;
  t.nPlayTime = start;
  t.nEndTime = end;
  t.nDevId = device;
  t.nChannel = 0;
  t.nWndIndex = window;
  t.widgetToken = p.token;
  m_store.putTimeSession(t.nReqId, &t);
  return t.nReqId;
}

bool TstPlaybackMdlSim::event(int session, int *type, int *value, int timeoutMs) {
  ModuleMessage m;
  const bool found = m_w.login().sink().take(
      [session](const ModuleMessage &n) {
        return n.code == UI_PLAYBACK_EVENT && n.kind == MESSAGE_NOTICE && n.intAt(40) == session;
      },
      &m, timeoutMs);
  if (found) {
    *type = m.intAt(16);
    *value = m.intAt(44);
  }
  return found;
}

bool TstPlaybackMdlSim::positionLands(int session, int from, int to, int *last) {
  int type = 0, value = 0;
  for (int step = 0; step < 40; ++step) {
    m_w.clock().advance(1000);
    while (event(session, &type, &value, 200)) {
      if (type != PLAYBACK_EVENT_POSITION) continue;
      *last = value;
      if (value >= from && value <= to) return true;
    }
  }
  return false;
}

// The families whose adapters answer at most the asked number of entries.
void TstPlaybackMdlSim::queryMergesBatchesAndPagesPastTheFirst_data() {
  QTest::addColumn<QString>("device");
  QTest::newRow("Netbridge") << "nb";
  QTest::newRow("Modelbridge") << "mb";
}

void TstPlaybackMdlSim::queryMergesBatchesAndPagesPastTheFirst() {
  QFETCH(QString, device);
  const int id = device == "nb" ? m_nb : m_mb;
  const int queryId = ++m_nextId;
  const int32_t end = kDay + 86399;
  constexpr int kPage = 5;
  int result = 99, last = -1;
  // Pages of five: the caller moves the start past the last entry it got,
  // and every batch is appended to the stored result.
  std::vector<RecordFileInfo> all =
      query(queryId, id, kPagedChannel, kPagedStart, end, kPage, &result, &last);
  QCOMPARE(result, 0);
  QCOMPARE(int(all.size()), kPage);
  int batches = 1;
  while (last == kPage && batches < 10) {
    all = query(queryId, id, kPagedChannel, all.back().endTime + 1, end, kPage, &result, &last);
    QCOMPARE(result, 0);
    ++batches;
  }
  QCOMPARE(batches, 3);
  QCOMPARE(last, kPagedRecords - 2 * kPage);
  QCOMPARE(int(all.size()), kPagedRecords);
  for (int i = 0; i < kPagedRecords; ++i) {
    QCOMPARE(all[size_t(i)].startTime, kPagedStart + i * kPagedStep);
    QVERIFY(all[size_t(i)].fileName[0] != 0);
  }
  // A batch past the last record, found empty or failed, keeps what is
  // stored.
  all = query(queryId, id, kPagedChannel, all.back().endTime + 1, end, kPage, &result, &last);
  QVERIFY2(result == 0 || result == -1, qPrintable(QString::number(result)));
  QCOMPARE(int(all.size()), kPagedRecords);
  QCOMPARE(all.back().startTime, kPagedStart + (kPagedRecords - 1) * kPagedStep);
  m_store.removeQueryResult(queryId);
}

void TstPlaybackMdlSim::startOnABusyChannelAnswersMinusTen() {
  const int playing = timeSession(m_nb, kLongStart, kLongStart + 60, 0);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, playing, CPlaybackChannel::kPlayTime)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks("nb"), 1, 20000);

  const int second = timeSession(m_nb, kShortStart, kShortStart + kShortSeconds, 1);
  ModuleMessage download = Body(BUS_PLAYBACK_START, second, CPlaybackChannel::kDownloadTime);
  SetModuleMessageText(&download, CPlayBackMdl::kTargetPathOffset, 256,
                       qPrintable(m_files.filePath("busy.zfr")));
  QCOMPARE(request(download), CPlayBackMdl::kChannelBusy);
  QCOMPARE(playbacks("nb"), 1);  // the running session goes on
  QCOMPARE(m_module->ChannelCount(), 1);

  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, playing, CPlaybackChannel::kPlayTime)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks("nb"), 0, 20000);
  // The stop dropped the device channel's entry.
  QCOMPARE(request(Body(BUS_PLAYBACK_PAUSE, playing, CPlaybackChannel::kPlayTime)), -1);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, playing, CPlaybackChannel::kPlayTime)), -1);
}

void TstPlaybackMdlSim::busyRefusalNamesWhatHoldsTheChannel_data() {
  QTest::addColumn<int>("holderKind");
  QTest::addColumn<int>("holderWindow");  // the window its session names
  QTest::addColumn<int>("refusedKind");
  QTest::addColumn<int>("namedWindow");  // the window the refusal names
  QTest::newRow("a file playback in window 3 keeps a time playback out")
      << int(CPlaybackChannel::kPlayFile) << 3 << int(CPlaybackChannel::kPlayTime) << 3;
  QTest::newRow("a time playback in window 5 keeps a file playback out")
      << int(CPlaybackChannel::kPlayTime) << 5 << int(CPlaybackChannel::kPlayFile) << 5;
  QTest::newRow("a time download keeps a time playback out")
      << int(CPlaybackChannel::kDownloadTime) << 0 << int(CPlaybackChannel::kPlayTime) << -1;
}

// The operator is told why a start plays nothing: its refusal names the
// session that holds the device channel and the window that shows it.
void TstPlaybackMdlSim::busyRefusalNamesWhatHoldsTheChannel() {
  QFETCH(int, holderKind);
  QFETCH(int, holderWindow);
  QFETCH(int, refusedKind);
  QFETCH(int, namedWindow);
  const RecordFileInfo entry = recording(m_nb, kLongStart);
  QCOMPARE(entry.startTime, kLongStart);
  const bool holderByFile = holderKind == CPlaybackChannel::kPlayFile;
  const int holder = holderByFile ? fileSession(m_nb, entry, holderWindow)
                                  : timeSession(m_nb, kLongStart, kLongStart + 60, holderWindow);
  ModuleMessage start = Body(BUS_PLAYBACK_START, holder, holderKind);
  if (holderKind == CPlaybackChannel::kDownloadTime)
    SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256,
                         qPrintable(m_files.filePath("holder.zfr")));
  QCOMPARE(request(start), 0);

  const int refused = refusedKind == CPlaybackChannel::kPlayFile
                          ? fileSession(m_nb, entry, 0)
                          : timeSession(m_nb, kLongStart + 120, kLongStart + 180, 0);
  ModuleMessage reply;
  QCOMPARE(m_w.request(m_module.get(), Body(BUS_PLAYBACK_START, refused, refusedKind), &reply),
           CPlayBackMdl::kChannelBusy);
  QCOMPARE(reply.result, CPlayBackMdl::kChannelBusy);
  QCOMPARE(reply.intAt(16), refused);
  QCOMPARE(reply.intAt(CPlayBackMdl::kHolderKindOffset), holderKind);
  QCOMPARE(reply.intAt(CPlayBackMdl::kHolderWindowOffset), namedWindow);
  QCOMPARE(reply.intAt(CPlayBackMdl::kHolderSessionOffset), holder);
  QCOMPARE(m_module->ChannelCount(), 1);  // the holder goes on
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, holder, holderKind)), 0);
}

void TstPlaybackMdlSim::filePlaybackEndsAt10000ExactlyOnce() {
  const RecordFileInfo entry = recording(m_nb, kShortStart);
  QCOMPARE(entry.startTime, kShortStart);
  const int session = fileSession(m_nb, entry, 0);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kPlayFile)), 0);

  int ends = 0, positions = 0, type = 0, value = 0;
  QElapsedTimer timer;
  timer.start();
  // The clock moves a second at a time; the stream ends by itself and the
  // quiet after it ends the playback. Then the clock moves on well past
  // every end rule.
  int endStep = -1;
  for (int step = 0; step < 300 && timer.elapsed() < 90000; ++step) {
    m_w.clock().advance(1000);
    while (event(session, &type, &value, 100)) {
      QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
      if (value == 10000) {
        ++ends;
        endStep = step;
      } else {
        QVERIFY2(value >= 0 && value < 1000, qPrintable(QString::number(value)));
        ++positions;
      }
    }
    // Past the end by more than every quiet rule asks for.
    if (endStep >= 0 && step > endStep + 15) break;
  }
  QCOMPARE(ends, 1);
  QVERIFY(positions > 0);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kPlayFile)), 0);
}

// A by-file session names its pane by token: a pane destroyed between the
// request and the module's start is not drawn into, while a live one is.
void TstPlaybackMdlSim::filePlaybackOfAPaneGoneBeforeItsStartDrawsNowhere() {
  const RecordFileInfo entry = recording(m_nb, kLongStart);
  QCOMPARE(entry.startTime, kLongStart);
  LiveWorld::Pane &live = m_w.newPane();
  const int shown = fileSession(m_nb, entry, 0, nullptr, live.token);
  QElapsedTimer took;
  took.start();
  QCOMPARE(request(Body(BUS_PLAYBACK_START, shown, CPlaybackChannel::kPlayFile)), 0);
  QTRY_VERIFY_WITH_TIMEOUT(live.sink->Swaps() > 0, 20000);
  const qint64 firstPicture = took.elapsed();
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, shown, CPlaybackChannel::kPlayFile)), 0);

  LiveWorld::Pane &gone = m_w.newPane();
  const int orphan = fileSession(m_nb, entry, 0, nullptr, gone.token);
  CTokenRegistry::instance()->Unregister(gone.token);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, orphan, CPlaybackChannel::kPlayFile)), 0);
  int type = 0, value = 0;
  QVERIFY(event(orphan, &type, &value));
  QTest::qWait(int(qMin<qint64>(3 * firstPicture + 500, 10000)));
  QCOMPARE(gone.sink->Swaps(), 0);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, orphan, CPlaybackChannel::kPlayFile)), 0);
}

// Every family: a device that holds its recording back is a failure, never
// a finished download, and what came is kept under a partial name.
void TstPlaybackMdlSim::stalledDownloadIsReportedOnceAsAFailure_data() {
  familiesQueryPlayAndDownload_data();
}

void TstPlaybackMdlSim::stalledDownloadIsReportedOnceAsAFailure() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  const RecordFileInfo entry = recording(id, kLongStart);
  QCOMPARE(entry.startTime, kLongStart);
  simdev::Device &dev = m_w.login().device(device.toStdString());
  dev.setStall(0, 0, true);
  const int session = fileSession(id, entry, 2);
  ModuleMessage start = Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kDownloadFile);
  const QString target = m_files.filePath("stalled-" + device + "." + suffix);
  SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256, qPrintable(target));
  QCOMPARE(request(start), 0);
  // Let some bytes through, then hold the rest back for good.
  dev.setStall(0, 0, false);
  int type = 0, value = 0;
  QVERIFY(event(session, &type, &value));
  dev.setStall(0, 0, true);
  // The first bytes are told, their share still 0 while below a thousandth.
  QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
  QVERIFY2(value >= 0 && value < 1000, qPrintable(QString::number(value)));
  while (event(session, &type, &value, 200)) QVERIFY(value < 1000);
  // The Modelbridge adapter watches its downloads on the real clock, every
  // second, with a 15 s limit: nothing is to come of it while the bytes
  // are held back.
  if (device == "mb")
    QVERIFY2(!event(session, &type, &value, 18000),
             qPrintable(QStringLiteral("event %1 value %2 during the hold").arg(type).arg(value)));

  // The clock moves a second at a time with a moment between the steps, so
  // that an adapter that reports its count on a timer (Hcbridge polls) is
  // heard in between: the same count again is no sign of life.
  bool stalled = false;
  for (int step = 0; step < 90 && !stalled; ++step) {
    m_w.clock().advance(1000);
    while (!stalled && event(session, &type, &value, 60)) {
      stalled = type == PLAYBACK_EVENT_STALLED;
      if (!stalled) QVERIFY2(value < 1000, "a held download reported complete");
    }
  }
  QVERIFY(stalled);
  QCOMPARE(value, 0);
  // Said once, and never turned into a success.
  m_w.clock().advance(31000);
  QVERIFY(!event(session, &type, &value, 300));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  QVERIFY(!QFileInfo::exists(target));
  const QFileInfo partial(m_files.filePath("stalled-" + device + ".partial." + suffix));
  QVERIFY2(partial.exists(), qPrintable(partial.filePath()));
  QVERIFY(partial.size() > 0);
}

void TstPlaybackMdlSim::familiesQueryPlayAndDownload_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("Netbridge") << "nb"
                             << "zfr";
  QTest::newRow("Hcbridge") << "hc"
                            << "h264";
  QTest::newRow("Modelbridge") << "mb"
                               << "avi";
}

void TstPlaybackMdlSim::familiesQueryPlayAndDownload() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  const QByteArray name = device.toLatin1();

  const RecordFileInfo entry = recording(id, kShortStart);
  QCOMPARE(entry.startTime, kShortStart);
  QCOMPARE(entry.endTime, kShortStart + kShortSeconds);

  // Playback by time: pictures reach the pane and the position is a time
  // inside the span.
  picturetest::FakeSink *pane = nullptr;
  const int play = timeSession(id, kShortStart, kShortStart + kShortSeconds, 3, &pane);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, play, CPlaybackChannel::kPlayTime)), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Swaps() > 0, 20000);
  int type = 0, value = 0;
  bool inSpan = false;
  for (int i = 0; i < 20 && !inSpan; ++i) {
    m_w.clock().advance(1000);
    if (event(play, &type, &value, 200))
      inSpan = type == PLAYBACK_EVENT_POSITION && value >= kShortStart &&
               value <= kShortStart + kShortSeconds;
  }
  QVERIFY(inSpan);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, play, CPlaybackChannel::kPlayTime)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(name.constData()), 0, 20000);

  // Download of the record file: complete once, and FFmpeg decodes it.
  const QString target = m_files.filePath("clip-" + device + "." + suffix);
  QCOMPARE(downloadByFile(id, entry, 4, target), 1);
  const Decoded d = DecodeDownload(target, m_files.filePath("clip-" + device + ".annexb.h264"));
  QVERIFY(d.ok);
  QVERIFY(d.frames > 0);
  QCOMPARE(d.width, 320);
}

// Every family sizes its record files in its own unit; a seek to a share of
// the size must show the pictures at that share of the record's time.
void TstPlaybackMdlSim::fileSeekLandsAtTheShareOfTheRecord_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("share");  // thousandths
  for (const char *family : {"nb", "hc", "mb"})
    for (int share : {250, 500, 900})
      QTest::addRow("%s-%d", family, share) << QString::fromLatin1(family) << share;
}

void TstPlaybackMdlSim::fileSeekLandsAtTheShareOfTheRecord() {
  QFETCH(QString, device);
  QFETCH(int, share);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  const RecordFileInfo entry = recording(id, kLongStart);
  QCOMPARE(entry.startTime, kLongStart);
  QVERIFY(entry.fileSize > 0);

  picturetest::FakeSink *pane = nullptr;
  const int session = fileSession(id, entry, 5, &pane);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kPlayFile)), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Swaps() > 0, 20000);

  ModuleMessage seek = Body(BUS_PLAYBACK_SEEK, session, CPlaybackChannel::kPlayFile);
  seek.setIntAt(44, share);
  QCOMPARE(request(seek), 0);

  // The positions are the shown pictures' times as thousandths of the
  // span; a key frame a little before the asked second is fine.
  constexpr int kSlack = 15;  // 27 s of the 1800 s record
  int last = -1;
  QVERIFY2(positionLands(session, share - kSlack, share + kSlack, &last),
           qPrintable(QStringLiteral("last position %1").arg(last)));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kPlayFile)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 0, 20000);
}

// A seek of a time playback names a time of the day; the shown pictures'
// times follow it for every family.
void TstPlaybackMdlSim::timeSeekLandsAtTheTimeAsked_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("offset");  // seconds into the span
  for (const char *family : {"nb", "hc", "mb"})
    for (int offset : {600, 1500})
      QTest::addRow("%s-%d", family, offset) << QString::fromLatin1(family) << offset;
}

void TstPlaybackMdlSim::timeSeekLandsAtTheTimeAsked() {
  QFETCH(QString, device);
  QFETCH(int, offset);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  picturetest::FakeSink *pane = nullptr;
  const int session = timeSession(id, kLongStart, kLongStart + kLongSeconds, 6, &pane);
  QCOMPARE(request(Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kPlayTime)), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Swaps() > 0, 20000);

  auto *stored = static_cast<Time_Play_Info_t *>(m_store.getTimeSession(session));
  QVERIFY(stored);
  stored->nPlayTime = kLongStart + offset;
  QCOMPARE(request(Body(BUS_PLAYBACK_SEEK, session, CPlaybackChannel::kPlayTime)), 0);

  // Positions of a time playback are the shown pictures' times.
  constexpr int kSlack = 20;  // seconds: the key frame before the asked time
  const int asked = kLongStart + offset;
  int last = -1;
  QVERIFY2(positionLands(session, asked - kSlack, asked + kSlack, &last),
           qPrintable(QStringLiteral("last position %1 s into the span").arg(last - kLongStart)));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kPlayTime)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 0, 20000);
}

// A device sends nothing while paused; the first check after the resume,
// before the next picture (here: never, the stream is stalled), must not
// take the pause for the end of the record.
void TstPlaybackMdlSim::resumeAfterALongPauseGoesOnFromWhereItStood_data() {
  QTest::addColumn<QString>("device");
  for (const char *family : {"nb", "hc", "mb"})
    QTest::newRow(family) << QString::fromLatin1(family);
}

void TstPlaybackMdlSim::resumeAfterALongPauseGoesOnFromWhereItStood() {
  QFETCH(QString, device);
  const QByteArray name = device.toLatin1();
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  picturetest::FakeSink *pane = nullptr;
  const int session = timeSession(id, kLongStart, kLongStart + kLongSeconds, 5, &pane);
  // From ten minutes in: a position at the span's start reads as 0 whatever
  // the quiet.
  auto *stored = static_cast<Time_Play_Info_t *>(m_store.getTimeSession(session));
  QVERIFY(stored);
  stored->nPlayTime = kLongStart + 600;
  QCOMPARE(request(Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kPlayTime)), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->Swaps() > 0, 20000);
  int last = -1;
  QVERIFY(positionLands(session, kLongStart + 1, kLongStart + kLongSeconds - 1, &last));

  // The stream is stalled first and what was on its way is shown, so that
  // no picture comes between the pause and the first check after it.
  m_w.login().device(name.constData()).setStall(-1, -1, true);
  for (int swaps = -1; swaps != pane->Swaps();) {
    swaps = pane->Swaps();
    QTest::qWait(500);
  }
  ModuleMessage pause = Body(BUS_PLAYBACK_PAUSE, session, CPlaybackChannel::kPlayTime);
  pause.setIntAt(40, 1);
  QCOMPARE(request(pause), 0);
  // A pause three times as long as the quiet that ends a playback.
  m_w.clock().advance(3 * kQuietEndSeconds * 1000);
  m_w.login().sink().clear();
  ModuleMessage resume = Body(BUS_PLAYBACK_PAUSE, session, CPlaybackChannel::kPlayTime);
  resume.setIntAt(40, 0);
  QCOMPARE(request(resume), 0);

  int type = 0, value = 0;
  bool position = false;
  for (int step = 0; step < 3 && !position; ++step) {
    m_w.clock().advance(1000);
    while (event(session, &type, &value, 300))
      if (type == PLAYBACK_EVENT_POSITION) position = true;
  }
  QVERIFY(position);
  QVERIFY2(value < kLongStart + kLongSeconds,
           qPrintable(QStringLiteral("position %1 s into the span").arg(value - kLongStart)));
  m_w.login().device(name.constData()).setStall(-1, -1, false);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kPlayTime)), 0);
}

std::vector<RecordFileInfo> TstPlaybackMdlSim::adapterQuery(int device, int channel) {
  CDeviceRef dev(m_w.dm(), device);
  if (!dev.get()) return {};
  CNetSdkInterface *adapter = m_w.services().sdkManager->GetNetSdk(dev->DevFac);
  if (!adapter) return {};
  struct Answer {
    QMutex mutex;
    bool done = false;
    std::vector<RecordFileInfo> entries;
  } answer;
  RecordQueryCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.queryId = ++m_nextId;
  cond.loginHandle = dev->LoginHandle;
  cond.deviceId = device;
  cond.channel = channel;
  cond.startTime = kDay;
  cond.endTime = kDay + 86399;
  cond.recordKind = RECORD_KIND_ALL;
  cond.maxEntries = 64;
  const RecordQueryCallback collect = [](RecordFileInfo *entries, int32_t count, void *user) {
    auto *a = static_cast<Answer *>(user);
    QMutexLocker lock(&a->mutex);
    if (count > 0) a->entries.assign(entries, entries + count);
    a->done = true;
  };
  if (adapter->QueryRecrodFile(&cond, collect, &answer) != 0) return {};
  const bool answered = QTest::qWaitFor(
      [&answer] {
        QMutexLocker lock(&answer.mutex);
        return answer.done;
      },
      20000);
  if (!answered) return {};
  QMutexLocker lock(&answer.mutex);
  return answer.entries;
}

int TstPlaybackMdlSim::playedChannel(const char *name, int session, picturetest::FakeSink *pane,
                                     bool byTime) {
  ModuleMessage start = Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kPlayFile);
  start.setIntAt(kByTimeFlagOffset, byTime ? 1 : 0);
  if (request(start) != 0) return -1;
  const bool shown = QTest::qWaitFor([pane] { return pane->Swaps() > 0; }, 20000);
  const int channel = shown ? ShownChannel(pane->Shown(), m_w.login().device(name), 4) : -1;
  request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kPlayFile));
  return channel;
}

int TstPlaybackMdlSim::downloadByFile(int device, const RecordFileInfo &entry, int window,
                                      const QString &target) {
  const int download = fileSession(device, entry, window, nullptr, 0, entry.channel);
  ModuleMessage start = Body(BUS_PLAYBACK_START, download, CPlaybackChannel::kDownloadFile);
  SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256, qPrintable(target));
  if (request(start) != 0) return -1;
  int type = 0, value = 0, complete = 0;
  for (int i = 0; i < 400 && complete == 0; ++i) {
    if (!event(download, &type, &value, 100)) continue;
    if (type != PLAYBACK_EVENT_POSITION)
      complete = -1;
    else if (value == 10000)
      ++complete;
  }
  if (request(Body(BUS_PLAYBACK_STOP, download, CPlaybackChannel::kDownloadFile)) != 0) return -1;
  return complete;
}

int TstPlaybackMdlSim::shownDownload(const RecordFileInfo &entry, const QString &target) {
  const int session = fileSession(m_nb, entry, 5, nullptr, 0, entry.channel);
  Series_Play_Info_t s;
  if (!m_store.copyFileSession(session, &s)) return -1;
  s.bShowOnly = true;
  s.bOpenAfterDownload = true;
  m_store.putFileSession(session, &s);
  ModuleMessage start = Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kDownloadFile);
  SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256, qPrintable(target));
  return request(start) == 0 ? session : -1;
}

void TstPlaybackMdlSim::shownDownloadOpensOnTheGuiThreadOnceComplete_data() {
  QTest::addColumn<bool>("relative");
  QTest::newRow("absolute target") << false;
  QTest::newRow("relative target") << true;
}

void TstPlaybackMdlSim::shownDownloadOpensOnTheGuiThreadOnceComplete() {
  QFETCH(bool, relative);
  const RecordFileInfo entry = recording(m_nb, kShortStart);
  QCOMPARE(entry.startTime, kShortStart);
  const QString name = QStringLiteral("shown-%1.zfr").arg(relative ? "relative" : "absolute");
  const QString expected =
      relative ? QDir::current().absoluteFilePath(name) : m_files.filePath(name);
  QFile::remove(expected);
  const int session = shownDownload(entry, relative ? name : expected);
  QVERIFY(session > 0);
  int type = 0, value = 0;
  bool complete = false;
  while (!complete && event(session, &type, &value)) {
    QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
    complete = value == 10000;
  }
  QVERIFY(complete);
  QCoreApplication::processEvents();
  QVERIFY(m_opened.isEmpty());  // complete, but not yet stopped
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 1, 20000);
  QCOMPARE(m_opened[0].path, expected);
  QCOMPARE(m_opened[0].thread, qApp->thread());
  QVERIFY(QFileInfo(expected).size() > 0);
  if (relative) QFile::remove(expected);
}

void TstPlaybackMdlSim::shownDownloadStoppedEarlyIsNotOpened() {
  const RecordFileInfo entry = recording(m_nb, kLongStart);
  QCOMPARE(entry.startTime, kLongStart);
  m_w.login().device("nb").setStall(0, 0, true);
  const int session = shownDownload(entry, m_files.filePath("stopped-early.zfr"));
  QVERIFY(session > 0);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  // An opening would have been queued before the stop's reply.
  QCoreApplication::processEvents();
  QVERIFY(m_opened.isEmpty());
}

int TstPlaybackMdlSim::deviceOf(const QString &name) {
  return name == "nb" ? m_nb : name == "hc" ? m_hc : name == "mb" ? m_mb : m_lost.value(name, -1);
}

int TstPlaybackMdlSim::runningDownload(const QString &name, const QString &target) {
  const int device = deviceOf(name);
  const RecordFileInfo entry = recording(device, kLongStart);
  if (entry.startTime != kLongStart) return -1;
  const int session = fileSession(device, entry, 6, nullptr, 0, entry.channel);
  ModuleMessage start = Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kDownloadFile);
  SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256, qPrintable(target));
  if (request(start) != 0) return -1;
  int type = 0, value = 0;
  if (!event(session, &type, &value) || type != PLAYBACK_EVENT_POSITION || value >= 1000) return -1;
  // Held there, so that it cannot finish before the case acts.
  m_w.login().device(name.toStdString()).setStall(-1, -1, true);
  return session;
}

void TstPlaybackMdlSim::stoppedDownloadLeavesNoFile_data() { familiesQueryPlayAndDownload_data(); }

void TstPlaybackMdlSim::stoppedDownloadLeavesNoFile() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const QString target = m_files.filePath("stopped-" + device + "." + suffix);
  const int session = runningDownload(device, target);
  QVERIFY(session > 0);
  QVERIFY(QFileInfo::exists(target));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  // Neither under its name nor as partial: a resumed task starts afresh.
  QVERIFY(!QFileInfo::exists(target));
  QCOMPARE(QDir(m_files.path()).entryList({"stopped-" + device + "*"}, QDir::Files), QStringList());
}

// Every family, on a device of its own that the case drops ("nb-lost" ...).
void TstPlaybackMdlSim::downloadOfALostDeviceFailsAtOnceAndIsKeptAsPartial_data() {
  familiesQueryPlayAndDownload_data();
}

void TstPlaybackMdlSim::downloadOfALostDeviceFailsAtOnceAndIsKeptAsPartial() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  device += "-lost";
  const int id = deviceOf(device);
  const QString target = m_files.filePath("lost-" + device + "." + suffix);
  const int session = runningDownload(device, target);
  QVERIFY(session > 0);
  m_w.login().device(device.toStdString()).dropConnections();
  postDeviceLost(id);
  // No stall time passes on the clock: the loss alone fails the download.
  int type = 0, value = 0;
  bool failed = false;
  while (!failed && event(session, &type, &value, 5000)) {
    failed = type == PLAYBACK_EVENT_STALLED;
    if (!failed) QVERIFY2(value < 1000, "a lost download reported complete");
  }
  QVERIFY(failed);
  QVERIFY(!event(session, &type, &value, 300) || type != PLAYBACK_EVENT_STALLED);  // said once
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  QVERIFY(!QFileInfo::exists(target));
  const QFileInfo partial(m_files.filePath("lost-" + device + ".partial." + suffix));
  QVERIFY2(partial.exists(), qPrintable(partial.filePath()));
  QVERIFY(partial.size() > 0);
}

void TstPlaybackMdlSim::postDeviceLost(int device) {
  ModuleMessage lost = LiveWorld::PlaybackDeviceLost(device);
  m_module->Post(&lost);
}

int TstPlaybackMdlSim::shortDownload(const QString &name, const QString &target) {
  const int device = deviceOf(name);
  const RecordFileInfo entry = recording(device, kShortStart);
  if (entry.startTime != kShortStart) return -1;
  const int session = fileSession(device, entry, 7, nullptr, 0, entry.channel);
  ModuleMessage start = Body(BUS_PLAYBACK_START, session, CPlaybackChannel::kDownloadFile);
  SetModuleMessageText(&start, CPlayBackMdl::kTargetPathOffset, 256, qPrintable(target));
  return request(start) == 0 ? session : -1;
}

bool TstPlaybackMdlSim::downloadEnd(int session, int *type, int *value, int timeoutMs) {
  while (event(session, type, value, timeoutMs)) {
    if (*type == PLAYBACK_EVENT_STALLED) return true;
    if (*value >= 1000) return *value == 10000;
  }
  return false;
}

// Every family, by the module's end as the client's close brings it: the
// download under way is kept under a partial name, a complete one not
// stopped yet keeps its own.
void TstPlaybackMdlSim::clientCloseKeepsARunningDownloadAsPartial_data() {
  FamiliesTwice("complete", "running", "complete");
}

void TstPlaybackMdlSim::clientCloseKeepsARunningDownloadAsPartial() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  QFETCH(bool, complete);
  const QString stem = m_files.filePath(QStringLiteral("closed-%1-%2").arg(device).arg(complete));
  const QString target = stem + "." + suffix;
  int type = 0, value = 0;
  if (complete) {
    const int session = shortDownload(device, target);
    QVERIFY(session > 0);
    QVERIFY(downloadEnd(session, &type, &value));
    QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
  } else {
    QVERIFY(runningDownload(device, target) > 0);
  }
  // A family may hold a running download's bytes until it stops.
  const qint64 before = QFileInfo(target).size();
  QVERIFY(QFileInfo::exists(target));
  QVERIFY(!complete || before > 0);
  m_module->Stop();
  m_module.reset();
  const QFileInfo partial(stem + ".partial." + suffix);
  if (complete) {
    QCOMPARE(QFileInfo(target).size(), before);
    QVERIFY(!partial.exists());
  } else {
    QVERIFY2(!QFileInfo::exists(target), "the unfinished download kept its finished name");
    QVERIFY2(partial.exists(), qPrintable(partial.filePath() + " is missing"));
    QVERIFY(partial.size() >= before && partial.size() > 0);
  }
}

// Every family: a download its device holds back from the start has not a
// byte when it fails (its device lost) or the client closes: it leaves no
// file, under its name or as partial.
void TstPlaybackMdlSim::downloadThatGotNothingLeavesNoFile_data() {
  FamiliesTwice("closed", "failed", "closed");
}

void TstPlaybackMdlSim::downloadThatGotNothingLeavesNoFile() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  QFETCH(bool, closed);
  const QString stem = QStringLiteral("empty-%1-%2").arg(device).arg(closed);
  const QString target = m_files.filePath(stem + "." + suffix);
  m_w.login().device(device.toStdString()).setStall(-1, -1, true);
  const int session = shortDownload(device, target);
  QVERIFY(session > 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 1, 20000);
  QVERIFY2(QFileInfo::exists(target), "the download made no file to fail");
  QCOMPARE(QFileInfo(target).size(), 0);
  if (closed) {
    m_module->Stop();
    m_module.reset();
  } else {
    postDeviceLost(deviceOf(device));
    int type = 0, value = 0;
    QVERIFY(downloadEnd(session, &type, &value));
    QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
    QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  }
  const QStringList left = QDir(m_files.path()).entryList({stem + "*"}, QDir::Files);
  QVERIFY2(left.isEmpty(), qPrintable("left: " + left.join(", ")));
}

// Every family: a download its device holds back from its start fails once
// nothing came for the stall time, as one held back after some bytes does:
// told once, never as complete, and its empty file goes.
void TstPlaybackMdlSim::downloadHeldBeforeItsFirstByteFailsByTheStall_data() {
  familiesQueryPlayAndDownload_data();
}

void TstPlaybackMdlSim::downloadHeldBeforeItsFirstByteFailsByTheStall() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const QString stem = QStringLiteral("held-") + device;
  const QString target = m_files.filePath(stem + "." + suffix);
  m_w.login().device(device.toStdString()).setStall(-1, -1, true);
  const int session = shortDownload(device, target);
  QVERIFY(session > 0);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 1, 20000);
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target), 20000);
  // A second at a time, with a moment between the steps for an adapter
  // that reports its count on a timer (Hcbridge polls 0 per cent): short
  // of the stall time nothing ends it.
  int type = 0, value = 0;
  for (unsigned step = 1; step < kStallSeconds; ++step) {
    m_w.clock().advance(1000);
    while (event(session, &type, &value, 60))
      QVERIFY2(type != PLAYBACK_EVENT_STALLED && value < 1000,
               qPrintable(QStringLiteral("event %1 value %2 after %3 s").arg(type).arg(value).arg(step)));
  }
  QCOMPARE(QFileInfo(target).size(), 0);
  m_w.clock().advance(1000);
  QVERIFY2(downloadEnd(session, &type, &value, 3000),
           qPrintable(QStringLiteral("nothing ended the download held for %1 s from its start")
                          .arg(kStallSeconds)));
  QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
  QCOMPARE(value, 0);
  // Said once.
  m_w.clock().advance(31000);
  QVERIFY(!event(session, &type, &value, 300));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  const QStringList left = QDir(m_files.path()).entryList({stem + "*"}, QDir::Files);
  QVERIFY2(left.isEmpty(), qPrintable("left: " + left.join(", ")));
}

// Every family: the loss of a device told while its download runs and the
// download's end that follows it, or the end followed by the loss. Whichever
// comes first is told, and only it; the file is named after it.
void TstPlaybackMdlSim::endAndLossOfTheDeviceAreToldOnce_data() {
  FamiliesTwice("lostFirst", "end, then lost", "lost, then the end");
}

void TstPlaybackMdlSim::endAndLossOfTheDeviceAreToldOnce() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  QFETCH(bool, lostFirst);
  const QString stem = m_files.filePath(QStringLiteral("ending-%1-%2").arg(device).arg(lostFirst));
  const QString target = stem + "." + suffix;
  simdev::Device &dev = m_w.login().device(device.toStdString());
  // Held from the start, so that the loss comes before the end.
  if (lostFirst) dev.setStall(-1, -1, true);
  const int session = shortDownload(device, target);
  QVERIFY(session > 0);
  int type = 0, value = 0;
  if (lostFirst) {
    QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 1, 20000);
    postDeviceLost(deviceOf(device));
    QVERIFY(downloadEnd(session, &type, &value));
    QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
    // The rest comes, to the recording's end.
    dev.setStall(-1, -1, false);
  } else {
    QVERIFY(downloadEnd(session, &type, &value));
    QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
    postDeviceLost(deviceOf(device));
  }
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(device.toLatin1().constData()), 0, 20000);
  // The adapter's end, or the loss, comes after the device is through.
  QVERIFY2(!event(session, &type, &value, 3000),
           qPrintable(QStringLiteral("told again: event %1, value %2").arg(type).arg(value)));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  const QFileInfo partial(stem + ".partial." + suffix);
  if (lostFirst) {
    QVERIFY2(!QFileInfo::exists(target), "a failed download kept its finished name");
    QVERIFY(partial.exists() && partial.size() > 0);
  } else {
    QVERIFY(QFileInfo(target).size() > 0);
    QVERIFY2(!partial.exists(), "a complete download was kept as partial");
  }
}

namespace {
// How a held playback comes to get nothing: started onto a stream held
// back, sought onto one after pictures, or started with a moment of
// pictures (the span's first) and then held back.
enum Held { kHeldStart = 0, kHeldSeek = 1, kHeldPulse = 2 };

// Rows of every family, by file and by time, for each way of `Held`.
void PlaybackTwins() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("held");
  for (const char *family : {"nb", "hc", "mb"})
    for (int kind : {int(CPlaybackChannel::kPlayFile), int(CPlaybackChannel::kPlayTime)})
      for (int held : {kHeldStart, kHeldSeek, kHeldPulse})
        QTest::addRow("%s %s %s", family, kind == CPlaybackChannel::kPlayFile ? "file" : "time",
                      held == kHeldStart ? "start" : held == kHeldSeek ? "seek" : "pulse")
            << QString::fromLatin1(family) << kind << held;
}
}  // namespace

int TstPlaybackMdlSim::heldPlayback(const QString &name, int kind, int held, int before,
                                    picturetest::FakeSink **pane) {
  const int device = deviceOf(name);
  simdev::Device &dev = m_w.login().device(name.toStdString());
  int session = -1;
  if (kind == CPlaybackChannel::kPlayFile) {
    const RecordFileInfo entry = recording(device, kLongStart);
    if (entry.startTime != kLongStart) return -1;
    session = fileSession(device, entry, 7, pane);
  } else {
    session = timeSession(device, kLongStart, kLongStart + kLongSeconds, 7, pane);
  }
  if (held != kHeldSeek) dev.setStall(-1, -1, true);
  if (request(Body(BUS_PLAYBACK_START, session, kind)) != 0) return -1;
  if (held == kHeldStart) return session;
  // A moment of pictures: the first of the recording, all of its first
  // second (the clock stands meanwhile).
  if (held == kHeldPulse) dev.setStall(-1, -1, false);
  if (!QTest::qWaitFor([pane] { return (*pane)->Swaps() > 0; }, 20000)) return -1;
  // What was on its way when the stream was held is shown first.
  dev.setStall(-1, -1, true);
  for (int swaps = -1; swaps != (*pane)->Swaps();) {
    swaps = (*pane)->Swaps();
    QTest::qWait(500);
  }
  if (held == kHeldPulse) return session;
  m_w.clock().advance(before * 1000);
  ModuleMessage seekTo = Body(BUS_PLAYBACK_SEEK, session, kind);
  seekTo.setIntAt(40, 1);  // anew, as the user interface seeks
  if (kind == CPlaybackChannel::kPlayFile) {
    seekTo.setIntAt(44, 500);
  } else {
    auto *stored = static_cast<Time_Play_Info_t *>(m_store.getTimeSession(session));
    if (!stored) return -1;
    stored->nPlayTime = kLongStart + kLongSeconds / 2;
  }
  return request(seekTo) == 0 ? session : -1;
}

// A playback whose stream sends nothing from its start, or from a seek,
// has failed once nothing has come for the quiet time counted from the
// start or the seek (not from the last picture before it): told once as a
// fault, not as the end of what was played (a file series would go on to
// its next file). One that showed the pictures of its span's first second
// and then nothing ends as a quiet one does, wherever it stood: its end is
// told, once.
void TstPlaybackMdlSim::playbackThatGetsNothingEndsByTheQuiet_data() { PlaybackTwins(); }

void TstPlaybackMdlSim::playbackThatGetsNothingEndsByTheQuiet() {
  QFETCH(QString, device);
  QFETCH(int, kind);
  QFETCH(int, held);
  picturetest::FakeSink *pane = nullptr;
  // The seek comes most of the quiet time after the last picture.
  const int session = heldPlayback(device, kind, held, kQuietEndSeconds - 2, &pane);
  QVERIFY(session > 0);
  const int shown = pane->Swaps();
  int type = 0, value = 0;
  while (event(session, &type, &value, 300)) {
  }
  const bool ends = held == kHeldPulse;
  const int endType = ends ? int(PLAYBACK_EVENT_POSITION) : int(PLAYBACK_EVENT_STALLED);
  const int end = !ends                                 ? 0
                  : kind == CPlaybackChannel::kPlayFile ? kProgressComplete
                                                        : kLongStart + kLongSeconds;
  int told = 0, endSecond = -1;
  for (int second = 1; second <= 3 * int(kQuietEndSeconds); ++second) {
    m_w.clock().advance(1000);
    while (event(session, &type, &value, 100)) {
      // Positions of the span's first second may come before the quiet's end.
      if (ends && type == PLAYBACK_EVENT_POSITION && value != end && told == 0) continue;
      QCOMPARE(type, endType);
      QCOMPARE(value, end);
      if (++told == 1) endSecond = second;
    }
  }
  QVERIFY2(told > 0, "the playback never ended");
  QCOMPARE(told, 1);
  QVERIFY2(endSecond > int(kQuietEndSeconds),
           qPrintable(QStringLiteral("ended %1 s after the %2")
                          .arg(endSecond)
                          .arg(held == kHeldSeek ? "seek" : "start")));
  QCOMPARE(pane->Swaps(), shown);  // the stream sent nothing indeed
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, kind)), 0);
}

// The loss of its device ends a playback at once, told once as a fault,
// even one whose stream has sent nothing since its start or a seek: no
// clock time passes, so no quiet can end it.
void TstPlaybackMdlSim::playbackOfALostDeviceFailsAtOnce_data() { PlaybackTwins(); }

void TstPlaybackMdlSim::playbackOfALostDeviceFailsAtOnce() {
  QFETCH(QString, device);
  QFETCH(int, kind);
  QFETCH(int, held);
  picturetest::FakeSink *pane = nullptr;
  const int session = heldPlayback(device, kind, held, 0, &pane);
  QVERIFY(session > 0);
  int type = 0, value = 0;
  while (event(session, &type, &value, 300)) QCOMPARE(type, int(PLAYBACK_EVENT_POSITION));
  postDeviceLost(deviceOf(device));
  QVERIFY2(event(session, &type, &value, 5000), "the loss was not told");
  QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
  // Nothing follows, not even the quiet's end.
  m_w.clock().advance(3 * kQuietEndSeconds * 1000);
  QVERIFY2(!event(session, &type, &value, 500),
           qPrintable(QStringLiteral("told again: event %1, value %2").arg(type).arg(value)));
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, kind)), 0);
}

void TstPlaybackMdlSim::channelSearchNamesTheChannelAndItsFilesPlayIt_data() {
  familiesQueryPlayAndDownload_data();
}

// The device numbers its files across all channels, so a channel's files
// have numbers other than the channel: the entries still say the channel
// asked, and an entry past the first plays and downloads that channel.
void TstPlaybackMdlSim::channelSearchNamesTheChannelAndItsFilesPlayIt() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  const QByteArray name = device.toLatin1();
  const std::vector<RecordFileInfo> found = adapterQuery(id, kPagedChannel);
  QCOMPARE(int(found.size()), kPagedRecords);
  for (const RecordFileInfo &e : found)
    QCOMPARE(int(reinterpret_cast<const uint8_t *>(&e)[7]), kPagedChannel);

  constexpr int kRow = 3;
  const RecordFileInfo &entry = found[size_t(kRow)];
  QCOMPARE(entry.startTime, kPagedStart + kRow * kPagedStep);
  picturetest::FakeSink *pane = nullptr;
  const int play = fileSession(id, entry, 7, &pane, 0, entry.channel);
  pane->SetSize(QSize(320, 240));
  QCOMPARE(playedChannel(name.constData(), play, pane, false), kPagedChannel);
  QTRY_COMPARE_WITH_TIMEOUT(playbacks(name.constData()), 0, 20000);

  const QString target = m_files.filePath("row-" + device + "." + suffix);
  QCOMPARE(downloadByFile(id, entry, 8, target), 1);
  const Decoded d = DecodeDownload(target, m_files.filePath("row-" + device + ".annexb.h264"));
  QVERIFY(d.ok && d.frames > 0);
  const QImage first(d.firstLuma.data(), d.width, d.height, d.width, QImage::Format_Grayscale8);
  QCOMPARE(ShownChannel(first, m_w.login().device(name.constData()), 4), kPagedChannel);
}

// The result list plays a row's series on the row's channel, by time over
// the file's span unless the device is reached by file: a Netbridge
// channel-1 row other than the first shows channel 1.
void TstPlaybackMdlSim::resultRowPlayedByFileShowsItsChannel() {
  int result = 99;
  const int queryId = ++m_nextId;
  const std::vector<RecordFileInfo> rows =
      query(queryId, m_nb, kPagedChannel, kDay, kDay + 86399, 64, &result);
  m_store.removeQueryResult(queryId);
  QCOMPARE(result, 0);
  QCOMPARE(int(rows.size()), kPagedRecords);
  for (bool byTime : {true, false}) {
    picturetest::FakeSink *pane = nullptr;
    const RecordFileInfo &row = rows[2];
    const int session = fileSession(m_nb, row, 9, &pane, 0, row.channel);
    pane->SetSize(QSize(320, 240));
    QCOMPARE(playedChannel("nb", session, pane, byTime), kPagedChannel);
    QTRY_COMPARE_WITH_TIMEOUT(playbacks("nb"), 0, 20000);
  }
}

// Every family: a download whose folder fills up or stops being a folder
// while it runs fails within a second of the clock, told once with the
// cause, never as complete; what it wrote is kept as partial when the
// folder still holds it.
void TstPlaybackMdlSim::downloadWhoseFolderCannotBeWrittenFailsWithTheCause_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<bool>("full");
  for (const char *family : {"nb", "hc", "mb"}) {
    const char *suffix = family[0] == 'n' ? "zfr" : family[0] == 'h' ? "h264" : "avi";
    QTest::addRow("%s, its disk full", family) << family << suffix << true;
    QTest::addRow("%s, its folder replaced by a file", family) << family << suffix << false;
  }
}

void TstPlaybackMdlSim::downloadWhoseFolderCannotBeWrittenFailsWithTheCause() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  QFETCH(bool, full);
  const QString folder = m_files.filePath(QStringLiteral("unwritten-%1-%2").arg(device).arg(full));
  QVERIFY(QDir().mkpath(folder));
  const QString target = folder + "/clip." + suffix;
  const int session = runningDownload(device, target);
  QVERIFY(session > 0);
  if (full) {
    m_w.fullFolder = folder;
  } else {
    QVERIFY(QDir().rename(folder, folder + ".gone"));
    QFile plain(folder);
    QVERIFY(plain.open(QIODevice::WriteOnly));
  }
  m_w.clock().advance(1000);
  int type = 0, value = 0;
  QVERIFY(downloadEnd(session, &type, &value, 5000));
  m_w.fullFolder.clear();
  QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
  QCOMPARE(value, int(full ? zplatform::WriteFault::NoSpace : zplatform::WriteFault::NotWritable));
  m_w.clock().advance(1000);
  QVERIFY(!event(session, &type, &value, 300) || type != PLAYBACK_EVENT_STALLED);  // said once
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
  if (full) {
    QVERIFY(!QFileInfo::exists(target));
    const QFileInfo partial(folder + "/clip.partial." + suffix);
    QVERIFY2(partial.exists() && partial.size() > 0, qPrintable(partial.filePath()));
  }
}

void TstPlaybackMdlSim::downloadWhoseWritesFailIsToldAtOnceAsAWriteError_data() {
  familiesQueryPlayAndDownload_data();
}

// Every family: a file whose writes fail while its folder looks sound (a
// disk that returns errors) ends the download as a write error as soon as
// the adapter meets it, not as a stall once the clock has run 30 s.
void TstPlaybackMdlSim::downloadWhoseWritesFailIsToldAtOnceAsAWriteError() {
  QFETCH(QString, device);
  QFETCH(QString, suffix);
  const QString target = m_files.filePath(QStringLiteral("unwritable-%1.%2").arg(device, suffix));
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), target));
  const int session = shortDownload(device, target);
  QVERIFY(session > 0);
  // The clock stands: no stall can end it.
  int type = 0, value = 0;
  QVERIFY2(downloadEnd(session, &type, &value),
           "a download whose writes fail did not end while the clock stood");
  QCOMPARE(type, int(PLAYBACK_EVENT_STALLED));
  QCOMPARE(value, int(zplatform::WriteFault::Failed));
  // Said once, nor followed by a stall.
  m_w.clock().advance(31000);
  QVERIFY(!event(session, &type, &value, 300) || type != PLAYBACK_EVENT_STALLED);
  QCOMPARE(request(Body(BUS_PLAYBACK_STOP, session, CPlaybackChannel::kDownloadFile)), 0);
}

QTEST_GUILESS_MAIN(TstPlaybackMdlSim)
#include "tst_playbackmdl_sim.moc"
