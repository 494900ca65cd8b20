// Translations of the Netbridge adapter that need no device: PTZ commands,
// record pages, search answers, decoder-tour layouts and GBK texts.
#include <arpa/inet.h>

#include <QtTest>
#include <cstring>
#include <ctime>

#include "configdecoder.h"
#include "configtext.h"
#include "ptzcommand.h"
#include "recordpage.h"
#include "searchrecord.h"

using namespace netbridge;

// QTest::addColumn and QFETCH need both structs as metatypes, and the macro has to stand at global
// scope, before the first use.
Q_DECLARE_METATYPE(PtzParam)
Q_DECLARE_METATYPE(VendrilLongTime)

namespace {

// A stop of 0, the default, starts a movement or cruise; 1 ends it. The rest of the struct is
// zeroed so that no stray bytes reach the translation.
PtzParam param(int route, int speed, int dwell, int stop = 0) {
  PtzParam p;
  memset(&p, 0, sizeof p);
  p.route = route;
  p.speed = speed;
  p.dwellTime = dwell;
  p.stop = uint8_t(stop);
  return p;
}

// Months count from 1, as in a written date. Nothing is normalised, so a row can also hold times
// that make no sense together.
VendrilLongTime lt(int y, int mo, int d, int h, int mi, int s) {
  VendrilLongTime t;
  memset(&t, 0, sizeof t);
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

}  // namespace

// Each test calls one translation directly with hand-made structs and checks the result, mostly
// from a table of rows. Outputs are often filled with marker values first, so that a field left
// unwritten can be told from one set to zero.
class TstNetbridgeTranslation : public QObject {
  Q_OBJECT
 private slots:
  // Fixes the zone before any test converts between calendar fields and seconds, so that the
  // expected hours hold on every machine. tzset() makes the C library take up the changed
  // variable.
  void initTestCase() {
    setenv("TZ", "UTC", 1);
    tzset();
  }

  void ptzCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<PtzParam>("param");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<int>("vendril");
    QTest::addColumn<int>("v1");
    QTest::addColumn<int>("v2");
    QTest::addColumn<int>("v3");
    // Directions halve the speed and add one, in whole numbers: 7 / 2 + 1 = 4, 0 gives 1 and 8
    // gives 5. The route and the dwell time follow unchanged as second and third value.
    QTest::newRow("up speed 7 gives 4") << 0 << param(3, 7, 9) << true << 0 << 4 << 3 << 9;
    QTest::newRow("up speed 0 gives 1") << 0 << param(3, 0, 9) << true << 0 << 1 << 3 << 9;
    QTest::newRow("right speed 8 gives 5") << 3 << param(0, 8, 0) << true << 3 << 5 << 0 << 0;
    // A diagonal moves on two axes, so the scaled speed fills both of the first two values: 5 / 2
    // + 1 = 3. The route of 2 is not passed on.
    QTest::newRow("up-right") << 33 << param(2, 5, 1) << true << 6 << 3 << 3 << 1;
    QTest::newRow("down-left") << 34 << param(2, 5, 1) << true << 5 << 3 << 3 << 1;
    // Zoom, focus and iris take the speed as it is: 6 stays 6.
    QTest::newRow("zoom in") << 4 << param(1, 6, 2) << true << 9 << 6 << 1 << 2;
    QTest::newRow("focus far") << 7 << param(1, 6, 2) << true << 10 << 6 << 1 << 2;
    QTest::newRow("iris close") << 9 << param(1, 6, 2) << true << 13 << 6 << 1 << 2;
    // For presets the speed field holds the preset number, so 5 must come out unscaled.
    QTest::newRow("go to preset") << 11 << param(0, 5, 0) << true << 19 << 5 << 0 << 0;
    QTest::newRow("set preset") << 12 << param(0, 5, 0) << true << 17 << 5 << 0 << 0;
    QTest::newRow("clear preset") << 13 << param(0, 5, 0) << true << 18 << 5 << 0 << 0;
    // Cruise commands put the route first, unlike the lens and preset rows. The same engine
    // command 14 becomes 28 or 29 depending on the stop flag.
    QTest::newRow("run cruise") << 14 << param(2, 0, 0) << true << 28 << 2 << 0 << 0;
    QTest::newRow("stop cruise") << 14 << param(2, 0, 0, 1) << true << 29 << 2 << 0 << 0;
    QTest::newRow("add cruise point") << 37 << param(1, 4, 10) << true << 26 << 1 << 4 << 10;
    QTest::newRow("clear cruise") << 39 << param(1, 0, 0) << true << 30 << 1 << 0 << 0;
    // Back to speed before route: 2 comes first, then 1.
    QTest::newRow("auxiliary 45") << 45 << param(1, 2, 3) << true << 25 << 2 << 1 << 3;
    // For the unsupported commands only the return value is checked; the zeros after false are
    // fillers.
    QTest::newRow("read presets") << 10 << param(0, 0, 0) << false << 0 << 0 << 0 << 0;
    QTest::newRow("read cruise") << 36 << param(0, 0, 0) << false << 0 << 0 << 0 << 0;
    QTest::newRow("track") << 46 << param(0, 0, 0) << false << 0 << 0 << 0 << 0;
  }
  void ptzCommands() {
    QFETCH(int, command);
    QFETCH(PtzParam, param);
    QFETCH(bool, supported);
    // No supported row expects -1, so a value the translation forgets to set fails the comparison.
    VendrilPtzCall call = {-1, -1, -1, -1};
    QCOMPARE(TranslatePtzCommand(command, param, &call), supported);
    if (!supported) return;
    QTEST(int(call.command), "vendril");
    QTEST(int(call.value1), "v1");
    QTEST(int(call.value2), "v2");
    QTEST(int(call.value3), "v3");
  }

  // A search of all types over the day 2026-12-13, 00:00:00 to 23:59:59.
  void recordPageTakesAndCuts_data() {
    QTest::addColumn<VendrilLongTime>("start");
    QTest::addColumn<VendrilLongTime>("end");
    QTest::addColumn<int>("asked");  // the condition's record kind
    QTest::addColumn<int>("type");   // the entry's own
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("recordType");  // the engine's entry
    QTest::addColumn<int>("picture");     // its picture flag
    QTest::newRow("plain") << lt(2026, 12, 13, 8, 0, 0) << lt(2026, 12, 13, 9, 0, 0) << 0 << 1 << true
                           << 1 << 0;
    // An entry that overlaps the day only in part is taken, and with its full times: it still
    // starts at 23:30 on the 12th, not at midnight.
    QTest::newRow("from yesterday across midnight")
        << lt(2026, 12, 12, 23, 30, 0) << lt(2026, 12, 13, 0, 40, 0) << 0 << 1 << true << 1 << 0;
    QTest::newRow("to tomorrow across midnight")
        << lt(2026, 12, 13, 23, 20, 0) << lt(2026, 12, 14, 0, 10, 0) << 0 << 3 << true << 3 << 0;
    // A plain overlap test would let this one in, since 23:00 lies before the day's end and 00:30
    // after its start. It needs a check of its own that the end does not precede the start.
    QTest::newRow("end before start, same date")
        << lt(2026, 12, 13, 23, 0, 0) << lt(2026, 12, 13, 0, 30, 0) << 0 << 1 << false << 0 << 0;
    // The lower bound is exclusive: an entry ending exactly at 00:00:00 is left out, while the
    // next row, one second longer, is taken.
    QTest::newRow("ends at the condition's start")
        << lt(2026, 12, 12, 23, 0, 0) << lt(2026, 12, 13, 0, 0, 0) << 0 << 1 << false << 0 << 0;
    QTest::newRow("ends a second after the start")
        << lt(2026, 12, 12, 23, 0, 0) << lt(2026, 12, 13, 0, 0, 1) << 0 << 4 << true << 4 << 0;
    QTest::newRow("starts after the condition's end")
        << lt(2026, 12, 14, 0, 10, 0) << lt(2026, 12, 14, 0, 20, 0) << 0 << 1 << false << 0 << 0;
    QTest::newRow("no type of its own: the asked one")
        << lt(2026, 12, 13, 10, 0, 0) << lt(2026, 12, 13, 11, 0, 0) << 0 << 0 << true << 0 << 0;
    // A picture search: its entries are pictures, as the page and the
    // result list tell them by the flag.
    QTest::newRow("picture search")
        << lt(2026, 12, 13, 10, 0, 0) << lt(2026, 12, 13, 10, 0, 0) << int(RECORD_KIND_PICTURE)
        << int(RECORD_KIND_PICTURE) << true << int(RECORD_KIND_PICTURE) << 1;
    // Start and end are equal in the picture rows, so an entry without length must pass the order
    // check that rejects a reversed one. The type 0 is replaced by the asked kind, and the flag
    // follows from that.
    QTest::newRow("picture search, no type of its own")
        << lt(2026, 12, 13, 10, 0, 0) << lt(2026, 12, 13, 10, 0, 0) << int(RECORD_KIND_PICTURE)
        << 0 << true << int(RECORD_KIND_PICTURE) << 1;
    // Type 10 also counts as a picture but keeps its own number; only the flag is set.
    QTest::newRow("vendor picture type")
        << lt(2026, 12, 13, 10, 0, 0) << lt(2026, 12, 13, 10, 0, 0) << 10 << 10 << true << 10
        << 1;
    QTest::newRow("motion search")
        << lt(2026, 12, 13, 10, 0, 0) << lt(2026, 12, 13, 11, 0, 0) << int(RECORD_KIND_MOTION)
        << 0 << true << int(RECORD_KIND_MOTION) << 0;
  }
  void recordPageTakesAndCuts() {
    QFETCH(VendrilLongTime, start);
    QFETCH(VendrilLongTime, end);
    QFETCH(int, asked);
    QFETCH(int, type);
    QFETCH(bool, taken);
    RecordQueryCond cond;
    memset(&cond, 0, sizeof cond);
    cond.deviceId = 42;
    cond.channel = 5;
    cond.recordKind = asked;
    // The condition holds 32-bit seconds, which is enough for the dates used here, as the range
    // lasts until 2038.
    cond.startTime = int32_t(LongTimeToTime(lt(2026, 12, 13, 0, 0, 0)));
    cond.endTime = int32_t(LongTimeToTime(lt(2026, 12, 13, 23, 59, 59)));
    VendrilRecordEntry e;
    memset(&e, 0, sizeof e);
    e.index = 0x1234;
    e.size = 777;
    e.recordType = type;
    memset(e.name, 'n', sizeof e.name);  // no terminator
    e.start = start;
    e.end = end;
    RecordFileInfo out[2];
    int32_t count = 0;
    int64_t lastEnd = 0;
    TakeRecordPage(&e, 1, cond, out, 2, &count, &lastEnd);
    // Checked before the early return on purpose: the end time is reported for entries that were
    // left out as well.
    QCOMPARE(lastEnd, LongTimeToTime(end));
    QCOMPARE(count, taken ? 1 : 0);
    if (!taken) return;
    QCOMPARE(out[0].deviceId, 42);
    QTEST(int(out[0].recordType), "recordType");
    QTEST(int(out[0].pictureFlag), "picture");
    // The page groups by the asked channel; the device's file number is kept whole.
    QCOMPARE(int(out[0].channel), 5);
    QCOMPARE(out[0].vendorFileIndex, 0x1234);
    QCOMPARE(out[0].fileSize, 777);
    // Its own times, the date rolled over where it crosses midnight.
    QCOMPARE(int64_t(out[0].startTime), LongTimeToTime(start));
    QCOMPARE(int64_t(out[0].endTime), LongTimeToTime(end));
    // The name is cut to its field, terminator included.
    QCOMPARE(int(strnlen(out[0].fileName, sizeof out[0].fileName)), 107);
  }

  void recordPageStopsAtMaximumAndBoundsCount() {
    RecordQueryCond cond;
    memset(&cond, 0, sizeof cond);
    cond.endTime = int32_t(LongTimeToTime(lt(2027, 1, 1, 0, 0, 0)));
    VendrilRecordEntry page[kRecordPageEntries + 8];
    memset(page, 0, sizeof page);
    for (int i = 0; i < kRecordPageEntries + 8; ++i) {
      // Splitting i into minutes and seconds keeps both below 60 for any page size: entry 61
      // starts at 01:01:01.
      page[i].start = lt(2026, 12, 13, 1, i / 60, i % 60);
      page[i].end = lt(2026, 12, 13, 2, i / 60, i % 60);
    }
    RecordFileInfo out[kRecordPageEntries + 8];
    int32_t count = 0;
    int64_t lastEnd = 0;
    // Ten entries are offered with room for 3, so the caller's maximum ends the loop.
    TakeRecordPage(page, 10, cond, out, 3, &count, &lastEnd);
    QCOMPARE(count, 3);
    // Starts from zero again so that the second call is judged on its own. There the output has
    // room for every entry, which leaves the page size as the only limit.
    count = 0;
    // A device claiming more entries than a page holds is read to the page's end only.
    TakeRecordPage(page, kRecordPageEntries + 8, cond, out, kRecordPageEntries + 8, &count,
                   &lastEnd);
    QCOMPARE(count, kRecordPageEntries);
  }

  void vendorEntryCarriesTheFile() {
    RecordFileInfo f;
    memset(&f, 0, sizeof f);
    f.channel = 2;
    // Larger than 16 bits can hold, so an index cut to 16 bits would come back as 9.
    f.vendorFileIndex = 0x10009;
    f.fileSize = 4096;
    strcpy(f.fileName, "dvr_ch01_20261213080000.264");
    f.startTime = int32_t(LongTimeToTime(lt(2026, 12, 13, 8, 0, 0)));
    f.endTime = int32_t(LongTimeToTime(lt(2026, 12, 13, 9, 0, 0)));
    const VendrilRecordEntry e = MakeVendorEntry(f);
    QCOMPARE(e.index, 0x10009);
    QCOMPARE(e.size, 4096);
    QCOMPARE(QByteArray(e.name), QByteArray("dvr_ch01_20261213080000.264"));
    // The seconds are turned back into calendar fields, which gives 8 and 9 only because
    // initTestCase() set the zone to UTC.
    QCOMPARE(e.start.hour, 8);
    QCOMPARE(e.end.hour, 9);
    QCOMPARE(e.end.day, 13);
  }

  void searchAnswerFillsEntry_data() {
    QTest::addColumn<int>("vendorType");
    QTest::addColumn<int>("kind");
    QTest::newRow("DVR") << 0 << 1;
    QTest::newRow("ZUD") << 1 << 4;
    QTest::newRow("IPC") << 2 << 2;
    QTest::newRow("HVR") << 3 << 5;
    QTest::newRow("IVR") << 4 << 7;
    QTest::newRow("MVR") << 5 << 8;
    // A type outside the table must leave the field alone, so the -5 set before the call has to
    // survive.
    QTest::newRow("unknown keeps the caller's") << 6 << -5;
  }
  void searchAnswerFillsEntry() {
    QFETCH(int, vendorType);
    QFETCH(int, kind);
    VendrilSearchRecord r;
    memset(&r, 0, sizeof r);
    r.address = inet_addr("127.0.1.7");
    r.port = 6001;
    memset(r.serial, 'S', sizeof r.serial);  // no terminator
    r.deviceType = vendorType;
    SearchDeviceInfo out;
    // With no zero byte in the output beforehand, the text comparisons below hold only if the
    // function writes the terminators itself.
    memset(&out, 0x55, sizeof out);
    out.deviceKind = -5;
    FillSearchDeviceInfo(r, 7, &out);
    QCOMPARE(out.deviceKind, kind);
    QCOMPARE(out.sdkId, 7);
    QCOMPARE(QByteArray(out.address), QByteArray("127.0.1.7"));
    QCOMPARE(QByteArray(out.displayText), QByteArray("127.0.1.7"));
    // All 32 bytes of the unterminated serial are kept, with a terminator after them.
    QCOMPARE(QByteArray(out.serial), QByteArray(32, 'S'));
    QCOMPARE(out.port, 6001);
    QCOMPARE(QByteArray(out.user), QByteArray("admin"));
    // The whole field has to be cleared, not just its first byte, since it was filled with 0x55.
    QCOMPARE(QByteArray(out.password, 64), QByteArray(64, '\0'));
    // The vendor's record is also carried along byte for byte.
    QCOMPARE(memcmp(out.vendor, &r, sizeof out.vendor), 0);
  }

  void searchCountIsBounded() {
    QCOMPARE(SearchRecordCount(0), 0);
    QCOMPARE(SearchRecordCount(-312), 0);
    // The byte count is divided by 312 and the remainder dropped: 1036 bytes give 3. Zero and
    // negative counts give 0, and anything above 100 records is capped there.
    QCOMPARE(SearchRecordCount(3 * 312 + 100), 3);
    QCOMPARE(SearchRecordCount(500 * 312), 100);
  }

  void tourLayoutByBuildDate_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("newer");
    QTest::newRow("2016-12-21") << 2016 << 12 << 21 << true;
    QTest::newRow("2016-12-20") << 2016 << 12 << 20 << false;
    // Month and day are smaller than in the row above, yet the date is newer, so the year has to
    // be compared first. An unread date of zeros falls to the older layout.
    QTest::newRow("2017-01-01") << 2017 << 1 << 1 << true;
    QTest::newRow("unread") << 0 << 0 << 0 << false;
  }
  void tourLayoutByBuildDate() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QTEST(IsNewerTourFirmware(year, month, day), "newer");
    // The sizes do not depend on the row: 94464 / 32 = 2952 bytes a channel in the newer layout
    // and 73472 / 32 = 2296 in the older.
    QCOMPARE(DecoderTourLayout(true).channelBytes * 32, 94464);
    QCOMPARE(DecoderTourLayout(false).channelBytes * 32, 73472);
  }

  void tourEntryCountIsBounded() {
    const TourLayout layout = DecoderTourLayout(true);
    // Exactly one channel long, so following the claimed count of 1000 would run past the end of
    // the buffer.
    std::vector<uint8_t> vendor(size_t(layout.channelBytes), 0);
    const int32_t hostile = 1000;
    // The count is placed at byte 20 of the channel block, where the newer layout is expected to
    // hold it.
    memcpy(vendor.data() + 20, &hostile, 4);
    uint8_t build[32] = {};
    DigiChTour tour;
    memset(&tour, 0, sizeof tour);
    TourFromVendor(layout, vendor.data(), build, &tour);
    QCOMPARE(tour.remoteCount, hostile);  // reported as the device said
    QCOMPARE(tour.remote[4].used, 0);     // but nothing beyond the layout was read
  }

  void gbkTextsAreCutOnCharacterBoundaries() {
    // "前门" in GBK is C7 B0 C3 C5; in UTF-8 six bytes.
    const char gbk[] = "\xC7\xB0\xC3\xC5";
    char utf8[8];
    AnsiFieldToUtf8(gbk, sizeof gbk, utf8, sizeof utf8);
    QCOMPARE(QString::fromUtf8(utf8), QString::fromUtf8("前门"));
    // Five bytes are left beside the terminator. The first character takes three, and the second
    // needs three more, so it is dropped whole instead of leaving a broken sequence.
    char small[6];  // room for one character and a half
    AnsiFieldToUtf8(gbk, sizeof gbk, small, sizeof small);
    QCOMPARE(QString::fromUtf8(small), QString::fromUtf8("前"));

    char back[4];  // room for one two-byte character only
    // The length 7 covers the six UTF-8 bytes and the terminator. Both characters would need 4 + 1
    // bytes in GBK, so only the first fits, and a shortened text still counts as success.
    QVERIFY(Utf8FieldToAnsi("前门", 7, back, sizeof back));
    QCOMPARE(QByteArray(back), QByteArray("\xC7\xB0"));
    // The bytes FF and FE never occur in valid UTF-8. The conversion must report failure and leave
    // the target as it was, not emptied.
    char untouched[4] = {'x', 'x', 'x', 0};
    QVERIFY(!Utf8FieldToAnsi("\xFF\xFE", 3, untouched, sizeof untouched));
    QCOMPARE(QByteArray(untouched), QByteArray("xxx"));
  }
};

QTEST_GUILESS_MAIN(TstNetbridgeTranslation)
#include "tst_netbridge_translation.moc"
