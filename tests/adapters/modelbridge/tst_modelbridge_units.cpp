// The Modelbridge adapter's translations, recorders, A-law expansion and the
// download watchdog's rule, without a device.
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "caviconver.h"
#include "cfilenoconvert.h"
#include "downloadwatchdog.h"
#include "g711.h"
#include "modelbridgemaps.h"
#include "tessivo.h"

using namespace modelbridge;

class TstModelbridgeUnits : public QObject {
  Q_OBJECT
 private slots:
  void deviceKind_data();
  void deviceKind();
  void alarmKind_data();
  void alarmKind();
  void streamCode_data();
  void streamCode();
  void rates_data();
  void rates();
  void searchKind_data();
  void searchKind();
  void pictureName_data();
  void pictureName();
  void fileRecordRoundTrip();
  void alaw_data();
  void alaw();
  void alawDecodeCount();
  void rawFlushRule();
  void rawNotOpen();
  void rawWriteFrameAppendsPayload();
  void recorderChoice_data();
  void recorderChoice();
  void aviOpenWithoutParserLibraryFails();
  void watchdog();
};

void TstModelbridgeUnits::deviceKind_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("kind");
  QTest::newRow("camera 101") << 101 << int(DEVICE_KIND_IPC);
  QTest::newRow("hybrid 103") << 103 << int(DEVICE_KIND_ZUD);
  QTest::newRow("recorder 100") << 100 << int(DEVICE_KIND_DVR);
  QTest::newRow("other 102") << 102 << int(DEVICE_KIND_DVR);
  QTest::newRow("zero") << 0 << int(DEVICE_KIND_DVR);
}

void TstModelbridgeUnits::deviceKind() {
  QFETCH(int, type);
  QFETCH(int, kind);
  QCOMPARE(DeviceKindFromType(static_cast<uint8_t>(type)), kind);
}

void TstModelbridgeUnits::alarmKind_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("kind");
  QTest::newRow("0x2101") << 0x2101 << 0;
  QTest::newRow("0x2102") << 0x2102 << 1;
  QTest::newRow("0x2103") << 0x2103 << 3;
  QTest::newRow("0x2104") << 0x2104 << 2;
  QTest::newRow("0x2105") << 0x2105 << 0;
  QTest::newRow("0x2106") << 0x2106 << 4;
  QTest::newRow("0x2107") << 0x2107 << 5;
  QTest::newRow("other") << 7 << 0;
}

void TstModelbridgeUnits::alarmKind() {
  QFETCH(int, type);
  QFETCH(int, kind);
  QCOMPARE(AlarmKindFromMessage(type), kind);
}

void TstModelbridgeUnits::streamCode_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("code");
  QTest::newRow("0") << 0 << 2;
  QTest::newRow("1") << 1 << 2;
  QTest::newRow("2") << 2 << 3;
  QTest::newRow("3") << 3 << 4;
  QTest::newRow("4") << 4 << 5;
  QTest::newRow("7") << 7 << 2;
}

void TstModelbridgeUnits::streamCode() {
  QFETCH(int, type);
  QFETCH(int, code);
  QCOMPARE(StreamCodeFromType(type), code);
}

void TstModelbridgeUnits::rates_data() {
  QTest::addColumn<int>("library");
  QTest::addColumn<int>("engine");
  QTest::addColumn<bool>("fromLibrary");
  QTest::newRow("8192 reads 1000") << 8192 << 1000 << true;
  QTest::newRow("100 reads 12") << 100 << 12 << true;
  QTest::newRow("1000 writes 8192") << 8192 << 1000 << false;
  QTest::newRow("512 writes 4194") << 4194 << 512 << false;
}

void TstModelbridgeUnits::rates() {
  QFETCH(int, library);
  QFETCH(int, engine);
  QFETCH(bool, fromLibrary);
  if (fromLibrary)
    QCOMPARE(RateFromLibrary(library), engine);
  else
    QCOMPARE(RateToLibrary(engine), library);
}

void TstModelbridgeUnits::searchKind_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("kind");
  QTest::newRow("0") << QByteArray("0") << int(DEVICE_KIND_IPC);
  QTest::newRow("1") << QByteArray("1") << int(DEVICE_KIND_DVR);
  QTest::newRow("2") << QByteArray("2") << int(DEVICE_KIND_ZUD);
  QTest::newRow("9") << QByteArray("9") << int(DEVICE_KIND_DVR);
}

void TstModelbridgeUnits::searchKind() {
  QFETCH(QByteArray, text);
  QFETCH(int, kind);
  char field[8] = {};
  std::memcpy(field, text.constData(), static_cast<size_t>(text.size()));
  QCOMPARE(DeviceKindFromSearchText(field, sizeof field), kind);
}

void TstModelbridgeUnits::pictureName_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<bool>("parsed");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("v1");
  QTest::addColumn<int>("v2");
  QTest::addColumn<int>("v3");
  QTest::addColumn<int>("v4");
  QTest::newRow("ten parts") << QByteArray("2_2026-12-13-8-0-0_2026-12-13-8-0-5_11_33_22_44_0_9_20480")
                             << true << 9 << 20480 << 11 << 22 << 33 << 44;
  QTest::newRow("nine parts") << QByteArray("2_2026-12-13-8-0-0_2026-12-13-8-0-5_11_33_22_44_9_20480")
                              << false << 0 << 0 << 0 << 0 << 0 << 0;
  QTest::newRow("bad time") << QByteArray("2_2026-12-13-8-0_2026-12-13-8-0-5_11_33_22_44_0_9_20480")
                            << false << 0 << 0 << 0 << 0 << 0 << 0;
}

void TstModelbridgeUnits::pictureName() {
  QFETCH(QByteArray, name);
  QFETCH(bool, parsed);
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  QCOMPARE(ParsePictureName(name.constData(), name.size(), &e), parsed);
  QTEST(int(e.recordType), "type");
  QTEST(e.fileSize, "size");
  const int32_t *v = VendorValues(&e);
  QTEST(v[0], "v1");
  QTEST(v[1], "v2");
  QTEST(v[2], "v3");
  QTEST(v[3], "v4");
  if (parsed) {
    QCOMPARE(e.endTime - e.startTime, 5);
    QDateTime start = QDateTime::fromSecsSinceEpoch(e.startTime);
    QCOMPARE(start.date(), QDate(2026, 12, 13));
    QCOMPARE(start.time(), QTime(8, 0, 0));
  } else {
    QCOMPARE(e.startTime, 0);
  }
}

void TstModelbridgeUnits::fileRecordRoundTrip() {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.vendorIndex = 7;
  std::strcpy(e.fileName, "dev_ch01_20261213080000.264");
  e.fileSize = 2048;
  e.startTime = 1797148800;
  e.endTime = 1797152400;
  e.recordType = 3;
  int32_t *v = VendorValues(&e);
  v[0] = 5, v[1] = 6, v[2] = 7, v[3] = 8;
  const QuarnFileRecord r = FileRecordFromEntry(e);
  QCOMPARE(r.index, 7);
  QCOMPARE(QByteArray(r.fileName), QByteArray(e.fileName));
  QCOMPARE(r.sizeKb, 2048);
  QCOMPARE(r.value1, 0);  // vendor value 1 is only read
  QCOMPARE(r.value2, 6);
  QCOMPARE(r.value3, 7);
  QCOMPARE(r.value4, 8);
  QCOMPARE(int(r.recordType), 3);
  RecordFileInfo back;
  std::memset(&back, 0, sizeof back);
  EntryFromFileRecord(r, &back);
  QCOMPARE(back.startTime, e.startTime);
  QCOMPARE(back.endTime, e.endTime);
  QCOMPARE(back.fileSize, 2048);
  QCOMPARE(int(back.vendorIndex), 7);
  QCOMPARE(VendorValues(&back)[3], 8);
}

void TstModelbridgeUnits::alaw_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("sample");
  QTest::newRow("0x00") << 0x00 << -5504;
  QTest::newRow("0x55") << 0x55 << -8;
  QTest::newRow("0xD5") << 0xD5 << 8;
  QTest::newRow("0x80") << 0x80 << 5504;
  QTest::newRow("0x2A") << 0x2A << -32256;
  QTest::newRow("0xAA") << 0xAA << 32256;
  QTest::newRow("0x54") << 0x54 << -24;
}

void TstModelbridgeUnits::alaw() {
  QFETCH(int, code);
  QFETCH(int, sample);
  QCOMPARE(int(AlawToLinear(static_cast<uint8_t>(code))), sample);
}

void TstModelbridgeUnits::alawDecodeCount() {
  std::vector<uint8_t> in(160, 0xD5);
  std::vector<int16_t> out(160, 0);
  int bytes = 0;
  QCOMPARE(G711ADecode(in.data(), out.data(), 160, &bytes), 1);
  QCOMPARE(bytes, 320);
  QCOMPARE(int(out[159]), 8);
}

void TstModelbridgeUnits::rawFlushRule() {
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/clip.264").toLocal8Bit();
  CFileNoConvert raw;
  QList<int> flushes;
  raw.setFlushObserver([&flushes](int n) { flushes.append(n); });
  QCOMPARE(raw.Open(path.constData(), false), 0);
  const uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 119; ++i) {
    int written = -1;
    QCOMPARE(raw.InputData(block, sizeof block, &written), 0);
    QCOMPARE(written, 10);
    if (i == 38) QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(0));
    if (i == 39) QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(400));
  }
  QCOMPARE(flushes, (QList<int>{40, 80}));
  QCOMPARE(raw.Close(), 0);
  QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(1190));
}

void TstModelbridgeUnits::rawNotOpen() {
  CFileNoConvert raw;
  const uint8_t b[4] = {1, 2, 3, 4};
  int written = 7;
  QCOMPARE(raw.InputData(b, 4, &written), -1);
  QCOMPARE(written, 0);
  QCOMPARE(raw.WriteFrame(b, 4, 0, 0, 0, nullptr), -1);
  QCOMPARE(raw.Open("/nonexistent-dir/x/clip.264", false), -1);
}

void TstModelbridgeUnits::rawWriteFrameAppendsPayload() {
  QTemporaryDir dir;
  const QString path = dir.path() + "/clip.bin";
  CFileNoConvert raw;
  QCOMPARE(raw.Open(path.toLocal8Bit().constData(), false), 0);
  const uint8_t head[2] = {0xAA, 0xBB};
  const uint8_t payload[3] = {1, 2, 3};
  TessivoFrame frame;
  std::memset(&frame, 0, sizeof frame);
  frame.data = payload;
  frame.dataSize = 3;
  QCOMPARE(raw.WriteFrame(head, 2, 0, 0, 0, &frame), 0);
  raw.Close();
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("\xAA\xBB\x01\x02\x03", 5));
}

void TstModelbridgeUnits::recorderChoice_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<bool>("avi");
  QTest::newRow("avi") << QByteArray("/tmp/a/clip.avi") << true;
  QTest::newRow("capitals") << QByteArray("/tmp/a/clip.AVI") << false;
  QTest::newRow("raw") << QByteArray("/tmp/a/clip.264") << false;
  QTest::newRow("inside") << QByteArray("/tmp/a.avi.d/clip") << true;
}

void TstModelbridgeUnits::recorderChoice() {
  QFETCH(QByteArray, path);
  QFETCH(bool, avi);
  std::unique_ptr<CDecodeConvert> r(CreateRecorder(path.constData()));
  QCOMPARE(dynamic_cast<CAVIConver *>(r.get()) != nullptr, avi);
  QCOMPARE(dynamic_cast<CFileNoConvert *>(r.get()) != nullptr, !avi);
}

void TstModelbridgeUnits::aviOpenWithoutParserLibraryFails() {
  // The test program lies outside an SDK tree, so Tessivo is not found: every
  // open answers -2 and nothing can read as success.
  QTemporaryDir dir;
  CAVIConver avi;
  QCOMPARE(avi.Open((dir.path() + "/clip.avi").toLocal8Bit().constData(), true), -2);
  TessivoFrame frame;
  std::memset(&frame, 0, sizeof frame);
  frame.kind = TESSIVO_KIND_VIDEO;
  QCOMPARE(avi.WriteFrame(nullptr, 0, 320, 240, 25, &frame), -1);
}

void TstModelbridgeUnits::watchdog() {
  WatchdogMark mark;
  QVERIFY(!WatchdogPass(1000000, 0, &mark));  // first pass sets the mark
  QCOMPARE(mark.markMs, int64_t(1000000));
  QVERIFY(!WatchdogPass(1000000 + kStallLimitMs, 0, &mark));
  QVERIFY(WatchdogPass(1000000 + kStallLimitMs + 1000, 0, &mark));
  // Progress moves the mark.
  WatchdogMark moving;
  QVERIFY(!WatchdogPass(1000, 10, &moving));
  for (int s = 1; s <= 40; ++s) QVERIFY(!WatchdogPass(1000 + s * 1000, 10u + s, &moving));
  QVERIFY(!WatchdogPass(41000 + kStallLimitMs, 50, &moving));
  QVERIFY(WatchdogPass(42000 + kStallLimitMs, 50, &moving));
}

QTEST_GUILESS_MAIN(TstModelbridgeUnits)
#include "tst_modelbridge_units.moc"
