/*
 * Checks how vendor alarm types are mapped to the engine's alarm kinds and how a table keeps alarm
 * state per login, kind and channel. Each accepted update changes one channel and hands back the
 * whole 32-channel row of that login and kind, so a single report carries the state of its
 * neighbours too. An unknown kind or a channel outside the row is refused. The table keeps its
 * state between calls until a login is dropped, so the order of updates within a test matters;
 * each test makes its own table.
 */
#include <QtTest>

#include "alarmstate.h"
#include "vendril.h"

using netbridge::AlarmKindOfVendorType;
using netbridge::AlarmStateTable;

class TstAlarmState : public QObject {
  Q_OBJECT
 private slots:
  void vendorTypeMapsToKind_data();
  void vendorTypeMapsToKind();
  void rowCarriesEveryChannelOfTheKind();
  void kindsKeepSeparateRows();
  void loginsKeepSeparateTables();
  void clearedStateResetsChannel();
  void channelOutsideRowIsRefused_data();
  void channelOutsideRowIsRefused();
  void dropForgetsLogin();
};

void TstAlarmState::vendorTypeMapsToKind_data() {
  QTest::addColumn<int>("vendorType");
  QTest::addColumn<int>("kind");
  QTest::newRow("input") << 1 << 0;
  QTest::newRow("input ext") << 2 << 0;
  // Type 3 lies between mapped types but has no kind; -1 marks a type that maps to none.
  QTest::newRow("type 3 dropped") << 3 << -1;
  QTest::newRow("motion") << 4 << 1;
  QTest::newRow("video loss") << 5 << 3;
  QTest::newRow("tampering") << 6 << 2;
  // Types 11, 15 and 16 fold into one kind, while 12, in their midst, has its own.
  QTest::newRow("disk error 11") << 11 << 5;
  QTest::newRow("disk full") << 12 << 4;
  QTest::newRow("disk error 15") << 15 << 5;
  QTest::newRow("disk error 16") << 16 << 5;
  QTest::newRow("further alarm") << 25 << 8;
  QTest::newRow("unknown 0") << 0 << -1;
  QTest::newRow("unknown 7") << 7 << -1;
  // 26 is the first value past the highest mapped type in these rows, 25.
  QTest::newRow("unknown 26") << 26 << -1;
}

void TstAlarmState::vendorTypeMapsToKind() {
  QFETCH(int, vendorType);
  QFETCH(int, kind);
  QCOMPARE(AlarmKindOfVendorType(vendorType), kind);
}

void TstAlarmState::rowCarriesEveryChannelOfTheKind() {
  AlarmStateTable table;
  AlarmStateTable::Row row;
  QVERIFY(table.Update(7, ALARM_KIND_MOTION, 0, true, &row));
  QCOMPARE(int(row[0]), 1);
  QVERIFY(table.Update(7, ALARM_KIND_MOTION, 5, true, &row));
  QCOMPARE(int(row[0]), 1);
  QCOMPARE(int(row[5]), 1);
  int active = 0;
  // Adding up the row shows that channels 0 and 5 are the only active ones, which checking them
  // alone would not.
  for (uint8_t b : row) active += b;
  QCOMPARE(active, 2);
}

void TstAlarmState::kindsKeepSeparateRows() {
  AlarmStateTable table;
  AlarmStateTable::Row row;
  QVERIFY(table.Update(7, ALARM_KIND_DISK_ERROR, 3, true, &row));
  QVERIFY(table.Update(7, ALARM_KIND_NETBRIDGE_OTHER, 4, true, &row));
  QCOMPARE(int(row[3]), 0);
  QCOMPARE(int(row[4]), 1);
  // The same Row object is overwritten by each update, so channel 3 can only come back from the
  // table's own memory of this kind.
  QVERIFY(table.Update(7, ALARM_KIND_DISK_ERROR, 6, true, &row));
  QCOMPARE(int(row[3]), 1);
  QCOMPARE(int(row[4]), 0);
  // Kind 6 is refused although kinds on both sides of it, 5 and 8, exist.
  QVERIFY(!table.Update(7, 6, 0, true, &row));  // no kind 6
}

void TstAlarmState::loginsKeepSeparateTables() {
  AlarmStateTable table;
  AlarmStateTable::Row row;
  QVERIFY(table.Update(1, ALARM_KIND_INPUT, 2, true, &row));
  QVERIFY(table.Update(2, ALARM_KIND_INPUT, 9, true, &row));
  QCOMPARE(int(row[2]), 0);
  QCOMPARE(int(row[9]), 1);
}

void TstAlarmState::clearedStateResetsChannel() {
  AlarmStateTable table;
  AlarmStateTable::Row row;
  // Channel 31 is the last one of the row.
  QVERIFY(table.Update(1, ALARM_KIND_VIDEO_LOSS, 31, true, &row));
  QCOMPARE(int(row[31]), 1);
  QVERIFY(table.Update(1, ALARM_KIND_VIDEO_LOSS, 31, false, &row));
  QCOMPARE(int(row[31]), 0);
}

void TstAlarmState::channelOutsideRowIsRefused_data() {
  QTest::addColumn<int>("channel");
  // 32 is the first channel past the end of the row.
  QTest::newRow("32") << 32;
  QTest::newRow("negative") << -1;
  QTest::newRow("huge") << (1 << 30);
}

void TstAlarmState::channelOutsideRowIsRefused() {
  QFETCH(int, channel);
  AlarmStateTable table;
  AlarmStateTable::Row row;
  // The marker would be overwritten if a refused update still handed out a row.
  row.fill(0xAB);
  QVERIFY(!table.Update(1, ALARM_KIND_INPUT, channel, true, &row));
  QCOMPARE(int(row[0]), 0xAB);
  // The refused report left the row as it was.
  QVERIFY(table.Update(1, ALARM_KIND_INPUT, 0, false, &row));
  for (uint8_t b : row) QCOMPARE(int(b), 0);
}

void TstAlarmState::dropForgetsLogin() {
  AlarmStateTable table;
  AlarmStateTable::Row row;
  QVERIFY(table.Update(1, ALARM_KIND_INPUT, 2, true, &row));
  table.Drop(1);
  // The login number is reused after the drop and starts from an empty row: channel 2, active
  // before, is now 0.
  QVERIFY(table.Update(1, ALARM_KIND_INPUT, 3, true, &row));
  QCOMPARE(int(row[2]), 0);
  QCOMPARE(int(row[3]), 1);
}

QTEST_APPLESS_MAIN(TstAlarmState)
#include "tst_alarmstate.moc"
