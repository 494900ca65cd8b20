/*
 * Checks which recordings RecordInWindow takes for an asked window: those that overlap it, even in
 * part. Each row is a start and an end placed around the same fixed day.
 */
#include <QtTest>

#include "recordspan.h"

namespace {
constexpr qint64 kFrom = 1797120000;  // the asked window: one day
// The last second belongs to the window, hence 86399 and not 86400.
constexpr qint64 kTo = kFrom + 86399;
}  // namespace

class TstRecordSpan : public QObject {
  Q_OBJECT
 private slots:
  void inWindow_data();
  void inWindow();
};

void TstRecordSpan::inWindow_data() {
  QTest::addColumn<qint64>("start");
  QTest::addColumn<qint64>("end");
  QTest::addColumn<bool>("taken");
  QTest::newRow("inside") << kFrom + 60 << kFrom + 120 << true;
  QTest::newRow("begun the day before") << kFrom - 3600 << kFrom + 3600 << true;
  QTest::newRow("ending the day after") << kTo - 60 << kTo + 3600 << true;
  QTest::newRow("around the whole window") << kFrom - 1 << kTo + 1 << true;
  // An entry of no length is taken on either edge of the window.
  QTest::newRow("a picture at the first second") << kFrom << kFrom << true;
  QTest::newRow("a picture at the last second") << kTo << kTo << true;
  // Ending on kFrom is not enough for an entry that has a length, unlike the picture above.
  QTest::newRow("ended as the window begins") << kFrom - 60 << kFrom << false;
  QTest::newRow("the day before") << kFrom - 86400 << kFrom - 86340 << false;
  QTest::newRow("the day after") << kTo + 1 << kTo + 61 << false;
  QTest::newRow("blank entry") << qint64(0) << qint64(0) << false;
  // Both times lie in the window, so only their order refuses it.
  QTest::newRow("ends before it begins") << kFrom + 120 << kFrom + 60 << false;
}

void TstRecordSpan::inWindow() {
  QFETCH(qint64, start);
  QFETCH(qint64, end);
  QFETCH(bool, taken);
  QCOMPARE(adaptercommon::RecordInWindow(start, end, kFrom, kTo), taken);
}

QTEST_GUILESS_MAIN(TstRecordSpan)
#include "tst_recordspan.moc"
