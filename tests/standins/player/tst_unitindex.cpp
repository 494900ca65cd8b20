// The compact unit index: every unit's place comes back as it was put,
// across gaps and long runs, at a few bytes a unit.
#include <QtTest>

#include "unitindex.h"

class TstUnitIndex : public QObject {
  Q_OBJECT
 private slots:
  void placesComeBackAsPut_data() {
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("gapEvery");  // a gap before every n-th unit; 0 none
    QTest::newRow("back to back") << 100000 << 0;
    QTest::newRow("a gap now and then") << 100000 << 97;
    QTest::newRow("a gap before each, as in an AVI") << 5000 << 1;
  }
  void placesComeBackAsPut() {
    QFETCH(int, units);
    QFETCH(int, gapEvery);
    player::CUnitIndex index;
    std::vector<player::UnitSpan> put;
    uint64_t offset = 5;  // behind a "264DV" header
    for (int i = 0; i < units; ++i) {
      if (gapEvery && i % gapEvery == 0) offset += 8 + uint64_t(i % 3);
      const auto size = uint32_t(1 + (i * 7919) % 70000);
      const bool key = i % 25 == 0;
      index.append(offset, size, key);
      put.push_back(player::UnitSpan{size_t(offset), size, key});
      offset += size;
    }
    QCOMPARE(index.count(), units);
    for (int i = 0; i < units; i += (i < 2000 ? 1 : 13)) {
      const player::UnitSpan at = index.at(i);
      QCOMPARE(at.offset, put[size_t(i)].offset);
      QCOMPARE(at.size, put[size_t(i)].size);
      QCOMPARE(at.key, put[size_t(i)].key);
      QCOMPARE(index.keyBefore(i), i / 25 * 25);
    }
    QCOMPARE(index.at(units).size, size_t(0));
    QVERIFY(!index.isKey(-1));
  }

  // Offsets beyond 4 GiB (a file of hours) stay whole.
  void offsetsBeyondFourGigabytes() {
    player::CUnitIndex index;
    const uint64_t far = (uint64_t(1) << 32) + 12345;
    index.append(far, 1000, true);
    index.append(far + 1000, 2000, false);
    QCOMPARE(uint64_t(index.at(1).offset), far + 1000);
    QCOMPARE(index.at(1).size, size_t(2000));
  }

  // Millions of units: some four bytes each, nowhere near a record a unit.
  void manyUnitsCostAFewBytesEach() {
    player::CUnitIndex index;
    constexpr int kUnits = 2000000;
    for (int i = 0; i < kUnits; ++i) index.append(uint64_t(i) * 6, 6, true);
    QVERIFY2(index.bytesHeld() < size_t(kUnits) * 5,
             qPrintable(QString::number(index.bytesHeld())));
    QCOMPARE(index.at(kUnits - 1).offset, size_t(kUnits - 1) * 6);
  }
};

QTEST_APPLESS_MAIN(TstUnitIndex)
#include "tst_unitindex.moc"
