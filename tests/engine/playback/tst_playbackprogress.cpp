// How adapter reports become download progress, stalls and file positions.
#include <QtTest>

#include "playbackprogress.h"

// Checks the pure calculations that turn byte counts and clock seconds into progress, stall and
// end-of-playback decisions. Each slot ending in _data fills a table, and Qt Test runs the slot of
// the same name without that suffix once per row. The two are tied only by name, so they must be
// renamed together. Times are passed in as plain numbers, so no row waits or reads a real clock.
class TstPlaybackProgress : public QObject {
  Q_OBJECT
 private slots:
  void downloadProgress_data();
  void downloadProgress();
  void countTold_data();
  void countTold();
  void stall_data();
  void stall();
  void filePosition_data();
  void filePosition();
  void quietEnded_data();
  void quietEnded();
};

void TstPlaybackProgress::downloadProgress_data() {
  QTest::addColumn<int>("total");
  QTest::addColumn<int>("done");
  QTest::addColumn<int>("progress");
  // A done count of -1 marks the end of the download and gives completion whatever the total,
  // unlike the other rows, where done is a byte count.
  QTest::newRow("end marker") << 1000 << -1 << kProgressComplete;
  QTest::newRow("all bytes") << 1000 << 1000 << kProgressComplete;
  QTest::newRow("half") << 1000 << 500 << 500;
  QTest::newRow("950 of 1000 is not complete") << 1000 << 950 << 950;
  // The share is cut down, not rounded: 99999 * 1000 / 100000 is 999.99 and must give 999, so a
  // download missing one byte never shows as complete.
  QTest::newRow("one byte short") << 100000 << 99999 << 999;
  // A count above the total is held at 999, since only an exact match or the end marker completes.
  QTest::newRow("more than total") << 1000 << 1200 << 999;
  QTest::newRow("no total") << 0 << 10 << 0;
  // 1000000000 * 1000 does not fit in a 32-bit int, so the product needs a wider type.
  QTest::newRow("large sizes do not overflow") << 2000000000 << 1000000000 << 500;
}

void TstPlaybackProgress::downloadProgress() {
  // QFETCH looks columns up by variable name and type, so both must match the addColumn calls.
  QFETCH(int, total);
  QFETCH(int, done);
  QFETCH(int, progress);
  QCOMPARE(DownloadProgress(total, done), progress);
}

void TstPlaybackProgress::countTold_data() {
  QTest::addColumn<int>("doneBefore");
  QTest::addColumn<int>("done");
  QTest::addColumn<int>("progressBefore");
  QTest::addColumn<int>("progress");
  QTest::addColumn<bool>("told");
  QTest::newRow("nothing yet") << 0 << 0 << 0 << 0 << false;
  // 335 KB of a 500 MB recording is still 0 thousandths.
  QTest::newRow("first bytes below a thousandth") << 0 << 343040 << 0 << 0 << true;
  QTest::newRow("more bytes, same share") << 343040 << 400000 << 0 << 0 << false;
  // With the same 500 MB, 400000 bytes is 0.76 thousandths and 600000 is 1.14, so the whole number
  // moves from 0 to 1.
  QTest::newRow("share moved") << 400000 << 600000 << 0 << 1 << true;
  QTest::newRow("count repeated") << 600000 << 600000 << 1 << 1 << false;
  QTest::newRow("first count is the end") << 0 << 1000 << 0 << kProgressComplete << true;
}

void TstPlaybackProgress::countTold() {
  QFETCH(int, doneBefore);
  QFETCH(int, done);
  QFETCH(int, progressBefore);
  QFETCH(int, progress);
  QFETCH(bool, told);
  QCOMPARE(DownloadCountTold(doneBefore, done, progressBefore, progress), told);
}

void TstPlaybackProgress::stall_data() {
  QTest::addColumn<uint>("now");
  QTest::addColumn<uint>("last");
  QTest::addColumn<uint>("since");  // the start
  QTest::addColumn<int>("total");
  QTest::addColumn<bool>("stalled");
  // The limit is inclusive: 1030 - 1000 = 30 seconds is a stall, 29 is not.
  QTest::newRow("30 s quiet") << 1030u << 1000u << 900u << 1000 << true;
  QTest::newRow("29 s quiet") << 1029u << 1000u << 900u << 1000 << false;
  // Once a report has come, a zero total rules out a stall. With last at 0 the total is not
  // considered, as the next rows show.
  QTest::newRow("no total") << 1030u << 1000u << 900u << 0 << false;
  // Held back before its first byte: the quiet counts from the start.
  QTest::newRow("never called back, 30 s from the start") << 1030u << 0u << 1000u << 0 << true;
  QTest::newRow("never called back, 29 s from the start") << 1029u << 0u << 1000u << 0 << false;
  QTest::newRow("never called back for long") << 5000u << 0u << 1000u << 1000 << true;
  // The times are unsigned, so 990 - 1000 would wrap to about four billion and pass for a long
  // silence unless the order is checked first.
  QTest::newRow("never called back, clock before the start") << 990u << 0u << 1000u << 0 << false;
  QTest::newRow("not started") << 5000u << 0u << 0u << 0 << false;
  // The start's second does not shorten the quiet after a report.
  QTest::newRow("reported, start long ago") << 1029u << 1000u << 10u << 1000 << false;
}

void TstPlaybackProgress::stall() {
  QFETCH(uint, now);
  QFETCH(uint, last);
  QFETCH(uint, since);
  QFETCH(int, total);
  QFETCH(bool, stalled);
  QCOMPARE(DownloadStalled(now, last, since, total), stalled);
}

void TstPlaybackProgress::filePosition_data() {
  QTest::addColumn<uint>("frame");
  QTest::addColumn<uint>("now");
  QTest::addColumn<uint>("last");
  QTest::addColumn<int>("position");
  // Span 1000..2000.
  QTest::newRow("before start") << 900u << 900u << 900u << 0;
  QTest::newRow("middle") << 1500u << 1500u << 1500u << 500;
  QTest::newRow("at end") << 2000u << 2000u << 2000u << kProgressComplete;
  // Close to the end a shorter silence suffices: frame 1997 completes after 7 quiet seconds, while
  // frame 1200 is tested with 11.
  QTest::newRow("near end, quiet 7 s") << 1997u << 2004u << 1997u << kProgressComplete;
  QTest::newRow("near end, quiet 6 s") << 1997u << 2003u << 1997u << 997;
  QTest::newRow("quiet 11 s") << 1200u << 1211u << 1200u << kProgressComplete;
  // Pictures of the span's first second, or of before it, and then nothing.
  QTest::newRow("at start, quiet 10 s") << 1000u << 1010u << 1000u << 0;
  QTest::newRow("at start, quiet 11 s") << 1000u << 1011u << 1000u << kProgressComplete;
  // The quiet is measured from last, not from the frame: 1011 - 1000 = 11 completes even though
  // frame 900 lies before the span.
  QTest::newRow("before start, quiet 11 s") << 900u << 1011u << 1000u << kProgressComplete;
}

void TstPlaybackProgress::filePosition() {
  QFETCH(uint, frame);
  QFETCH(uint, now);
  QFETCH(uint, last);
  QFETCH(int, position);
  // The span is fixed here, so the frame values in the table only make sense against 1000 and
  // 2000.
  QCOMPARE(FilePosition(frame, 1000, 2000, now, last), position);
}

void TstPlaybackProgress::quietEnded_data() {
  QTest::addColumn<uint>("now");
  QTest::addColumn<uint>("last");
  QTest::addColumn<bool>("ended");
  QTest::newRow("quiet 10 s") << 1010u << 1000u << false;
  QTest::newRow("quiet 11 s") << 1011u << 1000u << true;
  // A last of 0 means nothing was received, so the 5000 seconds since zero must not count as
  // quiet.
  QTest::newRow("nothing came yet") << 5000u << 0u << false;
  QTest::newRow("clock before the last") << 990u << 1000u << false;
}

// Whatever the pictures show (or when they show no time), a playback that
// sent something and then nothing for longer than the quiet time is over.
void TstPlaybackProgress::quietEnded() {
  QFETCH(uint, now);
  QFETCH(uint, last);
  QFETCH(bool, ended);
  QCOMPARE(QuietEnded(now, last), ended);
}

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstPlaybackProgress)
#include "tst_playbackprogress.moc"
