/*
 * Checks the conversions between a count of seconds and the vendor's broken-down date structs
 * under a fixed local zone. The zone is loaded once, then the data rows feed a round-trip check,
 * and two more tests cover the long form and the current time.
 */
#include <QtTest>
#include <ctime>

#include "vendortime.h"

using namespace adaptercommon;

// The test runs with TZ=Asia/Shanghai (UTC+8, no daylight saving), so the
// local broken-down form is known.
class TstVendorTime : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this before the other slots, so TZ is in force for the first conversion.
  void initTestCase() { tzset(); }
  void shortForm_data();
  void shortForm();
  void longFormLeavesUnusedFieldsZero();
  void currentTimeFillsLocalParts();
};

void TstVendorTime::shortForm_data() {
  QTest::addColumn<qint64>("t");
  QTest::addColumn<QList<int>>("expected");
  QTest::newRow("epoch") << qint64(0) << QList<int>{1970, 1, 1, 8, 0, 0};
  // 22:13:20 UTC on the 14th; eight hours more pass midnight into the 15th.
  QTest::newRow("day change in local time")
      << qint64(1700000000) << QList<int>{2023, 11, 15, 6, 13, 20};
  // One second before 1704038400, which is local midnight of 1 January 2024.
  QTest::newRow("year end") << qint64(1704038399) << QList<int>{2023, 12, 31, 23, 59, 59};
}

void TstVendorTime::shortForm() {
  QFETCH(qint64, t);
  QFETCH(QList<int>, expected);
  const VendorShortDateTime s = TimeToShortDateTime(t);
  QCOMPARE((QList<int>{s.year, s.month, s.day, s.hour, s.minute, s.second}), expected);
  // And back: the broken-down form names the same second.
  QCOMPARE(ShortDateTimeToTime(s), t);
}

void TstVendorTime::longFormLeavesUnusedFieldsZero() {
  const VendorLongDateTime l = TimeToLongDateTime(1700000000);
  QCOMPARE((QList<int>{l.year, l.month, l.day, l.unused12, l.hour, l.minute, l.second, l.unused28}),
           (QList<int>{2023, 11, 15, 0, 6, 13, 20, 0}));
}

void TstVendorTime::currentTimeFillsLocalParts() {
  struct tm parts = {};
  const int64_t before = time(nullptr);
  const int64_t now = CurrentTime(&parts);
  QVERIFY(now >= before && now <= time(nullptr));
  const VendorShortDateTime s = TimeToShortDateTime(now);
  // tm_year counts from 1900, while the vendor's year is the full number.
  QCOMPARE(parts.tm_year + 1900, s.year);
  QCOMPARE(parts.tm_hour, s.hour);
}

QTEST_APPLESS_MAIN(TstVendorTime)
#include "tst_vendortime.moc"
