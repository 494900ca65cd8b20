// The Modelbridge adapter's translations, recorders, A-law expansion and the
// download watchdog's rule, without a device.
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "caviconver.h"
#include "cclock.h"
#include "cfilenoconvert.h"
#include "downloadwatchdog.h"
#include "g711.h"
#include "modelbridgemaps.h"
#include "tessivo.h"
#include "tessivoloader.h"
#include "zframe.h"

extern "C" {
#include <libavformat/avformat.h>
}

using namespace modelbridge;

// Qt Test runs the private slots in the order they are declared. A slot whose name has a partner
// ending in _data runs once for each row that partner adds, and QFETCH reads the row's columns by
// name and type. A new check therefore needs its slot declared here, and a column read with QFETCH
// must keep the type it was added with.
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
  void rawRecorderTellsAFileThatStopsTakingBytes_data();
  void rawRecorderTellsAFileThatStopsTakingBytes();
  void recorderChoice_data();
  void recorderChoice();
  void aviOpenFailureIsNegative();
  void aviRecorder();
  void aviRecorderStreamDescription();
  void aviRecorderRefusesBadFrames_data();
  void aviRecorderRefusesBadFrames();
  void aviRecorderTellsAFileThatStopsTakingBytes_data();
  void aviRecorderTellsAFileThatStopsTakingBytes();
  void watchdog();
  void watchdogThread();
};

// 101 and 103 have kinds of their own. The other values tried, 0 among them, expect the DVR kind,
// so DVR is the fallback and no type is refused.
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
  // The column is an int so that rows print plainly. The translation takes one byte, so a row must
  // stay within 0 to 255.
  QCOMPARE(DeviceKindFromType(static_cast<uint8_t>(type)), kind);
}

// The kinds do not follow the order of the messages: 0x2103 gives 3 while 0x2104 gives 2. Kind 0
// stands for 0x2101 and 0x2105 and is also the answer for a message that is not known, such as 7.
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

// Types 2 to 4 map to the type plus one. Types 0 and 1 share code 2, and a type outside the range,
// here 7, falls back to 2 as well.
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

// The rows fit a scale of 1000 engine units to 8192 library units, in whole numbers: 100 * 1000 /
// 8192 = 12.2 gives 12, and 512 * 8192 / 1000 = 4194.3 gives 4194.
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
  // One direction is checked per row because the lost fraction rules out a round trip: 100 reads
  // as 12, and 12 scaled back would be about 98.
  if (fromLibrary)
    QCOMPARE(RateFromLibrary(library), engine);
  else
    QCOMPARE(RateToLibrary(engine), library);
}

// The search answer holds the kind as a digit in text, numbered differently from the type byte in
// deviceKind_data. A digit without a meaning of its own, here 9, falls back to DVR.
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
  // The zeroed field ends the text for the translation. The copy is not bounded by the field, so a
  // row's text must be at most 8 bytes, and shorter if it is to keep an ending zero.
  char field[8] = {};
  std::memcpy(field, text.constData(), static_cast<size_t>(text.size()));
  QCOMPARE(DeviceKindFromSearchText(field, sizeof field), kind);
}

// A name splits at the underscores into ten parts. Parts four to seven are the vendor values, with
// the middle two swapped: 11, 33, 22, 44 in the name become v1 = 11, v2 = 22, v3 = 33, v4 = 44.
// The last two parts are the type and the size.
void TstModelbridgeUnits::pictureName_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<bool>("parsed");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("v1");
  QTest::addColumn<int>("v2");
  QTest::addColumn<int>("v3");
  QTest::addColumn<int>("v4");
  QTest::newRow("ten parts") << QByteArray(
                                    "2_2026-12-13-8-0-0_2026-12-13-8-0-5_11_33_22_44_0_9_20480")
                             << true << 9 << 20480 << 11 << 22 << 33 << 44;
  // The part before the type is left out here. A parser that counted from the end would still find
  // 9 and 20480, so the row shows that the number of parts itself is checked.
  QTest::newRow("nine parts") << QByteArray(
                                     "2_2026-12-13-8-0-0_2026-12-13-8-0-5_11_33_22_44_9_20480")
                              << false << 0 << 0 << 0 << 0 << 0 << 0;
  // The start time has five numbers instead of six. The rest of the name is good, so the refusal
  // can come from the time alone.
  QTest::newRow("bad time") << QByteArray("2_2026-12-13-8-0_2026-12-13-8-0-5_11_33_22_44_0_9_20480")
                            << false << 0 << 0 << 0 << 0 << 0 << 0;
}

void TstModelbridgeUnits::pictureName() {
  QFETCH(QByteArray, name);
  QFETCH(bool, parsed);
  RecordFileInfo e;
  // The entry starts as zeros so that the zero columns of the refused rows prove something: a
  // failed parse must leave type, size, vendor values and start time untouched.
  std::memset(&e, 0, sizeof e);
  QCOMPARE(ParsePictureName(name.constData(), name.size(), &e), parsed);
  // QTEST compares with the column of that name in the current row, so these checks run for the
  // refused names too.
  QTEST(int(e.recordType), "type");
  QTEST(e.fileSize, "size");
  const int32_t *v = VendorValues(&e);
  QTEST(v[0], "v1");
  QTEST(v[1], "v2");
  QTEST(v[2], "v3");
  QTEST(v[3], "v4");
  if (parsed) {
    QCOMPARE(e.endTime - e.startTime, 5);
    // fromSecsSinceEpoch gives local time, so the times in the name must be read as local time.
    // The check then holds in whatever time zone the test runs.
    QDateTime start = QDateTime::fromSecsSinceEpoch(e.startTime);
    QCOMPARE(start.date(), QDate(2026, 12, 13));
    QCOMPARE(start.time(), QTime(8, 0, 0));
  } else {
    QCOMPARE(e.startTime, 0);
  }
}

// An entry goes to the library's record and back. The four vendor values differ from each other,
// so two swapped fields would show, and 5 must come out as 0 in the record because value 1 is not
// written. The record's times are not compared on their own: they are proved by returning
// unchanged in the second entry.
void TstModelbridgeUnits::fileRecordRoundTrip() {
  RecordFileInfo e;
  std::memset(&e, 0, sizeof e);
  e.channel = 1;
  e.vendorFileIndex = 0x10007;
  std::strcpy(e.fileName, "dev_ch01_20261213080000.264");
  e.fileSize = 2048;
  e.startTime = 1797148800;
  e.endTime = 1797152400;
  e.recordType = 3;
  int32_t *v = VendorValues(&e);
  v[0] = 5, v[1] = 6, v[2] = 7, v[3] = 8;
  const QuarnFileRecord r = FileRecordFromEntry(e);
  QCOMPARE(r.index, 0x10007);
  QCOMPARE(QByteArray(r.fileName), QByteArray(e.fileName));
  QCOMPARE(r.sizeKb, 2048);
  QCOMPARE(r.value1, 0);  // vendor value 1 is only read
  QCOMPARE(r.value2, 6);
  QCOMPARE(r.value3, 7);
  QCOMPARE(r.value4, 8);
  QCOMPARE(int(r.recordType), 3);
  RecordFileInfo back;
  // Zeros here mean that what is compared below can only have come from the record, not from
  // leftover memory.
  std::memset(&back, 0, sizeof back);
  EntryFromFileRecord(r, &back);
  QCOMPARE(back.startTime, e.startTime);
  QCOMPARE(back.endTime, e.endTime);
  QCOMPARE(back.fileSize, 2048);
  QCOMPARE(back.vendorFileIndex, 0x10007);
  QCOMPARE(VendorValues(&back)[3], 8);
}

// A-law codes are stored XORed with 0x55, and a set top bit means a positive sample. 0xD5 becomes
// 0x80, positive with nothing else set, which is 8, half of the smallest step of 16. 0x54 becomes
// 0x01, one step up and negative: -(16 + 8) = -24. 0x2A becomes 0x7F, the largest size: (15 * 16 +
// 8 + 256) * 64 = 32256, negative.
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

// The count passed in is in codes and the one handed back is in bytes: 160 codes give 160 samples
// of 2 bytes, so 320. Success is 1 here, unlike the recorders' 0. The last sample is looked at
// because the output starts as zeros, so a loop that ended early would leave 0 there instead of 8.
void TstModelbridgeUnits::alawDecodeCount() {
  std::vector<uint8_t> in(160, 0xD5);
  std::vector<int16_t> out(160, 0);
  int bytes = 0;
  QCOMPARE(G711ADecode(in.data(), out.data(), 160, &bytes), 1);
  QCOMPARE(bytes, 320);
  QCOMPARE(int(out[159]), 8);
}

// The file is flushed after every 40th write, whatever the size of the blocks. 119 writes stop one
// short of a third flush, so the observer must have seen 40 and 80, and the last 39 blocks, 390
// bytes, reach the disk through Close: 800 + 390 = 1190.
void TstModelbridgeUnits::rawFlushRule() {
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/clip.264").toLocal8Bit();
  CFileNoConvert raw;
  QList<int> flushes;
  raw.setFlushObserver([&flushes](int n) { flushes.append(n); });
  QCOMPARE(raw.Open(path.constData(), false), 0);
  const uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < 119; ++i) {
    // The count starts at a value no write can give, so a call that leaves it unset fails the
    // comparison.
    int written = -1;
    QCOMPARE(raw.InputData(block, sizeof block, &written), 0);
    QCOMPARE(written, 10);
    // i counts from 0, so this is after the 39th write: 390 bytes are taken but still buffered,
    // and the file is empty. One write later the flush brings all 400 to the disk.
    if (i == 38) QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(0));
    if (i == 39) QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(400));
  }
  QCOMPARE(flushes, (QList<int>{40, 80}));
  QCOMPARE(raw.Close(), 0);
  QCOMPARE(QFileInfo(QString::fromLocal8Bit(path)).size(), qint64(1190));
}

// A recorder that has no file must refuse data through both entry points. The count starts at 7 to
// show that a refused write sets it to 0, which keeps a caller from counting bytes that went
// nowhere.
void TstModelbridgeUnits::rawNotOpen() {
  CFileNoConvert raw;
  const uint8_t b[4] = {1, 2, 3, 4};
  int written = 7;
  QCOMPARE(raw.InputData(b, 4, &written), -1);
  QCOMPARE(written, 0);
  QCOMPARE(raw.WriteFrame(b, 4, 0, 0, 0, nullptr), -1);
  // A path in a folder that does not exist makes Open fail with -1.
  QCOMPARE(raw.Open("/nonexistent-dir/x/clip.264", false), -1);
}

// The bytes given as head come first and the frame's data follows, 2 + 3 = 5 bytes in the file.
// Width, height and rate are 0 because the raw recorder has to work without a description of the
// picture.
void TstModelbridgeUnits::rawWriteFrameAppendsPayload() {
  QTemporaryDir dir;
  const QString path = dir.path() + "/clip.bin";
  CFileNoConvert raw;
  QCOMPARE(raw.Open(path.toLocal8Bit().constData(), false), 0);
  const uint8_t head[2] = {0xAA, 0xBB};
  const uint8_t payload[3] = {1, 2, 3};
  TessivoFrame frame;
  std::memset(&frame, 0, sizeof frame);
  // The frame holds a pointer to the payload, so the array must live until WriteFrame has
  // returned.
  frame.data = payload;
  frame.dataSize = 3;
  QCOMPARE(raw.WriteFrame(head, 2, 0, 0, 0, &frame), 0);
  QCOMPARE(raw.Close(), 0);
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("\xAA\xBB\x01\x02\x03", 5));
}

// rawFlushRule shows a flush at the 40th write. The first row thus feeds 45 blocks and expects
// writes 40 to 45 to be refused. The second feeds 3, too few to flush, so no write can tell of the
// failure.
void TstModelbridgeUnits::rawRecorderTellsAFileThatStopsTakingBytes_data() {
  QTest::addColumn<int>("blocks");
  QTest::addColumn<int>("failedAt");  // the write first told failed, 0: none
  // Writes go to a buffer: the full disk shows at the flush the write rule
  // makes, or at the close.
  QTest::newRow("at a flush") << CFileNoConvert::kFlushEvery + 5 << CFileNoConvert::kFlushEvery;
  QTest::newRow("at the close") << 3 << 0;
}

void TstModelbridgeUnits::rawRecorderTellsAFileThatStopsTakingBytes() {
  QFETCH(int, blocks);
  QFETCH(int, failedAt);
  QTemporaryDir dir;
  const QString path = dir.path() + "/clip.264";
  // /dev/full opens like a normal file and answers real writes with "no space left". Through the
  // link the recorder sees an ordinary path, and Open still succeeds.
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
  CFileNoConvert raw;
  QCOMPARE(raw.Open(path.toLocal8Bit().constData(), false), 0);
  const uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  int firstFailed = 0;
  for (int i = 1; i <= blocks; ++i) {
    int written = -1;
    const int result = raw.InputData(block, sizeof block, &written);
    // firstFailed is set before the comparisons below, so the failing write itself is already held
    // to the failed result and to a count of 0. Writes are numbered from 1, which leaves 0 free to
    // mean that none failed.
    if (result == kRecorderWriteFailed && firstFailed == 0) firstFailed = i;
    // Nothing is taken for written once the file failed.
    QCOMPARE(result, firstFailed != 0 ? kRecorderWriteFailed : 0);
    QCOMPARE(written, firstFailed != 0 ? 0 : int(sizeof block));
  }
  QCOMPARE(firstFailed, failedAt);
  // Close has to report the failure in both rows. With 3 blocks it is the one place where the loss
  // of the 30 bytes can show.
  QCOMPARE(raw.Close(), kRecorderWriteFailed);
}

// The ending of the whole path decides, in any mix of capitals. The last two rows hold .avi in a
// folder name and before another ending, where a plain search for the text would choose wrongly.
void TstModelbridgeUnits::recorderChoice_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<bool>("avi");
  QTest::newRow("avi") << QByteArray("/tmp/a/clip.avi") << true;
  QTest::newRow("capitals") << QByteArray("/tmp/a/clip.AVI") << true;
  QTest::newRow("mixed case") << QByteArray("/tmp/a/clip.Avi") << true;
  QTest::newRow("raw") << QByteArray("/tmp/a/clip.264") << false;
  QTest::newRow("in a folder name") << QByteArray("/tmp/a.avi.d/clip") << false;
  QTest::newRow("not last") << QByteArray("/tmp/a/clip.avi.264") << false;
}

void TstModelbridgeUnits::recorderChoice() {
  QFETCH(QByteArray, path);
  QFETCH(bool, avi);
  // The recorder comes back as a bare pointer that the caller owns, so it goes straight into a
  // unique_ptr.
  std::unique_ptr<CDecodeConvert> r(CreateRecorder(path.constData()));
  // Both casts are checked, so a row also fails if some third kind of recorder is returned.
  QCOMPARE(dynamic_cast<CAVIConver *>(r.get()) != nullptr, avi);
  QCOMPARE(dynamic_cast<CFileNoConvert *>(r.get()) != nullptr, !avi);
}

void TstModelbridgeUnits::aviOpenFailureIsNegative() {
  // The AVI tests stop here when the library cannot be loaded, and the message names the path that
  // was tried.
  QVERIFY2(LoadTessivo(), qPrintable(TessivoPath()));
  CAVIConver avi;
  // Nobody, root included, can make a folder under /proc, so this fails under any account. The
  // test asks just for a negative result and does not fix the code.
  const int r = avi.Open("/proc/zorv-no-such/clip.avi", true);
  QVERIFY(r < 0);
  TessivoFrame frame;
  std::memset(&frame, 0, sizeof frame);
  frame.kind = TESSIVO_KIND_VIDEO;
  QCOMPARE(avi.WriteFrame(nullptr, 0, 320, 240, 25, &frame), -1);  // not open
}

namespace {

// Builds one framed unit and adds it to the end of the stream. The first payload byte is the low
// byte of the sequence number, so a frame read back from a file can be told apart: sequence 4
// starts with byte 4. The size must be at least 1 for that byte to exist.
void AppendUnit(std::vector<uint8_t> &out, zframe::Kind kind, bool key, size_t size, int w, int h,
                uint32_t seq) {
  zframe::Header hd =
      zframe::makeHeader(kind, kind == zframe::KindVideo ? zframe::CodecH264 : zframe::CodecG711A,
                         static_cast<uint32_t>(size));
  hd.flags = key ? zframe::FlagKeyFrame : 0;
  hd.width = static_cast<uint16_t>(kind == zframe::KindVideo ? w : 0);
  hd.height = static_cast<uint16_t>(kind == zframe::KindVideo ? h : 0);
  hd.sequence = seq;
  // This field carries the picture rate for video and the samples per second for sound.
  hd.sampleRate = kind == zframe::KindVideo ? 25 : 8000;
  std::vector<uint8_t> payload(size, kind == zframe::KindVideo ? 0x41 : 0xD5);
  payload[0] = static_cast<uint8_t>(seq);
  zframe::append(out, hd, payload.data());
}

// `groups` groups of pictures of ten frames, a key frame first, each frame
// with its sound.
void AppendGroups(std::vector<uint8_t> &out, int groups, size_t keyBytes, size_t otherBytes,
                  uint32_t *seq) {
  // A group is 10 video and 10 sound units, so it uses 20 sequence numbers. The counter belongs to
  // the caller and goes on across calls: three groups starting at 4 take 4 to 63.
  for (int g = 0; g < groups; ++g) {
    AppendUnit(out, zframe::KindVideo, true, keyBytes, 320, 240, (*seq)++);
    AppendUnit(out, zframe::KindAudio, false, 160, 0, 0, (*seq)++);
    for (int i = 0; i < 9; ++i) {
      AppendUnit(out, zframe::KindVideo, false, otherBytes, 320, 240, (*seq)++);
      AppendUnit(out, zframe::KindAudio, false, 160, 0, 0, (*seq)++);
    }
  }
}

// What ReadAvi found in a file. The counters must start at 0 because ReadAvi adds to them, so use
// a fresh one for each file. A first byte of -1 means there was no video packet or that the first
// one was empty.
struct AviContent {
  int videoStreams = 0, audioStreams = 0;
  int videoPackets = 0, audioBytes = 0;
  bool firstVideoKey = false;
  int firstVideoByte = -1;
  int width = 0, blockAlign = 0, sampleRate = 0;
  int64_t bitRate = 0;
};

// The payloads are not real H.264: the key flags are read from the file's
// index, not guessed by a parser.
bool ReadAvi(const QByteArray &path, AviContent *c) {
  // The log level holds for the whole process, so FFmpeg stays quiet in later tests too.
  av_log_set_level(AV_LOG_QUIET);
  // The context is made by hand because the flag has to be set before the file is opened. When
  // opening fails, avformat_open_input frees the context itself, so the early return has nothing
  // to release.
  AVFormatContext *ctx = avformat_alloc_context();
  ctx->flags |= AVFMT_FLAG_NOPARSE;
  if (avformat_open_input(&ctx, path.constData(), nullptr, nullptr) != 0) return false;
  int video = -1, audio = -1;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVCodecParameters *p = ctx->streams[i]->codecpar;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      video = int(i), ++c->videoStreams, c->width = p->width;
    } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
      audio = int(i), ++c->audioStreams;
      c->blockAlign = p->block_align, c->sampleRate = p->sample_rate, c->bitRate = p->bit_rate;
    }
  }
  AVPacket *pkt = av_packet_alloc();
  // The loop ends at the end of the file and at a read error alike. A damaged file therefore shows
  // as counts that are too low, not as a false result.
  while (av_read_frame(ctx, pkt) >= 0) {
    if (pkt->stream_index == video) {
      if (c->videoPackets++ == 0) {
        c->firstVideoKey = pkt->flags & AV_PKT_FLAG_KEY;
        c->firstVideoByte = pkt->size > 0 ? pkt->data[0] : -1;
      }
    } else if (pkt->stream_index == audio) {
      // Sound is summed in bytes, which does not depend on how the samples were split into
      // packets.
      c->audioBytes += pkt->size;
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  avformat_close_input(&ctx);
  return true;
}

}  // namespace

void TstModelbridgeUnits::aviRecorder() {
  QVERIFY2(LoadTessivo(), qPrintable(TessivoPath()));
  QTemporaryDir dir;
  // The folders deep and er do not exist yet, so Open must create them.
  const QByteArray path = (dir.path() + "/deep/er/clip.avi").toLocal8Bit();
  CAVIConver avi;
  QCOMPARE(avi.Open(path.constData(), true), 0);
  // A stream that starts with P-frames and audio: nothing before the key frame.
  std::vector<uint8_t> stream;
  uint32_t seq = 1;
  AppendUnit(stream, zframe::KindVideo, false, 300, 320, 240, seq++);
  AppendUnit(stream, zframe::KindAudio, false, 160, 0, 0, seq++);
  AppendUnit(stream, zframe::KindVideo, false, 300, 320, 240, seq++);
  // The three units before it took 1 to 3, so the first key frame has sequence 4. Finding byte 4
  // first in the file proves that the P-frames 1 and 3 were left out.
  const uint32_t keySeq = seq;
  AppendGroups(stream, 3, 2000, 300, &seq);
  // Fed in blocks that cut frames anywhere.
  for (size_t at = 0; at < stream.size(); at += 1000) {
    int consumed = -1;
    const int n = int(std::min<size_t>(1000, stream.size() - at));
    // A block ending before the first key frame writes nothing; none fails.
    QVERIFY(avi.InputData(stream.data() + at, n, &consumed) != kRecorderWriteFailed);
  }
  // Three groups of ten give 30 of each kind. Counting the units before the key frame would give
  // 32 and 31.
  QCOMPARE(avi.videoFrames(), 30);
  QCOMPARE(avi.audioFrames(), 30);
  QCOMPARE(avi.Close(), 0);
  AviContent c;
  QVERIFY(ReadAvi(path, &c));
  QCOMPARE(c.videoStreams, 1);
  QCOMPARE(c.audioStreams, 1);
  QCOMPARE(c.videoPackets, 30);
  QVERIFY(c.firstVideoKey);
  QCOMPARE(c.firstVideoByte, int(keySeq & 0xFF));
  QCOMPARE(c.width, 320);
  // 160 A-law bytes become 320 bytes of 16-bit samples.
  QCOMPARE(c.audioBytes, 30 * 320);
  QCOMPARE(c.blockAlign, 2);
  QCOMPARE(c.sampleRate, 8000);
  // 8000 samples of 2 bytes are 16000 bytes a second, or 128000 bits.
  QCOMPARE(c.bitRate, int64_t(16000 * 8));
}

void TstModelbridgeUnits::aviRecorderStreamDescription() {
  // Frames given one by one, as the parser hands them on.
  QVERIFY(LoadTessivo());
  QTemporaryDir dir;
  const QByteArray path = (dir.path() + "/hd.avi").toLocal8Bit();
  CAVIConver avi;
  QCOMPARE(avi.Open(path.constData(), false), 0);
  std::vector<uint8_t> payload(100, 0x65);
  TessivoFrame f;
  std::memset(&f, 0, sizeof f);
  f.kind = TESSIVO_KIND_VIDEO;
  f.videoSubtype = TESSIVO_VIDEO_OTHER;
  f.data = payload.data();
  f.dataSize = 100;
  // The refusal must leave the recorder usable, since the key frame that follows is accepted. The
  // count of 2 further down shows that this frame was not recorded.
  QCOMPARE(avi.WriteFrame(nullptr, 0, 1920, 1080, 30, &f), -1);  // before any key frame
  f.videoSubtype = TESSIVO_VIDEO_KEY;
  QCOMPARE(avi.WriteFrame(nullptr, 0, 1920, 1080, 30, &f), 0);
  f.videoSubtype = TESSIVO_VIDEO_OTHER;
  QCOMPARE(avi.WriteFrame(nullptr, 0, 1920, 1080, 30, &f), 0);
  f.kind = 7;
  QCOMPARE(avi.WriteFrame(nullptr, 0, 1920, 1080, 30, &f), 0);  // other kinds: nothing
  QCOMPARE(avi.videoFrames(), 2);
  QCOMPARE(avi.Close(), 0);
  AVFormatContext *ctx = nullptr;
  QCOMPARE(avformat_open_input(&ctx, path.constData(), nullptr, nullptr), 0);
  // No sound was given, so the file must hold the video stream alone.
  QCOMPARE(int(ctx->nb_streams), 1);
  QCOMPARE(ctx->streams[0]->codecpar->width, 1920);
  QCOMPARE(ctx->streams[0]->codecpar->height, 1080);
  // The rate is a fraction. The max keeps an unset 0/0 from dividing by zero and turns it into 0,
  // which fails the comparison cleanly.
  QCOMPARE(ctx->streams[0]->avg_frame_rate.num / std::max(1, ctx->streams[0]->avg_frame_rate.den),
           30);
  avformat_close_input(&ctx);
}

// 50000 * 50000 * 3 is 7,500,000,000, past the 4,294,967,295 an unsigned 32-bit number can hold.
// The last row has a good size and a frame with neither data nor length, so it tests the frame and
// not the size.
void TstModelbridgeUnits::aviRecorderRefusesBadFrames_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("empty");
  QTest::newRow("width x height x 3 past 32 bits") << 50000 << 50000 << false;
  QTest::newRow("negative size") << -1920 << 1080 << false;
  QTest::newRow("empty first key frame") << 1920 << 1080 << true;
}

void TstModelbridgeUnits::aviRecorderRefusesBadFrames() {
  // Sizes and frames come from the device: the recorder writes nothing it
  // cannot describe and never reads a frame that is not there.
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, empty);
  QVERIFY(LoadTessivo());
  QTemporaryDir dir;
  CAVIConver avi;
  QCOMPARE(avi.Open((dir.path() + "/bad.avi").toLocal8Bit().constData(), false), 0);
  std::vector<uint8_t> payload(100, 0x65);
  TessivoFrame f;
  std::memset(&f, 0, sizeof f);
  f.kind = TESSIVO_KIND_VIDEO;
  f.videoSubtype = TESSIVO_VIDEO_KEY;
  f.data = empty ? nullptr : payload.data();
  f.dataSize = empty ? 0 : 100;
  QCOMPARE(avi.WriteFrame(nullptr, 0, width, height, 25, &f), -1);
  QCOMPARE(avi.videoFrames(), 0);
  // The recorder goes on with the next sound key frame.
  f.data = payload.data();
  f.dataSize = 100;
  // The good frame has another size than the refused one, so a refused frame must not have fixed
  // the stream's description.
  QCOMPARE(avi.WriteFrame(nullptr, 0, 640, 360, 25, &f), 0);
  QCOMPARE(avi.videoFrames(), 1);
  QCOMPARE(avi.Close(), 0);
}

// A group carries 4000 + 9 * 600 = 9400 bytes of video and 10 * 320 = 3200 of expanded sound. One
// group is thus 12,600 bytes, while 40 are 504,000, enough to overrun the buffer long before the
// close.
void TstModelbridgeUnits::aviRecorderTellsAFileThatStopsTakingBytes_data() {
  QTest::addColumn<int>("groups");
  QTest::addColumn<bool>("failsWhileFed");
  // The muxer buffers its output: a short file meets the full disk at its
  // close, a long one while it is fed.
  QTest::newRow("at the close") << 1 << false;
  QTest::newRow("while fed") << 40 << true;
}

void TstModelbridgeUnits::aviRecorderTellsAFileThatStopsTakingBytes() {
  QFETCH(int, groups);
  QFETCH(bool, failsWhileFed);
  QVERIFY(LoadTessivo());
  QTemporaryDir dir;
  const QString path = dir.path() + "/clip.avi";
  QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
  CAVIConver avi;
  QCOMPARE(avi.Open(path.toLocal8Bit().constData(), true), 0);
  std::vector<uint8_t> stream;
  uint32_t seq = 1;
  AppendGroups(stream, groups, 4000, 600, &seq);
  bool failed = false;
  for (size_t at = 0; at < stream.size(); at += 1000) {
    int consumed = -1;
    const int n = int(std::min<size_t>(1000, stream.size() - at));
    const int result = avi.InputData(stream.data() + at, n, &consumed);
    // Once failed, every later block is told failed too.
    if (failed) QCOMPARE(result, kRecorderWriteFailed);
    // The check above runs before this update. The first failing block therefore only sets the
    // flag, and the blocks after it are held to the failed result.
    failed = failed || result == kRecorderWriteFailed;
  }
  QCOMPARE(failed, failsWhileFed);
  // Close must tell of the failure in both rows, even if the feeding calls have already done so.
  QCOMPARE(avi.Close(), kRecorderWriteFailed);
}

// A pass gets the time, the received count and a mark that the caller keeps between passes. The
// mark holds the time of the last progress, and a stall is declared when the count has not moved
// for longer than the limit. Exactly the limit is still accepted.
void TstModelbridgeUnits::watchdog() {
  WatchdogMark mark;
  QVERIFY(!WatchdogPass(1000000, 0, &mark));  // first pass sets the mark
  QCOMPARE(mark.markMs, int64_t(1000000));
  QVERIFY(!WatchdogPass(1000000 + kStallLimitMs, 0, &mark));
  QVERIFY(WatchdogPass(1000000 + kStallLimitMs + 1000, 0, &mark));
  // Progress moves the mark.
  WatchdogMark moving;
  QVERIFY(!WatchdogPass(1000, 10, &moving));
  // Forty passes span 40 seconds, well over the limit, but the count grows by one each time and
  // moves the mark along. The last one leaves the mark at 41000 with count 50, from which the two
  // checks below measure.
  for (int s = 1; s <= 40; ++s) QVERIFY(!WatchdogPass(1000 + s * 1000, 10u + s, &moving));
  QVERIFY(!WatchdogPass(41000 + kStallLimitMs, 50, &moving));
  QVERIFY(WatchdogPass(42000 + kStallLimitMs, 50, &moving));
}

void TstModelbridgeUnits::watchdogThread() {
  // A download whose count stops moving is declared stalled after 15 s of
  // the watchdog's clock, one pass a second.
  CManualClock clock(1000000);
  WatchdogMark mark;
  QMutex mutex;
  QList<int64_t> passes;
  int stalledAt = -1;
  uint32_t received = 100;
  // The callback runs on the watchdog's thread, so the list and stalledAt are changed under the
  // mutex. stalledAt keeps the number of the first stalled pass, counted from 1, because the pass
  // is added to the list before the test.
  CDownloadWatchdog dog(&clock, [&](int64_t now) {
    QMutexLocker lock(&mutex);
    passes.append(now);
    if (stalledAt < 0 && WatchdogPass(now, received, &mark)) stalledAt = passes.size();
  });
  dog.start();
  // The clock must not move before the watchdog waits on it, or the first step could pass unseen
  // and the count of 20 would be short.
  QVERIFY(clock.waitForWaiters(1));
  for (int s = 0; s < 20; ++s) QVERIFY(clock.advanceAndSettle(kWatchdogPeriodMs));
  // The thread has ended after this, which is why the checks below can read the results without
  // the mutex.
  dog.stopAndWait();
  QVERIFY(dog.isFinished());
  QCOMPARE(passes.size(), 20);
  QCOMPARE(passes.first(), int64_t(1001000));
  // The mark is set at 1001000. Pass 16 comes at 1016000, exactly 15000 ms later and not yet a
  // stall; pass 17, at 1017000, is the first one beyond the limit.
  QCOMPARE(stalledAt, 17);  // marked at the first pass, more than 15000 ms later
}

// The guiless main makes a QCoreApplication, so the tests run without a display. The moc file has
// to be included because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstModelbridgeUnits)
#include "tst_modelbridge_units.moc"
