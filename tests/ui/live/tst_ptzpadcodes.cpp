// What the PTZ pad makes of its replies, without a widget: which results
// say the device is away and which that the camera refused, and how the
// replies of a held button's start and stop are told once.
#include <QtTest>

#include "ptzpadcodes.h"
#include "ptzresults.h"

Q_DECLARE_METATYPE(PtzOutcome)

class TestPtzPadCodes : public QObject {
  Q_OBJECT

 private slots:
  void replyResultNamesTheOutcome_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<PtzOutcome>("outcome");
    QTest::newRow("taken") << 0 << PtzOutcome::Done;
    QTest::newRow("not connected") << int(kResultDeviceOffline) << PtzOutcome::Away;
    QTest::newRow("refused") << -1 << PtzOutcome::Refused;
    QTest::newRow("another failure") << -7 << PtzOutcome::Refused;
  }
  void replyResultNamesTheOutcome() {
    QFETCH(int, result);
    QFETCH(PtzOutcome, outcome);
    QCOMPARE(PtzOutcomeOf(result), outcome);
  }

  // Each row is a run of 259/260 replies: "s" a start, "e" a stop (end),
  // each followed by its result; the told column has one letter per reply,
  // "A" for "away" told, "-" for nothing.
  void heldMoveIsToldOnceAtItsStop_data() {
    QTest::addColumn<QString>("replies");
    QTest::addColumn<QString>("told");
    const QString away = QString::number(kResultDeviceOffline);
    QTest::newRow("taken") << "s0 e0"
                           << "--";
    QTest::newRow("away at both") << QString("s%1 e%1").arg(away) << "-A";
    QTest::newRow("away at the start only") << QString("s%1 e0").arg(away) << "-A";
    QTest::newRow("away at the stop only") << QString("s0 e%1").arg(away) << "-A";
    QTest::newRow("refused") << "s-1 e-1"
                             << "--";
    QTest::newRow("two holds, each told") << QString("s%1 e%1 s%1 e%1").arg(away) << "-A-A";
    QTest::newRow("back for the next hold") << QString("s%1 e%1 s0 e0").arg(away) << "-A--";
    // A start whose stop never came (the window changed) does not colour
    // the next hold.
    QTest::newRow("a start left alone") << QString("s%1 s0 e0").arg(away) << "---";
  }
  void heldMoveIsToldOnceAtItsStop() {
    QFETCH(QString, replies);
    QFETCH(QString, told);
    PtzMoveReplies moves;
    QString got;
    for (const QString &r : replies.split(' ')) {
      const bool stop = r.at(0) == 'e';
      const PtzOutcome outcome = moves.Take(stop, r.mid(1).toInt());
      QVERIFY(outcome != PtzOutcome::Refused);  // a refused move is not told
      got += outcome == PtzOutcome::Away ? 'A' : '-';
    }
    QCOMPARE(got, told);
  }
};

QTEST_APPLESS_MAIN(TestPtzPadCodes)
#include "tst_ptzpadcodes.moc"
