// Video-window record: reset values, copy of the play state, stream match,
// the kept time line and the device title.
#include <QThread>
#include <QtTest>
#include <atomic>
#include <vector>

#include "cplaywndinfo.h"

// The records are used without any real window: owner pointers and window ids are plain values
// that are only compared.
class TestPlayWndInfo : public QObject {
  Q_OBJECT
 private slots:
  // Runs after each test function and each data row. The look-up is static and shared by all
  // records, so one left in place would reach the following tests.
  void cleanup() { CPlayWndInfo::setDeviceLookup(nullptr); }

  void newRecordHasResetValues_data() {
    QTest::addColumn<int>("wndNo");
    QTest::newRow("live 0") << 0;
    QTest::newRow("live 74") << 74;
    QTest::newRow("temporary") << -1;
  }
  void newRecordHasResetValues() {
    QFETCH(int, wndNo);
    CPlayWndInfo info(wndNo);
    QCOMPARE(info.nWndNo, wndNo);
    QCOMPARE(info.nSpeed, 1024);
    QCOMPARE(info.nFunction, -1);
    QCOMPARE(info.nState, 0);
    QVERIFY(info.title().isEmpty());
    QVERIFY(!info.hasTimeline());
    QVERIFY(info.pOwner == nullptr);
    QCOMPARE(info.hWnd, WId(0));
  }

  void resetReleasesTheTimelineAndKeepFrameAllocatesAgain() {
    std::vector<QRgb> day(CPlayWndInfo::kTimelineSeconds, qRgb(1, 2, 3));
    // The last second gets its own colour, so a kept line that is one entry short or filled with a
    // single colour is noticed.
    day.back() = qRgb(9, 9, 9);
    CPlayWndInfo info(3);
    info.keepFrame(day.data());
    QVERIFY(info.hasTimeline());
    QCOMPARE(info.pTimeline[CPlayWndInfo::kTimelineSeconds - 1], qRgb(9, 9, 9));
    info.reset();
    QVERIFY(!info.hasTimeline());
    // reset() released the memory, so this call has to allocate again and not write through the
    // old pointer.
    info.keepFrame(day.data());
    QVERIFY(info.hasTimeline());
    QCOMPARE(info.pTimeline[0], qRgb(1, 2, 3));
  }

  void resetClearsPlayStateButKeepsIdentityAndModes() {
    CPlayWndInfo info(5);
    auto *owner = reinterpret_cast<QWidget *>(&info);  // identity only, never dereferenced
    info.bind(owner, 77);
    info.nPlayMode = 1;
    info.nDisplayMode = 3;
    info.nState = 2;
    info.lDevID = 9;
    info.nSpeed = 4096;
    info.bSound = true;
    info.setTitle("Dev 9");
    CPlayWndInfo partner(6);
    info.pPartner = &partner;
    // The link is set in both directions, to show that reset() clears only this record's side of
    // it.
    partner.pPartner = &info;
    info.bPrimary = true;
    // Device, speed, sound, title and partner go back to their start values, while number, owner,
    // window id and the two modes stay.
    info.reset();
    QCOMPARE(info.nState, 0);
    QCOMPARE(info.lDevID, 0);
    QCOMPARE(info.nSpeed, 1024);
    QVERIFY(!info.bSound);
    QVERIFY(info.title().isEmpty());
    QVERIFY(info.pPartner == nullptr);
    QVERIFY(!info.bPrimary);
    QCOMPARE(partner.pPartner, &info);  // the partner is its caller's to reset
    QCOMPARE(info.nWndNo, 5);
    QCOMPARE(info.pOwner, owner);
    QCOMPARE(info.hWnd, WId(77));
    QCOMPARE(info.nPlayMode, 1);
    QCOMPARE(info.nDisplayMode, 3);
  }

  void copyFromTakesThePlayStateOnly() {
    CPlayWndInfo playing(2);
    playing.nPlayStatus = 1;
    playing.nState = 1;
    playing.nOpenType = 3;
    playing.nStreamType = 1;
    playing.lDevID = 12;
    playing.nChannel = 4;
    playing.nSpeed = 2048;
    playing.bHasAudio = true;
    playing.bRecord = true;
    playing.bSoundWanted = true;
    playing.bSound = true;
    playing.nFunction = 2;
    playing.tStart = 100;
    playing.tEnd = 200;
    playing.setTitle("Gate - 4");
    CPlayWndInfo target(7);
    auto *owner = reinterpret_cast<QWidget *>(&target);
    // Bound before the copy, so that a copy which took over the source's empty owner and window id
    // would be seen.
    target.bind(owner, 55);
    target.copyFrom(playing);
    QCOMPARE(target.nState, 1);
    QCOMPARE(target.nPlayStatus, 1);
    QCOMPARE(target.nOpenType, 3);
    QCOMPARE(target.lDevID, 12);
    QCOMPARE(target.nChannel, 4);
    QCOMPARE(target.nSpeed, 2048);
    QCOMPARE(target.tStart, 100);
    QCOMPARE(target.tEnd, 200);
    QVERIFY(target.bHasAudio);
    QVERIFY(target.bRecord);
    QVERIFY(target.bSoundWanted);
    QCOMPARE(target.title(), QStringLiteral("Gate - 4"));
    QCOMPARE(target.nWndNo, 7);
    QCOMPARE(target.pOwner, owner);
    QCOMPARE(target.hWnd, WId(55));
    // The wish for sound is copied but the sound itself stays off, and nFunction keeps its start
    // value -1 instead of taking the 2.
    QVERIFY(!target.bSound);
    QCOMPARE(target.nFunction, -1);
  }

  void sameStream_data() {
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("dev");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << 1 << 3 << 2 << true;
    QTest::newRow("other stream type") << 0 << 3 << 2 << false;
    QTest::newRow("other device") << 1 << 4 << 2 << false;
    QTest::newRow("other channel") << 1 << 3 << 1 << false;
  }
  void sameStream() {
    QFETCH(int, stream);
    QFETCH(int, dev);
    QFETCH(int, channel);
    QFETCH(bool, same);
    CPlayWndInfo a(0), b(1);
    a.nStreamType = 1;
    a.lDevID = 3;
    a.nChannel = 2;
    b.nStreamType = stream;
    b.lDevID = dev;
    b.nChannel = channel;
    QCOMPARE(a.sameStream(b), same);
    // isShowing() ignores the stream type: in the row with the other stream type it is true while
    // sameStream() is false.
    QCOMPARE(a.isShowing(dev, channel), dev == 3 && channel == 2);
  }

  void deviceTitle_data() {
    QTest::addColumn<int>("devId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("title");
    QTest::newRow("named device") << 1 << true << "Gate";
    QTest::newRow("unnamed device gives its address") << 2 << true << "127.0.1.2";
    QTest::newRow("deleted device leaves the text") << 3 << false << "unchanged";
  }
  void deviceTitle() {
    QFETCH(int, devId);
    QFETCH(bool, found);
    QFETCH(QString, title);
    // Returns whether the device exists. Device 2 exists with an empty name, so deviceTitle() must
    // fall back to the address; for device 3 the caller's text stays as it was.
    CPlayWndInfo::setDeviceLookup([](int id, QString *name, QString *address) {
      if (id == 1) {
        *name = "Gate";
        *address = "127.0.1.1";
        return true;
      }
      if (id == 2) {
        name->clear();
        *address = "127.0.1.2";
        return true;
      }
      return false;
    });
    CPlayWndInfo info(0);
    info.lDevID = devId;
    QString out = "unchanged";
    QCOMPARE(info.deviceTitle(&out), found);
    QCOMPARE(out, title);
  }

  // A reader on another thread only ever sees whole titles.
  void titleIsNeverReadHalfWritten() {
    CPlayWndInfo info(0);
    const QString a(500, QLatin1Char('a'));
    // The two titles differ in letter and length, so a mixture of both, or one cut short, equals
    // neither.
    const QString b(700, QLatin1Char('b'));
    std::atomic<bool> done{false};
    // The reader only counts, and the comparison is made in the test's own thread after the reader
    // has ended.
    std::atomic<int> torn{0};
    QThread *reader = QThread::create([&] {
      while (!done) {
        const QString t = info.title();
        // An empty title is allowed, because the reader may look before the first setTitle().
        if (!t.isEmpty() && t != a && t != b) ++torn;
      }
    });
    reader->start();
    for (int i = 0; i < 20000; ++i) info.setTitle(i % 2 ? a : b);
    done = true;
    // The reader uses `info` and the flags by reference, so it must end before they go out of
    // scope.
    reader->wait();
    delete reader;
    QCOMPARE(torn.load(), 0);
  }
};

QTEST_MAIN(TestPlayWndInfo)
#include "tst_playwndinfo.moc"
