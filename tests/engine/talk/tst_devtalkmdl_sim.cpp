// The talk module against the simulator, the Netbridge adapter and the
// player stand-in (whose capture delivers silence without a microphone).
#include <QtTest>

#include "cdevtalkmdl.h"
#include "ctalkchannel.h"
#include "liveworld.h"
#include "netbridgeharness.h"

// Drives the talk module by messages and checks both ends of a talk: the bytes that reached the
// simulated device and the bytes the player played. The module and the world with its two
// logged-in devices are built once and shared by the tests, so each test has to leave no talk
// running for the next. request returns the module's result code, while notice only posts, so its
// effect has to be waited for.
class TstDevTalkMdlSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    simdev::World world = SmallWorld();
    world.devices.push_back(NetbridgeDef("talker"));
    world.devices.push_back(NetbridgeDef("other"));
    QString error;
    QVERIFY2(m_w.start(world, &error), qPrintable(error));
    m_talker = m_w.addLoggedIn("talker", kNetbridgeFac);
    m_other = m_w.addLoggedIn("other", kNetbridgeFac);
    QVERIFY(m_talker > 0 && m_other > 0);
    m_module = std::make_unique<CDevTalkMdl>(&m_w.login().sink(), m_w.services());
    m_module->Start(QThread::InheritPriority);
  }
  void cleanupTestCase() {
    m_module->Stop();
    m_module.reset();
  }

  void talkSendsFramesAndPlaysTheDevice() {
    QCOMPARE(request(BUS_TALK_START, m_talker, 2), 0);
    // One talk at a time: while the first device talks, a start for the second gives -2 and a stop
    // for it gives -1.
    QCOMPARE(request(BUS_TALK_START, m_other, 2), -2);
    QCOMPARE(request(BUS_TALK_STOP, m_other), -1);
    simdev::Device &device = m_w.login().device("talker");
    // Format 2: 960 captured bytes become talk frames of 8 + 480 bytes,
    // each carried whole to the device.
    QTRY_VERIFY_WITH_TIMEOUT(device.talkBytes() >= 3 * 488, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_module->Talk()->PlayedBytes() > 0, 20000);
    notice(BUS_TALK_DEVICE_LOST, m_other);  // another device: the talk goes on
    QCOMPARE(request(BUS_TALK_STOP, m_talker), 0);
    QCOMPARE(m_module->TalkingDevice(), -1);
    const long long sent = device.talkBytes();
    // Frames go out whole, so the total divides by 488: three frames make 1464 bytes, and a frame
    // cut off by the stop would leave a remainder.
    QCOMPARE(sent % 488, 0LL);
    QCOMPARE(request(BUS_TALK_STOP, m_talker), 0);  // no talk: still 0
  }

  void lostDeviceEndsItsTalk() {
    QCOMPARE(request(BUS_TALK_START, m_talker, 4), 0);
    notice(BUS_TALK_DEVICE_LOST, m_talker);
    QTRY_COMPARE(m_module->TalkingDevice(), -1);
    QCOMPARE(request(BUS_TALK_START, 999999, 2), -1);
  }

 private:
  int request(int code, int device, int format = 0) {
    ModuleMessage m = LiveWorld::Body(code, MESSAGE_REQUEST, device, 0);
    m.destination = MODULE_TALK;
    m.setIntAt(16, format);
    m.id = ++m_id;
    return m_w.request(m_module.get(), m);
  }
  void notice(int code, int device) {
    ModuleMessage m = LiveWorld::Body(code, MESSAGE_NOTICE, device, 0);
    m.destination = MODULE_TALK;
    m_module->Post(&m);
  }

  // Declared before m_module and so destroyed after it, because the module is built on this
  // world's login sink and services.
  LiveWorld m_w;
  std::unique_ptr<CDevTalkMdl> m_module;
  int m_talker = -1, m_other = -1, m_id = 7000;
};

QTEST_GUILESS_MAIN(TstDevTalkMdlSim)
#include "tst_devtalkmdl_sim.moc"
