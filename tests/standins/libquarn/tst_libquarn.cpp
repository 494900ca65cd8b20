// The libquarn stand-in on its own: every ordinal of the ordinal header is
// exported under its name, and the library's calls reach a simulated device.
#include <dlfcn.h>

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "quarn.h"
#include "quarn_ordinals.h"
#include "simulator.h"
#include "zframe.h"

// One simulator with three devices serves all the tests. Each test logs in for itself, and what it
// stores on a device stays there for the tests after it.
class TstLibquarn : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void ordinalsExported();
  void loginReply_data();
  void loginReply();
  void wrongPassword();
  void configRoundTrip();
  void configReplyOfTheWrongLength_data();
  void configReplyOfTheWrongLength();
  void outOfRangeCommands();
  void presetNamesReachTheCameraAsText_data();
  void presetNamesReachTheCameraAsText();
  void cruisePointDeleteTakesOnePoint_data();
  void cruisePointDeleteTakesOnePoint();
  void picturePages();
  void fileSearchPages();
  void lateCallbackGetsTheFirstKeyFrame();

 private:
  int32_t login(const std::string &name, QuarnDeviceInfo *info = nullptr);
  std::unique_ptr<simdev::Simulator> m_sim;
};

namespace {
// The first recording of q-dvr starts here, and the picture search begins here too, so the times
// expected in picturePages are counted from it.
constexpr int64_t kStart = 1797152400;

// The password follows from the name, and login reads it back from the definition. loginReply
// expects the 3 alarm inputs and 2 outputs set here.
simdev::DeviceDef Device(const std::string &name, const std::string &type, int channels, int ip) {
  simdev::DeviceDef d;
  d.name = name;
  d.family = simdev::Family::Modelbridge;
  d.address = "127.0.0.1";
  d.password = "pw-" + name;
  d.type = type;
  d.channels = channels;
  d.ipChannels = ip;
  d.alarmInputs = 3;
  d.alarmOutputs = 2;
  return d;
}

// The video units of a live stream, by the device's sequence numbers.
struct LiveVideo {
  // The fields are atomic because the callback writes them while the test polls them.
  std::atomic<int> units{0};
  std::atomic<long long> first{-1}, last{-1};
  std::atomic<int> firstKey{-1};
  std::atomic<int> gaps{0};
};

void onLive(int32_t, int32_t type, const char *buffer, int32_t size, void *user) {
  auto *v = static_cast<LiveVideo *>(user);
  zframe::Header h;
  // Other data types and buffers too short for a frame header are ignored, so they count neither
  // as units nor as gaps.
  if (type != QUARN_DATA_VIDEO || size < int32_t(sizeof h)) return;
  std::memcpy(&h, buffer, sizeof h);
  if (v->units == 0) {
    // Both are set only for the first unit, so they hold still once a unit has been counted.
    v->first = h.sequence;
    v->firstKey = (h.flags & zframe::FlagKeyFrame) ? 1 : 0;
  } else if (h.sequence != v->last + 1) {
    ++v->gaps;
  }
  v->last = h.sequence;
  // Counted last, so that a test which sees units above 0 also finds first and firstKey filled in.
  ++v->units;
}
}  // namespace

void TstLibquarn::initTestCase() {
  simdev::World w;
  w.directoryAddress = "127.0.0.1";
  w.controlAddress = "127.0.0.1";
  w.mainWidth = 160, w.mainHeight = 128, w.subWidth = 160, w.subHeight = 128;
  simdev::DeviceDef dvr = Device("q-dvr", "DVR", 2, 0);
  // 70 short recordings: more than one page of the device's record search.
  for (int i = 0; i < 70; ++i) dvr.records.push_back({0, kStart + i * 10, kStart + i * 10 + 5, 1});
  w.devices.push_back(dvr);
  w.devices.push_back(Device("q-ipc", "IPC", 1, 0));
  w.devices.push_back(Device("q-zud", "ZUD", 4, 2));
  m_sim = std::make_unique<simdev::Simulator>(w);
  std::string e;
  QVERIFY2(m_sim->start(true, &e), e.c_str());
}

// The library is cleaned up while the simulated devices still run, and the simulator stops after
// it.
void TstLibquarn::cleanupTestCase() {
  Quarn_Cleanup();
  m_sim->stop();
}

// Returns the library's login handle, which is 0 when the login is refused. Address and port are
// asked of the running device, as they are known only once the simulator has bound them. The error
// code is dropped here, so callers test the handle.
int32_t TstLibquarn::login(const std::string &name, QuarnDeviceInfo *info) {
  QuarnDeviceInfo local;
  simdev::Device *d = m_sim->device(name);
  int32_t error = -1;
  return Quarn_Login(d->boundAddress().c_str(), d->boundPort(), "admin", d->def().password.c_str(),
                     info ? info : &local, &error, 0, 0);
}

void TstLibquarn::ordinalsExported() {
  // The address of a linked function leads to the file it was loaded from. RTLD_NOLOAD then gives
  // a handle only to a library already in memory, so the names are looked up in the very copy the
  // other tests call.
  Dl_info self{};
  QVERIFY(dladdr(reinterpret_cast<void *>(&Quarn_Login), &self) && self.dli_fname);
  void *lib = dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  QVERIFY(lib);
  for (const QuarnOrdinal &o : kQuarnOrdinals) QVERIFY2(dlsym(lib, o.name), o.name);
  QVERIFY(dlsym(lib, "_SDK_SearchDevices"));
  QCOMPARE(QByteArray(quarnOrdinalName(41)), QByteArray("Quarn_Login"));
  // A number without an entry gives a null name instead of a neighbour's.
  QVERIFY(quarnOrdinalName(1) == nullptr);
  // Gives back the reference that dlopen took; the library stays loaded because the test is linked
  // to it.
  dlclose(lib);
}

void TstLibquarn::loginReply_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("channels");
  QTest::addColumn<bool>("ipRecord");
  QTest::newRow("recorder") << "q-dvr" << 100 << 2 << false;
  QTest::newRow("camera") << "q-ipc" << 101 << 1 << false;
  // The hybrid is made with 4 channels and 2 IP channels; the login reports only the 4.
  QTest::newRow("hybrid") << "q-zud" << 103 << 4 << true;
}

void TstLibquarn::loginReply() {
  QFETCH(QString, device);
  QFETCH(bool, ipRecord);
  QuarnDeviceInfo info;
  const int32_t l = login(device.toStdString(), &info);
  QVERIFY(l);
  QTEST(int(info.deviceType), "type");
  QTEST(int(info.channels), "channels");
  QCOMPARE(int(info.alarmInputs), 3);
  QCOMPARE(int(info.alarmOutputs), 2);
  uint8_t rec[24] = {};
  int32_t returned = 0;
  // Only the device with IP channels answers this read; for the other two the call must fail. The
  // comparison with ipRecord checks both outcomes in one line.
  QCOMPARE(Quarn_GetConfigNoChannel(l, 41, rec, sizeof rec, &returned, 1000) != 0, ipRecord);
  if (ipRecord) {
    QCOMPARE(int(rec[0]), 2);
    QCOMPARE(int(rec[8]), 1);
  }
  QCOMPARE(Quarn_Logout(l), 1);
  // The handle is spent after the first logout, so a second one with it reports failure.
  QCOMPARE(Quarn_Logout(l), 0);
}

void TstLibquarn::wrongPassword() {
  simdev::Device *d = m_sim->device("q-ipc");
  QuarnDeviceInfo info;
  int32_t error = 0;
  QCOMPARE(
      Quarn_Login(d->boundAddress().c_str(), d->boundPort(), "admin", "nope", &info, &error, 0, 0),
      0);
  // The reason has to arrive both ways: in the caller's variable and as the library's last error.
  QCOMPARE(error, QUARN_ERR_PASSWORD);
  QCOMPARE(Quarn_GetLastError(), QUARN_ERR_PASSWORD);
}

// Writes 5000 bytes and asks for 6000 back. All 6000 count as returned, with bytes 5000 to 5999
// zero.
void TstLibquarn::configRoundTrip() {
  const int32_t l = login("q-dvr");
  QVERIFY(l);
  std::vector<uint8_t> block(5000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 3);
  QVERIFY(Quarn_SetConfig(l, 87, -1, block.data(), int32_t(block.size()), 1000));
  // Filled with 0xEE beforehand, so a zero found later was written by the library and was not
  // there from the start.
  std::vector<uint8_t> back(6000, 0xEE);
  int32_t returned = 0;
  QVERIFY(Quarn_GetConfig(l, 87, -1, back.data(), 6000, &returned, 1000, nullptr, 0));
  QCOMPARE(returned, 6000);
  QVERIFY(std::equal(block.begin(), block.end(), back.begin()));
  QCOMPARE(int(back[5500]), 0);  // zero-padded to the size asked
  // A handle that no login gave out must be refused with its own error code.
  QCOMPARE(Quarn_GetConfig(l + 1000, 87, -1, back.data(), 10, &returned, 1000, nullptr, 0), 0);
  QCOMPARE(Quarn_GetLastError(), QUARN_ERR_NOT_LOGGED_IN);
  Quarn_Logout(l);
}

// A preset record's name is a fixed field of any bytes: the camera keeps
// it as one line of whole UTF-8 characters, and the session goes on.
void TstLibquarn::presetNamesReachTheCameraAsText_data() {
  QTest::addColumn<QByteArray>("field");
  QTest::addColumn<QByteArray>("kept");
  QTest::newRow("short") << QByteArray("Gate") << QByteArray("Gate");
  QTest::newRow("whole field, no terminator") << QByteArray(31, 'x') << QByteArray(31, 'x');
  // The line break and the tab are dropped, not turned into spaces, so the text after them cannot
  // form a line or field of its own.
  QTest::newRow("line break and tab")
      << QByteArray("Gate\nstatus=9\tYard") << QByteArray("Gatestatus=9Yard");
  // 15 two-byte characters and the lead byte of a sixteenth.
  QTest::newRow("character cut at the end")
      << QByteArray("\xc3\xa9").repeated(15) + QByteArray("\xc3")
      << QByteArray("\xc3\xa9").repeated(15);
}

void TstLibquarn::presetNamesReachTheCameraAsText() {
  QFETCH(QByteArray, field);
  QFETCH(QByteArray, kept);
  const int32_t l = login("q-ipc");
  QVERIFY(l);
  QuarnPresetRecord record;
  // The record is cleared first, so a short name is followed by zeros. The copy below is capped at
  // the size of the field and adds no terminator.
  std::memset(&record, 0, sizeof record);
  record.number = 4;
  std::memcpy(record.name, field.constData(), std::min(size_t(field.size()), sizeof record.name));
  QVERIFY(Quarn_SetConfig(l, QUARN_CFG_SET_PRESET, 0, &record, int32_t(sizeof record), 1000));
  const simdev::PtzState held = m_sim->device("q-ipc")->ptz(0);
  // QCOMPARE leaves the function on a mismatch, so at(4) below is reached only when the preset
  // exists.
  QCOMPARE(held.presets.count(4), size_t(1));
  QCOMPARE(QByteArray::fromStdString(held.presets.at(4).name), kept);
  // The command must act as a preset change and must not also be kept as a plain configuration
  // block.
  QVERIFY(m_sim->device("q-ipc")->configBlock(QUARN_CFG_SET_PRESET, 0).empty());
  // A record of no preset number is refused.
  record.number = 0;
  QCOMPARE(Quarn_SetConfig(l, QUARN_CFG_SET_PRESET, 0, &record, int32_t(sizeof record), 1000), 0);
  QCOMPARE(Quarn_GetLastError(), QUARN_ERR_ARGUMENT);
  Quarn_Logout(l);
}

void TstLibquarn::configReplyOfTheWrongLength_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<int>("result");
  QTest::addColumn<int>("returned");
  QTest::newRow("3 bytes: copied and counted") << "shortblock" << 1 << 3;
  QTest::newRow("512 KiB: refused") << "longblock" << 0 << 0;
}

// The library reports the bytes that came, and refuses a block larger than
// the caller's buffer without writing any of it.
void TstLibquarn::configReplyOfTheWrongLength() {
  QFETCH(QString, mode);
  QFETCH(int, result);
  QFETCH(int, returned);
  const int32_t l = login("q-ipc");
  QVERIFY(l);
  QCOMPARE(m_sim->control("misbehave q-ipc " + mode.toStdString()), std::string("OK\n"));
  // The buffer is 32 bytes larger than the 224 asked for, so a write past the requested size shows
  // as well.
  std::vector<uint8_t> buffer(256, 0xEE);
  int32_t got = -1;
  const int32_t r = Quarn_GetConfig(l, 112, -1, buffer.data(), 224, &got, 1000, nullptr, 0);
  // The device is set right again before any result is compared, because a failing QCOMPARE
  // returns at once and would leave it misbehaving for the later tests.
  QCOMPARE(m_sim->control("misbehave q-ipc none"), std::string("OK\n"));
  QCOMPARE(r, result);
  if (result) QCOMPARE(got, returned);
  if (!result) QCOMPARE(Quarn_GetLastError(), QUARN_ERR_DEVICE);
  // Everything after the bytes that came must still be 0xEE: from byte 3 on for the short block,
  // and the whole buffer for the refused one.
  for (size_t i = size_t(std::max(returned, 0)); i < buffer.size(); ++i)
    QCOMPARE(int(buffer[i]), 0xEE);
  Quarn_Logout(l);
}

// A cruise point is deleted by its preset and, in the dwell byte, its place
// (from 1; 0 for none): of a cruise visiting a preset twice only one point
// goes. The control port numbers the cruise as the library does.
void TstLibquarn::cruisePointDeleteTakesOnePoint_data() {
  QTest::addColumn<int>("preset");
  QTest::addColumn<int>("place");
  QTest::addColumn<QList<int>>("left");  // the dwell times of the points left
  // The cruise visits presets 1, 2, 1, 3, with dwell times 11 to 14.
  QTest::newRow("the second visit") << 1 << 3 << QList<int>{11, 12, 14};
  // Without a usable place the first point that visits the preset goes, here the one with dwell
  // time 11. The two rows below fall back in the same way: place 2 visits preset 2, and place 9
  // does not exist.
  QTest::newRow("no place") << 1 << 0 << QList<int>{12, 13, 14};
  QTest::newRow("a place visiting another preset") << 1 << 2 << QList<int>{12, 13, 14};
  QTest::newRow("a place past the end") << 3 << 9 << QList<int>{11, 12, 13};
}

void TstLibquarn::cruisePointDeleteTakesOnePoint() {
  QFETCH(int, preset);
  QFETCH(int, place);
  QFETCH(QList<int>, left);
  const int32_t l = login("q-ipc");
  QVERIFY(l);
  const uint8_t cruise = 2;
  // All rows use the same cruise of the same device. The lists expected hold only if the cruise is
  // empty at this point, so command 39 has to come before the points are added.
  QVERIFY(Quarn_PtzControl(l, 0, 39, cruise, 0, 0, 0));
  const uint8_t presets[] = {1, 2, 1, 3};
  // Command 37 appends a point, so the order of the calls gives the places 1 to 4.
  for (uint8_t i = 0; i < 4; ++i)
    QVERIFY(Quarn_PtzControl(l, 0, 37, cruise, presets[i], uint8_t(11 + i), 0));
  QVERIFY(Quarn_PtzControl(l, 0, 38, cruise, uint8_t(preset), uint8_t(place), 0));
  QList<int> held;
  // The second value of a point is its dwell time, which tells the two visits to preset 1 apart.
  for (const auto &point : m_sim->device("q-ipc")->cruisePoints(0, cruise)) held << point[1];
  QCOMPARE(held, left);
  Quarn_Logout(l);
}

void TstLibquarn::outOfRangeCommands() {
  const int32_t l = login("q-dvr");
  QVERIFY(l);
  const uint8_t block[4] = {1, 2, 3, 4};
  // The command number has its top bit set and is negative as an int32_t. The device sees 0x8019B:
  // the low part 0x19B is kept and the top bit arrives as 0x80000.
  QVERIFY(Quarn_SetConfig(l, int32_t(0x8000019B), 0, block, 4, 1000));
  QCOMPARE(m_sim->device("q-dvr")->configBlock(0x8019B, 0), std::vector<uint8_t>(block, block + 4));
  Quarn_Logout(l);
}

void TstLibquarn::picturePages() {
  const int32_t l = login("q-dvr");
  QVERIFY(l);
  QuarnPictureCond cond;
  std::memset(&cond, 0, sizeof cond);
  cond.enabled = 1;
  // The condition is given in local time, split into its parts.
  const QDateTime from = QDateTime::fromSecsSinceEpoch(kStart);
  cond.startYear = from.date().year(), cond.startMonth = from.date().month();
  cond.startDay = from.date().day(), cond.startHour = from.time().hour();
  cond.startMinute = from.time().minute(), cond.startSecond = from.time().second();
  const QDateTime to = from.addDays(1);
  // The end hour, minute and second stay 0 from the memset, so the search ends at midnight as the
  // next day begins.
  cond.endYear = to.date().year(), cond.endMonth = to.date().month(), cond.endDay = to.date().day();
  std::vector<QuarnPictureRecord> page(QUARN_PICTURE_PAGE);
  int32_t returned = 0;
  QVERIFY(Quarn_GetConfig(l, QUARN_PICTURE_FIND, -1, page.data(),
                          int32_t(page.size() * sizeof(QuarnPictureRecord)), &returned, 1000, &cond,
                          sizeof cond));
  QCOMPARE(returned, int32_t(16 * sizeof(QuarnPictureRecord)));
  // The recordings start 10 seconds apart, so the sixteenth starts 150 seconds after the first:
  // from second 0 that is second 30, two minutes on.
  QCOMPARE(page[15].time.second, (from.time().second() + 150) % 60);
  QCOMPARE(QByteArray(page[0].name).count('_'), 9);
  // Without the condition the read is refused.
  QCOMPARE(
      Quarn_GetConfig(l, QUARN_PICTURE_FIND, -1, page.data(), 164, &returned, 1000, nullptr, 0), 0);
  Quarn_Logout(l);
}

void TstLibquarn::fileSearchPages() {
  const int32_t l = login("q-dvr");
  QVERIFY(l);
  QuarnTime start{2000, 1, 1, 0, 0, 0}, end{2037, 1, 1, 0, 0, 0};
  const int32_t find = Quarn_FindFile(l, 0, 0, 0, &start, &end, 0, 4000);
  QVERIFY(find);
  QuarnFileRecord r;
  int n = 0;
  QSet<QByteArray> names;
  // The search goes on over page borders without the caller's help; a result of 0 or less ends it.
  while (Quarn_FindNextFile(find, &r) > 0) {
    ++n;
    names.insert(QByteArray(r.fileName));
    QCOMPARE(int(r.recordType), 1);
  }
  QCOMPARE(n, 70);
  // 70 different names show that no page was delivered twice; the count alone would not.
  QCOMPARE(names.size(), 70);
  QCOMPARE(Quarn_FindClose(find), 1);
  Quarn_Logout(l);
}

void TstLibquarn::lateCallbackGetsTheFirstKeyFrame() {
  const int32_t l = login("q-ipc");
  QVERIFY(l);
  const simdev::Device *ipc = m_sim->device("q-ipc");
  // Read before the stream starts, so that the wait below counts only frames sent from then on.
  const long long before = ipc->liveFramesSent();
  const int32_t live = Quarn_StartLive(l, 0, 0, 0, 0);
  QVERIFY(live);
  // Frames arrive before the callback is set, as on a loaded machine; the
  // stream opens on a key frame (the device's frame 0).
  QTRY_VERIFY(ipc->liveFramesSent() >= before + 5);
  LiveVideo video;
  QCOMPARE(Quarn_SetDataCallback(live, &onLive, &video), 1);
  QTRY_VERIFY_WITH_TIMEOUT(video.units >= 10, 10000);
  // Sequence 0 proves that the library kept the frames which came before the callback was set. The
  // checks below add that this frame is a key frame and that none is missing after it.
  QCOMPARE(video.first.load(), 0LL);
  QCOMPARE(video.firstKey.load(), 1);
  QCOMPARE(video.gaps.load(), 0);
  QCOMPARE(Quarn_StopLive(live), 1);
  Quarn_Logout(l);
}

QTEST_GUILESS_MAIN(TstLibquarn)
#include "tst_libquarn.moc"
