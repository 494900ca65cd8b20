// The Hcbridge translation tables: device kinds, the channel numbering of a
// hybrid recorder, alarm records, the PTZ command table and speed clamp,
// record types.
#include <QtTest>
#include <cstring>

#include "hcnetsdk.h"
#include "hcrules.h"

using namespace hcbridge;

// Holds the adapter's code translations to fixed tables, one pair of slots per function. Qt Test
// runs a slot ending in _data first, then calls the slot of the same name once for each row it
// added. The test slot fetches its inputs by column name, calls the function and compares the
// result with the expected column. The class has no fields, so nothing carries over from one row
// to the next.
class TestHcRules : public QObject {
  Q_OBJECT
 private slots:
  void loginKind_data();
  void loginKind();
  void searchKind_data();
  void searchKind();
  void hybridChannels_data();
  void hybridChannels();
  void alarmShortRecord_data();
  void alarmShortRecord();
  void alarmLongRecordCopiesBytes();
  void alarmOtherCommandOrShortBuffer();
  void ptzTable_data();
  void ptzTable();
  void ptzSpeed_data();
  void ptzSpeed();
  void recordTypes_data();
  void recordTypes();
  void pictureQueries_data();
  void pictureQueries();
};

// Rows sit on the edges of the groups: 29 is the last ZUD before the IPC range 30 to 69, and 70 is
// a DVR again. 26 lies between the ZUD types 20 and 27 yet is a DVR, so the ZUD types are not one
// closed range.
void TestHcRules::loginKind_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("kind");
  QTest::newRow("20") << 20 << int(DEVICE_KIND_ZUD);
  QTest::newRow("27") << 27 << int(DEVICE_KIND_ZUD);
  QTest::newRow("29") << 29 << int(DEVICE_KIND_ZUD);
  QTest::newRow("30") << 30 << int(DEVICE_KIND_IPC);
  QTest::newRow("69") << 69 << int(DEVICE_KIND_IPC);
  QTest::newRow("26") << 26 << int(DEVICE_KIND_DVR);
  QTest::newRow("70") << 70 << int(DEVICE_KIND_DVR);
  QTest::newRow("1") << 1 << int(DEVICE_KIND_DVR);
}

void TestHcRules::loginKind() {
  QFETCH(int, type);
  // QTEST reads the expected column with the type of its first argument, which must therefore
  // match the type given to addColumn. The device type is narrowed to a byte here, so rows must
  // stay within 0 to 255.
  QTEST(LoginDeviceKind(static_cast<uint8_t>(type)), "kind");
}

// Search types have a numbering of their own and exceed a byte, so they are passed on as int; 2203
// cut to a byte would arrive as 155.
void TestHcRules::searchKind_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("kind");
  QTest::newRow("2203") << 2203 << int(DEVICE_KIND_ZUD);
  QTest::newRow("2200") << 2200 << int(DEVICE_KIND_DVR);
  QTest::newRow("2206") << 2206 << int(DEVICE_KIND_ZUD);
  QTest::newRow("701") << 701 << int(DEVICE_KIND_ZUD);
  QTest::newRow("705") << 705 << int(DEVICE_KIND_DVR);
  QTest::newRow("28") << 28 << int(DEVICE_KIND_ZUD);
  QTest::newRow("45") << 45 << int(DEVICE_KIND_IPC);
  QTest::newRow("100") << 100 << int(DEVICE_KIND_DVR);
}

void TestHcRules::searchKind() {
  QFETCH(int, type);
  QTEST(SearchDeviceKind(type), "kind");
}

void TestHcRules::hybridChannels_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<bool>("mapped");
  QTest::addColumn<int>("vendor");
  // 4 analog channels from 1, 8 IP channels from 33.
  QTest::newRow("analog 0") << 0 << true << 1;
  // The last analog index: 1 + 3 = 4.
  QTest::newRow("analog 3") << 3 << true << 4;
  // IP channels follow the analog ones without a gap, so index 4 is the first of them: 33 + (4 -
  // 4) = 33.
  QTest::newRow("ip 4") << 4 << true << 33;
  QTest::newRow("ip 7") << 7 << true << 36;
  QTest::newRow("ip 8") << 8 << true << 37;
  QTest::newRow("ip 11") << 11 << true << 40;
  // 4 + 8 = 12 channels have indices 0 to 11, so 12 is the first one refused.
  QTest::newRow("beyond 12") << 12 << false << 0;
  QTest::newRow("negative") << -1 << false << 0;
}

void TestHcRules::hybridChannels() {
  QFETCH(int, channel);
  QFETCH(bool, mapped);
  ChannelFacts facts;
  facts.analogCount = 4;
  facts.ipCount = 8;
  facts.firstAnalog = 1;
  facts.firstIp = 33;
  int32_t vendor = 0;
  QCOMPARE(VendorChannel(facts, channel, &vendor), mapped);
  // A refused channel is judged by the return value alone; the 0 in its row is only a filler.
  if (mapped) QTEST(int(vendor), "vendor");
}

void TestHcRules::alarmShortRecord_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("byte");
  QTest::newRow("input") << 0 << int(ALARM_KIND_INPUT) << 1 << 1;
  QTest::newRow("video loss") << 2 << int(ALARM_KIND_VIDEO_LOSS) << 1 << 1;
  QTest::newRow("motion") << 3 << int(ALARM_KIND_MOTION) << 1 << 1;
  QTest::newRow("tampering") << 6 << int(ALARM_KIND_TAMPERING) << 1 << 1;
  // A type without a kind of its own is reported as an input alarm.
  QTest::newRow("other type") << 1 << int(ALARM_KIND_INPUT) << 1 << 1;
  QTest::newRow("value 255") << 3 << int(ALARM_KIND_MOTION) << 255 << 255;
  // A value that does not fit a byte becomes 0; it is not cut to its low bits, which would give
  // 300 - 256 = 44. In the same way -1 gives 0, not 255.
  QTest::newRow("value 300") << 3 << int(ALARM_KIND_MOTION) << 300 << 0;
  QTest::newRow("negative") << 3 << int(ALARM_KIND_MOTION) << -1 << 0;
}

void TestHcRules::alarmShortRecord() {
  QFETCH(int, type);
  QFETCH(int, value);
  HcAlarmInfo a;
  std::memset(&a, 0, sizeof a);
  a.alarmType = type;
  a.channel[5] = value;
  a.channel[15] = 1;
  int32_t kind = -1;
  uint8_t bytes[32];
  // The fill pattern exposes bytes the decoder leaves unwritten: bytes 16 to 31 have to come back
  // as 0, not 0xAA.
  std::memset(bytes, 0xAA, sizeof bytes);
  DecodeAlarm(HCNET_COMM_ALARM, reinterpret_cast<const char *>(&a), sizeof a, &kind, bytes);
  QTEST(int(kind), "kind");
  QTEST(int(bytes[5]), "byte");
  QCOMPARE(int(bytes[15]), 1);
  QCOMPARE(int(bytes[0]), 0);
  for (int i = 16; i < 32; ++i) QCOMPARE(int(bytes[i]), 0);
}

void TestHcRules::alarmLongRecordCopiesBytes() {
  HcAlarmInfoV30 a;
  std::memset(&a, 0, sizeof a);
  a.alarmType = HCNET_ALARM_VIDEO_LOSS;
  a.channel[0] = 1;
  a.channel[20] = 1;
  // A value other than 0 or 1 shows that the bytes are copied as they are, not reduced to a flag.
  a.channel[31] = 7;
  a.channel[32] = 1;  // beyond the 32 bytes reported
  int32_t kind = -1;
  uint8_t bytes[32];
  DecodeAlarm(HCNET_COMM_ALARM_V30, reinterpret_cast<const char *>(&a), sizeof a, &kind, bytes);
  QCOMPARE(kind, int32_t(ALARM_KIND_VIDEO_LOSS));
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes), 32),
           QByteArray(reinterpret_cast<const char *>(a.channel), 32));
}

void TestHcRules::alarmOtherCommandOrShortBuffer() {
  HcAlarmInfoV30 a;
  std::memset(&a, 0, sizeof a);
  a.alarmType = HCNET_ALARM_MOTION;
  a.channel[2] = 1;
  int32_t kind = -1;
  uint8_t bytes[32];
  // The record itself says motion on channel 2, but under an unknown command none of it may show:
  // the kind falls back to input and the channel byte is 0.
  DecodeAlarm(0x1234, reinterpret_cast<const char *>(&a), sizeof a, &kind, bytes);
  QCOMPARE(kind, int32_t(ALARM_KIND_INPUT));
  QCOMPARE(int(bytes[2]), 0);
  // A buffer too short for the channel bytes is not read past its end.
  DecodeAlarm(HCNET_COMM_ALARM_V30, reinterpret_cast<const char *>(&a), 100, &kind, bytes);
  QCOMPARE(kind, int32_t(ALARM_KIND_INPUT));
  QCOMPARE(int(bytes[2]), 0);
  DecodeAlarm(HCNET_COMM_ALARM, nullptr, 0, &kind, bytes);
  QCOMPARE(kind, int32_t(ALARM_KIND_INPUT));
}

// The stop flag goes in and comes out: stopIn is its value before the call, stopOut the one
// expected after it.
void TestHcRules::ptzTable_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("route");
  QTest::addColumn<int>("stopIn");
  QTest::addColumn<int>("vendor");
  QTest::addColumn<int>("stopOut");
  QTest::newRow("up") << 0 << 0 << 0 << 21 << 0;
  // For a plain move the caller's stop flag passes through unchanged.
  QTest::newRow("right stop") << 3 << 0 << 1 << 24 << 1;
  QTest::newRow("zoom in") << 4 << 0 << 0 << 11 << 0;
  QTest::newRow("iris close") << 9 << 0 << 0 << 16 << 0;
  // Two different answers stand for no vendor command: kPtzNone for this and a few other numbers,
  // kPtzError for numbers such as 15, 31, 50, 55 or a negative one.
  QTest::newRow("presets read") << 10 << 0 << 0 << int(kPtzNone) << 0;
  QTest::newRow("goto preset") << 11 << 0 << 0 << 39 << 0;
  QTest::newRow("set preset") << 12 << 0 << 0 << 8 << 0;
  QTest::newRow("clear preset") << 13 << 0 << 0 << 9 << 0;
  QTest::newRow("cruise") << 14 << 0 << 0 << 37 << 0;
  QTest::newRow("15") << 15 << 0 << 0 << int(kPtzError) << 0;
  QTest::newRow("31") << 31 << 0 << 0 << int(kPtzError) << 0;
  QTest::newRow("up-left") << 32 << 0 << 0 << 25 << 0;
  QTest::newRow("down-right") << 35 << 0 << 0 << 28 << 0;
  QTest::newRow("add point") << 37 << 0 << 0 << 30 << 0;
  QTest::newRow("delete point") << 38 << 0 << 0 << 33 << 0;
  QTest::newRow("clear tour") << 39 << 0 << 0 << int(kPtzNone) << 0;
  // Start and stop share vendor command 29, so the flag must tell them apart. It is overwritten
  // whatever the caller passed: 40 turns 1 into 0, 41 turns 0 into 1.
  QTest::newRow("auto-pan start") << 40 << 0 << 1 << 29 << 0;
  QTest::newRow("auto-pan stop") << 41 << 0 << 0 << 29 << 1;
  QTest::newRow("42") << 42 << 0 << 0 << int(kPtzNone) << 0;
  QTest::newRow("45") << 45 << 0 << 0 << int(kPtzNone) << 0;
  QTest::newRow("track record") << 46 << 0 << 0 << 34 << 0;
  QTest::newRow("track record stop") << 47 << 0 << 0 << 35 << 0;
  QTest::newRow("track run") << 48 << 0 << 0 << 36 << 0;
  QTest::newRow("track stop") << 49 << 0 << 0 << 36 << 1;
  QTest::newRow("50") << 50 << 0 << 0 << int(kPtzError) << 0;
  // The route picks the auxiliary output: route 1 gives 3, routes 0 and 2 give 2. The flag again
  // follows the command, cleared by 53 and set by 54.
  QTest::newRow("aux on route 1") << 53 << 1 << 1 << 3 << 0;
  QTest::newRow("aux on route 2") << 53 << 2 << 1 << 2 << 0;
  QTest::newRow("aux off route 1") << 54 << 1 << 0 << 3 << 1;
  QTest::newRow("aux off route 0") << 54 << 0 << 0 << 2 << 1;
  QTest::newRow("55") << 55 << 0 << 0 << int(kPtzError) << 0;
  QTest::newRow("negative") << -1 << 0 << 0 << int(kPtzError) << 0;
}

void TestHcRules::ptzTable() {
  QFETCH(int, command);
  QFETCH(int, route);
  QFETCH(int, stopIn);
  uint8_t stop = static_cast<uint8_t>(stopIn);
  QTEST(int(PtzVendorCommand(command, route, &stop)), "vendor");
  QTEST(int(stop), "stopOut");
}

// The expected speed is half the input, rounded down and held within 1 to 7: 9 gives 4, 14 is the
// first to reach 7, 100 would give 50 and is held at 7, while 0 and -5 are raised to 1.
void TestHcRules::ptzSpeed_data() {
  QTest::addColumn<int>("speed");
  QTest::addColumn<int>("vendor");
  QTest::newRow("0") << 0 << 1;
  QTest::newRow("1") << 1 << 1;
  QTest::newRow("2") << 2 << 1;
  QTest::newRow("3") << 3 << 1;
  QTest::newRow("4") << 4 << 2;
  QTest::newRow("9") << 9 << 4;
  QTest::newRow("14") << 14 << 7;
  QTest::newRow("15") << 15 << 7;
  QTest::newRow("100") << 100 << 7;
  QTest::newRow("-5") << -5 << 1;
}

void TestHcRules::ptzSpeed() {
  QFETCH(int, speed);
  QTEST(int(PtzVendorSpeed(speed)), "vendor");
}

// The way back is not the inverse of the way there: kind 4 becomes file type 6, which reads back
// as 3, and kind 3 becomes 0 and stays 0.
void TestHcRules::recordTypes_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("fileType");
  QTest::addColumn<int>("back");
  QTest::newRow("all") << 0 << 0xFF << 255;
  QTest::newRow("normal") << 1 << 3 << 1;
  QTest::newRow("manual") << 2 << 1 << 2;
  QTest::newRow("alarm") << 3 << 0 << 0;
  QTest::newRow("motion") << 4 << 6 << 3;
  QTest::newRow("pictures") << 9 << 0xFF << 255;
}

void TestHcRules::recordTypes() {
  QFETCH(int, kind);
  QFETCH(int, fileType);
  QCOMPARE(int(FileTypeOfRecordKind(kind)), fileType);
  // The comparison above has already shown fileType to be the forward result, so this completes
  // the round trip.
  QTEST(int(RecordTypeOfFileType(static_cast<uint32_t>(fileType))), "back");
}

void TestHcRules::pictureQueries_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("pictureFlag");
  QTest::addColumn<bool>("pictures");
  for (int kind : {0, 1, 2, 3, 4})
    QTest::addRow("recordings of kind %d", kind) << kind << 0 << false;
  // Either sign is enough: kind 9 without the flag, or the flag with kind 0, makes a picture
  // query.
  QTest::newRow("kind 9") << 9 << 0 << true;
  for (int code : {10, 11, 12, 13, 14}) QTest::addRow("picture code %d", code) << code << 1 << true;
  QTest::newRow("flag alone") << 0 << 1 << true;
}

void TestHcRules::pictureQueries() {
  QFETCH(int, kind);
  QFETCH(int, pictureFlag);
  RecordQueryCond cond;
  // Clearing the whole condition first leaves the kind and the flag as the only fields that can
  // decide the answer.
  std::memset(&cond, 0, sizeof cond);
  cond.recordKind = kind;
  cond.pictureFlag = uint8_t(pictureFlag);
  QTEST(PictureQuery(cond), "pictures");
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestHcRules)
#include "tst_hcrules.moc"
