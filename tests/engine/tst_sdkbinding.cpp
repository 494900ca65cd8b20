/*
 * Checks how the network and player adapters find a library's exports by name and forward calls to
 * them. A test loads a small fixture library, builds an adapter around its module handle, calls
 * the adapter, and then reads what arrived from the fixture's own state or recorded text. Three
 * outcomes are covered: the export exists and its result comes back, the export is missing and a
 * zero or false comes back, or there is no library at all. The recorded state belongs to the
 * loaded library and not to the adapter, and no test here resets it, so checks should follow
 * directly after the call they are about.
 */
#include <QtTest>
#include <functional>

#include "cnetsdkinterface.h"
#include "cplaysdkinterface.h"
#include "fixture_state.h"
#include "sdkexport.h"
#include "zdynlib.h"

namespace {

// "NetFull" becomes libNetFull.so in the folder named by the environment variable. With the
// variable unset the folder is empty and the path starts at the root, so the tests depend on their
// runner to set it.
void *LoadFixture(const char *name) {
  const QString dir = qEnvironmentVariable("ZORV_ENGINE_PLUGIN_DIR");
  return zplatform::loadLibrary(dir + QStringLiteral("/lib%1.so").arg(QLatin1String(name)));
}

// Gives null when the library has no fixture_state export. The state stays the library's own, so
// callers only read it and must not free it.
FixtureState *StateOf(void *module) {
  auto fn = BindSdkExport<FixtureStateFn>(module, "fixture_state");
  return fn ? fn() : nullptr;
}

using BindingCall = std::function<void(CNetSdkInterface &, CPlaySdkInterface &)>;

// Distinct made-up addresses, recognisable in the recorded calls.
template <typename T>
T *Addr(uintptr_t value) {
  // These pointers lead nowhere, so they may only go to the Recorder library, which prints them. A
  // fixture that fills its outputs, as NetFull's login does, would write through them.
  return reinterpret_cast<T *>(value);
}

}  // namespace

// Lets the test table hold a std::function in a typed column. It must stand at global scope, after
// the alias is declared.
Q_DECLARE_METATYPE(BindingCall)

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
    // The fixture numbers the calls it receives, so a value above zero shows that the start call
    // was made.
    QVERIFY(state->initOrder > 0);
    // The relay settings must be the very next call after the start. Swapping the two, or putting
    // another counted call between them, breaks this.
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
    // The expected handle is 9101, 1000 plus the port 8101 used in the login, so the port is seen
    // to arrive as well.
    QTest::newRow("accepted") << QByteArray("127.0.1.9") << 1000 + 8101 << 0 << 16;
    // A refusal gives handle 0 and puts its reason in the error output, while the channel count
    // keeps the zero it started with.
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
    // The handle is the return value, while device details and error come back through the two
    // pointers. One call therefore tests both directions.
    QCOMPARE(adapter.LoginDevice(address.constData(), 8101, "admin", "pw", &info, &err, 3), handle);
    QCOMPARE(err, error);
    QCOMPARE(info.channelCount, channels);
    // The login kind has no effect on the result compared above, so it is read from the fixture's
    // state.
    QCOMPARE(StateOf(module)->lastLoginKind, 3);
  }

  // This library loads and has some exports, but not the ones called here. Each adapter method has
  // to check its own function before calling it, as a loaded module does not mean that all are
  // bound.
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
    // Initialised is true even though the calls below find nothing to run, so it must not be read
    // as a sign that a given function is available.
    QVERIFY(adapter.IsInitialised());
    SearchDeviceInfo devices[kMaxSearchDevices] = {};
    // An odd start value, because a count of 0 could not be told from one that the adapter had
    // cleared.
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
    // A null module is a valid argument: construction succeeds and every method called here takes
    // its missing-function path.
    CNetSdkInterface adapter(2, nullptr);
    SearchDeviceInfo devices[1] = {};
    int32_t count = 5;
    QCOMPARE(adapter.SearchDevice(devices, &count, 1), false);
    QCOMPARE(count, 5);
    CPlaySdkInterface player(0, nullptr);
    // The cast gives both sides one type, which QCOMPARE requires.
    QCOMPARE(player.GetVolume(1), WORD(0));
    QCOMPARE(player.GetPlayPos(1), 0.0f);
  }

  void adapterSearchFillsTheCallersArray() {
    void *module = LoadFixture("NetFull");
    CNetSdkInterface adapter(0, module);
    SearchDeviceInfo devices[kMaxSearchDevices] = {};
    int32_t count = 0;
    // The adapter passes the caller's array and count straight on for the library to fill, so the
    // array must have room for kMaxSearchDevices entries.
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
    // Four different values come back through four pointers of one type, so two swapped outputs
    // would show.
    QCOMPARE(QList<int>({b, c, s, h}), QList<int>({1, 2, 3, 4}));
    const char data[5] = "264D";
    // The array has five bytes because of the closing zero, but the length passed is 4, and 4 is
    // what the fixture must report.
    QVERIFY(player.InputData(2, data, 4, 0));
    QCOMPARE(StateOf(module)->inputBytes, 4);
    QVERIFY(player.StopSound());
    // Not exported by this player.
    QVERIFY(!player.OpenStreamEx(1, 7680000, 0, nullptr, 1, nullptr));
    QCOMPARE(player.GetSourceBufferRemain(1), DWORD(0));
    QVERIFY(!player.OpenAudioRecord(nullptr, 1, 8000, 320, 0, nullptr));
  }

  // Every argument reaches the export in its own place: a swap of two
  // arguments of one type shows in the recorded call.
  void argumentsReachTheExportInOrder_data() {
    // A row holds a call and the text the Recorder library must produce for it. The text starts
    // with the function's name, so an adapter method bound to the wrong export fails too. Pointers
    // appear as @ and their hex value, 0xa1 as @a1, and integers in decimal. A new row should use
    // different values for arguments of the same type, or a swap stays hidden.
    QTest::addColumn<BindingCall>("call");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("LoginDevice") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.LoginDevice("127.0.1.9", 8101, "admin", "pw", Addr<LoginDeviceInfo>(0xa1),
                    Addr<int32_t>(0xa2), 3);
    }) << R"(LoginDevice("127.0.1.9",8101,"admin","pw",@a1,@a2,3))";
    QTest::newRow("StartRealPlay") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.StartRealPlay(11, 12, 2, 0,
                      Addr<void(int32_t, int32_t, const char *, int32_t, void *)>(0xb1),
                      Addr<void>(0xb2), Addr<int32_t>(0xb3));
    }) << "StartRealPlay(11,12,2,0,@b1,@b2,@b3)";
    QTest::newRow("StopRealPlay") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.StopRealPlay(21, 22, 23);
    }) << "StopRealPlay(21,22,23)";
    QTest::newRow("GetDevConfig") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.GetDevConfig(31, 32, 33, 34, Addr<void>(0xc1), 35, 36, true);
    }) << "GetDevConfig(31,32,33,34,@c1,35,36,true)";
    QTest::newRow("SetDevConfig") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.SetDevConfig(41, 42, 43, Addr<void>(0xc2), 44, false);
    }) << "SetDevConfig(41,42,43,@c2,44,false)";
    QTest::newRow("SendPtzCtrl") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.SendPtzCtrl(51, 52, 53, Addr<PtzParam>(0xd1), Addr<void>(0xd2), 54, 55);
    }) << "SendPtzCtrl(51,52,53,@d1,@d2,54,55)";
    QTest::newRow("PlaybackByTime") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.PlaybackByTime(61, 62, 63, 64, Addr<void(int32_t, int32_t, int32_t, void *)>(0xe1),
                       Addr<void(int32_t, int32_t, const char *, int32_t, void *)>(0xe2),
                       Addr<void>(0xe3), 65, 66);
    }) << "PlaybackByTime(61,62,63,64,@e1,@e2,@e3,65,66)";
    QTest::newRow("SeekPlayBack") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.SeekPlayBack(71, 72, 73, 74, 75);
    }) << "SeekPlayBack(71,72,73,74,75)";
    QTest::newRow("PausePlayback") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.PausePlayback(81, 82, 83, true);
    }) << "PausePlayback(81,82,83,true)";
    QTest::newRow("DownLoadByTime") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.DownLoadByTime(91, 92, 93, 94, 95, "/tmp/x.h264", true,
                       Addr<void(int32_t, int32_t, int32_t, void *)>(0xf1), Addr<void>(0xf2), 96);
    }) << R"(DownLoadByTime(91,92,93,94,95,"/tmp/x.h264",true,@f1,@f2,96))";
    QTest::newRow("SetConfigOverNet") << BindingCall([](CNetSdkInterface &a, CPlaySdkInterface &) {
      a.SetConfigOverNet(101, 102, Addr<void>(0xf3), 103, 104);
    }) << "SetConfigOverNet(101,102,@f3,103,104)";
    QTest::newRow("OpenStreamEx") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.OpenStreamEx(5, 7680000, 1,
                     Addr<void(LONG, const char *, LONG, LONG, LONG, LONG, LONG, void *)>(0x1a1), 2,
                     Addr<void>(0x1a2));
    }) << "OpenStreamEx(5,7680000,1,@1a1,2,@1a2)";
    QTest::newRow("InputData") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.InputData(6, Addr<const char>(0x1b1), 700, 2);
    }) << "InputData(6,@1b1,700,2)";
    // The second argument is an integer and not a pointer, so 0x1b2 is recorded in decimal: 256 +
    // 176 + 2 = 434.
    QTest::newRow("StartPlay") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.StartPlay(7, 0x1b2);
    }) << "StartPlay(7,434)";
    QTest::newRow("SetColor") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.SetColor(8, 0, 11, 12, 13, 14);
    }) << "SetColor(8,0,11,12,13,14)";
    // The four outputs share one type and the compiler would accept them in any order. Only the
    // distinct addresses reveal a swap.
    QTest::newRow("GetColor") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.GetColor(9, 1, Addr<LONG>(0x1c1), Addr<LONG>(0x1c2), Addr<LONG>(0x1c3), Addr<LONG>(0x1c4));
    }) << "GetColor(9,1,@1c1,@1c2,@1c3,@1c4)";
    QTest::newRow("QueryInfo") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.QueryInfo(10, 1, Addr<char>(0x1d1), 24, Addr<LONG>(0x1d2));
    }) << "QueryInfo(10,1,@1d1,24,@1d2)";
    QTest::newRow("OpenFileEx") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.OpenFileEx(76, "/rec/7_a.h264", Addr<void(DWORD, void *)>(0x1e1),
                   Addr<void(LONG, const char *, LONG, LONG, LONG, LONG, LONG, void *)>(0x1e2),
                   Addr<void>(0x1e3));
    }) << R"(OpenFileEx(76,"/rec/7_a.h264",@1e1,@1e2,@1e3))";
    // A null pointer has to arrive as null, recorded as @0, and not be replaced or cause the call
    // to be dropped.
    QTest::newRow("OpenStream") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.OpenStream(99, nullptr, 0, 1024000);
    }) << "OpenStream(99,@0,0,1024000)";
    QTest::newRow("OpenAudioRecord") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.OpenAudioRecord(Addr<void(const char *, DWORD, void *)>(0x1f1), 1, 8000, 320, 0,
                        Addr<void>(0x1f2));
    }) << "OpenAudioRecord(@1f1,1,8000,320,0,@1f2)";
    QTest::newRow("StartDataRecord") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.StartDataRecord(12, "/rec/a.avi", 1);
    }) << R"(StartDataRecord(12,"/rec/a.avi",1))";
    QTest::newRow("SetVolume") << BindingCall([](CNetSdkInterface &, CPlaySdkInterface &p) {
      p.SetVolume(13, 4000);
    }) << "SetVolume(13,4000)";
  }
  void argumentsReachTheExportInOrder() {
    QFETCH(BindingCall, call);
    QFETCH(QString, recorded);
    void *module = LoadFixture("Recorder");
    QVERIFY(module);
    // Bound directly from the module, since reading the record is no part of either adapter.
    auto last = BindSdkExport<const char *(*)()>(module, "recorder_last");
    QVERIFY(last);
    CNetSdkInterface adapter(0, module);
    CPlaySdkInterface player(0, module);
    // Both adapters exist before the call, so anything recorded while they were built is replaced
    // by the call under test.
    call(adapter, player);
    QCOMPARE(QString::fromUtf8(last()), recorded);
  }

  // The player answers missing exports as the network adapter does, with the zero of each return
  // type: 0.0f, 0 or false.
  void playerOnALibraryWithoutItsExports() {
    CPlaySdkInterface player(4, LoadFixture("NetBare"));
    QCOMPARE(player.GetPlayPos(0), 0.0f);
    QCOMPARE(player.GetBufferValue(0, 1), DWORD(0));
    QVERIFY(!player.CatchPic(0, "/nonexistent.jpg", 0));
  }
};

// Nothing here draws, so the tests run with a core application object and need no display.
QTEST_GUILESS_MAIN(TstSdkBinding)
#include "tst_sdkbinding.moc"
