/*
 * Checks that SeekPosition picks the one position that fits the kind of playback and refuses
 * anything else. A row gives the kind, a time and a file position, with a negative number for one
 * not given. The expected position also tells whether the call must succeed.
 */
#include <QtTest>

#include "seekposition.h"

using adaptercommon::PlaybackKind;

// Lets the test table store the enum in a column and QFETCH read it back.
Q_DECLARE_METATYPE(PlaybackKind)

class TstSeekPosition : public QObject {
  Q_OBJECT
 private slots:
  void position_data();
  void position();
};

void TstSeekPosition::position_data() {
  QTest::addColumn<PlaybackKind>("kind");
  QTest::addColumn<int>("byTime");
  QTest::addColumn<int>("byFile");
  QTest::addColumn<int>("position");  // -1: refused
  QTest::newRow("by time on a playback by time")
      << PlaybackKind::ByTime << 1797152403 << -1 << 1797152403;
  QTest::newRow("by file on a playback by file") << PlaybackKind::ByFile << -1 << 5000 << 5000;
  // 0 is a real position; only negative numbers count as not given.
  QTest::newRow("by file at its start") << PlaybackKind::ByFile << -1 << 0 << 0;
  QTest::newRow("by time on a playback by file") << PlaybackKind::ByFile << 1797152403 << -1 << -1;
  QTest::newRow("by file on a playback by time") << PlaybackKind::ByTime << -1 << 5000 << -1;
  // Refused although the time alone would fit this playback.
  QTest::newRow("both given") << PlaybackKind::ByTime << 1797152403 << 5000 << -1;
  QTest::newRow("neither given") << PlaybackKind::ByFile << -1 << -1 << -1;
  QTest::newRow("a negative position") << PlaybackKind::ByFile << -1 << -7 << -1;
  QTest::newRow("no playback") << PlaybackKind::None << 1797152403 << -1 << -1;
}

void TstSeekPosition::position() {
  QFETCH(PlaybackKind, kind);
  QFETCH(int, byTime);
  QFETCH(int, byFile);
  QFETCH(int, position);
  // No row expects -100, so a write on a refused call shows up.
  int32_t got = -100;
  const bool ok = adaptercommon::SeekPosition(kind, byTime, byFile, &got);
  QCOMPARE(ok, position >= 0);
  QCOMPARE(got, ok ? position : -100);  // nothing set when refused
}

QTEST_GUILESS_MAIN(TstSeekPosition)
#include "tst_seekposition.moc"
