// The live video module against the simulator, the real adapters and the
// player stand-in: window kinds sharing one stream, closing, a full decode
// pool, swapping panes, switching streams, a lost device, pictures from each
// adapter family, local recording and snapshots read back with FFmpeg.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>
#include <thread>

#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "crealplaychannel.h"
#include "crealplaymdl.h"
#include "ctokenregistry.h"
#include "liveworld.h"
#include "mediaprobe.h"
#include "netbridgeharness.h"

class TstRealPlayMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void liveGridAndAlarmShareOneStream();
  void sixtyFifthOpenAnswersMinusOneAndKeepsNothing();
  void failedDeviceStartKeepsNothing();
  void swapMovesStreamsBetweenPanes_data();
  void swapMovesStreamsBetweenPanes();
  void switchStreamTogglesMainAndSub();
  void lostDeviceEndsRecordingsAndKeepsStates();
  void familiesDeliverPictures_data();
  void familiesDeliverPictures();
  void snapshotsOpenWithFfmpeg_data();
  void snapshotsOpenWithFfmpeg();
  void snapshotOnOpenWaitsForAPicture_data();
  void snapshotOnOpenWaitsForAPicture();
  void fileThatStopsGrowingIsToldWithTheCause_data();
  void fileThatStopsGrowingIsToldWithTheCause();
  void recordingDecodesWithFfmpeg_data();
  void recordingDecodesWithFfmpeg();
  void recordingSplitsAtThePackInterval();
  void wallClockStepKeepsRecordTimes_data();
  void wallClockStepKeepsRecordTimes();
  void splitOfAFileThatFailsAtItsCloseEndsTheRecording();
  void fullDiskStopsEveryRecording_data();
  void fullDiskStopsEveryRecording();
  void unwritableFolderIsReported_data();
  void unwritableFolderIsReported();
  void rolloverIntoUnwritableFolderEndsTheRecording_data();
  void rolloverIntoUnwritableFolderEndsTheRecording();
  void staleAlarmPaneClosesNothing();
  void workersRaceTheModuleThread();

 private:
  // Opens `channel` of `device` in a new pane of `kind`; the result of
  // notice 3.
  int open(int device, int channel, int kind, LiveWorld::Pane **pane = nullptr);
  int request(ModuleMessage m, ModuleMessage *reply = nullptr);
  // Snapshot (notice 163) of a running stream; the result of notice 14 and
  // the path it names.
  int snapshot(int device, int channel, int captureKind, int format, QString *path);
  // The picture size a snapshot of the stream shows now (invalid when none).
  QSize shownSize(int device, int channel);
  // Waits until the pane has shown `more` pictures beyond what it had.
  bool waitPictures(LiveWorld::Pane *pane, int more) {
    const int from = pane->sink->Swaps();
    return QTest::qWaitFor([&] { return pane->sink->Swaps() >= from + more; }, 30000);
  }
  ChannelStateValues state(int device, int channel) {
    ChannelStateValues v;
    m_w.dm()->getChannelState(QString::fromLatin1(CRealPlayMdl::ChannelKey(device, channel)), v);
    return v;
  }
  // Every message posted before has been handled.
  void sync() {
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_SWAP_WINDOWS, MESSAGE_REQUEST, 0, 0)), 0);
  }
  int streams(const char *name) { return m_w.login().device(name).streamCount(); }

  LiveWorld m_w;
  std::unique_ptr<CRealPlayMdl> m_module;
  int m_nb = -1, m_nb2 = -1, m_hc = -1, m_mb = -1, m_many = -1;
};

namespace {
// A device with as many channels as the decode pool has live channels, at
// a picture size that keeps 64 decoders cheap.
constexpr int kManyWidth = 96, kManyHeight = 64;
}  // namespace

void TstRealPlayMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  world.devices.push_back(NetbridgeDef("nb"));
  world.devices.push_back(NetbridgeDef("nb2"));
  world.devices.push_back(HcbridgeDef("hc"));
  world.devices.push_back(ModelbridgeDef("mb"));
  simdev::DeviceDef many = NetbridgeDef("many");
  many.channels = CDecodeChannelPool::kLiveChannels;
  many.mainWidth = kManyWidth;
  many.mainHeight = kManyHeight;
  world.devices.push_back(many);
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_nb = m_w.addLoggedIn("nb", kNetbridgeFac);
  m_nb2 = m_w.addLoggedIn("nb2", kNetbridgeFac);
  m_hc = m_w.addLoggedIn("hc", kHcbridgeFac);
  m_mb = m_w.addLoggedIn("mb", kModelbridgeFac);
  m_many = m_w.addLoggedIn("many", kNetbridgeFac);
  QVERIFY(m_nb > 0 && m_nb2 > 0 && m_hc > 0 && m_mb > 0 && m_many > 0);
}

void TstRealPlayMdlSim::cleanupTestCase() {}

void TstRealPlayMdlSim::init() {
  m_module = std::make_unique<CRealPlayMdl>(&m_w.login().sink(), m_w.services());
  m_module->Start(QThread::InheritPriority);
  m_w.fullFolder.clear();
  m_w.fullFolderFault = zplatform::WriteFault::NoSpace;
  m_w.login().sink().clear();
}

void TstRealPlayMdlSim::cleanup() {
  m_module->Stop();
  // The module thread hands panes to the frame player through queued calls;
  // they land before the destruction below removes the panes directly on
  // this thread. A late one would leave a window record behind that a new
  // pane allocated at the same address inherits, drawing into the old sink.
  QCoreApplication::sendPostedEvents();
  m_module.reset();
  for (int i = 0; i < CDecodeChannelPool::kLiveChannels; ++i) m_w.pool()->SetUsed(i, true);
  QTRY_COMPARE_WITH_TIMEOUT(
      streams("nb") + streams("nb2") + streams("hc") + streams("mb") + streams("many"), 0, 20000);
}

int TstRealPlayMdlSim::open(int device, int channel, int kind, LiveWorld::Pane **pane) {
  LiveWorld::Pane &p = m_w.newPane();
  if (pane) *pane = &p;
  ModuleMessage m = LiveWorld::Body(BUS_LIVE_OPEN, MESSAGE_NOTICE, device, channel);
  m.setIntAt(20, 1);
  m.setIntAt(24, kind);
  m.setIntAt(32, int32_t(p.token));
  m.setIntAt(48, 7);
  m_module->Post(&m);
  ModuleMessage result;
  if (!m_w.take(UI_OPEN_RESULT, MESSAGE_NOTICE, &result)) return 99;
  if (result.intAt(28) != 7 || result.intAt(44) != kind || result.intAt(16) != channel) return 98;
  return result.intAt(20);
}

int TstRealPlayMdlSim::request(ModuleMessage m, ModuleMessage *reply) {
  return m_w.request(m_module.get(), m, reply);
}

int TstRealPlayMdlSim::snapshot(int device, int channel, int captureKind, int format,
                                QString *path) {
  ModuleMessage m = LiveWorld::Body(BUS_LIVE_SNAPSHOT, MESSAGE_NOTICE, device, channel);
  m.setIntAt(20, captureKind);
  m.setIntAt(44, format);
  m_module->Post(&m);
  ModuleMessage taken;
  if (!m_w.take(UI_SNAPSHOT, MESSAGE_NOTICE, &taken)) return 99;
  if (taken.intAt(16) != channel || taken.intAt(20) != captureKind) return 98;
  if (path) *path = QString::fromUtf8(reinterpret_cast<const char *>(&taken) + 56);
  return taken.result;
}

QSize TstRealPlayMdlSim::shownSize(int device, int channel) {
  QString path;
  if (snapshot(device, channel, 14, 1, &path) != 0) return QSize();
  const ProbedMedia picture = ProbeMedia(path);
  QFile::remove(path);
  return picture.frames == 1 ? QSize(picture.width, picture.height) : QSize();
}

void TstRealPlayMdlSim::liveGridAndAlarmShareOneStream() {
  LiveWorld::Pane *grid = nullptr, *alarm = nullptr;
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid, &grid), 0);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kAlarmPopup, &alarm), 0);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid), -14);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kMonitorScheme), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  ChannelStateValues state;
  QVERIFY(m_w.dm()->getChannelState("1:0", state) ||
          m_w.dm()->getChannelState(QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb, 0)), state));
  m_w.dm()->getChannelState(QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb, 0)), state);
  QCOMPARE(state.Values[0], 1);
  QCOMPARE(state.Values[2], 7);
  QTRY_VERIFY_WITH_TIMEOUT(grid->sink->Swaps() > 0 && alarm->sink->Swaps() > 0, 20000);

  ModuleMessage close = LiveWorld::Body(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST, m_nb, 0);
  close.setIntAt(28, CRealPlayMdl::kLiveGrid);
  close.setIntAt(32, int32_t(grid->token));
  QCOMPARE(request(close), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  close.setIntAt(28, CRealPlayMdl::kAlarmPopup);
  close.setIntAt(32, int32_t(alarm->token));
  QCOMPARE(request(close), 0);
  m_w.dm()->getChannelState(QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb, 0)), state);
  QCOMPARE(state.Values[2], 4);  // only the scheme window is left
  // The scheme pane: the last window stops the stream and drops the channel.
  close = LiveWorld::Body(BUS_LIVE_CLOSE_CAMERA, MESSAGE_REQUEST, m_nb, 0);
  QCOMPARE(request(close), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 0, 20000);
  m_w.dm()->getChannelState(QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb, 0)), state);
  QCOMPARE(state.Values[0], 0);
  // The stream is reopened by the next open.
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST, m_nb, 0)), 0);
  QCOMPARE(m_module->ChannelCount(), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST, m_nb, 0)), -1);
}

void TstRealPlayMdlSim::sixtyFifthOpenAnswersMinusOneAndKeepsNothing() {
  // Every live decode channel of the pool shows a real stream.
  std::vector<LiveWorld::Pane *> panes(CDecodeChannelPool::kLiveChannels);
  for (int c = 0; c < CDecodeChannelPool::kLiveChannels; ++c)
    QCOMPARE(open(m_many, c, CRealPlayMdl::kLiveGrid, &panes[size_t(c)]), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("many"), CDecodeChannelPool::kLiveChannels, 20000);

  // The 65th open is refused with -1 and leaves no stream or index behind.
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid), -1);
  sync();
  QCOMPARE(streams("nb"), 0);
  CRealPlayChannel *refused = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 0));
  QVERIFY(refused);
  QCOMPARE(refused->LiveHandle(), 0);
  QCOMPARE(refused->DecodeIndex(), -1);
  QCOMPARE(refused->WindowCount(), 0);
  QCOMPARE(state(m_nb, 0).Values[0], 0);
  // The streams already open keep showing pictures.
  QVERIFY(waitPictures(panes.front(), 2));
  QVERIFY(waitPictures(panes.back(), 2));

  // Once one stream is closed the same key opens.
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_CAMERA, MESSAGE_REQUEST, m_many, 17)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("many"), CDecodeChannelPool::kLiveChannels - 1, 20000);
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid, &pane), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  QVERIFY(waitPictures(pane, 2));
}

void TstRealPlayMdlSim::failedDeviceStartKeepsNothing() {
  int freeBefore = -1;
  QCOMPARE(m_w.pool()->TakeFreeIndex(&freeBefore), 0);
  // The device answers its stream start with bytes that are no reply.
  m_w.login().device("nb2").setMisbehaviour(simdev::Misbehaviour::Garbage);
  LiveWorld::Pane *refused = nullptr;
  const int result = open(m_nb2, 1, CRealPlayMdl::kLiveGrid, &refused);
  m_w.login().device("nb2").setMisbehaviour(simdev::Misbehaviour::None);
  QVERIFY2(result != 0 && result != 98 && result != 99, qPrintable(QString::number(result)));

  // No stream, no decode channel and no window are left with the channel,
  // and the pool hands out the same free channel as before.
  sync();
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb2"), 0, 10000);
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 1));
  QVERIFY(channel);
  QCOMPARE(channel->LiveHandle(), 0);
  QCOMPARE(channel->DecodeIndex(), -1);
  QCOMPARE(channel->WindowCount(), 0);
  QCOMPARE(state(m_nb2, 1).Values[0], 0);
  int freeAfter = -1;
  QCOMPARE(m_w.pool()->TakeFreeIndex(&freeAfter), 0);
  QCOMPARE(freeAfter, freeBefore);
  const int swapsBefore = refused->sink->Swaps();

  // Once the device behaves, the same channel opens and draws; the refused
  // pane never gets a picture.
  LiveWorld::Pane *pane = nullptr;
  // The device may first have to log in again after the spoiled answer.
  QVERIFY(
      QTest::qWaitFor([&] { return open(m_nb2, 1, CRealPlayMdl::kLiveGrid, &pane) == 0; }, 30000));
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb2"), 1, 20000);
  QVERIFY(waitPictures(pane, 2));
  QCOMPARE(refused->sink->Swaps(), swapsBefore);
}

void TstRealPlayMdlSim::swapMovesStreamsBetweenPanes_data() {
  QTest::addColumn<bool>("bothShow");
  QTest::newRow("two streams trade panes") << true;
  QTest::newRow("a stream moves to an empty pane") << false;
}

void TstRealPlayMdlSim::swapMovesStreamsBetweenPanes() {
  QFETCH(bool, bothShow);
  LiveWorld::Pane *a = nullptr, *b = nullptr;
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid, &a), 0);
  if (bothShow)
    QCOMPARE(open(m_nb, 1, CRealPlayMdl::kLiveGrid, &b), 0);
  else
    b = &m_w.newPane();
  QVERIFY(waitPictures(a, 1));
  QWidget *widgetA = a->sink->Widget(), *widgetB = b->sink->Widget();

  // Pane A shows device/channel A; pane B shows B (or nothing).
  ModuleMessage swap = LiveWorld::Body(BUS_LIVE_SWAP_WINDOWS, MESSAGE_REQUEST, 0, 0);
  swap.setIntAt(16, m_nb);
  swap.setIntAt(20, m_nb);
  swap.setIntAt(24, 0);
  swap.setIntAt(28, bothShow ? 1 : 2);  // channel 2 has no stream
  swap.setIntAt(32, int32_t(a->token));
  swap.setIntAt(36, int32_t(b->token));
  QCOMPARE(request(swap), 0);

  CRealPlayChannel *first = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 0));
  QVERIFY(first->HasWindow(widgetB));
  QVERIFY(!first->HasWindow(widgetA));
  QCOMPARE(first->WindowCount(), 1);
  if (bothShow) {
    CRealPlayChannel *second = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 1));
    QVERIFY(second->HasWindow(widgetA));
    QVERIFY(!second->HasWindow(widgetB));
  }
  QVERIFY(!m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 2)));
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), bothShow ? 2 : 1, 20000);
  // The moved stream draws in its new pane.
  QVERIFY(waitPictures(b, 2));
  if (bothShow) QVERIFY(waitPictures(a, 2));
}

void TstRealPlayMdlSim::switchStreamTogglesMainAndSub() {
  const QSize main(320, 240), sub(160, 128);  // the small world's stream sizes
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb, 2, CRealPlayMdl::kLiveGrid, &pane), 0);
  QTRY_COMPARE_WITH_TIMEOUT(shownSize(m_nb, 2), main, 30000);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb, 2)), 0);
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 2));
  const QString file = channel->RecordFileName();

  ModuleMessage toggle = LiveWorld::Body(BUS_LIVE_SWITCH_STREAM, MESSAGE_REQUEST, m_nb, 2);
  QCOMPARE(request(toggle), 0);
  QCOMPARE(channel->StreamType(), 2);
  QCOMPARE(state(m_nb, 2).Values[1], 2);
  QCOMPARE(state(m_nb, 2).Values[5], 1);
  QTRY_COMPARE_WITH_TIMEOUT(shownSize(m_nb, 2), sub, 30000);
  // The device lets go of the main stream once it sees the connection closed.
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  // The recording carries on in the same file, with the new stream's data.
  QVERIFY(channel->IsRecording());
  QCOMPARE(channel->RecordFileName(), file);
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));

  QCOMPARE(request(toggle), 0);
  QCOMPARE(state(m_nb, 2).Values[1], 1);
  QTRY_COMPARE_WITH_TIMEOUT(shownSize(m_nb, 2), main, 30000);
  QVERIFY(waitPictures(pane, 2));
  // A key without a channel.
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_SWITCH_STREAM, MESSAGE_REQUEST, m_nb, 3)), -1);
}

void TstRealPlayMdlSim::lostDeviceEndsRecordingsAndKeepsStates() {
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(open(m_nb2, 1, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(open(m_nb, 3, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  const QString file = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0))->RecordFileName();

  ModuleMessage lost = LiveWorld::Body(BUS_LIVE_DEVICE_LOST, MESSAGE_NOTICE, m_nb2, 0);
  m_module->Post(&lost);
  ModuleMessage closed;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 3);
  QCOMPARE(closed.intAt(16), 0);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), file);
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));  // channel 1 did not record
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb2"), 0, 20000);
  QVERIFY(!m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0)));
  QVERIFY(!m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 1)));
  // The live view reopens from the kept states once the device is back.
  QCOMPARE(state(m_nb2, 0).Values[0], 1);
  QCOMPARE(state(m_nb2, 1).Values[0], 1);
  // Another device's stream is untouched.
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb2"), 1, 20000);
}

void TstRealPlayMdlSim::familiesDeliverPictures_data() {
  QTest::addColumn<QString>("device");
  QTest::newRow("Netbridge") << "nb";
  QTest::newRow("Hcbridge") << "hc";
  QTest::newRow("Modelbridge") << "mb";
}

void TstRealPlayMdlSim::familiesDeliverPictures() {
  QFETCH(QString, device);
  const int id = device == "nb" ? m_nb : device == "hc" ? m_hc : m_mb;
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(id, 1, CRealPlayMdl::kLiveGrid, &pane), 0);
  QTRY_VERIFY_WITH_TIMEOUT(pane->sink->Swaps() > 2, 30000);
  QVERIFY(!pane->sink->Shown().isNull());
}

void TstRealPlayMdlSim::snapshotsOpenWithFfmpeg_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("JPEG") << 0 << ".jpg";
  QTest::newRow("BMP") << 1 << ".bmp";
}

void TstRealPlayMdlSim::snapshotsOpenWithFfmpeg() {
  QFETCH(int, format);
  QFETCH(QString, suffix);
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb, 1, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  QString path;
  QCOMPARE(snapshot(m_nb, 1, 14, format, &path), 0);
  QCOMPARE(QFileInfo(path).path(), m_w.pictureFolder());
  QVERIFY2(QFileInfo(path).fileName().startsWith("[RealCapture][nb_2]"), qPrintable(path));
  QVERIFY(path.endsWith(suffix));
  const ProbedMedia picture = ProbeMedia(path);
  QVERIFY(picture.opened && picture.clean);
  QCOMPARE(picture.frames, 1);
  QCOMPARE(QSize(picture.width, picture.height), QSize(320, 240));
  // A channel without a stream: -1 and no path.
  QCOMPARE(snapshot(m_nb, 3, 14, format, &path), -1);
  QVERIFY(path.isEmpty());
}

// A recording or a snapshot whose file stops growing (a full disk: here
// the process's file size limit) is not taken as written: the snapshot
// fails with the full disk's result and leaves nothing; the recording ends
// at the disk worker's next look, its file closed and reported as the
// recording's last, then a second notice names it with the full disk's
// result; nothing records any more.
void TstRealPlayMdlSim::fileThatStopsGrowingIsToldWithTheCause_data() {
  QTest::addColumn<bool>("record");
  QTest::newRow("recording") << true;
  QTest::newRow("snapshot") << false;
}

void TstRealPlayMdlSim::fileThatStopsGrowingIsToldWithTheCause() {
  QFETCH(bool, record);
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb2, 2, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 2));
  QVERIFY(channel);
  if (!record) {
    QString path;
    {
      FileSizeLimit limit(64);
      QVERIFY(limit.set());
      QCOMPARE(snapshot(m_nb2, 2, 14, 0, &path), int(kResultDiskFull));
    }
    QVERIFY2(path.startsWith(m_w.pictureFolder() + "/"), qPrintable(path));
    QVERIFY(!QFileInfo::exists(path));
    return;
  }
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 2)), 0);
  const QString file = m_w.recordFolder() + "/" + channel->RecordFileName();
  {
    FileSizeLimit limit(8192);
    QVERIFY(limit.set());
    QTRY_VERIFY_WITH_TIMEOUT(channel->RecordWriteFault() != zplatform::WriteFault::None, 20000);
  }
  QVERIFY(m_w.clock().advanceAndSettle(CRealPlayMdl::kDiskPeriodMs));
  ModuleMessage closed, told;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.result, 0);
  QCOMPARE(closed.intAt(20), 0);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &told));
  QCOMPARE(told.result, int(kResultDiskFull));
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&told) + 56), file);
  QVERIFY(!channel->IsRecording());
  QVERIFY(QFileInfo(file).size() > 0);
  QVERIFY(m_w.clock().advanceAndSettle(CRealPlayMdl::kDiskPeriodMs));
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));  // told once
  QFile::remove(file);
}

void TstRealPlayMdlSim::snapshotOnOpenWaitsForAPicture_data() {
  QTest::addColumn<bool>("stalled");
  QTest::addColumn<bool>("closed");
  QTest::addColumn<int>("expected");
  QTest::newRow("taken from the first picture") << false << false << 0;
  QTest::newRow("no picture ever") << true << false << -1;
  QTest::newRow("closed before a picture") << true << true << -1;
}

void TstRealPlayMdlSim::snapshotOnOpenWaitsForAPicture() {
  QFETCH(bool, stalled);
  QFETCH(bool, closed);
  QFETCH(int, expected);
  simdev::Device &device = m_w.login().device("nb2");
  device.setStall(2, -1, stalled);
  LiveWorld::Pane &pane = m_w.newPane();
  ModuleMessage m = LiveWorld::Body(BUS_LIVE_OPEN, MESSAGE_NOTICE, m_nb2, 2);
  m.setIntAt(20, 1);
  m.setIntAt(24, CRealPlayMdl::kAlarmPopup);
  m.setIntAt(28, 2);  // motion
  m.setIntAt(32, int32_t(pane.token));
  m.setIntAt(44, 1);
  m_module->Post(&m);
  ModuleMessage result, taken;
  QVERIFY(m_w.take(UI_OPEN_RESULT, MESSAGE_NOTICE, &result));
  QCOMPARE(result.intAt(20), 0);
  if (!stalled) QVERIFY(waitPictures(&pane, 1));
  if (closed)
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_CAMERA, MESSAGE_REQUEST, m_nb2, 2)), 0);
  // The stream has no picture at the open: the snapshot waits for the first
  // one, looked for once a second, for a bounded number of seconds.
  bool reported = false;
  for (int pass = 0; pass <= CRealPlayMdl::kSnapshotPasses && !reported; ++pass) {
    reported = m_w.take(UI_SNAPSHOT, MESSAGE_NOTICE, &taken, 200);
    if (!reported) QVERIFY(m_w.clock().advanceAndSettle(CRealPlayMdl::kEventPeriodMs));
  }
  reported = reported || m_w.take(UI_SNAPSHOT, MESSAGE_NOTICE, &taken);
  device.setStall(2, -1, false);
  QVERIFY(reported);
  QCOMPARE(taken.result, expected);
  QCOMPARE(taken.intAt(20), 2);
  QCOMPARE(taken.intAt(kDeviceIdOffset), m_nb2);
  QCOMPARE(m_module->PendingSnapshotCount(), 0);
  const QString path = QString::fromUtf8(reinterpret_cast<const char *>(&taken) + 56);
  QVERIFY2(QFileInfo(path).fileName().contains("[nb2_3]"), qPrintable(path));
  const ProbedMedia picture = ProbeMedia(path);
  QCOMPARE(picture.frames, expected == 0 ? 1 : 0);
  if (expected == 0) QCOMPARE(QSize(picture.width, picture.height), QSize(320, 240));
}

void TstRealPlayMdlSim::recordingDecodesWithFfmpeg_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("raw H.264") << 0 << ".h264";
  QTest::newRow("AVI") << 1 << ".avi";
}

void TstRealPlayMdlSim::recordingDecodesWithFfmpeg() {
  QFETCH(int, kind);
  QFETCH(QString, suffix);
  constexpr int kGop = 25;  // the small world's
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  ModuleMessage start = LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb, 0);
  start.setIntAt(20, kind);
  QCOMPARE(request(start), 0);
  // The pane draws each picture after the recorder took its unit, so every
  // picture shown from the first key frame on is in the file.
  const int before = pane->sink->Swaps();
  QVERIFY(waitPictures(pane, 3 * kGop));
  const int shown = pane->sink->Swaps() - before;
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb, 0)), 0);
  ModuleMessage closed;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  const QString name = QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56);
  QVERIFY(name.endsWith(suffix));
  const QString path = m_w.recordFolder() + "/" + name;

  const ProbedMedia media = ProbeMedia(path, kind == 1 ? nullptr : "h264");
  QVERIFY(media.opened);
  QVERIFY(media.clean);
  QVERIFY(media.firstIsKey);
  QCOMPARE(media.frames, media.packets);
  QVERIFY2(media.frames >= shown - kGop,
           qPrintable(QString("%1 of %2").arg(media.frames).arg(shown)));
  QCOMPARE(QSize(media.width, media.height), QSize(320, 240));
}

void TstRealPlayMdlSim::recordingSplitsAtThePackInterval() {
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  const QDateTime started = QDateTime::fromMSecsSinceEpoch(m_w.clock().nowMs());
  ModuleMessage start = LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0);
  QCOMPARE(request(start), 0);
  QCOMPARE(request(start), -1);  // already recording
  const QString first = "00_nb2_1_" + started.toString("yyyyMMdd_HHmmss") + ".h264";
  QVERIFY(QFile::exists(m_w.recordFolder() + "/" + first));
  QVERIFY(m_w.clock().waitForWaiters(4));  // the login module's three and the disk worker

  // Five minutes of pack interval, checked every five seconds.
  QVERIFY(m_w.clock().advanceAndSettle(5 * 60 * 1000 - 5000));
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));
  QVERIFY(m_w.clock().advanceAndSettle(5000));
  ModuleMessage closed;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 1);
  QCOMPARE(closed.intAt(kDeviceIdOffset), m_nb2);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), first);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 312), m_w.recordFolder());
  QCOMPARE(closed.intAt(44), int(started.toSecsSinceEpoch()));
  const QDateTime split = QDateTime::fromMSecsSinceEpoch(m_w.clock().nowMs());
  QCOMPARE(closed.intAt(48), int(split.toSecsSinceEpoch()));
  const QString second = "00_nb2_1_" + split.toString("yyyyMMdd_HHmmss") + ".h264";
  QVERIFY(QFile::exists(m_w.recordFolder() + "/" + second));

  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 0);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), second);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 0)), -1);
}

// A time sync steps the wall clock while a channel records: the file is
// neither cut nor stretched by it. The closed file's row starts where it
// started and lasts what was recorded; the pack interval still cuts on
// what was recorded, and the next file is named by the wall clock.
void TstRealPlayMdlSim::wallClockStepKeepsRecordTimes_data() {
  QTest::addColumn<qint64>("stepMs");
  QTest::newRow("a day forward") << qint64(24 * 3600 * 1000LL);
  QTest::newRow("an hour back") << qint64(-3600 * 1000LL);
}

void TstRealPlayMdlSim::wallClockStepKeepsRecordTimes() {
  QFETCH(qint64, stepMs);
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  const int started = int(m_w.clock().nowMs() / 1000);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QVERIFY(m_w.clock().waitForWaiters(4));  // the login module's three and the disk worker

  // 80 s, the step, then the rest of the five minutes but one pass.
  QVERIFY(m_w.clock().advanceAndSettle(80 * 1000));
  m_w.clock().stepWall(stepMs);
  QVERIFY(m_w.clock().advanceAndSettle(5 * 60 * 1000 - 80 * 1000 - 5000));
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));
  QVERIFY(m_w.clock().advanceAndSettle(5000));
  ModuleMessage closed;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 1);  // split, the recording goes on
  QCOMPARE(closed.intAt(44), started);
  QCOMPARE(closed.intAt(48), started + 5 * 60);
  const QDateTime split = QDateTime::fromMSecsSinceEpoch(m_w.clock().nowMs());
  const QString second = "00_nb2_1_" + split.toString("yyyyMMdd_HHmmss") + ".h264";
  QVERIFY(QFile::exists(m_w.recordFolder() + "/" + second));

  // The next file's row starts at the stepped clock and is as long as it ran.
  QVERIFY(m_w.clock().advanceAndSettle(20 * 1000));
  m_w.clock().stepWall(-stepMs);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 0);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), second);
  QCOMPARE(closed.intAt(44), int(split.toSecsSinceEpoch()));
  QCOMPARE(closed.intAt(48), int(split.toSecsSinceEpoch()) + 20);
}

void TstRealPlayMdlSim::splitOfAFileThatFailsAtItsCloseEndsTheRecording() {
  // An AVI file's close writes what its writer holds and its index: on a
  // disk that takes no more than the file has, the split's close fails.
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  ModuleMessage start = LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0);
  start.setIntAt(20, 1);
  QCOMPARE(request(start), 0);
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0));
  QVERIFY(channel);
  const QString first = channel->RecordFileName();
  const QString file = m_w.recordFolder() + "/" + first;
  QVERIFY(first.endsWith(".avi"));
  QVERIFY(m_w.clock().waitForWaiters(4));  // the login module's three and the disk worker
  QVERIFY(waitPictures(pane, 30));
  // Held back, the stream writes nothing more before the split.
  simdev::Device &device = m_w.login().device("nb2");
  device.setStall(0, -1, true);
  const auto release = qScopeGuard([&device] { device.setStall(0, -1, false); });
  {
    // The writer holds what it took since its last block went out.
    FileSizeLimit limit(static_cast<unsigned long>(QFileInfo(file).size()));
    QVERIFY(limit.set());
    QVERIFY(m_w.clock().advanceAndSettle(5 * 60 * 1000));
  }
  ModuleMessage closed, told;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.result, 0);
  QCOMPARE(closed.intAt(20), 0);  // the recording's last file: no next one
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), first);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &told));
  QCOMPARE(told.result, int(kResultDiskFull));
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&told) + 56), file);
  QVERIFY(!channel->IsRecording());
  QCOMPARE(QDir(m_w.recordFolder()).entryList({"00_nb2_*.avi"}, QDir::Files).size(), 1);
  QVERIFY(m_w.clock().advanceAndSettle(5000));
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));  // told once
  QFile::remove(file);
}

// The disk worker asks the record folder's fault of the one judge every
// writer uses: full ends every recording; read-only is no full disk (the
// writes it refuses end their recordings with that cause).
void TstRealPlayMdlSim::fullDiskStopsEveryRecording_data() {
  QTest::addColumn<int>("fault");
  QTest::newRow("full") << int(zplatform::WriteFault::NoSpace);
  QTest::newRow("read-only") << int(zplatform::WriteFault::NotWritable);
}

void TstRealPlayMdlSim::fullDiskStopsEveryRecording() {
  QFETCH(int, fault);
  const bool full = fault == int(zplatform::WriteFault::NoSpace);
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(open(m_nb2, 1, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 1)), 0);
  QVERIFY(m_w.clock().waitForWaiters(4));
  m_w.fullFolder = m_w.recordFolder();
  m_w.fullFolderFault = zplatform::WriteFault(fault);
  if (!full) {
    // A pass of the worker, which then waits for its next one.
    QVERIFY(m_w.clock().advanceAndSettle(5000));
    sync();
    QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));
    QVERIFY(m_w.none(UI_RECORD_DISK_FULL, MESSAGE_NOTICE));
    QVERIFY(m_module->DiskWorkerRunning());
    QVERIFY(m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0))->IsRecording());
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 1)), 0);
    return;
  }
  // The worker ends after this pass, so it is not waited for again.
  m_w.clock().advance(5000);
  QSet<int> channels;
  for (int i = 0; i < 2; ++i) {
    ModuleMessage closed;
    QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
    QCOMPARE(closed.intAt(20), 2);
    channels.insert(closed.intAt(16));
  }
  QCOMPARE(channels, QSet<int>({0, 1}));
  QTRY_VERIFY(!m_module->DiskWorkerRunning());
  QVERIFY(!m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0))->IsRecording());
}

// A record or picture folder that cannot be written (here one below a plain
// file, which not even the superuser can make) fails the start or the
// snapshot with the path the file would have had; nothing records, nothing
// is left behind, and once the folder is good again the same channel
// records and snaps.
void TstRealPlayMdlSim::unwritableFolderIsReported_data() {
  QTest::addColumn<bool>("record");
  QTest::newRow("recording") << true;
  QTest::newRow("snapshot") << false;
}

void TstRealPlayMdlSim::unwritableFolderIsReported() {
  QFETCH(bool, record);
  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb2, 2, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  QTemporaryDir tree;
  QFile plain(tree.filePath("plain"));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString blocked = tree.filePath("plain/folder");
  STORAGE_CONFIG &storage = m_w.dm()->systemConfig().Storage;
  QString &folder = record ? storage.HandleRecordPath : storage.PicturePath;
  const QString good = folder;
  folder = blocked;
  const QString key = QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb2, 2));
  QString path;
  if (record) {
    ModuleMessage reply;
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 2), &reply),
             int(kResultFileNotCreated));
    path = QString::fromUtf8(reinterpret_cast<const char *>(&reply) + 56);
    QVERIFY(!m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 2))->IsRecording());
    QCOMPARE(m_w.dm()->getRecordingFlag(key), 0);
    QVERIFY(!m_module->DiskWorkerRunning());
  } else {
    QCOMPARE(snapshot(m_nb2, 2, 14, 0, &path), int(kResultFileNotCreated));
  }
  QVERIFY2(path.startsWith(blocked + "/") && path.size() > blocked.size() + 1, qPrintable(path));
  QCOMPARE(QFileInfo(plain).size(), 0);

  folder = good;
  if (record) {
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 2)), 0);
    QCOMPARE(m_w.dm()->getRecordingFlag(key), 1);
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 2)), 0);
    QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, nullptr));
  } else {
    QCOMPARE(snapshot(m_nb2, 2, 14, 0, &path), 0);
    QVERIFY(path.startsWith(good + "/"));
    QFile::remove(path);
  }
}

// A long recording whose next file cannot be created (the disk went away
// and left a dead end where the folder was, or the folder setting now
// names one) ends at the split: the file written so far is closed whole
// and reported as the recording's last, a second notice names the path the
// next file would have had, and nothing records until a new start.
void TstRealPlayMdlSim::rolloverIntoUnwritableFolderEndsTheRecording_data() {
  QTest::addColumn<bool>("diskGone");
  QTest::newRow("folder became a dead end") << true;
  QTest::newRow("setting moved to a dead end") << false;
}

void TstRealPlayMdlSim::rolloverIntoUnwritableFolderEndsTheRecording() {
  QFETCH(bool, diskGone);
  constexpr int kGop = 25;  // the small world's
  QTemporaryDir tree;
  const QString disk = tree.filePath("disk"), folder = disk + "/rec";
  QVERIFY(QDir().mkpath(folder));
  QString &setting = m_w.dm()->systemConfig().Storage.HandleRecordPath;
  const QString good = setting;
  const auto restore = qScopeGuard([&setting, good] { setting = good; });
  setting = folder;
  const QString key = QString::fromLatin1(CRealPlayMdl::ChannelKey(m_nb2, 0));

  LiveWorld::Pane *pane = nullptr;
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid, &pane), 0);
  QVERIFY(waitPictures(pane, 1));
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb2, 0));
  const QString first = channel->RecordFileName();
  QVERIFY(m_w.clock().waitForWaiters(4));  // the login module's three and the disk worker
  QVERIFY(waitPictures(pane, 2 * kGop));

  // A path through a plain file cannot be made, not even by the superuser.
  const QString dead = diskGone ? folder : tree.filePath("plain/rec");
  QString kept = folder + "/" + first;
  if (diskGone) {
    QVERIFY(QDir().rename(disk, tree.filePath("gone")));
    kept = tree.filePath("gone/rec/") + first;
  }
  QFile plain(diskGone ? disk : tree.filePath("plain"));
  QVERIFY(plain.open(QIODevice::WriteOnly));
  plain.close();
  if (!diskGone) setting = dead;

  QVERIFY(m_w.clock().advanceAndSettle(5 * 60 * 1000));
  ModuleMessage closed, notCreated;
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.result, 0);
  QCOMPARE(closed.intAt(20), 0);  // the recording's last file
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 56), first);
  QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(&closed) + 312), folder);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &notCreated));
  QCOMPARE(notCreated.result, int(kResultFileNotCreated));
  QCOMPARE(notCreated.intAt(kDeviceIdOffset), m_nb2);
  QCOMPARE(notCreated.intAt(16), 0);
  QCOMPARE(notCreated.intAt(20), 0);
  const QString path = QString::fromUtf8(reinterpret_cast<const char *>(&notCreated) + 56);
  QVERIFY2(path.startsWith(dead + "/00_nb2_1_") && path.endsWith(".h264"), qPrintable(path));
  QVERIFY(!channel->IsRecording());
  QCOMPARE(QFileInfo(plain).size(), 0);

  // The kept file is closed and whole.
  const ProbedMedia media = ProbeMedia(kept, "h264");
  QVERIFY2(media.opened, qPrintable(kept));
  QVERIFY(media.clean);
  QVERIFY(media.firstIsKey);
  QVERIFY(media.frames >= kGop);
  QCOMPARE(media.frames, media.packets);

  // Nothing is tried again at the next passes; a new start records again.
  QVERIFY(m_w.clock().advanceAndSettle(5000));
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));
  setting = tree.filePath("back");  // a writable disk again
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QCOMPARE(m_w.dm()->getRecordingFlag(key), 1);
  QVERIFY(channel->IsRecording());
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_STOP_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QVERIFY(m_w.take(UI_RECORD_CLOSED, MESSAGE_NOTICE, &closed));
  QCOMPARE(closed.intAt(20), 0);
}

// The alarm pop-up's panes can be destroyed while a close for them is on
// its way: the close then names no pane at all and must leave the stream,
// its other windows and its recording alone.
void TstRealPlayMdlSim::staleAlarmPaneClosesNothing() {
  LiveWorld::Pane *grid = nullptr;
  QCOMPARE(open(m_nb, 2, CRealPlayMdl::kLiveGrid, &grid), 0);
  QCOMPARE(open(m_nb, 2, CRealPlayMdl::kAlarmPopup), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb, 2)), 0);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb"), 1, 20000);

  int gone = 0;
  const uint32_t stale = CTokenRegistry::instance()->Register(&gone, TOKEN_WIDGET);
  CTokenRegistry::instance()->Unregister(stale);
  ModuleMessage close = LiveWorld::Body(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST, m_nb, 2);
  close.setIntAt(24, 1);
  close.setIntAt(28, CRealPlayMdl::kAlarmPopup);
  close.setIntAt(32, int32_t(stale));
  QCOMPARE(request(close), 0);
  sync();
  QVERIFY(m_w.none(UI_RECORD_CLOSED, MESSAGE_NOTICE));
  CRealPlayChannel *channel = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 2));
  QVERIFY(channel);
  QVERIFY(channel->IsRecording());
  QCOMPARE(channel->WindowCount(), 2);
  QVERIFY(waitPictures(grid, 3));
  QCOMPARE(streams("nb"), 1);
}

// The stream-event worker and the disk worker act on a channel while the
// module thread switches and closes it: a broken-stream report, a record
// split and a stream switch land together. Each channel is used under one
// lock, so they follow one another (the ThreadSanitizer run of these tests
// reports any that overlap).
void TstRealPlayMdlSim::workersRaceTheModuleThread() {
  const QByteArray key = CRealPlayMdl::ChannelKey(m_nb2, 0);
  for (int round = 0; round < 3; ++round) {
    LiveWorld::Pane *pane = nullptr;
    QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid, &pane), 0);
    QVERIFY(waitPictures(pane, 1));
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
    QVERIFY(m_w.clock().waitForWaiters(4));
    sync();
    int liveHandle = 0;
    if (CRealPlayChannel *channel = m_module->FindChannel(key)) liveHandle = channel->LiveHandle();
    QVERIFY(liveHandle != 0);

    ModuleMessage switchStream = LiveWorld::Body(BUS_LIVE_SWITCH_STREAM, MESSAGE_REQUEST, m_nb2, 0);
    m_module->Post(&switchStream);
    std::thread adapter([&] { CRealPlayMdl::StreamEventCallback(liveHandle, 1, m_module.get()); });
    m_w.clock().advance(5 * 60 * 1000);  // the disk worker splits the recording
    ModuleMessage close = LiveWorld::Body(BUS_LIVE_CLOSE_CAMERA, MESSAGE_REQUEST, m_nb2, 0);
    m_module->Post(&close);
    adapter.join();
    sync();
    // Whatever order they took, the stream is closed and nothing records.
    QTRY_COMPARE_WITH_TIMEOUT(streams("nb2"), 0, 20000);
    if (CRealPlayChannel *channel = m_module->FindChannel(key)) {
      QCOMPARE(channel->LiveHandle(), 0);
      QVERIFY(!channel->IsRecording());
    }
    m_w.login().sink().clear();
  }
}

QTEST_GUILESS_MAIN(TstRealPlayMdlSim)
#include "tst_realplaymdl_sim.moc"
