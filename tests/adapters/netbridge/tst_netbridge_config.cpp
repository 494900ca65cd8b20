// Configuration reads and writes of the Netbridge adapter against simulated
// devices whose configuration blocks the test seeds through raw writes.
#include <arpa/inet.h>

#include <QtTest>
#include <cstring>
#include <map>
#include <vector>

#include "netbridgeharness.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Byte i is (7i + 13 seed + 1) modulo 256. With seed 146 it starts 107, 114, 121; with seed 147 it
// starts 120. Since 7 is odd, 256 bytes in a row are all different, so shifted data and data from
// another seed do not compare equal.
Bytes pattern(size_t size, int seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t((i * 7 + size_t(seed) * 13 + 1) & 0xFF);
  return b;
}

// Copying the bytes works at offsets that are not aligned for an int. The value is stored in the
// host's byte order, and the caller must leave four bytes of room at `at`.
void put32(Bytes *b, size_t at, int32_t v) { memcpy(b->data() + at, &v, 4); }
int32_t get32(const Bytes &b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

int64_t utc(const char *text) {
  int64_t t = 0;
  simdev::parseDateTime(text, &t);
  return t;
}

// Columns of the copied-code tables: the code and channel asked, the
// vendor command and channel, the vendor block's size and its place in the
// engine's record.
void addCopiedColumns() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("vendorChannel");
  QTest::addColumn<int>("bytes");
  // This is not 0 when one channel is asked from a record that has room for all: channel 3 of code
  // 43 sits at 3 * 60 = 180.
  QTest::addColumn<int>("at");
  QTest::addColumn<int>("recordSize");
}

// Offsets count from the start of the channel's own entry or block, so one list serves any
// channel.
typedef QList<QPair<int, int>> ByteChecks;  // (offset, byte)

// The schedule fields a read finds in a channel's vendor block, and where
// they land in the channel's engine entry.
void seedScheduleFields(Bytes *b, size_t at) {
  (*b)[at + 4] = 1;
  (*b)[at + 0] = 1;
  // A vendor day is 72 bytes, six sections of 12, after a 12-byte head. This section begins at 12
  // + 144 + 36 = 192: an int that switches it on, then six bytes of time.
  put32(b, at + 12 + 72 * 2 + 12 * 3, 5);  // day 2, section 3 on
  // From 08:30:00 to 17:45:00, each as hour, minute and second.
  const uint8_t times[6] = {8, 30, 0, 17, 45, 0};
  memcpy(b->data() + at + 12 + 72 * 2 + 12 * 3 + 4, times, 6);
  // Bits 0 and 31 are set. In the engine's entry a mask becomes one byte per bit, 2 for set and 1
  // for clear, so bytes 1187 and 1218 must be 2 and byte 1188 must be 1.
  put32(b, at + 532, int32_t(0x80000001u));
  // The mask 2 has only bit 1 set, so of bytes 1225 and 1226 in the entry the second is the one
  // that reads 2.
  put32(b, at + 516, 2);
  // The mask 4 is output 2 of row 5. The rows of the engine's matrix are 32 bytes each, so it
  // lands at 1340 + 5 * 32 + 2.
  put32(b, at + 536 + 4 * 5, 4);  // the first kind's link mask of row 5
}

// An alarm block also holds the link matrix: row 5 links output 2 (2), the
// others not (1); blocks of the other kinds leave it 0.
ByteChecks readChecks(bool alarm, bool matrix) {
  // The engine's sections are 28 bytes, an on flag followed by six ints, with six to a day from
  // offset 8. Day 2, section 3 is at 8 + 2 * 168 + 3 * 28 = 428, its start hour at 432 and its end
  // hour at 444. Bytes 4 and 5 of the entry come from bytes 4 and 0 of the vendor block.
  ByteChecks c{{4, 1},    {5, 1},    {428, 1},  {432, 8},  {436, 30}, {444, 17},
               {448, 45}, {1187, 2}, {1188, 1}, {1218, 2}, {1225, 1}, {1226, 2}};
  // Only the longer alarm entry has the matrix, which starts at 1340, exactly where the shorter
  // entry of code 61 ends.
  if (alarm)
    c << qMakePair(1340 + 160 + 2, matrix ? 2 : 0) << qMakePair(1340 + 160 + 3, matrix ? 1 : 0);
  return c;
}

// What a write sets in a channel's engine entry, and where it lands in the
// vendor block.
void fillScheduleEntry(Bytes *b, size_t at) {
  (*b)[at + 4] = 3;
  (*b)[at + 1156] = 1;  // day 6, section 5 on
  // Six different values, 01:02:03 to 23:59:58, so that swapped parts would be noticed.
  const int32_t times[6] = {1, 2, 3, 23, 59, 58};
  // Each int of the entry becomes a single byte in the vendor block, at 508 to 513.
  for (int k = 0; k < 6; ++k) put32(b, at + 1160 + 4 * size_t(k), times[k]);
  // With all 32 bytes at 2, every bit of the vendor mask at 528 must be set, which the checks see
  // as 0xFF in its first and last byte.
  memset(b->data() + at + 1265, 2, 32);
  // The value 1 means not linked, so these 32 bytes must give an empty mask, not a full one.
  memset(b->data() + at + 1298, 1, 32);
  (*b)[at + 1340 + 31] = 2;  // matrix row 0, output 31
}

ByteChecks writeChecks(bool matrix) {
  // Day 6, section 5 of the vendor block is at 12 + 6 * 72 + 5 * 12 = 504. Byte 0 is expected to
  // be 0 because the entry leaves its byte 5 at zero.
  ByteChecks c{{4, 3},    {0, 0},    {504, 1},  {508, 1},    {509, 2},    {510, 3},
               {511, 23}, {512, 59}, {513, 58}, {528, 0xFF}, {531, 0xFF}, {524, 0}};
  // Output 31 is bit 31 of the first row's mask at 536; in little-endian order that is the top bit
  // of byte 539, hence 0x80.
  c.append({539, matrix ? 0x80 : 0});
  return c;
}

}  // namespace

// Most tests have the same shape: seed() puts a vendor block into a simulated device as it stands,
// a converted read or write goes through the adapter, and stored() shows what the device then
// holds. Devices and logins are shared by the whole run and keep what was written, so a test seeds
// the blocks it depends on.
class TstNetbridgeConfig : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void copiedCodesReadTheVendorBlock_data();
  void copiedCodesReadTheVendorBlock();
  void copiedCodesWriteAndReadBack_data();
  void copiedCodesWriteAndReadBack();
  void channelNamesComeThroughGbk();
  void talkFormatNeedsNoDevice();
  void deviceSummary();
  void featureSliceAndDedicatedReads();
  void networkReadAndEngineWrite();
  void channelSetupWriteConvertsNames();
  void decoderToursFollowTheBuildDate_data();
  void decoderToursFollowTheBuildDate();
  void decoderTourSettingsSurviveAWriteAndRead_data();
  void decoderTourSettingsSurviveAWriteAndRead();
  void channelSetupSizeFollowsTheBuildDate_data();
  void channelSetupSizeFollowsTheBuildDate();
  void scheduleCodes_data();
  void scheduleCodes();
  void oneChannelWriteShowsInAllChannels();
  void unlistedCodesAnswerFalse_data();
  void unlistedCodesAnswerFalse();
  void smallRecordsAreRefused();
  void capabilitiesOfTheDeviceAndItsNetwork();
  void systemTextsComeThroughGbk();
  void serviceWritesConvertTheirTexts_data();
  void serviceWritesConvertTheirTexts();
  void deviceListReadsBothPagesAndWritesTheFirst();

 private:
  bool seed(const std::string &dev, int command, int channel, const Bytes &block);
  Bytes stored(const std::string &dev, int command, int channel) {
    return m_h.device(dev).configBlock(command, channel);
  }
  NetbridgeHarness m_h;
  // The logins by device name. Looking up a name that is not there adds it with handle 0, so names
  // must match those of initTestCase.
  std::map<std::string, int32_t> m_login;
};

void TstNetbridgeConfig::initTestCase() {
  simdev::World w = SmallWorld();
  // The device names are their build dates, in two pairs that lie on either side of a layout
  // change: 2016-12-21 for the decoder tours and 2017-10-11 for the channel setup. The second pair
  // is only one second apart, so the exact limit is tested.
  const std::pair<const char *, const char *> devices[] = {{"d20161220", "2016-12-20 08:00:00"},
                                                           {"d20161221", "2016-12-21 08:00:00"},
                                                           {"d20171010", "2017-10-10 23:59:59"},
                                                           {"d20171011", "2017-10-11 00:00:00"}};
  for (const auto &d : devices) {
    simdev::DeviceDef def = NetbridgeDevice(d.first, 4);
    def.buildTime = utc(d.second);
    def.firmware = "V9.8.7";
    w.devices.push_back(def);
  }
  // A camera reached by P2P as well, without audio or alarm outputs.
  simdev::DeviceDef camera = NetbridgeDevice("camera", 1);
  camera.type = "IPC";
  // These settings are what makes the camera's capability record differ from that of the
  // recorders.
  camera.audioChannels = 0;
  camera.alarmOutputs = 0;
  camera.p2pId = "NBCAM0001";
  w.devices.push_back(camera);
  QString error;
  QVERIFY2(m_h.start(w, &error), qPrintable(error));
  // The library is initialised once, ahead of the logins that need it.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_InitSDK, int32_t(7)));
  for (const auto &d : devices) {
    m_login[d.first] = m_h.login(d.first);
    // Handle 0 means that the login failed.
    QVERIFY(m_login[d.first] != 0);
  }
  m_login["camera"] = m_h.login("camera");
  QVERIFY(m_login["camera"] != 0);
}

void TstNetbridgeConfig::cleanupTestCase() {
  // The logouts come while the devices still run, before the world is stopped.
  for (const auto &l : m_login) KVAR_CALL(m_h.lib(), Kvar_Logout, l.second);
  m_h.stop();
}

// The last argument, true, makes this a raw write: command and channel are the vendor's own and
// the block goes through unconverted. The converted calls in the tests pass false there.
bool TstNetbridgeConfig::seed(const std::string &dev, int command, int channel,
                              const Bytes &block) {
  // The call takes a pointer to non-const data, so it gets a copy and the caller's block stays
  // usable for comparisons.
  Bytes copy = block;
  return KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(command), int32_t(channel),
                   static_cast<void *>(copy.data()), int32_t(copy.size()), true);
}

// Codes whose record is the vendor block: the block seeded under (command,
// vendor channel) appears at `at` of the record.
void TstNetbridgeConfig::copiedCodesReadTheVendorBlock_data() {
  addCopiedColumns();
  // The engine asks for channel 3, yet the vendor is asked for channel -1, and the whole block
  // comes back at offset 0.
  QTest::newRow("5 decoder division") << 5 << 3 << 107 << -1 << 2624 << 0 << 2624;
  QTest::newRow("7") << 7 << 0 << 92 << 0 << 520 << 0 << 520;
  QTest::newRow("43 all") << 43 << -1 << 21 << -1 << 1920 << 0 << 1920;
  // The record for all channels is 32 * 60 = 1920 bytes. A read of channel 3 fills only its own 60
  // bytes at 180 and still needs the full record.
  QTest::newRow("43 one") << 43 << 3 << 21 << 3 << 60 << 180 << 1920;
  QTest::newRow("44 all") << 44 << -1 << 83 << -1 << 1920 << 0 << 1920;
  QTest::newRow("45") << 45 << -1 << 11 << -1 << 3204 << 0 << 3204;
  QTest::newRow("46") << 46 << -1 << 84 << -1 << 3204 << 0 << 3204;
  QTest::newRow("47") << 47 << -1 << 18 << -1 << 192 << 0 << 192;
  QTest::newRow("50 all") << 50 << -1 << 19 << -1 << 12672 << 0 << 12672;
  // Channel 2 begins at 2 * 396 = 792 of a record of 32 * 396 bytes.
  QTest::newRow("50 one") << 50 << 2 << 19 << 2 << 396 << 792 << 12672;
  QTest::newRow("53") << 53 << -1 << 93 << -1 << 1028 << 0 << 1028;
  QTest::newRow("54") << 54 << 0 << 9 << 0 << 252 << 0 << 252;
  QTest::newRow("55") << 55 << -1 << 88 << -1 << 48 << 0 << 48;
  QTest::newRow("63") << 63 << -1 << 89 << -1 << 4220 << 0 << 4220;
  QTest::newRow("101 all") << 101 << -1 << 23 << -1 << 87040 << 0 << 87040;
  // Unlike codes 43 and 50, a single channel of this code lands at the start of the record, not at
  // its place among the others.
  QTest::newRow("101 one") << 101 << 1 << 23 << 1 << 1360 << 0 << 1360;
  // Engine code, vendor command and size. These are asked with channel 5 but must be fetched with
  // vendor channel -1, so the channel the engine gives has no effect on them.
  const int table[][3] = {{111, 36, 516},  {112, 15, 324}, {113, 38, 1680}, {114, 39, 524},
                          {115, 57, 1720}, {116, 65, 16},  {117, 60, 208},  {119, 66, 284},
                          {120, 67, 1404}, {121, 41, 216}, {122, 42, 212},  {123, 40, 208},
                          {124, 73, 412},  {125, 44, 472}, {126, 69, 1380}, {127, 74, 68},
                          {128, 81, 124},  {129, 82, 68}};
  for (const auto &t : table)
    QTest::newRow(qPrintable(QString::number(t[0])))
        << t[0] << 5 << t[1] << -1 << t[2] << 0 << t[2];
  QTest::newRow("138") << 138 << -1 << 34 << -1 << 2504 << 0 << 2504;
  QTest::newRow("141") << 141 << -1 << 115 << -1 << 324 << 0 << 324;
  QTest::newRow("142") << 142 << -1 << 114 << -1 << 4 << 0 << 4;
  QTest::newRow("143") << 143 << -1 << 116 << -1 << 2052 << 0 << 2052;
  QTest::newRow("145") << 145 << -1 << 111 << -1 << 288 << 0 << 288;
}

void TstNetbridgeConfig::copiedCodesReadTheVendorBlock() {
  QFETCH(int, code);
  QFETCH(int, channel);
  QFETCH(int, command);
  QFETCH(int, vendorChannel);
  QFETCH(int, bytes);
  QFETCH(int, at);
  QFETCH(int, recordSize);
  const Bytes block = pattern(size_t(bytes), code);
  // The block goes in under the vendor's numbers and is read back under the engine's, which ties
  // the two numberings together.
  QVERIFY(seed("d20171011", command, vendorChannel, block));
  // The 16 extra bytes are a guard that the adapter is not told about.
  Bytes record(size_t(recordSize) + 16, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171011"], int32_t(code),
                    int32_t(channel), int32_t(recordSize), static_cast<void *>(record.data()),
                    int32_t(0), int32_t(0), false));
  QCOMPARE(Bytes(record.begin() + at, record.begin() + at + bytes), block);
  QCOMPARE(int(record[size_t(recordSize)]), 0xEE);  // nothing written past the record
}

void TstNetbridgeConfig::copiedCodesWriteAndReadBack_data() {
  addCopiedColumns();
  QTest::newRow("5 decoder division") << 5 << -1 << 107 << -1 << 2624 << 0 << 2624;
  // A write of one channel takes its 60 bytes from 4 * 60 = 240 of the full record, the place
  // where a read would put them.
  QTest::newRow("43 one") << 43 << 4 << 21 << 4 << 60 << 240 << 1920;
  QTest::newRow("44 all") << 44 << -1 << 83 << -1 << 1920 << 0 << 1920;
  QTest::newRow("50 one") << 50 << 1 << 19 << 1 << 396 << 396 << 12672;
  QTest::newRow("63") << 63 << -1 << 89 << -1 << 4220 << 0 << 4220;
  QTest::newRow("101 all") << 101 << -1 << 23 << -1 << 87040 << 0 << 87040;
  QTest::newRow("111") << 111 << 0 << 36 << -1 << 516 << 0 << 516;
  QTest::newRow("129") << 129 << 0 << 82 << -1 << 68 << 0 << 68;
  QTest::newRow("141") << 141 << -1 << 115 << -1 << 324 << 0 << 324;
}

void TstNetbridgeConfig::copiedCodesWriteAndReadBack() {
  QFETCH(int, code);
  QFETCH(int, channel);
  QFETCH(int, command);
  QFETCH(int, vendorChannel);
  QFETCH(int, bytes);
  QFETCH(int, at);
  QFETCH(int, recordSize);
  // The whole record is filled, not only the part to be sent, so bytes taken from a wrong offset
  // would differ.
  Bytes record = pattern(size_t(recordSize), code + 1000);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login["d20171010"], int32_t(code),
                    int32_t(channel), static_cast<void *>(record.data()), int32_t(recordSize),
                    false));
  // The stored block must be exactly the slice at `at`, in size as well as content.
  QCOMPARE(stored("d20171010", command, vendorChannel),
           Bytes(record.begin() + at, record.begin() + at + bytes));
  Bytes back(size_t(recordSize), 0);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171010"], int32_t(code),
                    int32_t(channel), int32_t(recordSize), static_cast<void *>(back.data()),
                    int32_t(0), int32_t(0), false));
  // Only the slice is compared, since a read of one channel does not have to fill the rest of the
  // record.
  QCOMPARE(Bytes(back.begin() + at, back.begin() + at + bytes),
           Bytes(record.begin() + at, record.begin() + at + bytes));
}

void TstNetbridgeConfig::channelNamesComeThroughGbk() {
  Bytes names(2048, 0);
  memcpy(names.data(), "\xC7\xB0\xC3\xC5", 4);  // "前门" in GBK
  memcpy(names.data() + 64, "Gate", 4);
  // The third name fills its 64 bytes completely.
  memset(names.data() + 128, 'x', 64);  // no terminator
  QVERIFY(seed("d20161221", 31, -1, names));
  QD_CHANNELNAME_CFG cfg;
  // The filler is not zero, so the terminators found below must have been written by the adapter.
  memset(&cfg, 0x11, sizeof cfg);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20161221"], int32_t(1), int32_t(-1),
                    int32_t(sizeof cfg), static_cast<void *>(&cfg), int32_t(0), int32_t(0), false));
  for (int i = 0; i < 32; ++i) QCOMPARE(cfg.entries[i].channel, i);
  QCOMPARE(QString::fromUtf8(cfg.entries[0].name), QString::fromUtf8("前门"));
  QCOMPARE(QByteArray(cfg.entries[1].name), QByteArray("Gate"));
  // All 64 characters survive and the text still ends there, so the engine's field has room for a
  // terminator after them.
  QCOMPARE(QByteArray(cfg.entries[2].name), QByteArray(64, 'x'));
  QCOMPARE(QByteArray(cfg.entries[3].name), QByteArray());
}

void TstNetbridgeConfig::talkFormatNeedsNoDevice() {
  TalkAudioFormat f;
  memset(&f, 0, sizeof f);
  // Login 0 is no device at all; the answer comes from the adapter itself.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, int32_t(0), int32_t(2), int32_t(0),
                    int32_t(sizeof f), static_cast<void *>(&f), int32_t(0), int32_t(0), false));
  QCOMPARE(f.format, 1);
  QCOMPARE(f.captureArg2, 2);
  QCOMPARE(f.captureArg3, 16);
  QCOMPARE(f.sampleRate, 8000);
}

void TstNetbridgeConfig::deviceSummary() {
  // The texts are read up to their terminator, and with this filler each terminator has to come
  // from the adapter.
  Bytes s(576, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171011"], int32_t(31), int32_t(0),
                    int32_t(s.size()), static_cast<void *>(s.data()), int32_t(0), int32_t(0),
                    false));
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.data())), QByteArray("DVR"));
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.data() + 272)), QByteArray("V9.8.7"));
  // The device's build time appears as text, in the form in which initTestCase gave it.
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(s.data() + 528)),
           QByteArray("2017-10-11 00:00:00"));
  // Four ints close the record, from 560 up to its end at 576.
  QCOMPARE(get32(s, 560), 4);
  QCOMPARE(get32(s, 564), 1);
  QCOMPARE(get32(s, 568), 4);
  QCOMPARE(get32(s, 572), 0);
}

void TstNetbridgeConfig::featureSliceAndDedicatedReads() {
  const Bytes features = pattern(252, 48);
  QVERIFY(seed("d20161220", 9, 0, features));
  Bytes slice(128, 0);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20161220"], int32_t(48), int32_t(0),
                    int32_t(128), static_cast<void *>(slice.data()), int32_t(0), int32_t(0),
                    false));
  // Code 48 is a window into the 252-byte feature block: 128 bytes from offset 64.
  QCOMPARE(slice, Bytes(features.begin() + 64, features.begin() + 192));
  // Code 32 is read only when a size is given.
  Bytes list(20484, 0);
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20161220"], int32_t(32), int32_t(0),
                     int32_t(0), static_cast<void *>(list.data()), int32_t(0), int32_t(0), false));
}

void TstNetbridgeConfig::networkReadAndEngineWrite() {
  const std::string dev = "d20161220";
  Bytes net(144, 0);
  // inet_addr gives the address in network order, which is how the vendor block holds it; the
  // engine's record has dotted text instead.
  put32(&net, 0, int32_t(inet_addr("192.168.1.64")));
  put32(&net, 4, int32_t(inet_addr("255.255.255.0")));
  put32(&net, 8, int32_t(inet_addr("192.168.1.1")));
  memcpy(net.data() + 12, "00:11:22:33:44:55", 17);
  put32(&net, 44, 6001);
  put32(&net, 48, 96);
  put32(&net, 52, 100);
  QVERIFY(seed(dev, 20, -1, net));
  // The read below is checked against three vendor blocks, commands 20, 9 and 37, so all three are
  // seeded before it.
  Bytes features(252, 0);
  put32(&features, 4, 1);
  QVERIFY(seed(dev, 9, -1, features));
  Bytes extra(144, 0);
  // The extra block is two entries of 72 bytes, and the first int of each is set.
  put32(&extra, 0, 1);
  put32(&extra, 72, 1);
  QVERIFY(seed(dev, 37, -1, extra));

  QD_NET_CONFIGURE c;
  memset(&c, 0xEE, sizeof c);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(41), int32_t(0),
                    int32_t(sizeof c), static_cast<void *>(&c), int32_t(0), int32_t(0), false));
  QCOMPARE(QByteArray(c.address), QByteArray("192.168.1.64"));
  QCOMPARE(QByteArray(c.mask), QByteArray("255.255.255.0"));
  QCOMPARE(QByteArray(c.gateway), QByteArray("192.168.1.1"));
  QCOMPARE(QByteArray(c.mac), QByteArray("00:11:22:33:44:55"));
  QCOMPARE(c.port, 6001);
  QCOMPARE(c.value96, 96);
  QCOMPARE(c.value100, 100);
  QCOMPARE(c.value104, 1);
  QCOMPARE(QByteArray(reinterpret_cast<char *>(c.flags), 4), QByteArray("\x01\x00\x01\x00", 4));

  // The engine writes with flag 1: address, mask, gateway and port only.
  strcpy(c.address, "10.0.0.9");
  // The MAC address and the flag are changed only to show that this kind of write ignores them.
  strcpy(c.mac, "ff:ff:ff:ff:ff:ff");
  c.port = 7001;
  c.flags[1] = 1;
  // Where other writes pass the size of the record, this one passes 1.
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(41), int32_t(0),
                    static_cast<void *>(&c), int32_t(1), false));
  const Bytes after = stored(dev, 20, -1);
  QCOMPARE(get32(after, 0), int32_t(inet_addr("10.0.0.9")));
  QCOMPARE(get32(after, 44), 7001);
  // The old MAC address is still there although the record held another.
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(after.data() + 12)),
           QByteArray("00:11:22:33:44:55"));
  // The block behind the flags is byte for byte what was seeded.
  QCOMPARE(stored(dev, 37, -1), extra);
}

void TstNetbridgeConfig::channelSetupWriteConvertsNames() {
  const std::string dev = "d20171010";
  Bytes entries(32 * 168, 0);
  // Each engine entry is 168 bytes, beginning with the name in UTF-8.
  strcpy(reinterpret_cast<char *>(entries.data() + 2 * 168), "前门");
  // The settings of an entry start at 36, so 36 there is byte 0 of the vendor's block, and 68 is
  // byte 32.
  put32(&entries, 2 * 168 + 36, 77);  // first block, first int
  entries[2 * 168 + 68] = 1;          // first flag byte
  // One engine record is split over two vendor tables, settings under command 30 and names under
  // command 31. Both start out cleared, so what is found later came from this write.
  QVERIFY(seed(dev, 30, -1, Bytes(32 * 348, 0)));
  QVERIFY(seed(dev, 31, -1, Bytes(2048, 0)));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(42), int32_t(2),
                    static_cast<void *>(entries.data()), int32_t(entries.size()), false));
  const Bytes names = stored(dev, 31, -1);
  // Names are 64 bytes apart, so channel 2 is at 128. The six UTF-8 bytes have become four in GBK.
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(names.data() + 128)),
           QByteArray("\xC7\xB0\xC3\xC5"));
  const Bytes blocks = stored(dev, 30, -1);
  // The vendor's settings blocks are 348 bytes apart, against 168 for the engine's entries.
  QCOMPARE(get32(blocks, 2 * 348), 77);
  QCOMPARE(int(blocks[2 * 348 + 32]), 1);
  Bytes back(32 * 168, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(42), int32_t(2),
                    int32_t(back.size()), static_cast<void *>(back.data()), int32_t(2000),
                    int32_t(0), false));
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(back.data() + 2 * 168)),
           QByteArray("\xC7\xB0\xC3\xC5"));  // the device's text, as it stands
  // The channel number was 0 in the record written; the read fills it in.
  QCOMPARE(get32(back, 2 * 168 + 32), 2);
  QCOMPARE(get32(back, 2 * 168 + 36), 77);
  QCOMPARE(int(back[0]), 0xEE);  // other channels untouched
}

void TstNetbridgeConfig::decoderToursFollowTheBuildDate_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("channelBytes");
  QTest::addColumn<int>("entryBytes");
  QTest::addColumn<QList<int>>("offsets");  // user, password, address, name, port, type
  // The newer block has room for (2952 - 24) / 732 = 4 remote entries.
  QTest::newRow("built 2016-12-21")
      << "d20161221" << 106 << 2952 << 732 << QList<int>{1, 65, 129, 660, 648, 724};
  // The older block has room for (2296 - 24) / 284 = 8 shorter entries, with the same fields at
  // other offsets.
  QTest::newRow("built 2016-12-20")
      << "d20161220" << 79 << 2296 << 284 << QList<int>{1, 33, 65, 129, 168, 176};
}

void TstNetbridgeConfig::decoderToursFollowTheBuildDate() {
  QFETCH(QString, device);
  QFETCH(int, command);
  QFETCH(int, channelBytes);
  QFETCH(int, entryBytes);
  QFETCH(QList<int>, offsets);
  const std::string dev = device.toStdString();
  Bytes vendor(size_t(channelBytes) * 32, 0);
  // A channel other than 0 is used so that a wrong channel stride would be noticed.
  const size_t ch = 3, base = ch * size_t(channelBytes);
  put32(&vendor, base + 0, 10);
  put32(&vendor, base + 4, 11);
  put32(&vendor, base + 12, 12);
  put32(&vendor, base + 16, 13);
  put32(&vendor, base + 20, 2);  // two remote entries
  // The second remote entry follows the 24-byte head and one whole entry. In the newer layout this
  // is 3 * 2952 + 24 + 732 = 9612.
  const size_t e1 = base + 24 + size_t(entryBytes);
  vendor[e1] = 1;
  memcpy(vendor.data() + e1 + size_t(offsets[0]), "operator", 8);
  memcpy(vendor.data() + e1 + size_t(offsets[1]), "secret", 6);
  memcpy(vendor.data() + e1 + size_t(offsets[2]), "127.0.1.9", 9);
  memcpy(vendor.data() + e1 + size_t(offsets[3]), "lobby", 5);
  put32(&vendor, e1 + size_t(offsets[4]), 6009);
  put32(&vendor, e1 + size_t(offsets[5]), 2);  // vendor 2 is engine type 5
  QVERIFY(seed(dev, command, -1, vendor));

  // The record gives its own size as 678660 bytes, so it is kept on the heap.
  std::vector<uint8_t> raw(sizeof(DigiChTourCfg), 0);
  auto *cfg = reinterpret_cast<DigiChTourCfg *>(raw.data());
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(49), int32_t(-1),
                    int32_t(raw.size()), static_cast<void *>(cfg), int32_t(0), int32_t(0), false));
  QCOMPARE(cfg->size, 678660);
  const DigiChTour &t = cfg->tours[ch];
  QCOMPARE(t.value0, 10);
  QCOMPARE(t.value8, 11);
  QCOMPARE(t.value16, 12);
  QCOMPARE(t.value20, 13);
  QCOMPARE(t.remoteCount, 2);
  const DigiChRemoteChannel &r = t.remote[1];
  QCOMPARE(r.used, 1);
  QCOMPARE(QByteArray(r.user), QByteArray("operator"));
  QCOMPARE(QByteArray(r.password), QByteArray("secret"));
  QCOMPARE(QByteArray(r.address), QByteArray("127.0.1.9"));
  QCOMPARE(QByteArray(r.name), QByteArray("lobby"));
  QCOMPARE(r.port, 6009);
  // The type numbers differ on the two sides, and the adapter translates them when reading and
  // when writing.
  QCOMPARE(r.deviceType, 5);
  // Both rows are devices built in 2016; the build time starts with the year as an int.
  int32_t year = 0;
  memcpy(&year, t.buildTime, 4);
  QCOMPARE(year, 2016);

  // Written back for one channel: the same fields return, the type mapped back.
  DigiChTourCfg *edit = cfg;
  strcpy(edit->tours[ch].remote[1].name, "hall");
  edit->tours[ch].remote[1].deviceType = 1;
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(49), int32_t(ch),
                    static_cast<void *>(edit), int32_t(raw.size()), false));
  // Stored for a single channel, the block starts with that channel's head, so offsets from here
  // on have no channel base.
  const Bytes written = stored(dev, command, int(ch));
  QCOMPARE(int(written.size()), channelBytes);
  const size_t w1 = 24 + size_t(entryBytes);
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(written.data() + w1 + size_t(offsets[3]))),
           QByteArray("hall"));
  QCOMPARE(get32(written, w1 + size_t(offsets[5])), 1);
  // The port was not edited and must have made the round trip through the engine's record
  // unchanged.
  QCOMPARE(get32(written, w1 + size_t(offsets[4])), 6009);
}

void TstNetbridgeConfig::decoderTourSettingsSurviveAWriteAndRead_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("channelBytes");
  QTest::addColumn<int>("entryBytes");
  QTest::newRow("built 2016-12-21") << "d20161221" << 106 << 2952 << 732;
  QTest::newRow("built 2016-12-20") << "d20161220" << 79 << 2296 << 284;
}

// What the tour editor sets (stay time, decode policy, audio/video, and per
// remote channel stream, preset and transport) comes back on the next read,
// and vendor bytes no field covers stay as the device had them.
void TstNetbridgeConfig::decoderTourSettingsSurviveAWriteAndRead() {
  QFETCH(QString, device);
  QFETCH(int, command);
  QFETCH(int, channelBytes);
  QFETCH(int, entryBytes);
  const std::string dev = device.toStdString();
  const size_t ch = 2;
  // The filler is neither zero nor a likely setting, so vendor bytes that the adapter clears or
  // overwrites stand out at the end.
  Bytes vendor(size_t(channelBytes) * 32, 0xA5);
  // The count of remote entries must be a real number. Left as filler it would be a huge negative
  // int, so it is set to 2 in each of the 32 channels.
  for (size_t c = 0; c < 32; ++c) put32(&vendor, c * size_t(channelBytes) + 20, 2);
  QVERIFY(seed(dev, command, -1, vendor));

  std::vector<uint8_t> raw(sizeof(DigiChTourCfg), 0);
  auto *cfg = reinterpret_cast<DigiChTourCfg *>(raw.data());
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(49), int32_t(-1),
                    int32_t(raw.size()), static_cast<void *>(cfg), int32_t(0), int32_t(0), false));
  DigiChTour &t = cfg->tours[ch];
  t.value0 = 1;
  t.value8 = 1;
  t.stayTime = 86400;
  // A negative value shows that the sign is kept on the way out and back.
  t.decodePolicy = -2;
  t.audioVideo = 1;
  DigiChRemoteChannel &r = t.remote[1];
  r.used = 1;
  r.stream = 1;
  r.preset = 17;
  r.presetEnable = 1;
  r.transport = 1;
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(49), int32_t(ch),
                    static_cast<void *>(cfg), int32_t(raw.size()), false));

  // A fresh record makes sure that the values come from the device and not from the edited copy.
  std::vector<uint8_t> again(sizeof(DigiChTourCfg), 0);
  auto *back = reinterpret_cast<DigiChTourCfg *>(again.data());
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(49), int32_t(ch),
                    int32_t(again.size()), static_cast<void *>(back), int32_t(0), int32_t(0),
                    false));
  const DigiChTour &b = back->tours[ch];
  QCOMPARE(b.stayTime, 86400);
  QCOMPARE(b.decodePolicy, -2);
  QCOMPARE(b.audioVideo, 1);
  QCOMPARE(b.remote[1].stream, 1);
  QCOMPARE(b.remote[1].preset, 17);
  QCOMPARE(b.remote[1].presetEnable, 1);
  QCOMPARE(b.remote[1].transport, 1);
  QCOMPARE(b.remote[0].preset, int32_t(0xA5A5A5A5));  // the device's own, read as it is

  // Untouched vendor bytes: the second entry's bytes between the address
  // and the first int of the older layout's tail, or past it in the newer.
  const Bytes written = stored(dev, command, int(ch));
  QCOMPARE(int(written.size()), channelBytes);
  const size_t e1 = 24 + size_t(entryBytes);
  // Offsets within the entry: 193 is the end of the address field in the newer layout, and 284 is
  // the end of the whole entry in the older one.
  const size_t keptFrom = command == 106 ? 193 : 196, keptTo = command == 106 ? 632 : 284;
  for (size_t i = keptFrom; i < keptTo; ++i)
    QVERIFY2(written[e1 + i] == 0xA5, qPrintable(QString::number(i)));
}

void TstNetbridgeConfig::channelSetupSizeFollowsTheBuildDate_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<int>("bytes");
  QTest::newRow("built 2017-10-10") << "d20171010" << 268;
  QTest::newRow("built 2017-10-11") << "d20171011" << 332;
}

void TstNetbridgeConfig::channelSetupSizeFollowsTheBuildDate() {
  QFETCH(QString, device);
  QFETCH(int, bytes);
  const std::string dev = device.toStdString();
  // Both devices get the same 332 bytes, so only the build date can make the older one's read stop
  // at 268.
  const Bytes block = pattern(332, 118);
  QVERIFY(seed(dev, 59, -1, block));
  // The record is larger than either layout, which leaves filler right after the copied part to
  // show where the copy ended.
  Bytes record(400, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(118), int32_t(0),
                    int32_t(record.size()), static_cast<void *>(record.data()), int32_t(0),
                    int32_t(0), false));
  QCOMPARE(Bytes(record.begin(), record.begin() + bytes),
           Bytes(block.begin(), block.begin() + bytes));
  QCOMPARE(int(record[size_t(bytes)]), 0xEE);
}

// Codes 61 and 62: Vendril's per-channel schedule blocks and the engine's
// records, read and written, for one channel or all.
void TstNetbridgeConfig::scheduleCodes_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("value");  // the alarm kind read
  QTest::addColumn<bool>("write");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("blockBytes");
  QTest::addColumn<int>("probe");    // the channel whose entry is checked
  QTest::addColumn<int>("entryAt");  // its entry in the engine's record
  QTest::addColumn<QList<int>>("header");
  QTest::addColumn<ByteChecks>("expected");  // in the entry (read) or block (write)
  // The alarm record has a 16-byte head, then three areas of 32 entries with 2952 bytes each,
  // 283408 in all. Channel 6 of area 2 is at 16 + 70 * 2952 = 206656.
  auto alarmAt = [](int area, int ch) { return 16 + (area * 32 + ch) * 2952; };
  // The record of code 61 has an 8-byte head and 32 entries of 1340 bytes, 42888 in all, so
  // channel 7 is at 9388.
  QTest::newRow("read 61 all") << 61 << -1 << 0 << false << 27 << 1560 << 7 << 8 + 7 * 1340
                               << QList<int>{-1, 32} << readChecks(false, false);
  QTest::newRow("read 61 one") << 61 << 4 << 0 << false << 27 << 1560 << 4 << 8 + 4 * 1340
                               << QList<int>{4, 32} << readChecks(false, false);
  QTest::newRow("write 61 one") << 61 << 2 << 0 << true << 27 << 1560 << 2 << 8 + 2 * 1340
                                << QList<int>{2, 32} << writeChecks(false);
  QTest::newRow("write 61 all") << 61 << -1 << 0 << true << 27 << 1560 << 9 << 8 + 9 * 1340
                                << QList<int>{-1, 32} << writeChecks(false);
  QTest::newRow("read 62 kind 0 all") << 62 << -1 << 0 << false << 24 << 1688 << 5 << alarmAt(0, 5)
                                      << QList<int>{-1, 32, 0, 0} << readChecks(true, true);
  // Kind and area are not the same number: kind 1 is read with command 26 into area 2, and kind 2
  // with command 25 into area 1. The third int of the head holds the area.
  QTest::newRow("read 62 kind 1 one") << 62 << 6 << 1 << false << 26 << 1556 << 6 << alarmAt(2, 6)
                                      << QList<int>{6, 32, 2, 0} << readChecks(true, false);
  QTest::newRow("read 62 kind 2 all") << 62 << -1 << 2 << false << 25 << 1560 << 0 << alarmAt(1, 0)
                                      << QList<int>{-1, 32, 1, 0} << readChecks(true, false);
  QTest::newRow("write 62 kind 0 one") << 62 << 3 << 0 << true << 24 << 1688 << 3 << alarmAt(0, 3)
                                       << QList<int>{3, 32, 0, 0} << writeChecks(true);
  // For writes the value column stays 0. The kind is given by the area in the record's head.
  QTest::newRow("write 62 kind 1 all") << 62 << -1 << 0 << true << 26 << 1556 << 8 << alarmAt(2, 8)
                                       << QList<int>{-1, 32, 2, 0} << writeChecks(false);
  QTest::newRow("write 62 kind 2 one") << 62 << 1 << 0 << true << 25 << 1560 << 1 << alarmAt(1, 1)
                                       << QList<int>{1, 32, 1, 0} << writeChecks(false);
}

void TstNetbridgeConfig::scheduleCodes() {
  QFETCH(int, code);
  QFETCH(int, channel);
  QFETCH(int, value);
  QFETCH(bool, write);
  QFETCH(int, command);
  QFETCH(int, blockBytes);
  QFETCH(int, probe);
  QFETCH(int, entryAt);
  QFETCH(QList<int>, header);
  QFETCH(ByteChecks, expected);
  const std::string dev = "d20171011";
  const int vendorChannel = channel < 0 ? -1 : channel;
  // A block for all channels holds them one after the other, so channel 7 of 1560-byte blocks is
  // at 10920. A block for one channel starts at 0.
  const size_t blockAt = channel < 0 ? size_t(probe) * size_t(blockBytes) : 0;
  Bytes vendor(size_t(blockBytes) * (channel < 0 ? 32 : 1), 0);
  if (!write) seedScheduleFields(&vendor, blockAt);
  // A write row seeds zeros, which wipes what an earlier row left under the same command.
  QVERIFY(seed(dev, command, vendorChannel, vendor));
  const size_t recordSize = code == 61 ? 42888 : 283408;
  // For a write the fields not filled in go to the device as zeros, which the checks for 0 rely
  // on. For a read the filler shows what was not written.
  Bytes record(recordSize + 16, write ? 0 : 0xEE);
  if (!write) {
    QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(code), int32_t(channel),
                      int32_t(recordSize), static_cast<void *>(record.data()), int32_t(0),
                      int32_t(value), false));
    for (int i = 0; i < header.size(); ++i) QCOMPARE(get32(record, 4 * size_t(i)), header[i]);
    // Each entry starts with the number of its channel.
    QCOMPARE(get32(record, size_t(entryAt)), probe);
    for (const auto &c : expected) QCOMPARE(int(record[size_t(entryAt + c.first)]), c.second);
    QCOMPARE(int(record[recordSize]), 0xEE);  // nothing written past the record
    return;
  }
  // The head has to be in place before the call, as it names the channel and, for code 62, the
  // area.
  for (int i = 0; i < header.size(); ++i) put32(&record, 4 * size_t(i), header[i]);
  fillScheduleEntry(&record, size_t(entryAt));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(code), int32_t(channel),
                    static_cast<void *>(record.data()), int32_t(recordSize), false));
  const Bytes written = stored(dev, command, vendorChannel);
  QCOMPARE(written.size(), vendor.size());
  for (const auto &c : expected) QCOMPARE(int(written[blockAt + size_t(c.first)]), c.second);
}

// The device keeps one table: a channel's motion schedule written on its
// own is what a read of all channels then finds for that channel.
void TstNetbridgeConfig::oneChannelWriteShowsInAllChannels() {
  const std::string dev = "d20161220";
  // The whole table is cleared first, so channel 5 is known to be zero before channel 6 is
  // written.
  QVERIFY(seed(dev, 27, -1, Bytes(32 * 1560, 0)));
  Bytes record(42888, 0);
  put32(&record, 0, 6);
  put32(&record, 4, 32);
  fillScheduleEntry(&record, 8 + 6 * 1340);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(61), int32_t(6),
                    static_cast<void *>(record.data()), int32_t(record.size()), false));
  Bytes back(42888, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(61), int32_t(-1),
                    int32_t(back.size()), static_cast<void *>(back.data()), int32_t(0), int32_t(0),
                    false));
  const size_t e6 = 8 + 6 * 1340;
  QCOMPARE(int(back[e6 + 4]), 3);
  QCOMPARE(int(back[e6 + 1156]), 1);
  // The fourth of the six time ints is the end hour.
  QCOMPARE(get32(back, e6 + 1160 + 12), 23);
  QCOMPARE(int(back[e6 + 1265]), 2);
  QCOMPARE(int(back[e6 + 1298]), 1);
  // One entry back is channel 5, whose byte 4 would be 3 if the write had spilled over or gone to
  // every channel.
  QCOMPARE(int(back[e6 - 1340 + 4]), 0);  // channel 5 unchanged
}

void TstNetbridgeConfig::unlistedCodesAnswerFalse_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<bool>("write");
  QTest::addColumn<int>("value");
  QTest::newRow("read 6") << 6 << false << 0;
  QTest::newRow("read 51") << 51 << false << 0;
  QTest::newRow("read 200") << 200 << false << 0;
  // Code 62 itself can be read, but only for kinds 0 to 2.
  QTest::newRow("read 62 kind 3") << 62 << false << 3;
  // Being readable does not make a code writable: 1, 7, 31 and 120 are read by other tests here
  // and must still refuse a write.
  QTest::newRow("write 1") << 1 << true << 0;
  QTest::newRow("write 6") << 6 << true << 0;
  QTest::newRow("write 7") << 7 << true << 0;
  QTest::newRow("write 31") << 31 << true << 0;
  QTest::newRow("write 51") << 51 << true << 0;
  QTest::newRow("write 120") << 120 << true << 0;
}

void TstNetbridgeConfig::unlistedCodesAnswerFalse() {
  QFETCH(int, code);
  QFETCH(bool, write);
  QFETCH(int, value);
  // With this much room and a valid login, neither size nor handle can be the reason for a
  // refusal.
  Bytes buffer(283408, 0);  // room for the largest record
  const int32_t login = m_login["d20161221"];
  if (write)
    QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, login, int32_t(code), int32_t(0),
                       static_cast<void *>(buffer.data()), int32_t(buffer.size()), false));
  else
    QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, login, int32_t(code), int32_t(0),
                       int32_t(buffer.size()), static_cast<void *>(buffer.data()), int32_t(0),
                       int32_t(value), false));
}

void TstNetbridgeConfig::smallRecordsAreRefused() {
  Bytes small(100, 0xEE);
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20161221"], int32_t(101), int32_t(-1),
                     int32_t(small.size()), static_cast<void *>(small.data()), int32_t(0),
                     int32_t(0), false));
  // A record of 87040 bytes does not fit in 100. The read must fail before it writes anything, not
  // fill what room there is.
  QCOMPARE(small, Bytes(100, 0xEE));
}

// Code 110: channel 0 the device's capabilities from its information and
// feature block, channel 2 its network's from the feature block and the
// extra network entries; other channels have no record.
void TstNetbridgeConfig::capabilitiesOfTheDeviceAndItsNetwork() {
  Bytes device(20, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171011"], int32_t(110), int32_t(0),
                    int32_t(device.size()), static_cast<void *>(device.data()), int32_t(0),
                    int32_t(0), false));
  // Four analog channels, no IP ones, audio, alarm inputs and outputs, PTZ
  // and talk; no P2P.
  QCOMPARE(device, Bytes({1, 0, 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["camera"], int32_t(110), int32_t(0),
                    int32_t(device.size()), static_cast<void *>(device.data()), int32_t(0),
                    int32_t(0), false));
  // Compared with the recorder, bytes 2, 4 and 7 have dropped to 0 and byte 9 has become 1, in
  // line with a camera that has no audio or alarm outputs but can be reached by P2P.
  QCOMPARE(device, Bytes({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

  Bytes network(8, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["camera"], int32_t(110), int32_t(2),
                    int32_t(network.size()), static_cast<void *>(network.data()), int32_t(0),
                    int32_t(0), false));
  // Before the feature and extra blocks are seeded, byte 5 is the only one set. This check must
  // therefore stay ahead of the seeding below.
  QCOMPARE(network, Bytes({0, 0, 0, 0, 0, 1, 0, 0}));
  // Extra network entries 0 and 2 in use, and a wireless device.
  Bytes features(252, 0);
  put32(&features, 4, 1);
  put32(&features, 20, 1);
  put32(&features, 24, 1);
  QVERIFY(seed("camera", 9, -1, features));
  Bytes extra(144, 0);
  put32(&extra, 0, 1);
  put32(&extra, 72, 1);
  QVERIFY(seed("camera", 37, -1, extra));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["camera"], int32_t(110), int32_t(2),
                    int32_t(network.size()), static_cast<void *>(network.data()), int32_t(0),
                    int32_t(0), false));
  // The seeded blocks add bytes 0, 1, 3 and 6 to the one that was already set.
  QCOMPARE(network, Bytes({1, 1, 0, 1, 0, 1, 1, 0}));

  Bytes other(20, 0xEE);
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["camera"], int32_t(110), int32_t(1),
                     int32_t(other.size()), static_cast<void *>(other.data()), int32_t(0),
                     int32_t(0), false));
  // The channel is right here, but the size is one byte short of the 20-byte record.
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["camera"], int32_t(110), int32_t(0),
                     int32_t(19), static_cast<void *>(other.data()), int32_t(0), int32_t(0),
                     false));
  // One buffer serves both refused reads, and neither may have touched it.
  QCOMPARE(other, Bytes(20, 0xEE));
}

// Code 130: the system block with its five texts in UTF-8; the device
// builds it from its definition until it is written.
void TstNetbridgeConfig::systemTextsComeThroughGbk() {
  const size_t size = 466708;
  Bytes record(size, 0xEE);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171010"], int32_t(130), int32_t(0),
                    int32_t(size), static_cast<void *>(record.data()), int32_t(0), int32_t(0),
                    false));
  auto text = [&](size_t at) {
    return QString::fromUtf8(reinterpret_cast<const char *>(&record[at]));
  };
  // These texts come from the device's definition. They hold only as long as nothing has written
  // command 1 to this device, so this read must come before the seed below.
  QCOMPARE(text(0), QString("d20171010"));
  QCOMPARE(text(192), QString("NB-TEST"));
  QCOMPARE(text(256), QString("d20171010-serial"));

  Bytes block = pattern(size, 130);
  // Five text fields of 64 bytes each open the block, two of them in Chinese as GBK bytes.
  const char *gbk[5] = {"\xC7\xB0\xC3\xC5", "Yard", "", "\xB2\xD6\xBF\xE2", "S-1"};  // 前门, 仓库
  for (int i = 0; i < 5; ++i) {
    memset(block.data() + 64 * i, 0, 64);
    memcpy(block.data() + 64 * i, gbk[i], strlen(gbk[i]));
  }
  // This replaces the empty third text, so it has to come after the loop that clears the fields.
  memset(block.data() + 64 * 2, 'x', 64);  // no terminator: cut to the field
  QVERIFY(seed("d20171010", 1, -1, block));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login["d20171010"], int32_t(130), int32_t(0),
                    int32_t(size), static_cast<void *>(record.data()), int32_t(0), int32_t(0),
                    false));
  QCOMPARE(text(0), QString::fromUtf8("前门"));
  QCOMPARE(text(64), QString("Yard"));
  // Here the converted text must fit in the same 64 bytes with its terminator, so the last
  // character is lost. The names of code 1 keep all 64.
  QCOMPARE(text(128), QString(63, 'x'));
  QCOMPARE(text(192), QString::fromUtf8("仓库"));
  QCOMPARE(text(256), QString("S-1"));
  // Past the five texts, from 5 * 64 = 320 on, nothing is converted.
  QCOMPARE(Bytes(record.begin() + 320, record.end()), Bytes(block.begin() + 320, block.end()));
}

// Codes 131 to 136: each service block is written with its texts in the
// device's code page and the rest as it stands; a text that is not UTF-8
// writes nothing.
void TstNetbridgeConfig::serviceWritesConvertTheirTexts_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("texts");
  // The codes go up while most of the vendor commands go down, and the number of texts varies from
  // 2 to 4, so each pairing needs a row of its own.
  QTest::newRow("131") << 131 << 4 << 4240 << 3;
  QTest::newRow("132") << 132 << 3 << 4272 << 4;
  QTest::newRow("133") << 133 << 2 << 4240 << 3;
  QTest::newRow("134") << 134 << 7 << 4164 << 2;
  QTest::newRow("135") << 135 << 6 << 4196 << 3;
  QTest::newRow("136") << 136 << 5 << 4164 << 2;
}

void TstNetbridgeConfig::serviceWritesConvertTheirTexts() {
  QFETCH(int, code);
  QFETCH(int, command);
  QFETCH(int, size);
  QFETCH(int, texts);
  const std::string dev = "d20171011";
  Bytes record = pattern(size_t(size), code);
  for (int t = 0; t < texts; ++t) {
    memset(record.data() + 64 * t, 0, 64);
    // The number makes each text different, so texts stored in the wrong field would be noticed.
    const QByteArray utf8 = QString::fromUtf8("前门 %1").arg(t).toUtf8();
    memcpy(record.data() + 64 * t, utf8.constData(), size_t(utf8.size()));
  }
  // One byte less than the full size is refused.
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(code), int32_t(0),
                     static_cast<void *>(record.data()), int32_t(size - 1), false));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(code), int32_t(0),
                    static_cast<void *>(record.data()), int32_t(size), false));
  // The local variable hides the member function of the same name, hence the explicit this.
  const Bytes stored = this->stored(dev, command, -1);
  QCOMPARE(int(stored.size()), size);
  for (int t = 0; t < texts; ++t) {
    const QByteArray gbk = QByteArray("\xC7\xB0\xC3\xC5 ") + QByteArray::number(t);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(stored.data() + 64 * t)), gbk);
  }
  const size_t rest = size_t(64 * texts);
  // What follows the texts is binary and must not go through the text conversion.
  QCOMPARE(Bytes(stored.begin() + long(rest), stored.end()),
           Bytes(record.begin() + long(rest), record.end()));

  Bytes bad = record;
  // The byte 0xFF does not occur in valid UTF-8. Only the first text is spoilt, which is enough to
  // hold back the whole block.
  bad[0] = char(0xFF);  // not UTF-8
  bad[1] = 0;
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(code), int32_t(0),
                     static_cast<void *>(bad.data()), int32_t(size), false));
  // The device still has the block from the good write, with no part of the bad one.
  QCOMPARE(this->stored(dev, command, -1), stored);
}

// Code 146: two reads, the list's first page (command 111) and its next
// (command 112); a write changes the first page only.
void TstNetbridgeConfig::deviceListReadsBothPagesAndWritesTheFirst() {
  const std::string dev = "d20161221";
  // The pages start with different bytes, 107 and 120, so swapped or repeated pages cannot pass.
  const Bytes first = pattern(1464, 146), second = pattern(1464, 147);
  QVERIFY(seed(dev, 111, -1, first));
  QVERIFY(seed(dev, 112, -1, second));
  Bytes record(2928 + 16, 0xEE);
  // The size of one page is refused outright; the read does not fall back to returning just the
  // first.
  QVERIFY(!KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(146), int32_t(-1),
                     int32_t(1464), static_cast<void *>(record.data()), int32_t(0), int32_t(0),
                     false));
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_GetDevConfig, m_login[dev], int32_t(146), int32_t(-1),
                    int32_t(2928), static_cast<void *>(record.data()), int32_t(0), int32_t(0),
                    false));
  QCOMPARE(Bytes(record.begin(), record.begin() + 1464), first);
  QCOMPARE(Bytes(record.begin() + 1464, record.begin() + 2928), second);
  // The guard after the second page is still intact.
  QCOMPARE(int(record[2928]), 0xEE);

  Bytes changed = pattern(2928, 148);
  QVERIFY(KVAR_CALL(m_h.lib(), Kvar_SetDevConfig, m_login[dev], int32_t(146), int32_t(-1),
                    static_cast<void *>(changed.data()), int32_t(changed.size()), false));
  // A record of both pages is accepted, but only its first 1464 bytes are sent.
  QCOMPARE(stored(dev, 111, -1), Bytes(changed.begin(), changed.begin() + 1464));
  QCOMPARE(stored(dev, 112, -1), second);
}

QTEST_GUILESS_MAIN(TstNetbridgeConfig)
#include "tst_netbridge_config.moc"
