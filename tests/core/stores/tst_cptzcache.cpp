/*
 * Checks a cache that keeps preset lists, cruises with their points, and four state numbers under
 * a text key such as "1:0". Helpers build zeroed records and turn the cache's answers into plain
 * lists of preset numbers, so a test can fill the cache, call an operation and compare lists.
 * Presets merge by number, while a cruise list replaces what was there. A count claimed in a reply
 * is bounded, and a key with an empty list differs from a key that was not set.
 */
#include <QtTest>
#include <cstring>
#include <vector>

#include "cptzcache.h"

// QtTest keeps column values by metatype, so std::vector<int> has to be declared as one, at global
// scope, before the data function below can use it.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
PTZ_POINT point(int number, int p1 = 0, const char *name = "") {
  PTZ_POINT p;
  std::memset(&p, 0, sizeof p);
  p.byPresetNo = static_cast<uint8_t>(number);
  p.byParam1 = static_cast<uint8_t>(p1);
  std::strncpy(p.szName, name, sizeof p.szName - 1);
  return p;
}

PTZ_CRUISE_POINT_REQ request(int cruise, int number) {
  PTZ_CRUISE_POINT_REQ r;
  std::memset(&r, 0, sizeof r);
  r.wCruiseNo = static_cast<uint16_t>(cruise);
  r.point = point(number);
  return r;
}

std::vector<int> presetNumbers(CPtzCache &cache, const QString &key) {
  PTZ_PRESET_LIST block;
  std::memset(&block, 0, sizeof block);
  std::vector<int> out;
  // An absent key and an empty list both come out as {}, so a test that must tell them apart asks
  // hasPresetList.
  if (!cache.getPresetList(key, &block)) return out;
  for (int i = 0; i < block.nCount; ++i) out.push_back(block.points[i].byPresetNo);
  return out;
}

std::vector<int> cruiseNumbers(CPtzCache &cache, const QString &key, int cruise) {
  std::list<PTZ_POINT> points;
  cache.getCruisePoints(key, cruise, &points);
  std::vector<int> out;
  for (const PTZ_POINT &p : points) out.push_back(p.byPresetNo);
  return out;
}

// A device reply: head plus the given cruises (number, preset numbers).
QByteArray cruiseBlock(const std::vector<std::pair<int, std::vector<int>>> &cruises,
                       uint32_t claimedCount) {
  // The claimed count goes into the head as given, whatever number of cruises follows, so a test
  // can build a reply that promises 1000 and carries one.
  PTZ_CRUISE_LIST_HEAD head{0, claimedCount};
  QByteArray block(reinterpret_cast<const char *>(&head), int(sizeof head));
  for (size_t i = 0; i < cruises.size(); ++i) {
    PTZ_CRUISE c;
    std::memset(&c, 0, sizeof c);
    c.byCruiseNo = static_cast<uint8_t>(cruises[i].first);
    c.byPointCount = static_cast<uint8_t>(cruises[i].second.size());
    for (size_t k = 0; k < cruises[i].second.size(); ++k) c.points[k] = point(cruises[i].second[k]);
    block.append(reinterpret_cast<const char *>(&c), int(sizeof c));
  }
  return block;
}
}  // namespace

class TestPtzCache : public QObject {
  Q_OBJECT
 private slots:
  void emptyPresetListMeansAskedAndNone() {
    CPtzCache cache;
    QVERIFY(!cache.hasPresetList("12:0"));
    PTZ_PRESET_LIST block;
    std::memset(&block, 0, sizeof block);
    block.nCount = 7;  // untouched when the key is absent
    QVERIFY(!cache.getPresetList("12:0", &block));
    QCOMPARE(block.nCount, 7);
    block.nCount = 0;
    cache.setPresetList("12:0", block);
    QVERIFY(cache.hasPresetList("12:0"));
    block.nCount = 9;
    QVERIFY(cache.getPresetList("12:0", &block));
    QCOMPARE(block.nCount, 0);
    QVERIFY(!cache.hasPresetList("12:1"));
  }

  void putPresetTwiceKeepsOneWithSecondBytes() {
    CPtzCache cache;
    cache.putPreset("1:0", point(3, 1, "door"));
    cache.putPreset("1:0", point(3, 2, "gate"));
    QCOMPARE(presetNumbers(cache, "1:0"), std::vector<int>({3}));
    const PTZ_POINT *p = cache.findPreset("1:0", 3);
    QVERIFY(p);
    QCOMPARE(int(p->byParam1), 2);
    QCOMPARE(QByteArray(p->szName), QByteArray("gate"));
  }

  void copyPresetIsDetachedFromTheCache() {
    CPtzCache cache;
    cache.putPreset("1:0", point(3, 1, "door"));
    PTZ_POINT copy = point(0, 0, "untouched");
    QVERIFY(!cache.copyPreset("1:0", 4, &copy));
    QVERIFY(!cache.copyPreset("1:1", 3, &copy));
    QCOMPARE(QByteArray(copy.szName), QByteArray("untouched"));
    QVERIFY(cache.copyPreset("1:0", 3, &copy));
    // point(3) has no name and a zero parameter, yet it removes "door": presets are matched by
    // number. The copy taken before must still hold 1 and "door" after 3 is put again.
    cache.deletePreset("1:0", point(3));
    cache.putPreset("1:0", point(3, 2, "gate"));
    QCOMPARE(int(copy.byPresetNo), 3);
    QCOMPARE(int(copy.byParam1), 1);
    QCOMPARE(QByteArray(copy.szName), QByteArray("door"));
  }

  void setPresetListMergesInArrivalOrder() {
    CPtzCache cache;
    cache.putPreset("1:0", point(2, 1));
    cache.putPreset("1:0", point(5, 1));
    PTZ_PRESET_LIST block;
    std::memset(&block, 0, sizeof block);
    block.nCount = 2;
    block.points[0] = point(1, 9);
    block.points[1] = point(2, 9);
    // The cache holds 2 and 5, the block brings 1 and 2. Number 2 is overwritten where it stands
    // and now has 9, 5 stays although the block lacks it, and 1 goes to the end: 2, 5, 1.
    cache.setPresetList("1:0", block);
    QCOMPARE(presetNumbers(cache, "1:0"), std::vector<int>({2, 5, 1}));
    QCOMPARE(int(cache.findPreset("1:0", 2)->byParam1), 9);
    QCOMPARE(int(cache.findPreset("1:0", 5)->byParam1), 1);
  }

  void setPresetListBoundsTheCount() {
    CPtzCache cache;
    PTZ_PRESET_LIST block;
    std::memset(&block, 0, sizeof block);
    // The numbers must differ, since presets with the same number merge and the size would then
    // fall short of kMaxPresets.
    for (int i = 0; i < kMaxPresets; ++i) block.points[i] = point(i + 1);
    block.nCount = 100000;  // a device that claims more than the block holds
    cache.setPresetList("1:0", block);
    QCOMPARE(int(presetNumbers(cache, "1:0").size()), kMaxPresets);
  }

  void deleteAndEditPreset() {
    CPtzCache cache;
    cache.putPreset("1:0", point(1));
    cache.putPreset("1:0", point(2));
    cache.deletePreset("1:0", point(1));
    cache.deletePreset("1:0", point(9));
    QCOMPARE(presetNumbers(cache, "1:0"), std::vector<int>({2}));
    PTZ_POINT edit = point(2, 44, "new name");
    edit.byParam2 = 55;
    cache.editPreset("1:0", edit);
    const PTZ_POINT *p = cache.findPreset("1:0", 2);
    QCOMPARE(int(p->byParam1), 44);
    QCOMPARE(int(p->byParam2), 55);
    QCOMPARE(QByteArray(p->szName), QByteArray(""));  // only bytes 3 and 4 change
    QVERIFY(!cache.findPreset("1:0", 1));
  }

  void removeCruisePointByPosition_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<std::vector<int>>("left");
    QTest::newRow("first") << 0 << std::vector<int>({8, 9});
    QTest::newRow("last") << 2 << std::vector<int>({7, 8});
    QTest::newRow("past the end") << 5 << std::vector<int>({7, 8, 9});
    QTest::newRow("at the end") << 3 << std::vector<int>({7, 8, 9});
    QTest::newRow("by number") << -1 << std::vector<int>({7, 9});
  }
  void removeCruisePointByPosition() {
    QFETCH(int, position);
    QFETCH(std::vector<int>, left);
    CPtzCache cache;
    for (int n : {7, 8, 9}) cache.addCruisePoint("3:1", request(1, n));
    // The request names preset 8, which stands at position 1. A position from 0 up decides alone,
    // so 0 removes 7, while 3 and 5 lie outside the three points and remove nothing, with no
    // fallback to the number. With -1 the number decides.
    cache.removeCruisePoint("3:1", request(1, 8), position);
    QCOMPARE(cruiseNumbers(cache, "3:1", 1), left);
  }

  void setCruiseListWithNoCruisesKeepsKey() {
    CPtzCache cache;
    cache.addCruisePoint("3:1", request(1, 4));
    QCOMPARE(cache.getCruisePoints("3:1", 1, nullptr), 1);
    // Just the head, with no cruises behind it. The old point goes but the key stays, as it does
    // for an empty preset list.
    const QByteArray block = cruiseBlock({}, 0);
    cache.setCruiseList("3:1", block.constData(), size_t(block.size()));
    QVERIFY(cache.hasCruiseList("3:1"));
    QCOMPARE(cache.getCruisePoints("3:1", 1, nullptr), 0);
  }

  void setCruiseListReplacesAndSkipsEmptyCruises() {
    CPtzCache cache;
    cache.addCruisePoint("3:1", request(9, 4));
    // Cruise 9 is in the cache but not in the block, so it must be gone afterwards: cruises are
    // not merged as presets are. Cruise 2 arrives without points and then reads the same as an
    // absent one.
    const QByteArray block = cruiseBlock({{1, {3, 4}}, {2, {}}, {5, {6}}}, 3);
    cache.setCruiseList("3:1", block.constData(), size_t(block.size()));
    QCOMPARE(cruiseNumbers(cache, "3:1", 1), std::vector<int>({3, 4}));
    QCOMPARE(cruiseNumbers(cache, "3:1", 5), std::vector<int>({6}));
    QCOMPARE(cache.getCruisePoints("3:1", 2, nullptr), 0);
    QCOMPARE(cache.getCruisePoints("3:1", 9, nullptr), 0);
  }

  void setCruiseListBoundsTheClaimedCount() {
    CPtzCache cache;
    const QByteArray block = cruiseBlock({{1, {3}}}, 1000);  // claims far more than it carries
    // The size argument is the limit that holds: after the head there are bytes for one cruise, so
    // reading on towards 1000 would leave the buffer.
    cache.setCruiseList("3:1", block.constData(), size_t(block.size()));
    QCOMPARE(cruiseNumbers(cache, "3:1", 1), std::vector<int>({3}));
  }

  void removePresetFromCruises() {
    CPtzCache cache;
    for (int n : {4, 2, 4}) cache.addCruisePoint("1:0", request(1, n));
    for (int n : {1, 3}) cache.addCruisePoint("1:0", request(2, n));
    cache.addCruisePoint("1:1", request(1, 4));
    // Both 4s go from cruise 1, leaving 2. Cruise 2 has no 4 and keeps its points, and key 1:1
    // keeps its 4 because the call is bound to one key.
    cache.removePresetFromCruises("1:0", point(4));
    QCOMPARE(cruiseNumbers(cache, "1:0", 1), std::vector<int>({2}));
    QCOMPARE(cruiseNumbers(cache, "1:0", 2), std::vector<int>({1, 3}));
    QCOMPARE(cruiseNumbers(cache, "1:1", 1), std::vector<int>({4}));
  }

  void getCruiseFillsRecordAndCapsAt64() {
    CPtzCache cache;
    for (int i = 0; i < 70; ++i) cache.addCruisePoint("1:0", request(2, i + 1));
    PTZ_CRUISE record;
    std::memset(&record, 0, sizeof record);
    // Presets 1 to 70 were added and the record takes the first 64, so points[63] is preset 64.
    // byCruiseNo stays at the caller's 0 although cruise 2 was asked for; a caller that needs it
    // has to set it.
    cache.getCruise("1:0", 2, &record);
    QCOMPARE(int(record.byPointCount), kMaxCruisePoints);
    QCOMPARE(int(record.points[63].byPresetNo), 64);
    QCOMPARE(int(record.byCruiseNo), 0);
    std::memset(&record, 0, sizeof record);
    cache.getCruise("1:0", 3, &record);
    QCOMPARE(int(record.byPointCount), 0);
  }

  void deleteCruiseAndClear() {
    CPtzCache cache;
    cache.addCruisePoint("1:0", request(1, 1));
    cache.addCruisePoint("1:0", request(2, 1));
    cache.deleteCruise("1:0", 1);
    QCOMPARE(cache.getCruisePoints("1:0", 1, nullptr), 0);
    QCOMPARE(cache.getCruisePoints("1:0", 2, nullptr), 1);
    // Clearing drops the key itself, so hasCruiseList turns false. setCruiseList with an empty
    // block leaves the key in place.
    cache.clearCruises("1:0");
    QVERIFY(!cache.hasCruiseList("1:0"));
  }

  void ptzStates() {
    CPtzCache cache;
    int32_t values[4] = {9, 9, 9, 9};
    QCOMPARE(cache.getPtzState("1:0", values), -1);
    QCOMPARE(values[0], 9);
    const int32_t set[4] = {1, 2, 3, 4};
    QCOMPARE(cache.setPtzState("1:0", set), 0);
    const int32_t again[4] = {5, 6, 7, 8};
    cache.setPtzState("1:0", again);
    QCOMPARE(cache.getPtzState("1:0", values), 0);
    QCOMPARE(values[3], 8);
  }

  void keysAreExactTexts() {
    CPtzCache cache;
    cache.putPreset("12:0", point(1));
    // Keys are compared as text, with no trimming or number parsing, so callers must build the key
    // for one channel in exactly the same way each time.
    QVERIFY(!cache.hasPresetList("12:00"));
    QVERIFY(!cache.hasPresetList(" 12:0"));
  }
};

QTEST_GUILESS_MAIN(TestPtzCache)
#include "tst_cptzcache.moc"
