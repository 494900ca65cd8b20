// The live video module against the simulator, the real adapters and the
// player stand-in: window kinds sharing one stream, closing, a full decode
// pool, pictures from each adapter family, and local recording.
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "crealplaychannel.h"
#include "crealplaymdl.h"
#include "liveworld.h"
#include "netbridgeharness.h"

class TstRealPlayMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();

  void liveGridAndAlarmShareOneStream();
  void fullDecodePoolAnswersMinusOneAndKeepsNothing();
  void familiesDeliverPictures_data();
  void familiesDeliverPictures();
  void recordingSplitsAtThePackInterval();
  void fullDiskStopsEveryRecording();

 private:
  // Opens `channel` of `device` in a new pane of `kind`; the result of
  // notice 3.
  int open(int device, int channel, int kind, LiveWorld::Pane **pane = nullptr);
  int request(ModuleMessage m);
  // Every message posted before has been handled.
  void sync() {
    QCOMPARE(request(LiveWorld::Body(BUS_LIVE_SWAP_WINDOWS, MESSAGE_REQUEST, 0, 0)), 0);
  }
  int streams(const char *name) { return m_w.login().device(name).streamCount(); }

  LiveWorld m_w;
  std::unique_ptr<CRealPlayMdl> m_module;
  int m_nb = -1, m_nb2 = -1, m_hc = -1, m_mb = -1;
};

void TstRealPlayMdlSim::initTestCase() {
  simdev::World world = SmallWorld();
  world.devices.push_back(NetbridgeDef("nb"));
  world.devices.push_back(NetbridgeDef("nb2"));
  world.devices.push_back(HcbridgeDef("hc"));
  world.devices.push_back(ModelbridgeDef("mb"));
  QString error;
  QVERIFY2(m_w.start(world, &error), qPrintable(error));
  m_nb = m_w.addLoggedIn("nb", kNetbridgeFac);
  m_nb2 = m_w.addLoggedIn("nb2", kNetbridgeFac);
  m_hc = m_w.addLoggedIn("hc", kHcbridgeFac);
  m_mb = m_w.addLoggedIn("mb", kModelbridgeFac);
  QVERIFY(m_nb > 0 && m_nb2 > 0 && m_hc > 0 && m_mb > 0);
}

void TstRealPlayMdlSim::cleanupTestCase() {}

void TstRealPlayMdlSim::init() {
  m_module = std::make_unique<CRealPlayMdl>(&m_w.login().sink(), m_w.services());
  m_module->Start(QThread::InheritPriority);
  m_w.freeMiB = 100000;
  m_w.login().sink().clear();
}

void TstRealPlayMdlSim::cleanup() {
  m_module->Stop();
  m_module.reset();
  for (int i = 0; i < CDecodeChannelPool::kLiveChannels; ++i) m_w.pool()->SetUsed(i, true);
  QTRY_COMPARE_WITH_TIMEOUT(streams("nb") + streams("hc") + streams("mb"), 0, 20000);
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

int TstRealPlayMdlSim::request(ModuleMessage m) { return m_w.request(m_module.get(), m); }

void TstRealPlayMdlSim::liveGridAndAlarmShareOneStream() {
  LiveWorld::Pane *grid = nullptr, *alarm = nullptr;
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid, &grid), 0);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kAlarmPopup, &alarm), 0);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid), -14);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kMonitorScheme), 0);
  QCOMPARE(streams("nb"), 1);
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
  QCOMPARE(streams("nb"), 1);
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
  QCOMPARE(streams("nb"), 1);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST, m_nb, 0)), 0);
  QCOMPARE(m_module->ChannelCount(), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST, m_nb, 0)), -1);
}

void TstRealPlayMdlSim::fullDecodePoolAnswersMinusOneAndKeepsNothing() {
  // 63 live decode channels taken elsewhere; this open takes the 64th.
  for (int i = 1; i < CDecodeChannelPool::kLiveChannels; ++i) m_w.pool()->SetUsed(i, false);
  QCOMPARE(open(m_nb, 0, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(open(m_nb, 1, CRealPlayMdl::kLiveGrid), -1);
  sync();
  QCOMPARE(streams("nb"), 1);
  CRealPlayChannel *refused = m_module->FindChannel(CRealPlayMdl::ChannelKey(m_nb, 1));
  QVERIFY(refused);
  QCOMPARE(refused->LiveHandle(), 0);
  QCOMPARE(refused->DecodeIndex(), -1);
  QCOMPARE(refused->WindowCount(), 0);
  // Once a channel is free again the same key opens.
  m_w.pool()->SetUsed(5, true);
  QCOMPARE(open(m_nb, 1, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(streams("nb"), 2);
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

void TstRealPlayMdlSim::fullDiskStopsEveryRecording() {
  QCOMPARE(open(m_nb2, 0, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(open(m_nb2, 1, CRealPlayMdl::kLiveGrid), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 0)), 0);
  QCOMPARE(request(LiveWorld::Body(BUS_LIVE_START_RECORD, MESSAGE_REQUEST, m_nb2, 1)), 0);
  QVERIFY(m_w.clock().waitForWaiters(4));
  m_w.freeMiB = 1;  // exactly 1 MiB free counts as full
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

QTEST_GUILESS_MAIN(TstRealPlayMdlSim)
#include "tst_realplaymdl_sim.moc"
