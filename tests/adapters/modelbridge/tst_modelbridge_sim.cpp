// The Modelbridge adapter against simulated Modelbridge devices: logins and
// device kinds, live video, configuration codes, record and picture searches,
// recording downloads into AVI and raw files, PTZ, the LAN search, alarms
// and lost connections.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <future>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "../slowanswer.h"
#include "netbridgeharness.h"
#include "zframe.h"

namespace {

// The recordings of mb-dvr and mb-mute start at this second, and the searches, playbacks and
// downloads below derive their time ranges from it. It fits a signed 32-bit integer, even with the
// day added in searchPictures, so the casts to int32_t lose nothing. It is also a multiple of 10,
// which keeps the picture times of pictureSearch on whole tens.
constexpr int64_t kRecordStart = 1797152400;  // 2026-12-13 01:00:00 UTC
// Several expected values follow from this length: a file size of 4 * 64000 / 1024 = 250, a frame
// count of 4 times the world's fps, and a seek target at second 3, which needs a recording longer
// than three seconds.
constexpr int kRecordSeconds = 4;

// Password and serial are built from the name, so a test can derive both: mb-ipc has the serial
// "mb-ipc-serial", the key searchDevices looks up. The 2 alarm inputs and 1 alarm output are the
// counts loginKinds expects from each device it logs in to.
simdev::DeviceDef MbDevice(const std::string &name, const std::string &type, int channels,
                           int ipChannels) {
  simdev::DeviceDef d;
  d.name = name;
  d.family = simdev::Family::Modelbridge;
  d.address = "127.0.0.1";
  d.password = name + "-pass";
  d.type = type;
  d.channels = channels;
  d.ipChannels = ipChannels;
  d.alarmInputs = 2;
  d.alarmOutputs = 1;
  d.audioChannels = 1;
  d.serial = name + "-serial";
  return d;
}

// Collects the progress reports of one download. The callback gets the object through its user
// pointer, so it has to outlive the download. The mutex covers reports that arrive on another
// thread while the test polls.
struct PosLog {
  QMutex mutex;
  int32_t total = 0, done = 0, calls = 0;
  int32_t unwritten = 0;  // reports that the file could not be written
  int32_t afterUnwritten = 0;  // reports that came after one
  static void On(int32_t, int32_t total, int32_t done, void *user) {
    auto *p = static_cast<PosLog *>(user);
    QMutexLocker lock(&p->mutex);
    // The check comes before the marker is counted, so the failing report does not count as one
    // that came after itself. A marker followed by one more report gives unwritten 1 and
    // afterUnwritten 1; a lone marker leaves afterUnwritten at 0.
    if (p->unwritten > 0) ++p->afterUnwritten;
    if (done == kDownloadWriteFailedMarker) ++p->unwritten;
    p->total = total;
    p->done = done;
    ++p->calls;
  }
  // The test for a positive total keeps the initial state, where done and total are both 0, from
  // reading as complete. A report of 0 of 0 does not count as finished either.
  bool finished() {
    QMutexLocker lock(&mutex);
    return calls > 0 && total > 0 && done == total;
  }
};

// The sequence numbers of the video units a playback delivers.
struct SequenceLog {
  QMutex mutex;
  QList<uint32_t> sequences;
  static void On(int32_t, int32_t, const char *buffer, int32_t size, void *user) {
    zframe::Header h;
    // A buffer too short for a header is skipped. The header is copied out with memcpy because the
    // char buffer need not be aligned for the struct. One header is read per call, so a call adds
    // at most one sequence number.
    if (!buffer || size < int32_t(sizeof h)) return;
    std::memcpy(&h, buffer, sizeof h);
    if (h.kind != zframe::KindVideo) return;
    auto *log = static_cast<SequenceLog *>(user);
    QMutexLocker lock(&log->mutex);
    log->sequences << h.sequence;
  }
  // Hands out a copy taken under the lock, so callers can walk the list while playback goes on
  // appending to the original.
  QList<uint32_t> all() {
    QMutexLocker lock(&mutex);
    return sequences;
  }
  // Whether `to` came right after a unit more than one before it.
  bool jumpedTo(uint32_t to) {
    // Tells a seek from plain playing. With 10, 11, 75 the unit 75 follows 11 and 11 + 1 < 75, so
    // the answer is true; with 73, 74, 75 it is false. A unit at the very start of the list has no
    // predecessor and does not count, and neither does a step backwards.
    const QList<uint32_t> s = all();
    for (int i = 1; i < s.size(); ++i)
      if (s[i] == to && s[i - 1] + 1 < to) return true;
    return false;
  }
};

// Holds the answer to one search. The count stays at -2 until the callback has run, which a result
// of 0 entries cannot be confused with.
struct QueryResult {
  QMutex mutex;
  bool done = false;
  int32_t count = -2;
  std::vector<RecordFileInfo> entries;
  // The entries are copied because the tests read them after the callback has returned. The done
  // flag is set under the same lock as the data, so once isDone() returns true the count and the
  // entries belong together. A count of 0 or below leaves the entries as they were, empty in a
  // fresh object.
  static void On(RecordFileInfo *entries, int32_t count, void *user) {
    auto *q = static_cast<QueryResult *>(user);
    QMutexLocker lock(&q->mutex);
    q->count = count;
    if (count > 0) q->entries.assign(entries, entries + count);
    q->done = true;
  }
  bool isDone() {
    QMutexLocker lock(&mutex);
    return done;
  }
};

// A library block the simulated device holds before a configuration call,
// and bytes expected afterwards in the engine's record (command -1) or in a
// block the device then holds.
struct Block {
  int command, channel;
  QByteArray data;
};
struct Expect {
  int command, channel, offset;
  QByteArray bytes;
};

// Appends each value as its four bytes in the machine's own order, the same way the tests copy
// integers in and out of records with memcpy. On a little-endian machine Ints({2}) is 02 00 00 00.
QByteArray Ints(std::initializer_list<int32_t> v) {
  QByteArray b;
  for (int32_t i : v) b.append(reinterpret_cast<const char *>(&i), 4);
  return b;
}

// Each byte is 11 more than the one before, modulo 256: Pattern(24, 10) starts 10, 21, 32. As 11
// is odd, the values repeat only after 256 bytes, so data shifted by a few bytes does not compare
// equal. The seed keeps blocks of different commands apart.
QByteArray Pattern(int size, int seed) {
  QByteArray b(size, 0);
  for (int i = 0; i < size; ++i) b[i] = char((i * 11 + seed) & 0xFF);
  return b;
}

// The alarm schedule (command 55) with channel `ch`'s record filled: enables,
// day 1 section 2 on from 06:15:00 to 18:45:30, the first mask's bits 0 and 31.
QByteArray AlarmLibrary(int ch) {
  QByteArray b(134640, 0);
  // Channel records are 1796 bytes each and start at byte 24452, so channel 2 begins at 24452 +
  // 3592 = 28044.
  const int at = 24452 + 1796 * ch;
  b[at + 4] = 1;
  b[at + 0] = 1;
  // Sections are 12 bytes and a day takes 72, which makes six sections a day. For channel 2, day
  // 1, section 2 this gives 28044 + 1044 + 72 + 24 = 29184.
  const int section = at + 1044 + 72 * 1 + 12 * 2;
  b.replace(section, 4, Ints({1}));
  // Hour, minute and second of start and end, one byte each: 6, 15, 0, 18, 45, 30. The explicit
  // length is needed because the third byte is zero and would end a plain C string there.
  b.replace(section + 4, 6, QByteArray("\x06\x0f\x00\x12\x2d\x1e", 6));
  // Bits 0 and 31 are the two ends of the mask, so a conversion that drops the first or last
  // channel shows up. In the engine's record they become the bytes 1187 and 1187 + 31 of the
  // entry, both with the value 2.
  b.replace(at + 532 + 1032, 4, Ints({int32_t(0x80000001u)}));
  b.replace(at + 700 + 1032, 4, Ints({1}));
  return b;
}

}  // namespace

// QFETCH and addColumn need the types known to Qt's meta-type system; declaring the element type
// covers QList of it as well. The macro specialises a global template, so it has to stand outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Block)
Q_DECLARE_METATYPE(Expect)

class TstModelbridgeSim : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this slot first, cleanupTestCase last and the others in the order declared here;
  // a slot ending in _data supplies the rows for its namesake. The simulator and the loaded
  // library are shared by the tests, so configuration blocks, presets and cruises written by one
  // test are still on the device in the next. A test has to set the blocks its result depends on.
  void initTestCase();
  void cleanupTestCase();
  void queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns();
  void loginKinds_data();
  void loginKinds();
  void loginRefused();
  void live();
  void talkWithoutFormat();
  void passThroughConfig_data();
  void passThroughConfig();
  void encodeConfig();
  void networkConfig();
  void scheduleMaskWrite_data();
  void scheduleMaskWrite();
  void channelNames();
  void clockAndZeroWrite();
  void ownLayoutCodes_data();
  void ownLayoutCodes();
  void recordLengths_data();
  void recordLengths();
  void ptz();
  void pictureSearch_data();
  void pictureSearch();
  void pictureDownload_data();
  void pictureDownload();
  void recordSearch();
  void downloadAvi();
  void downloadRaw();
  void downloadIntoAFileThatStopsTakingBytes_data();
  void downloadIntoAFileThatStopsTakingBytes();
  void searchDevices();
  void alarms_data();
  void alarms();
  void droppedSession();
  void playbackSpeedFollowsTheAskedSpeed_data();
  void playbackSpeedFollowsTheAskedSpeed();
  void seek_data();
  void seek();
  void stalledDeviceHoldsOnlyItsOwnStarts_data();
  void stalledDeviceHoldsOnlyItsOwnStarts();

 private:
  void registerCallbacks(bool on);
  // The library is given this object's address as user pointer for alarms and lost connections. It
  // is a member because a failed QVERIFY leaves a test before it unregisters the callbacks, and a
  // local recorder would then be gone while the library still points to it.
  CallbackRecorder m_rec;
  int32_t login(const std::string &name, LoginDeviceInfo *info = nullptr);
  // Puts a block straight into the simulated device, without going through the adapter.
  bool setBlock(const std::string &device, int command, int channel,
                const std::vector<uint8_t> &data);
  RecordFileInfo findRecording();
  // The pictures of channel 0 from `from` on (device id 77); false when the
  // search did not start or end.
  bool searchPictures(int32_t login, int64_t from, int max, QueryResult *q,
                      uint8_t deviceFlag = 1);

  AdapterLib m_lib;
  std::unique_ptr<simdev::Simulator> m_sim;
};

// Builds the shared world, starts it and only then loads the adapter. The devices differ in the
// properties the tests need: mb-dvr and mb-mute hold a recording, mb-zud and mb-hvr add IP
// channels, and nb-other belongs to another family, so the LAN search has something to leave out.
void TstModelbridgeSim::initTestCase() {
  simdev::World w = SmallWorld();
  simdev::DeviceDef dvr = MbDevice("mb-dvr", "DVR", 4, 0);
  dvr.records.push_back({0, kRecordStart, kRecordStart + kRecordSeconds, 1});
  w.devices.push_back(dvr);
  w.devices.push_back(MbDevice("mb-ipc", "IPC", 1, 0));
  // A camera without sound still holds pictures.
  simdev::DeviceDef mute = MbDevice("mb-mute", "IPC", 1, 0);
  mute.audio = false;
  mute.records.push_back({0, kRecordStart, kRecordStart + kRecordSeconds, 1});
  w.devices.push_back(mute);
  w.devices.push_back(MbDevice("mb-zud", "ZUD", 4, 4));
  w.devices.push_back(MbDevice("mb-hvr", "HVR", 4, 4));
  w.devices.push_back(NetbridgeDevice("nb-other", 1));
  m_sim = std::make_unique<simdev::Simulator>(w);
  std::string e;
  QVERIFY2(m_sim->start(true, &e), e.c_str());
  // The address and port are asked of the simulator after it has started, and the variable is in
  // place before the library is loaded and initialised.
  qputenv("ZORV_SIMDEV_DIRECTORY", QByteArray::fromStdString(m_sim->directoryAddress()) + ":" +
                                       QByteArray::number(m_sim->directoryPort()));
  QString error;
  QVERIFY2(m_lib.load(QString(ZORV_RUN_DIR) + "/bin/SDK/Modelbridge/libModelbridge.so", &error),
           qPrintable(error));
  // The number 9 comes back as sdkId in each device that searchDevices finds.
  QVERIFY(KVAR_CALL(m_lib, Kvar_InitSDK, int32_t(9)));
}

// The library is shut down while the simulated devices are still running; they stop afterwards. Qt
// Test calls this slot even when initTestCase failed, which is why m_sim is checked.
void TstModelbridgeSim::cleanupTestCase() {
  KVAR_CALL(m_lib, Kvar_UnInitSDK);
  if (m_sim) m_sim->stop();
}

// Logs in with the device's own user and password at the address and port the simulator actually
// bound. The result is the login handle, or 0 when the login failed. Callers that do not need the
// device description leave out info, and a zeroed local record takes its place.
int32_t TstModelbridgeSim::login(const std::string &name, LoginDeviceInfo *info) {
  LoginDeviceInfo local;
  std::memset(&local, 0, sizeof local);
  int32_t error = 0;
  simdev::Device *d = m_sim->device(name);
  return KVAR_CALL(m_lib, Kvar_LoginDevice, d->boundAddress().c_str(), int32_t(d->boundPort()),
                   d->def().user.c_str(), d->def().password.c_str(), info ? info : &local, &error,
                   int32_t(0));
}

bool TstModelbridgeSim::setBlock(const std::string &device, int command, int channel,
                                 const std::vector<uint8_t> &data) {
  simdev::Device *d = m_sim->device(device);
  // Opens a separate session that the adapter knows nothing of, so a test can prepare a block
  // without relying on Kvar_SetDevConfig, the call it may be checking.
  const int fd = simwire::tcpConnect(d->boundAddress(), d->boundPort(), 3000);
  if (fd < 0) return false;
  simwire::Fields f;
  f.set("user", d->def().user);
  f.set("password", d->def().password);
  simwire::Message reply;
  // Each step waits up to three seconds for a reply with status 0. The chain of && sends the
  // configuration only after an accepted login, and a failure at any step still reaches
  // closeSocket below.
  bool ok = simwire::sendMessage(fd, simwire::MsgLogin, 1, f) &&
            simwire::readMessage(fd, &reply, 3000) && reply.status() == 0;
  simwire::Fields s;
  s.set("command", command);
  s.set("channel", channel);
  s.set("data", simwire::toHex(data.data(), data.size()));
  ok = ok && simwire::sendMessage(fd, simwire::MsgConfigSet, 2, s) &&
       simwire::readMessage(fd, &reply, 3000) && reply.status() == 0;
  simwire::closeSocket(fd);
  return ok;
}

void TstModelbridgeSim::loginKinds_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("channels");
  QTest::newRow("recorder") << "mb-dvr" << int(DEVICE_KIND_DVR) << 4;
  QTest::newRow("camera") << "mb-ipc" << int(DEVICE_KIND_IPC) << 1;
  QTest::newRow("camera without audio") << "mb-mute" << int(DEVICE_KIND_IPC) << 1;
  // Both recorders have 4 channels of their own and 4 IP channels, and the login reports the sum,
  // 8.
  QTest::newRow("type 103, IP record byte 8 = 1") << "mb-zud" << int(DEVICE_KIND_ZUD) << 8;
  QTest::newRow("type 103, IP record byte 8 = 0") << "mb-hvr" << int(DEVICE_KIND_HVR) << 8;
}

void TstModelbridgeSim::loginKinds() {
  QFETCH(QString, device);
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  const int32_t handle = login(device.toStdString(), &info);
  QVERIFY(handle != 0);
  QTEST(info.deviceKind, "kind");
  QTEST(info.channelCount, "channels");
  // The audio count follows the channel count, not the audioChannels value of 1 that MbDevice
  // sets: mb-dvr is expected to report 4. It holds for the camera without audio too.
  QCOMPARE(info.audioCount, info.channelCount);
  QCOMPARE(info.alarmInCount, 2);
  QCOMPARE(info.alarmOutCount, 1);
  QCOMPARE(int(info.capabilityFlag), 1);  // every device answers picture searches
  QCOMPARE(KVAR_CALL(m_lib, Kvar_Logout, handle), 1);
}

void TstModelbridgeSim::loginRefused() {
  simdev::Device *d = m_sim->device("mb-dvr");
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  // An arbitrary value to recognise an untouched variable. A caller learns of the refusal from the
  // handle 0 and cannot read a reason from error.
  int32_t error = 12345;
  QCOMPARE(KVAR_CALL(m_lib, Kvar_LoginDevice, d->boundAddress().c_str(), int32_t(d->boundPort()),
                     "admin", "wrong", &info, &error, int32_t(0)),
           0);
  QCOMPARE(error, 12345);  // the error out-value is left alone
}

void TstModelbridgeSim::live() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  CallbackRecorder rec;
  int32_t error = 0;
  const int32_t h = KVAR_CALL(m_lib, Kvar_StartRealPlay, l, int32_t(1), int32_t(0), int32_t(0),
                              &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
  QVERIFY(h != 0);
  // Thirty frames show a running stream, not just its opening.
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 30; }));
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StopRealPlay, h, l, int32_t(1)), 1);
  const QList<FrameCall> frames = rec.frames();
  QVERIFY(!frames.isEmpty());
  zframe::Header head;
  // The first buffer has to begin with a complete frame header; a stream that started in the
  // middle of a unit would fail the validity check.
  std::memcpy(&head, frames.first().bytes.constData(), sizeof head);
  QVERIFY(zframe::isValid(head));
  QCOMPARE(frames.first().handle, h);
  // Counted after the stop has returned, so frames delivered during the stop are included and do
  // not fail the test. At 25 frames a second the 100 ms that follow would bring about two more if
  // delivery went on.
  const int after = rec.frameCount();
  QTest::qWait(100);
  QCOMPARE(rec.frameCount(), after);  // nothing arrives after the stop
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::talkWithoutFormat() {
  const int32_t l = login("mb-ipc");
  QVERIFY(l);
  // With no audio format there is nothing to open, and the call has to answer with handle 0
  // instead of reading through the null pointer.
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StartTalk, l, static_cast<TalkAudioFormat *>(nullptr),
                     static_cast<TalkDataCallback>(nullptr), static_cast<void *>(nullptr)),
           0);
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

// Each row names an engine code, the library command that carries it, the exact length of the
// record and the channel. The channel is -1 in the rows whose block is not kept per channel.
void TstModelbridgeSim::passThroughConfig_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("channel");
  QTest::newRow("3 presets") << 3 << 90 << 9224 << 2;
  QTest::newRow("4 cruise") << 4 << 91 << 552 << 2;
  QTest::newRow("5 screen division") << 5 << 43 << 2624 << -1;
  QTest::newRow("6") << 6 << 112 << 224 << -1;
  QTest::newRow("51") << 51 << 0x8019B << 52 << 0;
  // The whole tour record comes back, so a read-change-write keeps the rest.
  QTest::newRow("49 decoder tour") << 49 << 105 << 214660 << -1;
}

void TstModelbridgeSim::passThroughConfig() {
  QFETCH(int, code);
  QFETCH(int, command);
  QFETCH(int, size);
  QFETCH(int, channel);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  std::vector<uint8_t> block(static_cast<size_t>(size));
  // The start value depends on the code, so a block left over from another row does not pass for
  // this one. For code 3 the bytes run 3, 10, 17 and so on.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + code);
  QVERIFY(KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(code), int32_t(channel),
                    static_cast<void *>(block.data()), int32_t(size), false));
  // Looking at the device itself proves that the bytes arrive unchanged. A write and a read that
  // both altered them in matching ways would still pass the round trip below.
  QCOMPARE(m_sim->device("mb-dvr")->configBlock(command, channel), block);
  // Sixteen bytes more than the record, all 0xEE; the first of them is checked after the read to
  // catch a write past the end.
  std::vector<uint8_t> back(static_cast<size_t>(size) + 16, 0xEE);
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(code), int32_t(channel), int32_t(size),
                    static_cast<void *>(back.data()), int32_t(0), int32_t(0), false));
  QVERIFY(std::equal(block.begin(), block.end(), back.begin()));
  QCOMPARE(int(back[static_cast<size_t>(size)]), 0xEE);  // nothing past the record
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::encodeConfig() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  // The record is an 8-byte head followed by 32 entries of 168 bytes: 8 + 32 * 168 = 5384. Channel
  // 5 therefore starts at byte 848.
  std::vector<uint8_t> rec(5384, 0);
  uint8_t *entry5 = rec.data() + 8 + 168 * 5;
  std::strcpy(reinterpret_cast<char *>(entry5 + 4), "Gate");
  const int32_t rate = 1000;
  std::memcpy(entry5 + 132, &rate, 4);
  entry5[164] = 1;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(42), int32_t(5),
                    static_cast<void *>(rec.data()), int32_t(rec.size()), false));
  const std::vector<uint8_t> lib = m_sim->device("mb-dvr")->configBlock(87, -1);
  QCOMPARE(lib.size(), size_t(18364));
  int32_t v;
  std::memcpy(&v, lib.data() + 8972 + 32 * 5, 4);
  // The adapter translates this field: 1000 in the engine's record is stored as 8192 in the
  // library's, and the read further down has to turn it back into 1000. A change to the conversion
  // has to keep both directions matching.
  QCOMPARE(v, 8192);
  std::memcpy(&v, lib.data() + 8992 + 32 * 5, 4);
  QCOMPARE(v, 1);
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(lib.data() + 4 + 32 * 5)), QByteArray("Gate"));

  // Filled with 0xEE so that the zeros expected in the other entries must come from the adapter.
  // Size 0 in the call stands for the whole record, so the buffer has to hold all 5384 bytes.
  std::vector<uint8_t> back(5384, 0xEE);
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(42), int32_t(5), int32_t(0),
                    static_cast<void *>(back.data()), int32_t(0), int32_t(0), false));
  int32_t head[2];
  std::memcpy(head, back.data(), 8);
  // The head holds the number of entries, 32, and the channel that was asked for.
  QCOMPARE(head[0], 32);
  QCOMPARE(head[1], 5);
  const uint8_t *b5 = back.data() + 8 + 168 * 5;
  std::memcpy(&v, b5, 4);
  QCOMPARE(v, 5);
  std::memcpy(&v, b5 + 132, 4);
  QCOMPARE(v, 1000);
  QCOMPARE(int(b5[164]), 1);
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(b5 + 4)), QByteArray("Gate"));
  // Only the asked channel's entry is filled.
  const uint8_t *b4 = back.data() + 8 + 168 * 4;
  QVERIFY(std::all_of(b4, b4 + 168, [](uint8_t c) { return c == 0; }));
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::networkConfig() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  std::vector<uint8_t> lib(232, 0);
  // Byte 214 of the library block corresponds to value104 in the engine's record. It is read as 1
  // here and written back as 0 at the end, so both directions are covered.
  lib[214] = 1;
  const int32_t kept = 0x11223344;
  std::memcpy(lib.data() + 100, &kept, 4);  // not a field of the engine's record
  QVERIFY(setBlock("mb-dvr", 81, -1, lib));
  QD_NET_CONFIGURE net;
  // The filler makes the empty address below meaningful: the read has to terminate the string
  // itself, as no zero byte was there before.
  std::memset(&net, 0x5A, sizeof net);
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(41), int32_t(0), int32_t(0),
                    static_cast<void *>(&net), int32_t(0), int32_t(0), false));
  QCOMPARE(net.value104, 1);
  QCOMPARE(QByteArray(net.address), QByteArray());
  std::strcpy(net.address, "127.0.0.9");
  std::strcpy(net.gateway, "127.0.0.1");
  net.port = 37777;
  net.value104 = 0;
  // The write has to merge the engine's fields into the block the device holds. Building a new
  // block from the engine's record alone would lose the integer at byte 100, which that record
  // cannot carry.
  QVERIFY(KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(41), int32_t(0), static_cast<void *>(&net),
                    int32_t(sizeof net), false));
  const std::vector<uint8_t> written = m_sim->device("mb-dvr")->configBlock(81, -1);
  // Positions in the library block: address at 152, gateway at 192, port as an integer at 72.
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(written.data() + 152)),
           QByteArray("127.0.0.9"));
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(written.data() + 192)),
           QByteArray("127.0.0.1"));
  int32_t port, other;
  std::memcpy(&port, written.data() + 72, 4);
  std::memcpy(&other, written.data() + 100, 4);
  QCOMPARE(port, 37777);
  QCOMPARE(other, kept);
  QCOMPARE(int(written[214]), 0);
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::scheduleMaskWrite_data() {
  QTest::addColumn<int>("maskByte");
  QTest::addColumn<uint>("mask");
  QTest::newRow("all 1 clears") << 1 << 0u;
  QTest::newRow("all 2 sets") << 2 << 0xFFFFFFFFu;
}

void TstModelbridgeSim::scheduleMaskWrite() {
  QFETCH(int, maskByte);
  QFETCH(uint, mask);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  std::vector<uint8_t> lib(134640, 0);
  // Each byte of this mask has its low four bits set and its high four clear, so one read shows
  // both outcomes: bit 0 becomes the byte 2, bit 4 the byte 1.
  const uint32_t start = 0x0F0F0F0F;
  std::memcpy(lib.data() + 4 + 532, &start, 4);
  QVERIFY(setBlock("mb-dvr", 54, -1, lib));
  std::vector<uint8_t> rec(42888, 0);
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(61), int32_t(-1), int32_t(0),
                    static_cast<void *>(rec.data()), int32_t(0), int32_t(0), false));
  uint8_t *e0 = rec.data() + 8;
  QCOMPARE(int(e0[1187]), 2);  // bit 0 of 0x0F0F0F0F
  QCOMPARE(int(e0[1187 + 4]), 1);
  // One byte per channel, 32 in all. The starting mask has bits of both kinds, so "all 1" has to
  // clear some bits and "all 2" has to set some; a write that left the old mask alone would fail
  // both rows.
  std::memset(e0 + 1187, maskByte, 32);
  e0[8] = 1;  // day 0 section 0 enabled
  const int32_t hour = 7;
  std::memcpy(e0 + 12, &hour, 4);
  QVERIFY(KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(61), int32_t(0),
                    static_cast<void *>(rec.data()), int32_t(rec.size()), false));
  // The same setting has a different layout in the library's block: the enable byte becomes an
  // integer at 12, and the hour, an integer in the engine's record, becomes the single byte at 16.
  // Both are counted from the channel's record, which starts at byte 4.
  const std::vector<uint8_t> w = m_sim->device("mb-dvr")->configBlock(54, -1);
  uint32_t got;
  std::memcpy(&got, w.data() + 4 + 532, 4);
  QCOMPARE(got, uint32_t(mask));
  int32_t enabled;
  std::memcpy(&enabled, w.data() + 4 + 12, 4);
  QCOMPARE(enabled, 1);
  QCOMPARE(int(w[4 + 16]), 7);
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::channelNames() {
  const int32_t l = login("mb-ipc");
  QVERIFY(l);
  // Source byte 0: the names come from the 372-byte channel records.
  std::vector<uint8_t> blocks(11904, 0);
  std::strcpy(reinterpret_cast<char *>(blocks.data() + 372 * 2), "Yard");
  QVERIFY(setBlock("mb-ipc", 3, -1, blocks));
  QD_CHANNELNAME_CFG cfg;
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(1), int32_t(-1), int32_t(0),
                    static_cast<void *>(&cfg), int32_t(0), int32_t(0), false));
  // From this source the channel number is the record's position, as nothing in the block states
  // one.
  QCOMPARE(cfg.entries[2].channel, 2);
  QCOMPARE(QByteArray(cfg.entries[2].name), QByteArray("Yard"));
  // Source byte 1: command 103's {int; name[32]} records.
  QVERIFY(setBlock("mb-ipc", 53, -1, {1}));
  std::vector<uint8_t> names(1156, 0);
  // From the second source the channel number is taken from the record itself. The record at
  // position 3 says 9, and entries[3] has to report 9, which a number made from the position would
  // not.
  const int32_t index = 9;
  std::memcpy(names.data() + 4 + 36 * 3, &index, 4);
  std::strcpy(reinterpret_cast<char *>(names.data() + 8 + 36 * 3), "Door");
  QVERIFY(setBlock("mb-ipc", 103, -1, names));
  QVERIFY(KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(1), int32_t(-1), int32_t(0),
                    static_cast<void *>(&cfg), int32_t(0), int32_t(0), false));
  QCOMPARE(cfg.entries[3].channel, 9);
  QCOMPARE(QByteArray(cfg.entries[3].name), QByteArray("Door"));
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::clockAndZeroWrite() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  // Neither the contents nor the channel of this call reach the device: it receives 24 zero bytes
  // for channel 0 although 64 bytes of 0x77 were passed for channel 3. Code 10 is thus read as
  // stored but written as zeros.
  std::vector<uint8_t> junk(64, 0x77);
  QVERIFY(KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(10), int32_t(3),
                    static_cast<void *>(junk.data()), int32_t(64), false));
  QCOMPARE(m_sim->device("mb-dvr")->configBlock(231, 0), std::vector<uint8_t>(24, 0));
  QCOMPARE(KVAR_CALL(m_lib, Kvar_SynDeviceTime, l), 1);
  const std::vector<uint8_t> t = m_sim->device("mb-dvr")->configBlock(8, 0);
  QCOMPARE(t.size(), size_t(24));
  int32_t year;
  // Only the year is compared, as the finer fields could move on between the call and the check.
  std::memcpy(&year, t.data(), 4);
  QCOMPARE(year, QDate::currentDate().year());
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

// Codes whose records the adapter lays out itself: each reads (or writes)
// the library blocks it is built from.
void TstModelbridgeSim::ownLayoutCodes_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("channel");
  QTest::addColumn<bool>("write");
  QTest::addColumn<QList<Block>>("blocks");
  QTest::addColumn<QByteArray>("record");  // written, or the size of what is read
  QTest::addColumn<QList<Expect>>("expected");
  const QByteArray zone = Pattern(24, 10);
  QTest::newRow("read 10") << "mb-dvr" << 10 << 0 << false << QList<Block>{{231, 0, zone}}
                           << QByteArray(24, 0) << QList<Expect>{{-1, 0, 0, zone}};
  // The device sends GBK and the engine's record carries UTF-8, so the text grows: the two Chinese
  // characters take 4 bytes here and 6 in the result. The expected values include the closing zero
  // byte, and the second string starts at byte 512 whatever the length of the first.
  QByteArray model(512, 0), version(512, 0);
  model.replace(0, 8, "\xC7\xB0\xC3\xC5NVR1", 8);  // "前门" in GBK
  version.replace(0, 6, "V2.0.1");
  QTest::newRow("read 31") << "mb-dvr" << 31 << 0 << false
                           << QList<Block>{{50, -1, model}, {49, -1, version}}
                           << QByteArray(1024, 0)
                           << QList<Expect>{{-1, 0, 0, QByteArray("前门NVR1") + '\0'},
                                            {-1, 0, 512, QByteArray("V2.0.1") + '\0'}};
  // Entry bytes of channel 2 in the first area: index, enables, the section's
  // flag and times, the flag int and the mask spread into bytes.
  const QList<Expect> alarmEntry = {
      {-1, 0, 16 + 2952 * 2, Ints({2})},
      {-1, 0, 16 + 2952 * 2 + 4, QByteArray("\x01\x01", 2)},
      {-1, 0, 16 + 2952 * 2 + 8 + 168 + 56, QByteArray("\x01", 1)},
      {-1, 0, 16 + 2952 * 2 + 8 + 168 + 56 + 4, Ints({6, 15, 0, 18, 45, 30})},
      {-1, 0, 16 + 2952 * 2 + 1184, QByteArray("\x01\x00\x00\x02\x01", 5)},
      {-1, 0, 16 + 2952 * 2 + 1187 + 31, QByteArray("\x02", 1)}};
  // The record has a 16-byte head and entries of 2952 bytes, so channel 2 starts at 16 + 5904 =
  // 5920. The first integer of the head repeats the channel asked for, here -1 for all.
  QList<Expect> all = alarmEntry;
  all << Expect{-1, 0, 0, Ints({-1, 32, 0})};
  QTest::newRow("read 62 all") << "mb-dvr" << 62 << -1 << false
                               << QList<Block>{{55, -1, AlarmLibrary(2)}} << QByteArray(283408, 0)
                               << all;
  QList<Expect> one = alarmEntry;
  // A read of one channel leaves its neighbours empty: the entry of channel 3 has to begin with
  // zeros, not even its index filled in.
  one << Expect{-1, 0, 0, Ints({2, 32, 0})} << Expect{-1, 0, 16 + 2952 * 3, QByteArray(8, 0)};
  QTest::newRow("read 62 one") << "mb-dvr" << 62 << 2 << false
                               << QList<Block>{{55, -1, AlarmLibrary(2)}} << QByteArray(283408, 0)
                               << one;
  // Written for channel 2 from an engine record whose entry says what
  // AlarmLibrary(2) holds: the library record comes back the same.
  QByteArray engine(283408, 0);
  // Reuses the bytes expected from the read as input for the write, so the two conversions are
  // checked against the same description. The device starts from an all-zero block, which means
  // each set byte of AlarmLibrary(2) has to come from the write.
  engine.replace(0, 12, Ints({2, 32, 0}));
  for (const Expect &e : alarmEntry) engine.replace(e.offset, e.bytes.size(), e.bytes);
  // Completes the mask bytes. The entry above gives 1187 as 2, 1188 as 1 and 1218 as 2; these 29
  // bytes fill 1189 to 1217 with 1, the value for a clear bit. The resulting mask has bits 0 and
  // 31 set.
  engine.replace(16 + 2952 * 2 + 1189, 29, QByteArray(29, 1));
  QTest::newRow("write 62 one") << "mb-dvr" << 62 << 2 << true
                                << QList<Block>{{55, -1, QByteArray(134640, 0)}} << engine
                                << QList<Expect>{{55, -1, 0, AlarmLibrary(2)}};
  // Capabilities: command 51's bits 0x80 and 0x40000, bit 2 of command 55's
  // first byte, command 129's first int.
  const QList<Block> abilities = {{41, -1, Pattern(24, 1)},
                                  {51, -1, Ints({0x80 | 0x40000})},
                                  {55, -1, QByteArray("\x04", 1)},
                                  {129, -1, Ints({1})}};
  // For code 110 the channel argument selects which record comes back: 0 gives eight flag bytes
  // gathered from several commands, 1 the 40 bytes of command 129 and 2 the 156 bytes of command
  // 55. The length 8 is spelled out because the expected bytes contain zeros.
  QTest::newRow("read 110 flags") << "mb-zud" << 110 << 0 << false << abilities << QByteArray(8, 0)
                                  << QList<Expect>{{-1, 0, 0, QByteArray("\1\0\0\1\0\0\1\1", 8)}};
  QTest::newRow("read 110 channel 1")
      << "mb-zud" << 110 << 1 << false << QList<Block>{{129, -1, Pattern(40, 3)}}
      << QByteArray(40, 0) << QList<Expect>{{-1, 0, 0, Pattern(40, 3)}};
  QTest::newRow("read 110 channel 2")
      << "mb-zud" << 110 << 2 << false << QList<Block>{{55, -1, Pattern(156, 4)}}
      << QByteArray(156, 0) << QList<Expect>{{-1, 0, 0, Pattern(156, 4)}};
}

void TstModelbridgeSim::ownLayoutCodes() {
  QFETCH(QString, device);
  QFETCH(int, code);
  QFETCH(int, channel);
  QFETCH(bool, write);
  QFETCH(QList<Block>, blocks);
  QFETCH(QByteArray, record);
  QFETCH(QList<Expect>, expected);
  const std::string dev = device.toStdString();
  // Each row puts its own blocks in place before the login, as earlier rows leave theirs on the
  // same device.
  for (const Block &b : blocks)
    QVERIFY(
        setBlock(dev, b.command, b.channel, std::vector<uint8_t>(b.data.begin(), b.data.end())));
  const int32_t l = login(dev);
  QVERIFY(l);
  QByteArray buffer = record;
  // Sixteen guard bytes behind the record; reads and writes alike have to leave them as they are.
  buffer.append(QByteArray(16, char(0xEE)));
  const bool ok = write
                      ? KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(code), int32_t(channel),
                                  static_cast<void *>(buffer.data()), int32_t(record.size()), false)
                      : KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(code), int32_t(channel),
                                  int32_t(record.size()), static_cast<void *>(buffer.data()),
                                  int32_t(0), int32_t(0), false);
  // The logout comes before the checks because a failed check returns at once and would leave the
  // session open.
  KVAR_CALL(m_lib, Kvar_Logout, l);
  QVERIFY(ok);
  QCOMPARE(buffer.mid(record.size()), QByteArray(16, char(0xEE)));
  for (const Expect &e : expected) {
    QByteArray got = buffer;
    // Command -1 compares the caller's buffer. Other commands fetch the block the device holds
    // after the call, which is how the result of a write is seen.
    if (e.command >= 0) {
      const std::vector<uint8_t> held = m_sim->device(dev)->configBlock(e.command, e.channel);
      got = QByteArray(reinterpret_cast<const char *>(held.data()), int(held.size()));
    }
    // mid() returns fewer bytes when the block ends early, so a block that is too short fails the
    // comparison instead of being read past its end. The loop then stops at the first byte that
    // differs, or at the end of the short part.
    const QByteArray part = got.mid(e.offset, e.bytes.size());
    int differs = 0;
    while (differs < part.size() && differs < e.bytes.size() && part[differs] == e.bytes[differs])
      ++differs;
    QVERIFY2(part == e.bytes, qPrintable(QString("first difference at byte %1").arg(differs)));
  }
}

// A caller's buffer is never written past its size, and a block of the wrong
// length is refused; size 0 is the engine's own call with the whole record,
// and 1 its network write's flag.
void TstModelbridgeSim::recordLengths_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("channel");
  QTest::addColumn<bool>("write");
  QTest::addColumn<int>("size");    // the size argument
  QTest::addColumn<int>("buffer");  // the buffer's real size
  QTest::addColumn<bool>("accepted");
  QTest::newRow("read 3 exact") << 3 << 0 << false << 9224 << 9224 << true;
  // A read accepts a buffer larger than the record, while a write has to match the length exactly:
  // 9225 bytes are refused below.
  QTest::newRow("read 3 larger buffer") << 3 << 0 << false << 10000 << 10000 << true;
  QTest::newRow("read 3 one byte short") << 3 << 0 << false << 9223 << 9223 << false;
  QTest::newRow("read 3 by the engine") << 3 << 0 << false << 0 << 9224 << true;
  QTest::newRow("read 61 short") << 61 << -1 << false << 100 << 100 << false;
  // 42888 bytes is a full record of code 61 but far short of the 283408 that code 62 needs, so the
  // length has to be checked against the code asked for.
  QTest::newRow("read 62 short") << 62 << -1 << false << 42888 << 42888 << false;
  QTest::newRow("read 110 short") << 110 << 2 << false << 8 << 8 << false;
  QTest::newRow("write 3 exact") << 3 << 0 << true << 9224 << 9224 << true;
  QTest::newRow("write 3 short") << 3 << 0 << true << 9223 << 9223 << false;
  QTest::newRow("write 3 long") << 3 << 0 << true << 9225 << 9225 << false;
  QTest::newRow("write 3 by the engine") << 3 << 0 << true << 0 << 9224 << true;
  // The 1 is not a length: the adapter has to take it as the whole 112-byte record. The next row's
  // 60 is taken as a length and refused.
  QTest::newRow("write 41 with the flag") << 41 << -1 << true << 1 << 112 << true;
  QTest::newRow("write 41 short") << 41 << -1 << true << 60 << 112 << false;
  QTest::newRow("write 42 short") << 42 << -1 << true << 5383 << 5384 << false;
  // Accepted with 4 bytes because the write of code 10 sends zeros and takes nothing from the
  // caller, as clockAndZeroWrite shows.
  QTest::newRow("write 10 reads no buffer") << 10 << 0 << true << 4 << 4 << true;
}

void TstModelbridgeSim::recordLengths() {
  QFETCH(int, code);
  QFETCH(int, channel);
  QFETCH(bool, write);
  QFETCH(int, size);
  QFETCH(int, buffer);
  QFETCH(bool, accepted);
  const int32_t l = login("mb-ipc");
  QVERIFY(l);
  // The guard bytes lie behind the buffer's real size, which differs from the size argument in the
  // rows that pass 0 or 1. Keeping the original allows the whole buffer to be compared after a
  // refused read.
  const QByteArray original = Pattern(buffer, 7) + QByteArray(16, char(0xEE));
  QByteArray bytes = original;
  const bool ok =
      write ? KVAR_CALL(m_lib, Kvar_SetDevConfig, l, int32_t(code), int32_t(channel),
                        static_cast<void *>(bytes.data()), int32_t(size), false)
            : KVAR_CALL(m_lib, Kvar_GetDevConfig, l, int32_t(code), int32_t(channel), int32_t(size),
                        static_cast<void *>(bytes.data()), int32_t(0), int32_t(0), false);
  KVAR_CALL(m_lib, Kvar_Logout, l);
  QCOMPARE(ok, accepted);
  QCOMPARE(bytes.mid(buffer), original.mid(buffer));
  if (!accepted && !write) QCOMPARE(bytes, original);  // a refused read leaves the buffer
}

void TstModelbridgeSim::ptz() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  PtzParam p;
  std::memset(&p, 0, sizeof p);
  p.route = 2;
  p.stop = 0;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(0), int32_t(PTZ_RUN_CRUISE), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  // The call writes into the caller's record: dwellTime holds 76 after the start and 96 after the
  // stop. A caller that reuses the record has to set the field again, as this test does before it
  // adds a cruise point.
  QCOMPARE(p.dwellTime, 76);
  QVERIFY(m_sim->device("mb-dvr")->ptz(0).cruising);
  p.stop = 1;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(0), int32_t(PTZ_RUN_CRUISE), &p,
                    static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QCOMPARE(p.dwellTime, 96);  // left in the caller's record
  QVERIFY(!m_sim->device("mb-dvr")->ptz(0).cruising);
  // Preset management goes to the configuration: code 12 is written as
  // command 93 while byte 21 of the record is 0, whatever the stop byte;
  // the library keeps it as the preset of the record's number and name.
  std::vector<uint8_t> preset(36, 0x21);
  preset[2] = 6;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(1), int32_t(PTZ_SET_PRESET), &p,
                    static_cast<void *>(preset.data()), int32_t(1), int32_t(0)));
  simdev::PtzState held = m_sim->device("mb-dvr")->ptz(1);
  QCOMPARE(held.presets.count(6), size_t(1));
  QCOMPARE(held.presets[6].name, std::string(31, '!'));
  // The device takes the write as a preset and does not keep it as a plain block.
  QVERIFY(m_sim->device("mb-dvr")->configBlock(93, 1).empty());
  preset[2] = 0;  // a record of no preset
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(1), int32_t(PTZ_SET_PRESET), &p,
                     static_cast<void *>(preset.data()), int32_t(1), int32_t(0)));
  // Cruise points are the library's PTZ calls, on the device's cruise
  // counted from 0.
  p.route = 2;
  p.speed = 6;
  p.dwellTime = 9;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(1), int32_t(PTZ_ADD_CRUISE_POINT), &p,
                    static_cast<void *>(nullptr), int32_t(1), int32_t(0)));
  const std::vector<std::pair<int, int>> points = {{6, 9}};
  QCOMPARE(m_sim->device("mb-dvr")->ptz(1).cruises[1], points);
  // The number is valid again and the stop byte is 0, so the refusal that follows can come only
  // from byte 21.
  preset[2] = 6;
  p.stop = 0;
  p.reserved21[0] = 1;  // byte 21 set: no write
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, l, int32_t(1), int32_t(PTZ_SET_PRESET), &p,
                     static_cast<void *>(preset.data()), int32_t(1), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::pictureSearch_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("max");
  QTest::addColumn<int>("fromOffset");
  QTest::addColumn<int>("expected");
  // The device answers in pages of 16, and the row names give the split: 35 pictures take two full
  // pages and a rest of 3. A maximum of 20 ends within the second page.
  QTest::newRow("16 + 16 + 3") << "mb-dvr" << 100 << -10 << 35;
  QTest::newRow("maximum 20") << "mb-dvr" << 20 << -10 << 20;
  QTest::newRow("from the 6th picture") << "mb-dvr" << 100 << 50 << 30;
  // Starting at 190 s leaves the pictures at 190 to 340 s, exactly 16. A full last page is the
  // edge case: the search has to end there without inventing or repeating entries.
  QTest::newRow("exactly 16") << "mb-dvr" << 100 << 190 << 16;
  QTest::newRow("a device without audio") << "mb-mute" << 100 << -10 << 35;
}

// The search carries the device flag the login reported, as the engine
// copies it into every query of the device.
void TstModelbridgeSim::pictureSearch() {
  QFETCH(QString, device);
  QFETCH(int, max);
  QFETCH(int, fromOffset);
  QFETCH(int, expected);
  LoginDeviceInfo info;
  std::memset(&info, 0, sizeof info);
  const int32_t l = login(device.toStdString(), &info);
  QVERIFY(l);
  QueryResult q;
  QVERIFY(searchPictures(l, kRecordStart + fromOffset, max, &q, info.capabilityFlag));
  QCOMPARE(q.count, expected);
  // Pictures come one every 10 s from the recording's start; the pages join
  // without a gap or a repeat.
  const int64_t first = kRecordStart + std::max(0, (fromOffset + 9) / 10 * 10);
  for (int i = 0; i < q.count; ++i) {
    QCOMPARE(int64_t(q.entries[size_t(i)].startTime), first + 10 * i);
    QCOMPARE(q.entries[size_t(i)].deviceId, 77);
    QCOMPARE(int(q.entries[size_t(i)].pictureFlag), 1);
    QCOMPARE(int(q.entries[size_t(i)].recordType), 9);
    QVERIFY(q.entries[size_t(i)].fileSize >= 20000);
  }
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

// A search asks for its next channel as soon as it has handled an answer:
// the worker that answered is waited for, not a reason to refuse.
void TstModelbridgeSim::queryAfterAnAnswerIsAcceptedWhileItsWorkerReturns() {
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = l;
  c.deviceId = 77;
  c.startTime = static_cast<int32_t>(kRecordStart);
  c.endTime = static_cast<int32_t>(kRecordStart + 86400);
  c.recordKind = RECORD_KIND_ALL;
  c.maxEntries = 64;
  // Both searches use the same condition, so equal counts at the end show that the second one ran
  // in full and was not cut short by the first one's worker.
  SlowAnswer first, second;
  const QueryAsk ask = [this](RecordQueryCond *q, RecordQueryCallback cb, void *user) {
    return KVAR_CALL(m_lib, Kvar_QueryRecrodFile, q, cb, user);
  };
  QCOMPARE(AskTwiceBackToBack(ask, &c, &first, &second,
                              [](const std::function<bool()> &done) { return WaitFor(done); }),
           0);
  QCOMPARE(second.count.load(), first.count.load());
}

// True means that the search was accepted, which the call reports as 0, and that its answer has
// arrived, so the caller can then read q. The range ends a day after the recording's start, well
// past the last picture. The caller's q has to stay alive until the callback has run.
bool TstModelbridgeSim::searchPictures(int32_t login, int64_t from, int max, QueryResult *q,
                                       uint8_t deviceFlag) {
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.pictureFlag = 1;
  c.deviceFlag = deviceFlag;
  c.loginHandle = login;
  c.deviceId = 77;
  c.channel = 0;
  c.startTime = static_cast<int32_t>(from);
  c.endTime = static_cast<int32_t>(kRecordStart + 86400);
  c.recordKind = RECORD_KIND_PICTURE;
  c.maxEntries = max;
  return KVAR_CALL(m_lib, Kvar_QueryRecrodFile, &c, &QueryResult::On, static_cast<void *>(q)) ==
             0 &&
         WaitFor([&] { return q->isDone(); });
}

// A picture entry names no file: the library fetches the picture by channel
// and time. One the device does not hold ends the download with no file;
// one that cannot be written is told so.
void TstModelbridgeSim::pictureDownload_data() {
  QTest::addColumn<int>("offset");  // from the picture's own time
  QTest::addColumn<bool>("held");
  QTest::addColumn<bool>("writable");
  QTest::newRow("held picture") << 0 << true << true;
  QTest::newRow("no picture at that time") << 3 << false << true;
  QTest::newRow("held picture, its file not writable") << 0 << true << false;
}

void TstModelbridgeSim::pictureDownload() {
  QFETCH(int, offset);
  QFETCH(bool, held);
  QFETCH(bool, writable);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  QueryResult q;
  // One picture from second 20 on, so the entry is the picture taken exactly then. The row with
  // offset 3 asks for second 23, between this picture and the one at 30.
  QVERIFY(searchPictures(l, kRecordStart + 20, 1, &q));
  QCOMPARE(q.count, 1);
  RecordFileInfo entry = q.entries[0];
  QCOMPARE(entry.fileName[0], '\0');
  entry.startTime += offset;
  QTemporaryDir dir;
  const QByteArray target = (dir.path() + "/picture.jpg").toLocal8Bit();
  // On Linux /dev/full can be opened for writing but each write fails as if the disk were full.
  // The link gives that behaviour to an ordinary file name.
  if (!writable) QVERIFY(QFile::link(QStringLiteral("/dev/full"), QString::fromLocal8Bit(target)));
  PosLog pos;
  const int32_t h = KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, l, int32_t(0), &entry,
                              target.constData(), &PosLog::On, static_cast<void *>(&pos));
  QVERIFY(h != 0);
  QVERIFY(WaitFor([&] {
    QMutexLocker lock(&pos.mutex);
    return pos.calls > 0;
  }));
  // Stopped before the results are judged; the fields of pos are read without the lock further
  // down, which relies on no report arriving after the stop.
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, h, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);
  if (!writable) {
    QCOMPARE(pos.done, kDownloadWriteFailedMarker);
    QCOMPARE(pos.calls, 1);
    return;
  }
  if (!held) {
    // -1 says that the device holds no such picture, which differs from the marker for a file that
    // cannot be written. No empty file may be left behind.
    QCOMPARE(pos.done, -1);
    QVERIFY(!QFile::exists(QString::fromLocal8Bit(target)));
    return;
  }
  QVERIFY(pos.finished());
  // For a picture the reported total is the size of the file in bytes.
  QCOMPARE(int64_t(pos.total), QFileInfo(QString::fromLocal8Bit(target)).size());
  QImage picture;
  QVERIFY(picture.load(QString::fromLocal8Bit(target), "JPG"));
  QCOMPARE(picture.size(), QSize(SmallWorld().subWidth, SmallWorld().subHeight));
}

// Logs in by itself, searches two hours around the recording and returns its single entry. On any
// failure, or when there is not exactly one entry, the result is a zeroed record, so callers test
// fileName[0] before they use it. The device id 5 is passed along and has to come back in the
// entry, as recordSearch checks.
RecordFileInfo TstModelbridgeSim::findRecording() {
  RecordFileInfo none;
  std::memset(&none, 0, sizeof none);
  const int32_t l = login("mb-dvr");
  if (!l) return none;
  RecordQueryCond c;
  std::memset(&c, 0, sizeof c);
  c.loginHandle = l;
  c.deviceId = 5;
  c.startTime = static_cast<int32_t>(kRecordStart - 3600);
  c.endTime = static_cast<int32_t>(kRecordStart + 3600);
  c.maxEntries = 320;
  QueryResult q;
  if (KVAR_CALL(m_lib, Kvar_QueryRecrodFile, &c, &QueryResult::On, static_cast<void *>(&q)) != 0)
    return none;
  if (!WaitFor([&] { return q.isDone(); }) || q.count != 1) return none;
  return q.entries[0];
}

void TstModelbridgeSim::recordSearch() {
  const RecordFileInfo e = findRecording();
  QCOMPARE(e.deviceId, 5);
  QCOMPARE(int64_t(e.startTime), kRecordStart);
  QCOMPARE(int64_t(e.endTime), kRecordStart + kRecordSeconds);
  QCOMPARE(int(e.recordType), 1);
  // File names count channels from 1: channel 0 appears as ch01.
  QVERIFY(QByteArray(e.fileName).startsWith("mb-dvr_ch01_"));
  // Sizes are given in units of 1024 bytes: 4 s at 64000 bytes a second make 256000 bytes, or 250.
  QCOMPARE(e.fileSize, int32_t(kRecordSeconds * 64000 / 1024));
}

void TstModelbridgeSim::downloadAvi() {
  const RecordFileInfo e = findRecording();
  QVERIFY(e.fileName[0]);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  QTemporaryDir dir;
  // The directory "sub" does not exist yet, so the adapter has to create it.
  const QByteArray target = (dir.path() + "/sub/clip.avi").toLocal8Bit();
  PosLog pos;
  RecordFileInfo entry = e;
  const int32_t h = KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, l, int32_t(0), &entry,
                              target.constData(), &PosLog::On, static_cast<void *>(&pos));
  QVERIFY(h != 0);
  QVERIFY(WaitFor([&] { return pos.finished(); }, 20000));
  // Progress counts bytes while the entry counts units of 1024: 250 * 1024 = 256000.
  QCOMPARE(pos.total, e.fileSize * 1024);
  // The download is stopped before the file is opened below, so the adapter is no longer working
  // on it.
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, h, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);

  AVFormatContext *ctx = nullptr;
  QCOMPARE(avformat_open_input(&ctx, target.constData(), nullptr, nullptr), 0);
  QVERIFY(avformat_find_stream_info(ctx, nullptr) >= 0);
  int video = -1, videoStreams = 0;
  for (unsigned i = 0; i < ctx->nb_streams; ++i)
    if (ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      video = static_cast<int>(i);
      ++videoStreams;
    }
  // Has to pass before video is used as an index, as it is still -1 when no video stream was
  // found.
  QCOMPARE(videoStreams, 1);
  QCOMPARE(ctx->streams[video]->codecpar->codec_id, AV_CODEC_ID_H264);
  QCOMPARE(ctx->streams[video]->codecpar->width, 320);
  AVPacket *pkt = av_packet_alloc();
  int packets = 0;
  bool firstKey = false;
  while (av_read_frame(ctx, pkt) >= 0) {
    if (pkt->stream_index == video) {
      if (packets == 0) firstKey = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
      ++packets;
    }
    // av_read_frame hands over a new reference with each packet, so every one is released, those
    // of other streams too.
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&ctx);
  QVERIFY(firstKey);
  // The simulator's playback starts on a key frame: every frame it sent is in the file.
  QCOMPARE(packets, kRecordSeconds * SmallWorld().fps);
}

// The raw file holds the frame units as they came, so the simulator's own parser can read it back.
// The frame count has to match the AVI test's, 4 seconds times the fps.
void TstModelbridgeSim::downloadRaw() {
  const RecordFileInfo e = findRecording();
  QVERIFY(e.fileName[0]);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  QTemporaryDir dir;
  const QString target = dir.path() + "/clip.264";  // not .avi: the raw recorder
  PosLog pos;
  RecordFileInfo entry = e;
  const int32_t h =
      KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, l, int32_t(0), &entry,
                target.toLocal8Bit().constData(), &PosLog::On, static_cast<void *>(&pos));
  QVERIFY(h != 0);
  QVERIFY(WaitFor([&] { return pos.finished(); }, 20000));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, h, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);
  QFile f(target);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  zframe::Parser parser;
  parser.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
  zframe::Parser::Frame frame;
  int frames = 0;
  while (parser.next(&frame)) ++frames;
  QCOMPARE(frames, kRecordSeconds * SmallWorld().fps);
  // The parser counts the bytes it had to pass over to find a frame; 0 means the file holds whole
  // units with nothing between them.
  QCOMPARE(parser.skippedBytes(), uint64_t(0));
}

void TstModelbridgeSim::downloadIntoAFileThatStopsTakingBytes_data() {
  QTest::addColumn<QString>("name");
  QTest::newRow("avi") << QStringLiteral("clip.avi");
  QTest::newRow("raw") << QStringLiteral("clip.264");
}

void TstModelbridgeSim::downloadIntoAFileThatStopsTakingBytes() {
  // A file on a full disk takes nothing: its download never reads complete,
  // so the engine fails it. The same recording fetched beside it into a
  // sound file is the measure of when the device has sent everything.
  QFETCH(QString, name);
  const RecordFileInfo e = findRecording();
  QVERIFY(e.fileName[0]);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  QTemporaryDir dir;
  // The failing file lies in its own directory so that both can have the same name: the extension
  // picks the recorder, and both downloads have to use the same one.
  QVERIFY(QDir(dir.path()).mkdir("full"));
  const QString full = dir.path() + "/full/" + name;
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), full));
  const QByteArray good = (dir.path() + "/" + name).toLocal8Bit();
  PosLog failing, sound;
  RecordFileInfo entry = e;
  const int32_t hf =
      KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, l, int32_t(0), &entry,
                full.toLocal8Bit().constData(), &PosLog::On, static_cast<void *>(&failing));
  QVERIFY(hf != 0);
  const int32_t hs = KVAR_CALL(m_lib, Kvar_DownLoadByRecordFile, l, int32_t(0), &entry,
                               good.constData(), &PosLog::On, static_cast<void *>(&sound));
  QVERIFY(hs != 0);
  simdev::Device *device = m_sim->device("mb-dvr");
  // A finished sound file alone would not be enough, as the failing download could still be
  // receiving. A playback count of 0 on the device means that both have ended there.
  QVERIFY(WaitFor([&] { return sound.finished() && device->playbackCount() == 0; }, 20000));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, hf, int32_t(0), int32_t(0)));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopDownLoad, hs, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);
  QMutexLocker lock(&failing.mutex);
  // -1 is the report for a recording or picture the device does not hold; a full disk must not be
  // mistaken for it.
  QVERIFY(failing.done != -1);
  QVERIFY2(failing.done < failing.total || failing.calls == 0,
           qPrintable(QString("%1 of %2").arg(failing.done).arg(failing.total)));
  // The engine is told, once, that the file could not be written; nothing
  // follows.
  QCOMPARE(failing.unwritten, 1);
  QCOMPARE(failing.afterUnwritten, 0);
  QCOMPARE(sound.unwritten, 0);
}

void TstModelbridgeSim::searchDevices() {
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  // The filler proves that the adapter writes the fields checked below: all 64 password bytes have
  // to be cleared by the search itself, so nothing of the caller's memory passes for a password.
  std::memset(found.data(), 0x33, found.size() * sizeof(SearchDeviceInfo));
  int32_t count = -1;
  QVERIFY(KVAR_CALL(m_lib, Kvar_SearchDevice, found.data(), &count, int32_t(0)));
  // mb-dvr, mb-ipc, mb-mute, mb-zud and mb-hvr. The device nb-other answers in the same world but
  // must not be listed.
  QCOMPARE(count, 5);  // the Modelbridge devices of the world
  QMap<QByteArray, int> kinds;
  for (int i = 0; i < count; ++i) {
    const SearchDeviceInfo &d = found[size_t(i)];
    QCOMPARE(QByteArray(d.user), QByteArray("admin"));
    QVERIFY(std::all_of(d.password, d.password + 64, [](char c) { return c == 0; }));
    QCOMPARE(d.sdkId, 9);
    QCOMPARE(QByteArray(d.displayText), QByteArray(d.address));
    // Keyed by serial because the devices are all defined on the same address.
    kinds[QByteArray(d.serial)] = d.deviceKind;
  }
  QCOMPARE(kinds.value("mb-ipc-serial"), int(DEVICE_KIND_IPC));
  QCOMPARE(kinds.value("mb-mute-serial"), int(DEVICE_KIND_IPC));
  QCOMPARE(kinds.value("mb-dvr-serial"), int(DEVICE_KIND_DVR));
  QCOMPARE(kinds.value("mb-zud-serial"), int(DEVICE_KIND_ZUD));
}

// Clears what earlier tests recorded and then sets or removes both callbacks; a null function
// removes one. The casts are needed because one library call takes callbacks of different types as
// void pointers.
void TstModelbridgeSim::registerCallbacks(bool on) {
  m_rec.clear();
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_ALARM),
            on ? reinterpret_cast<void *>(&CallbackRecorder::OnMessage) : nullptr,
            static_cast<void *>(&m_rec));
  KVAR_CALL(m_lib, Kvar_SetMessageCallback, int32_t(MESSAGE_CALLBACK_CONNECTION),
            on ? reinterpret_cast<void *>(&CallbackRecorder::OnState) : nullptr,
            static_cast<void *>(&m_rec));
}

void TstModelbridgeSim::alarms_data() {
  QTest::addColumn<int>("simType");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("kind");
  QTest::newRow("input") << 1 << 0 << int(ALARM_KIND_INPUT);
  QTest::newRow("motion") << 4 << 3 << int(ALARM_KIND_MOTION);
  QTest::newRow("video loss") << 5 << 1 << int(ALARM_KIND_VIDEO_LOSS);
  QTest::newRow("tampering") << 6 << 2 << int(ALARM_KIND_TAMPERING);
  QTest::newRow("disk full") << 12 << 0 << int(ALARM_KIND_DISK_FULL);
  QTest::newRow("disk error") << 15 << 0 << int(ALARM_KIND_DISK_ERROR);
}

void TstModelbridgeSim::alarms() {
  QFETCH(int, simType);
  QFETCH(int, channel);
  QFETCH(int, kind);
  CallbackRecorder &rec = m_rec;
  // Registered before the login, so nothing that happens on the new session is missed.
  registerCallbacks(true);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  const std::string raise =
      "alarm mb-dvr " + std::to_string(channel) + " " + std::to_string(simType);
  // Other tests' logins of the device may hear the alarm too.
  auto mine = [&] {
    QList<AlarmCall> calls;
    for (const AlarmCall &a : rec.alarms())
      if (a.login == l) calls << a;
    return calls;
  };
  // The simulator takes text commands, here for example "alarm mb-dvr 3 4 on" for motion on
  // channel 3. rfind with position 0 tests whether the reply begins with the given text.
  QVERIFY(m_sim->control(raise + " on").rfind("OK sent ", 0) == 0);
  QVERIFY(WaitFor([&] { return mine().size() == 1; }));
  AlarmCall a = mine().first();
  QCOMPARE(a.kind, kind);
  QCOMPARE(a.buffer.size(), 32);
  // One byte per channel: for motion on channel 3 the byte at index 3 is 1 and the other 31 are 0.
  for (int i = 0; i < 32; ++i) QCOMPARE(int(a.buffer[i]), i == channel ? 1 : 0);
  // Cleared: the same kind again, nothing active.
  QVERIFY(m_sim->control(raise + " off").rfind("OK sent ", 0) == 0);
  QVERIFY(WaitFor([&] { return mine().size() == 2; }));
  a = mine().last();
  QCOMPARE(a.kind, kind);
  QCOMPARE(a.buffer, QByteArray(32, '\0'));
  QCOMPARE(KVAR_CALL(m_lib, Kvar_Logout, l), 1);
  QVERIFY(rec.states().isEmpty());  // a logout is no lost connection
  registerCallbacks(false);
}

void TstModelbridgeSim::droppedSession() {
  CallbackRecorder &rec = m_rec;
  registerCallbacks(true);
  // A second session on another device serves as control: the report has to name the dropped login
  // and leave this one out.
  const int32_t kept = login("mb-dvr");
  const int32_t l = login("mb-ipc");
  QVERIFY(kept && l);
  QVERIFY(m_sim->control("drop mb-ipc").rfind("OK", 0) == 0);
  auto statesOf = [&](int32_t login) {
    int n = 0;
    for (const StateCall &c : rec.states()) n += c.login == login;
    return n;
  };
  QVERIFY(WaitFor([&] { return statesOf(l) > 0; }));
  // One lost connection is reported once, even though the wait above would accept more.
  QCOMPARE(statesOf(l), 1);
  QCOMPARE(statesOf(kept), 0);
  KVAR_CALL(m_lib, Kvar_Logout, l);
  KVAR_CALL(m_lib, Kvar_Logout, kept);
  registerCallbacks(false);
}

void TstModelbridgeSim::playbackSpeedFollowsTheAskedSpeed_data() { AddSpeedRows(); }

// The library plays one step faster or slower from where a playback stands;
// the engine names the speed it is to stand at.
void TstModelbridgeSim::playbackSpeedFollowsTheAskedSpeed() {
  QFETCH(QVector<int>, speeds);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  CallbackRecorder rec;
  const int32_t h = KVAR_CALL(m_lib, Kvar_PlaybackByTime, l, int32_t(0), int32_t(kRecordStart),
                              int32_t(kRecordStart + 3600), static_cast<DownloadPosCallback>(nullptr),
                              &CallbackRecorder::OnStream, static_cast<void *>(&rec), int32_t(0),
                              int32_t(0));
  QVERIFY(h != 0);
  // The first frame shows that playback is running before its speed is changed.
  QVERIFY(WaitFor([&] { return rec.frameCount() >= 1; }));
  QString error;
  const bool followed = FollowsSpeeds(m_lib, *m_sim->device("mb-dvr"), h, speeds, &error);
  // The outcome is kept in a variable so that the logout happens whichever way it went; QVERIFY2
  // would return before it.
  KVAR_CALL(m_lib, Kvar_Logout, l);
  QVERIFY2(followed, qPrintable(error));
}

void TstModelbridgeSim::seek_data() {
  QTest::addColumn<bool>("byFile");
  QTest::newRow("by file: three quarters of the size") << true;
  QTest::newRow("by time: three seconds in") << false;
}

void TstModelbridgeSim::seek() {
  QFETCH(bool, byFile);
  RecordFileInfo e = findRecording();
  QVERIFY(e.fileName[0]);
  const int32_t l = login("mb-dvr");
  QVERIFY(l);
  SequenceLog log;
  const int32_t h = byFile
                        ? KVAR_CALL(m_lib, Kvar_PlaybackByRecordFile, l, int32_t(0), &e,
                                    static_cast<DownloadPosCallback>(nullptr), &SequenceLog::On,
                                    static_cast<void *>(&log))
                        : KVAR_CALL(m_lib, Kvar_PlaybackByTime, l, int32_t(0),
                                    int32_t(kRecordStart), int32_t(kRecordStart + kRecordSeconds),
                                    static_cast<DownloadPosCallback>(nullptr), &SequenceLog::On,
                                    static_cast<void *>(&log), int32_t(0), int32_t(0));
  QVERIFY(h != 0);
  // A jump is recognised by the unit that came before it, so at least one has to arrive before the
  // seek.
  QVERIFY(WaitFor([&] { return !log.all().isEmpty(); }));
  // The position by file is in the unit of the entry's size, as the engine
  // computes it.
  QVERIFY(KVAR_CALL(m_lib, Kvar_SeekPlayBack, h, byFile ? int32_t(-1) : int32_t(kRecordStart + 3),
                    byFile ? e.fileSize / 4 * 3 : int32_t(-1), int32_t(0), int32_t(0)));
  // Second 3 of the recording starts at frame 75, a key frame.
  const uint32_t target = 3 * uint32_t(SmallWorld().fps);
  QVERIFY(WaitFor([&] { return log.all().contains(target); }));
  // Frame 75 would also arrive by playing on, right after 74. This check proves that frames were
  // skipped to get there.
  QVERIFY(log.jumpedTo(target));
  QVERIFY(KVAR_CALL(m_lib, Kvar_StopPlayback, h, int32_t(0), int32_t(0)));
  KVAR_CALL(m_lib, Kvar_Logout, l);
}

void TstModelbridgeSim::stalledDeviceHoldsOnlyItsOwnStarts_data() {
  QTest::addColumn<bool>("live");
  QTest::newRow("playback") << false;
  QTest::newRow("live") << true;
}

// A device that never answers an opening holds its own start for the
// library's whole wait; another device's start goes by meanwhile.
void TstModelbridgeSim::stalledDeviceHoldsOnlyItsOwnStarts() {
  QFETCH(bool, live);
  // Both logins are made before the device stalls, so the test measures the opening of a stream
  // and not the login.
  const int32_t slow = login("mb-zud"), quick = login("mb-ipc");
  QVERIFY(slow && quick);
  simdev::Device *stalled = m_sim->device("mb-zud");
  CallbackRecorder rec;
  auto start = [&](int32_t l) -> int32_t {
    int32_t error = 0;
    if (live)
      return KVAR_CALL(m_lib, Kvar_StartRealPlay, l, int32_t(0), int32_t(0), int32_t(0),
                       &CallbackRecorder::OnStream, static_cast<void *>(&rec), &error);
    return KVAR_CALL(m_lib, Kvar_PlaybackByTime, l, int32_t(0), int32_t(kRecordStart),
                     int32_t(kRecordStart + kRecordSeconds),
                     static_cast<DownloadPosCallback>(nullptr), &CallbackRecorder::OnStream,
                     static_cast<void *>(&rec), int32_t(0), int32_t(0));
  };
  auto stop = [&](int32_t h) {
    if (live)
      KVAR_CALL(m_lib, Kvar_StopRealPlay, h, quick, int32_t(0));
    else
      KVAR_CALL(m_lib, Kvar_StopPlayback, h, int32_t(0), int32_t(0));
  };

  stalled->setMisbehaviour(simdev::Misbehaviour::Stall);
  std::atomic<bool> slowReturned{false};
  // The launch policy forces a thread of its own. A deferred call would not run until get(), and
  // the two starts would never overlap.
  auto slowStart = std::async(std::launch::async, [&] {
    const int32_t h = start(slow);
    slowReturned.store(true);
    return h;
  });
  // Waits until the stalled device has really received the opening. Starting the quick one earlier
  // would prove nothing, as the slow one might not be waiting yet.
  const bool held = WaitFor([&] { return stalled->heldCount() > 0; });
  const int32_t h = start(quick);
  // Read at once after the quick start returns: still false means that the quick start did not
  // have to wait for the slow one.
  const bool overtook = !slowReturned.load();
  // The simulator is shared with the other tests, so the device goes back to normal before
  // anything can end this one.
  stalled->setMisbehaviour(simdev::Misbehaviour::None);
  // Everything is stopped before any verdict: a stream left running would
  // call into this frame after it is gone.
  if (h) stop(h);
  const int32_t slowHandle = slowStart.get();  // fails at the end of its wait
  if (slowHandle) stop(slowHandle);
  KVAR_CALL(m_lib, Kvar_Logout, slow);
  KVAR_CALL(m_lib, Kvar_Logout, quick);
  QVERIFY(held);
  QVERIFY(h != 0);
  QVERIFY(overtook);
  // The opening was never answered, so the slow start has to end with handle 0, even though the
  // device was set back to normal meanwhile.
  QCOMPARE(slowHandle, 0);
}

// Runs the tests under a QCoreApplication, so no display is needed. The generated moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstModelbridgeSim)
#include "tst_modelbridge_sim.moc"
