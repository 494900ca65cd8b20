#include <QtTest>

#include "cnetsdkinterface.h"
#include "cplaysdkinterface.h"
#include "fixture_state.h"
#include "sdkexport.h"
#include "zdynlib.h"

namespace {

void *LoadFixture(const char *name) {
  const QString dir = qEnvironmentVariable("ZORV_ENGINE_PLUGIN_DIR");
  return zplatform::loadLibrary(dir + QStringLiteral("/lib%1.so").arg(QLatin1String(name)));
}

FixtureState *StateOf(void *module) {
  auto fn = BindSdkExport<FixtureStateFn>(module, "fixture_state");
  return fn ? fn() : nullptr;
}

}  // namespace

class TstSdkBinding : public QObject {
  Q_OBJECT
 private slots:
  void constructionStartsTheAdapterThenHandsItTheRelay() {
    void *module = LoadFixture("NetFull");
    QVERIFY(module);
    FixtureState *state = StateOf(module);
    QVERIFY(state);
    RelayServerSettings relay;
    relay.address = "127.0.0.8";
    relay.port = 8010;
    relay.loginName = "relay";
    relay.password = "secret";
    relay.type = 2;
    CNetSdkInterface adapter(6, module, relay);
    QVERIFY(adapter.IsInitialised());
    QCOMPARE(adapter.Fac(), 6);
    QCOMPARE(state->initSdkId, 6);
    QVERIFY(state->initOrder > 0);
    QCOMPARE(state->p2pOrder, state->initOrder + 1);
    QCOMPARE(QByteArray(state->p2pAddress), QByteArray("127.0.0.8"));
    QCOMPARE(state->p2pPort, 8010);
    QCOMPARE(QByteArray(state->p2pLogin), QByteArray("relay"));
    QCOMPARE(QByteArray(state->p2pPassword), QByteArray("secret"));
    QCOMPARE(state->p2pKind, 2);
  }

  void exportedFunctionsPassArgumentsAndResultsThrough_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("handle");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("channels");
    QTest::newRow("accepted") << QByteArray("127.0.1.9") << 1000 + 8101 << 0 << 16;
    QTest::newRow("refused") << QByteArray("127.0.1.10") << 0 << -10005 << 0;
  }
  void exportedFunctionsPassArgumentsAndResultsThrough() {
    QFETCH(QByteArray, address);
    QFETCH(int, handle);
    QFETCH(int, error);
    QFETCH(int, channels);
    void *module = LoadFixture("NetFull");
    CNetSdkInterface adapter(0, module);
    LoginDeviceInfo info{};
    int32_t err = 0;
    QCOMPARE(adapter.LoginDevice(address.constData(), 8101, "admin", "pw", &info, &err, 3), handle);
    QCOMPARE(err, error);
    QCOMPARE(info.channelCount, channels);
    QCOMPARE(StateOf(module)->lastLoginKind, 3);
  }

  void missingExportsAnswerZeroAndTouchNothing() {
    void *module = LoadFixture("NetFull");
    CNetSdkInterface adapter(0, module);
    int32_t error = 0;
    QCOMPARE(adapter.StartRealPlay(1, 0, 0, 0, nullptr, nullptr, &error), 0);
    QCOMPARE(error, 0);
    QCOMPARE(adapter.StopTalk(1, 0), false);
    QCOMPARE(adapter.QueryRecrodFile(nullptr, nullptr, nullptr), 0);
    QCOMPARE(adapter.AudioEnableSend(1, true), false);
    adapter.SetMessageCallback(0, nullptr, nullptr);  // no result, no crash
    adapter.Logout(1);
  }

  void libraryWithoutPlainExportsBindsNothing() {
    void *module = LoadFixture("NetBare");
    QVERIFY(module);
    // Its search function exists, but only under a decorated name.
    QVERIFY(!ResolveSdkExport(module, "Kvar_SearchDevice"));
    CNetSdkInterface adapter(1, module);
    QVERIFY(adapter.IsInitialised());
    SearchDeviceInfo devices[kMaxSearchDevices] = {};
    int32_t count = -7;
    QCOMPARE(adapter.SearchDevice(devices, &count, 5000), false);
    QCOMPARE(count, -7);
    LoginDeviceInfo info{};
    int32_t error = 0;
    QCOMPARE(adapter.LoginDevice("127.0.1.9", 1, "a", "b", &info, &error, 0), 0);
    QCOMPARE(adapter.GetDevConfig(1, 1, -1, 0, nullptr, -1, 0, false), false);
    QCOMPARE(adapter.SetConfigOverNet(1, -1, nullptr, 144, 10000), 0);
    QCOMPARE(adapter.DownLoadByTime(1, 0, 0, 1, 0, "x", false, nullptr, nullptr, 0), 0);
  }

  void noLibraryMeansEveryCallFails() {
    CNetSdkInterface adapter(2, nullptr);
    SearchDeviceInfo devices[1] = {};
    int32_t count = 5;
    QCOMPARE(adapter.SearchDevice(devices, &count, 1), false);
    QCOMPARE(count, 5);
    CPlaySdkInterface player(0, nullptr);
    QCOMPARE(player.GetVolume(1), WORD(0));
    QCOMPARE(player.GetPlayPos(1), 0.0f);
  }

  void adapterSearchFillsTheCallersArray() {
    void *module = LoadFixture("NetFull");
    CNetSdkInterface adapter(0, module);
    SearchDeviceInfo devices[kMaxSearchDevices] = {};
    int32_t count = 0;
    QVERIFY(adapter.SearchDevice(devices, &count, 5000));
    QCOMPARE(count, 1);
    QCOMPARE(QByteArray(devices[0].address), QByteArray("127.0.1.2"));
  }

  void playerExportsAnswerAndMissingOnesAreZero() {
    void *module = LoadFixture("PlayFull");
    QVERIFY(module);
    CPlaySdkInterface player(0, module);
    QCOMPARE(player.Id(), 0);
    QCOMPARE(player.GetVolume(3), WORD(4003));
    QCOMPARE(player.GetPlayPos(1), 0.25f);
    LONG b = 0, c = 0, s = 0, h = 0;
    QVERIFY(player.GetColor(1, 0, &b, &c, &s, &h));
    QCOMPARE(QList<int>({b, c, s, h}), QList<int>({1, 2, 3, 4}));
    const char data[5] = "264D";
    QVERIFY(player.InputData(2, data, 4, 0));
    QCOMPARE(StateOf(module)->inputBytes, 4);
    QVERIFY(player.StopSound());
    // Not exported by this player.
    QVERIFY(!player.OpenStreamEx(1, 7680000, 0, nullptr, 1, nullptr));
    QCOMPARE(player.GetSourceBufferRemain(1), DWORD(0));
    QVERIFY(!player.OpenAudioRecord(nullptr, 1, 8000, 320, 0, nullptr));
  }

  void playerOnALibraryWithoutItsExports() {
    CPlaySdkInterface player(4, LoadFixture("NetBare"));
    QCOMPARE(player.GetPlayPos(0), 0.0f);
    QCOMPARE(player.GetBufferValue(0, 1), DWORD(0));
    QVERIFY(!player.CatchPic(0, "/nonexistent.jpg", 0));
  }
};

QTEST_GUILESS_MAIN(TstSdkBinding)
#include "tst_sdkbinding.moc"
