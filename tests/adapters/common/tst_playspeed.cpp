// Stepping a playback to the engine's absolute speed pair from where it
// stands: the steps sent, their direction, and where a failed step leaves it.
#include <QtTest>

#include "playspeed.h"

class TstPlaySpeed : public QObject {
  Q_OBJECT
 private slots:
  void steps_data();
  void steps();
};

void TstPlaySpeed::steps_data() {
  QTest::addColumn<int>("from");       // steps from normal the playback stands at
  QTest::addColumn<int>("direction");  // the engine's pair
  QTest::addColumn<int>("level");
  QTest::addColumn<QString>("sent");  // F one step faster, S one slower
  QTest::addColumn<int>("reached");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("failAt");  // the step the library refuses, -1 none
  QTest::newRow("normal to 1/2") << 0 << 0 << 1 << "S" << -1 << true << -1;
  QTest::newRow("1/2 to 1/4") << -1 << 0 << 2 << "S" << -2 << true << -1;
  QTest::newRow("1/4 to 1/2") << -2 << 0 << 1 << "F" << -1 << true << -1;
  QTest::newRow("1/2 to normal") << -1 << 1 << 0 << "F" << 0 << true << -1;
  QTest::newRow("normal to 2x") << 0 << 1 << 1 << "F" << 1 << true << -1;
  QTest::newRow("2x to 8x") << 1 << 1 << 3 << "FF" << 3 << true << -1;
  QTest::newRow("8x to 1/8") << 3 << 0 << 3 << "SSSSSS" << -3 << true << -1;
  QTest::newRow("1/8 to 4x") << -3 << 1 << 2 << "FFFFF" << 2 << true << -1;
  QTest::newRow("already there") << -2 << 0 << 2 << "" << -2 << true << -1;
  QTest::newRow("normal asked as (0, 0)") << 0 << 0 << 0 << "" << 0 << true << -1;
  QTest::newRow("level beyond 16x") << 0 << 1 << 5 << "" << 0 << false << -1;
  QTest::newRow("negative level") << 1 << 0 << -1 << "" << 1 << false << -1;
  QTest::newRow("second step refused") << 0 << 1 << 3 << "FF" << 1 << false << 1;
  QTest::newRow("first step refused") << 0 << 0 << 2 << "S" << 0 << false << 0;
}

void TstPlaySpeed::steps() {
  QFETCH(int, from);
  QFETCH(int, direction);
  QFETCH(int, level);
  QFETCH(int, failAt);
  QString sent;
  int32_t current = from;
  const bool ok = adaptercommon::StepToSpeed(&current, direction, level, [&](bool faster) {
    sent += faster ? 'F' : 'S';
    return sent.size() - 1 != failAt;
  });
  QTEST(sent, "sent");
  QTEST(int(current), "reached");
  QTEST(ok, "ok");
}

QTEST_GUILESS_MAIN(TstPlaySpeed)
#include "tst_playspeed.moc"
