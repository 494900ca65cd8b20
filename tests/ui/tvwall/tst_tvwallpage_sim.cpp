// The TV-wall page against a simulated decoder: the Netbridge adapter, the
// login and configuration modules and the simulator in-process, the page's
// requests carried to the configuration module and its replies back
// through the configuration handle, as the main window's dispatch does.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>
#include <cstring>

#include "cconfigurehandle.h"
#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cgridpanel.h"
#include "cgridpanelitem.h"
#include "cmylabel.h"
#include "cmytreeforchtour.h"
#include "configurehost.h"
#include "cpicturebutton.h"
#include "crealplayhandle.h"
#include "csdkmanager.h"
#include "ctvwallpage.h"
#include "handlefixture.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "simclient.h"
#include "tipsdlg.h"

namespace {

typedef std::vector<uint8_t> Bytes;
constexpr size_t kTourBytes = 2952;  // newer firmware, per output
// A block is a head of 24 bytes and four entries: 24 + 4 * 732 = 2952. Entry j therefore starts at
// 24 + j * 732.
constexpr size_t kEntry = 732;
constexpr int kTourCommand = 106;

// Overwrites four bytes in place and does not grow the block, so at + 4 must not pass its end.
void put32(Bytes *b, size_t at, int32_t v) { std::memcpy(b->data() + at, &v, 4); }
// Copies the characters without a closing zero. The field has to be zero behind them, as it is in
// an entry not yet used.
void putText(Bytes *b, size_t at, const std::string &t) {
  std::memcpy(b->data() + at, t.data(), t.size());
}

}  // namespace

// The tests share one decoder, one page and one monitor, set up once in initTestCase(), and run in
// the order declared: the first logs the decoder in and the later ones build on that. The page
// posts through CConfigureHandle to m_host, which hands the request to the configuration module;
// the module's reply reaches the sink, whose route finds the request again and calls the handle.
// Replies come in later, so the tests wait with QTRY_ macros. A second session, m_fd, seeds and
// reads the decoder's blocks directly.
class TestTvWallPageSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void clickingAScreenLogsInThenReadsEveryOutput();
  void aDroppedCameraAppliedReachesTheDecoderKeepingTheRest();
  void theSplitButtonSetsFourScreensOnTheDecoder();
  void aFailedReadIsToldAndRefusesDrops();

 private:
  // A session of our own on the decoder for seeding and reading blocks.
  Bytes block(int command, int channel, size_t size);
  void setBlock(int command, int channel, const Bytes &data);
  // Holds because the wall has just the one monitor that initTestCase() adds.
  CGridPanelItem *monitor() const { return m_page->wall()->canvas()->items().firstKey(); }

  LoginWorld m_world;
  // Requests coded 267 to 271 go on to the module. Others, such as the login 202, are only
  // recorded, so the first test carries that one out itself.
  ConfigureModuleHost m_host{267, 271};
  CConfigureHandle m_handle;
  std::unique_ptr<CConfigureMdl> m_configure;
  std::unique_ptr<CTVWallPage> m_page;
  TipsDlg::TestSeam m_tips;
  int m_decoder = 0, m_camera = 0;
  int m_fd = -1;
  Bytes m_seeded;  // output 1's block before the test wrote it
};

// Needs m_fd to be logged in. The block comes back as hex text in the "data" field and is turned
// into bytes here.
Bytes TestTvWallPageSim::block(int command, int channel, size_t size) {
  simwire::Fields f;
  f.set("command", command);
  f.set("channel", channel);
  f.set("size", static_cast<long long>(size));
  simwire::Message r;
  simtest::roundTrip(m_fd, simwire::MsgConfigGet, f, &r);
  Bytes data;
  simwire::fromHex(r.fields.text("data"), &data);
  return data;
}

void TestTvWallPageSim::setBlock(int command, int channel, const Bytes &data) {
  simwire::Fields f;
  f.set("command", command);
  f.set("channel", channel);
  f.set("data", simwire::toHex(data.data(), data.size()));
  simwire::Message r;
  simtest::roundTrip(m_fd, simwire::MsgConfigSet, f, &r);
}

void TestTvWallPageSim::initTestCase() {
  simdev::World world = SmallWorld();
  simdev::DeviceDef wall = NetbridgeDevice("wall", 0);
  wall.type = "ZUD";
  wall.ipChannels = 4;
  wall.decoderOutputs = 4;
  wall.password = "wall-pass";
  simdev::parseDateTime("2017-03-01", &wall.buildTime);
  world.devices.push_back(wall);
  simdev::DeviceDef cam = NetbridgeDevice("cam", 4);
  cam.password = "cam-pass";
  world.devices.push_back(cam);
  QString error;
  QVERIFY2(m_world.start(world, &error), qPrintable(error));
  m_decoder = m_world.addDevice("wall", 0);
  m_camera = m_world.addDevice("cam", 0);
  QVERIFY(m_decoder > 0 && m_camera > 0);
  // The catalogue files a decoder as device type 4.
  DEVICE_INFO *record = m_world.dataManager()->getDevice(m_decoder);
  record->DevType = 4;
  record->DigitChannel = 4;
  ReleaseDevice(record);

  // This session is separate from the application's login, so the decoder still counts as logged
  // out when the first test clicks on it.
  m_fd = simtest::connectTo(&m_world.device("wall"));
  simwire::Fields login;
  login.set("user", "admin");
  login.set("password", "wall-pass");
  simwire::Message r;
  QVERIFY(simtest::roundTrip(m_fd, simwire::MsgLogin, login, &r) && r.status() == 0);
  // Output 0 shows one camera from its first entry.
  Bytes out0 = block(kTourCommand, 0, kTourBytes);
  put32(&out0, 0, 1);
  // Offset 24 is the start of entry 0, and its first byte marks it as used.
  out0[24] = 1;
  putText(&out0, 24 + 660, "lobby");
  putText(&out0, 24 + 129, "127.0.0.9");
  put32(&out0, 24 + 648, 7000);
  put32(&out0, 24 + 652, 1);
  setBlock(kTourCommand, 0, out0);
  // Kept from before any test writes, as the base for the comparison byte by byte after Apply.
  m_seeded = block(kTourCommand, 1, kTourBytes);

  CConfigureMdl::Services services;
  services.dataManager = m_world.dataManager();
  services.sdkManager = m_world.sdk();
  m_configure = std::make_unique<CConfigureMdl>(&m_world.sink(), services);
  m_configure->Start(QThread::InheritPriority);
  m_host.module = m_configure.get();
  ConfigureModuleHost *host = &m_host;
  CConfigureHandle *handle = &m_handle;
  // Only a reply whose request the host still knows goes to the handle. For anything else the
  // route returns false and the message stays in the sink, where a test can take it.
  m_world.sink().setRoute([host, handle](ModuleMessage *m) {
    ModuleMessage request;
    if (m->kind != MESSAGE_REPLY || !host->take(m->id, &request)) return false;
    handle->OnResponse(&request, m);
    return true;
  });
  m_handle.SetHost(&m_host);
  CRealPlayHandle::GetInstance()->SetHost(&m_host);
  m_world.createModule();
  // Hooked before the page is built, so that a message told at opening is caught too.
  TipsDlg::setTestSeam(&m_tips);

  m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  m_page->resize(1100, 700);
  m_page->show();
  CGridPanel *canvas = m_page->wall()->canvas();
  canvas->setPendingRect(QRect(0, 0, 201, 161));
  CGridPanelItem *item = canvas->addMonitor(false);
  QVERIFY(item);
  Tree_Item_Node node;
  node.NodeType = NODE_DEVICE;
  node.ID = m_decoder;
  item->dropNodes({node});
  QCOMPARE(item->deviceId(), ulong(m_decoder));
}

// The page goes first, while its handle still works. The real-play handle is a singleton that
// outlives this object, so its pointer to m_host is cleared, and the route, which captured
// members, is removed before the module is stopped and destroyed.
void TestTvWallPageSim::cleanupTestCase() {
  TipsDlg::setTestSeam(nullptr);
  m_page.reset();
  CRealPlayHandle::GetInstance()->SetHost(nullptr);
  m_world.sink().setRoute(nullptr);
  if (m_configure) m_configure->Stop();
  m_configure.reset();
  simwire::closeSocket(m_fd);
}

void TestTvWallPageSim::clickingAScreenLogsInThenReadsEveryOutput() {
  m_page->changeEditMode(EDITMODE_TOUR);
  QMouseEvent press(QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(monitor()->screenCell(0), &press);
  QCOMPARE(m_host.of(202).size(), 1);
  QCOMPARE(m_host.of(202).first().intAt(kDeviceIdOffset), m_decoder);
  // No output may be read before the login is through, so the click has posted the login request
  // alone.
  QCOMPARE(m_host.of(267).size(), 0);
  QVERIFY(!m_page->rightStack->isEnabled());

  // The login the request asked for, then its notice as the dispatch hands it on.
  m_world.post(203, MESSAGE_NOTICE, m_decoder);  // the module's device list
  m_world.post(202, MESSAGE_REQUEST, m_decoder);
  ModuleMessage reply;
  QVERIFY(m_world.sink().take(
      [](const ModuleMessage &m) { return m.kind == MESSAGE_REPLY && m.code == 202; }, &reply));
  QCOMPARE(m_world.dataManager()->getLoginState(m_decoder), 2);
  m_handle.OnDeviceLogined(m_decoder);
  // One read for each of the 4 outputs, in order, although only the clicked one is focused: the
  // monitor's cells need the others for their labels.
  QCOMPARE(m_host.of(267).size(), 4);
  for (int i = 0; i < 4; ++i) QCOMPARE(m_host.of(267).at(i).intAt(44), i);
  QTRY_VERIFY(m_page->rightStack->isEnabled());
  QVERIFY(m_page->m_checkable->isChecked());
  QCOMPARE(m_page->m_treeChannelList->topLevelItemCount(), 4);
  QCOMPARE(m_page->m_treeChannelList->topLevelItem(0)->text(1), QStringLiteral("lobby"));
  QCOMPARE(m_page->m_treeChannelList->topLevelItem(0)->checkState(0), Qt::Checked);
  QCOMPARE(m_page->m_leCfgNum->text(), QStringLiteral("1"));
  QTRY_COMPARE(monitor()->screenCell(0)->text(), QStringLiteral("127.0.0.9:2"));
  // The division read after the login: one screen, the switch enabled.
  QTRY_VERIFY(monitor()->splitButton()->isEnabled());
  QCOMPARE(monitor()->screenCount(), 1);
  QVERIFY(m_tips.shown.isEmpty());
}

void TestTvWallPageSim::aDroppedCameraAppliedReachesTheDecoderKeepingTheRest() {
  // Output 1 is free so far; the blocks of the other outputs are not touched by this test.
  m_page->changeFocusedChannel(m_decoder, 1);
  QTRY_VERIFY(m_page->rightStack->isEnabled());
  QCOMPARE(m_page->m_treeChannelList->topLevelItemCount(), 4);
  Tree_Item_Node channel;
  channel.NodeType = NODE_CHANNEL;
  channel.ID = m_camera;
  // Counted from 0: the name shows it as 3, while the block stores 2.
  channel.Channel = 2;
  m_page->m_treeChannelList->dropNodes({channel});
  const std::string camAddress = m_world.device("cam").boundAddress();
  const QString name = QStringLiteral("%1:3").arg(QString::fromStdString(camAddress));
  QCOMPARE(m_page->m_treeChannelList->topLevelItem(0)->text(1), name);
  QCOMPARE(m_page->m_treeChannelList->topLevelItem(0)->checkState(0), Qt::Checked);
  m_page->m_checkable->setChecked(true);
  m_page->m_spStayTime->setValue(86400);
  QSignalSpy written(&m_handle, &CConfigureHandle::digiChTourSeted);
  // Counted before Apply, because the write's success makes the page read again and exactly one
  // more read is expected.
  const int readsBefore = m_host.of(267).size();
  m_page->on_m_applyBtn_clicked();
  QCOMPARE(m_host.of(268).size(), 1);
  QCOMPARE(m_host.of(268).first().intAt(44), 1);
  QTRY_COMPARE(written.size(), 1);
  QCOMPARE(written.first().first().toBool(), true);
  QTRY_COMPARE(m_host.of(267).size(), readsBefore + 1);  // read again after the write

  // Starts from the block as it was and changes just the fields the page and the adapter should
  // write. Any other byte that differs in the end was lost or altered on the way.
  Bytes expected = m_seeded;
  put32(&expected, 0, 1);  // enabled, single, entry 0
  // The head's settings: the stay time of a day in 24 bits, decode policy 0
  // with video and audio.
  put32(&expected, 8, 86400 | 0x20 << 24);
  const size_t e = 24;
  expected[e] = 1;
  putText(&expected, e + 1, "admin");
  putText(&expected, e + 65, "cam-pass");
  putText(&expected, e + 129, camAddress);
  putText(&expected, e + 660, name.toStdString());
  // The adapter marks every entry it writes.
  for (size_t j = 0; j < 4; ++j) put32(&expected, e + j * kEntry + 644, 1);
  put32(&expected, e + 648, m_world.device("cam").boundPort());
  put32(&expected, e + 652, 2);
  put32(&expected, e + 724, -1);  // protocol 0 has no vendor type
  // Taken from the simulated device itself, so it shows what arrived and not what the page
  // believes it sent.
  const Bytes stored = m_world.device("wall").configBlock(kTourCommand, 1);
  QCOMPARE(stored.size(), kTourBytes);
  for (size_t i = 0; i < kTourBytes; ++i)
    if (stored[i] != expected[i]) QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(i)));
  const std::string answer = m_world.sim().control("decoder wall");
  // The simulator finds its own device behind the stored address and port, so "cam:2" shows that
  // the entry leads to the camera's channel 2, counted from 0.
  QVERIFY2(answer.find("output=1 enable=1 mode=0 shows=cam:2") != std::string::npos,
           answer.c_str());
  // The decoder's record, read again, keeps the stay time.
  QTRY_VERIFY(m_page->rightStack->isEnabled());
  QCOMPARE(m_page->m_spStayTime->value(), 86400);
}

// Relies on the login of the first test, after which the division was read and the switch enabled.
// With one screen shown, the click asks for four.
void TestTvWallPageSim::theSplitButtonSetsFourScreensOnTheDecoder() {
  m_page->changeEditMode(EDITMODE_LAYOUT);
  QVERIFY(monitor()->splitButton()->isEnabled());
  monitor()->splitButton()->click();
  QCOMPARE(m_host.of(271).size(), 1);
  QCOMPARE(m_host.of(271).first().intAt(16), 4);
  QCOMPARE(m_host.of(271).first().intAt(20), 0);
  // rfind() with position 0 tests whether the answer starts with this text; what follows it
  // doesn't matter.
  QTRY_VERIFY(m_world.sim().control("decoder wall").rfind("OK 4 screens=4", 0) == 0);
  QTRY_COMPARE(m_world.dataManager()->getScreenDivision(m_decoder), 4);
  // The monitor follows the division held by the data manager, which changes once the decoder has
  // answered.
  QCOMPARE(monitor()->screenCount(), 4);
  QVERIFY(monitor()->screenCell(3)->isVisibleTo(monitor()));
}

void TestTvWallPageSim::aFailedReadIsToldAndRefusesDrops() {
  QCOMPARE(m_world.sim().control("decoder wall fail on"), std::string("OK\n"));
  // The seam is shared by all tests here, so earlier messages are cleared before counting.
  m_tips.shown.clear();
  m_page->changeEditMode(EDITMODE_TOUR);
  m_page->changeFocusedChannel(m_decoder, 2);
  // The right side is enabled after a failed read too, so this wait ends. What refuses the drop
  // below is the missing record, not a disabled widget.
  QTRY_VERIFY(m_page->rightStack->isEnabled());
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().second, QStringLiteral("Tip.Get digital Channel Tour failed!"));
  Tree_Item_Node channel;
  channel.NodeType = NODE_CHANNEL;
  channel.ID = m_camera;
  m_page->m_treeChannelList->dropNodes({channel});
  QCOMPARE(m_tips.shown.size(), 2);
  QCOMPARE(m_tips.shown.last().second, QStringLiteral("Tip.Please select a channel!"));
  // Switched off again so that the decoder answers normally for whatever runs after this test.
  QCOMPARE(m_world.sim().control("decoder wall fail off"), std::string("OK\n"));
}

QTEST_MAIN(TestTvWallPageSim)
#include "tst_tvwallpage_sim.moc"
