// The retry list's schedule and the login kind of each connect mode.
#include <QtTest>

#include "retryentry.h"

// Steps one entry through its visits, asking whether it is due before advancing it, and checks the
// mapping of connect modes row by row from a data table.
class TstRetryEntry : public QObject {
  Q_OBJECT
 private slots:
  void failingDeviceIsTriedOnVisitsOneTwoThreeThenEveryFifth() {
    RetryEntry entry;
    entry.device = 4;
    QList<int> tried;
    for (int visit = 1; visit <= 26; ++visit) {
      if (RetryEntryIsDue(entry)) tried << visit;
      AdvanceRetryEntry(entry);  // every visit leaves it failing
      QVERIFY(entry.tries >= 0 && entry.tries <= 3);
      QVERIFY(entry.counter >= 1 && entry.counter <= 5);
    }
    // Visits 1, 6, 11 and on lie five apart; 2 and 3 are extra early tries, so the gap from 3 to 6
    // is only three.
    QCOMPARE(tried, (QList<int>{1, 2, 3, 6, 11, 16, 21, 26}));
  }

  void loginKindOfConnectMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::newRow("address") << 0 << 0;
    QTest::newRow("domain name") << 1 << 0;
    QTest::newRow("serial through DDNS") << 2 << 0;
    QTest::newRow("cloud id 3") << 3 << 1;
    QTest::newRow("cloud id 4") << 4 << 2;
    QTest::newRow("cloud id 5") << 5 << 3;
    // A mode without a mapping of its own, here 9, gives kind 0.
    QTest::newRow("unknown") << 9 << 0;
  }
  void loginKindOfConnectMode() {
    QFETCH(int, mode);
    QFETCH(int, kind);
    QCOMPARE(ConnectModeToLoginKind(mode), kind);
  }
};

QTEST_GUILESS_MAIN(TstRetryEntry)
#include "tst_retryentry.moc"
