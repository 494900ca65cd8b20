// A vendor login that succeeds when no adapter handle is left is logged out
// again, so that no session stays open that nobody can close.
#include <QtTest>
#include <cstring>

#include "hcbridgeworld.h"
#include "netbridgeharness.h"
#include "sdkhikconnect.h"

using hcbridge::HandlePool;
using hcbridge::SDKHIKConnect;

class TestHcbridgePool : public QObject {
  Q_OBJECT
 private slots:
  void exhaustedPoolLogsVendorOut();
};

void TestHcbridgePool::exhaustedPoolLogsVendorOut() {
  simdev::Simulator sim(HcbridgeWorld());
  std::string e;
  QVERIFY2(sim.start(true, &e), e.c_str());
  SDKHIKConnect *a = SDKHIKConnect::Instance();
  QVERIFY(a->InitSDK(4));
  simdev::Device &d = *sim.device("hc-ipc");
  auto login = [&] {
    LoginDeviceInfo info;
    std::memset(&info, 0, sizeof info);
    return a->LoginDevice(d.boundAddress().c_str(), d.boundPort(), "admin",
                          d.def().password.c_str(), &info);
  };
  for (int i = 0; i < HandlePool::kSlots; ++i) a->Pool().Allocate(-100 - i);
  QCOMPARE(login(), 0);
  QVERIFY(WaitFor([&] { return d.sessionCount() == 0; }));
  QCOMPARE(d.logins().size(), size_t(1));  // the device saw the login
  a->Pool().Release(1010);
  const int32_t h = login();
  QCOMPARE(h, 1010);
  QCOMPARE(d.sessionCount(), 1);
  QVERIFY(a->Logout(h) != 0);
  QVERIFY(WaitFor([&] { return d.sessionCount() == 0; }));
  SDKHIKConnect::Destroy();
  sim.stop();
}

QTEST_GUILESS_MAIN(TestHcbridgePool)
#include "tst_hcbridge_pool.moc"
