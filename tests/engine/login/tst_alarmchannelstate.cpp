// Alarm snapshots turned into start and end events, and the expiry pass,
// as tables over one device's alarm record.
#include <QtTest>
#include <cstring>

#include "alarmchannelstate.h"

namespace {

constexpr int kDevice = 3;

// Writes each event as sign, kind, channel and time, so "+1@4:100" is a start of kind 1 on channel
// 4 at time 100. Joining in list order makes the comparison check the order of events as well.
QString text(const std::vector<AlarmEvent> &events) {
  QStringList out;
  for (const AlarmEvent &e : events)
    out << QStringLiteral("%1%2@%3:%4")
               .arg(e.started ? '+' : '-')
               .arg(e.kind)
               .arg(e.channel)
               .arg(e.time);
  return out.join(' ');
}

}  // namespace

class TstAlarmChannelState : public QObject {
  Q_OBJECT
 private slots:
  void sequences_data() {
    QTest::addColumn<QList<QVariantList>>("steps");
    QTest::addColumn<QString>("events");
    // A step is always six values, read by position in sequences(). This one sets one channel's
    // byte in the row of `kind` and reports the first `length` bytes of that row.
    auto r = [](int t, int kind, int length, int channel, int value) {
      return QVariantList{'r', t, kind, length, channel, value};
    };
    auto x = [](int t) { return QVariantList{'x', t, 0, 0, 0, 0}; };
    // The device is lost: its record is ended and cleared, and the adapter's
    // next login reports from a clear row.
    auto l = [](int t) { return QVariantList{'l', t, 0, 0, 0, 0}; };

    QTest::newRow("alarm input 0,1,0,0: one start, one end")
        << QList<QVariantList>{r(0, 0, 32, 2, 0), r(1, 0, 32, 2, 1), r(2, 0, 32, 2, 0),
                               r(3, 0, 32, 2, 0)}
        << "+0@2:1 -0@2:2";
    // The hold counts from the start at 100. Idle at 102 is too early to end the alarm, the passes
    // at 105 and 109 leave it, and the one at 110 ends it, 10 seconds on. The pass at 111 finds
    // nothing left.
    QTest::newRow("motion idle within the hold ends at the hold by expiry")
        << QList<QVariantList>{r(100, 1, 32, 4, 1),
                               r(102, 1, 32, 4, 0),
                               x(105),
                               x(109),
                               x(110),
                               x(111)}
        << "+1@4:100 -1@4:110";
    QTest::newRow("motion idle after the hold ends at once")
        << QList<QVariantList>{r(100, 1, 32, 0, 1), r(115, 1, 32, 0, 0), x(116)}
        << "+1@0:100 -1@0:115";
    // After the end at 10, neither later passes nor the idle report at 31 give another. The start
    // at 40 opens a new hold, which runs out at 50.
    QTest::newRow("expired level alarm ends once per start")
        << QList<QVariantList>{r(0, 3, 32, 1, 1),  x(9), x(10), x(11), x(30), r(31, 3, 32, 1, 0),
                               r(40, 3, 32, 1, 1), x(50)}
        << "+3@1:0 -3@1:10 +3@1:40 -3@1:50";
    // The order of the ends is part of the expectation: an expiry pass reports kind 0 after kinds
    // 2 and 3, whereas a loss reports kinds in ascending order, as the last two rows show.
    QTest::newRow("masking and alarm input expire too, disk error never")
        << QList<QVariantList>{r(0, 2, 32, 0, 1), r(0, 0, 32, 0, 1), r(0, 5, 32, 0, 1), x(10)}
        << "+2@0:0 +0@0:0 +5@0:0 -2@0:10 -0@0:10";
    // At 10 the kind 3 alarm is 10 seconds old and ends, while motion, begun at 8, is only 2
    // seconds old and stays on.
    QTest::newRow("a young motion alarm holds back no other end")
        << QList<QVariantList>{r(0, 3, 32, 5, 1), r(8, 1, 32, 0, 1), x(10)}
        << "+3@5:0 +1@0:8 -3@5:10";
    QTest::newRow("disk full from a whole row, never expired")
        << QList<QVariantList>{r(0, 4, 32, 0, 1), r(1, 4, 32, 0, 1), x(30), r(31, 4, 32, 0, 0)}
        << "+4@0:0 -4@0:31";
    // Disks 3 and 7 share one alarm, reported on channel 0. Clearing disk 3 at 2 leaves byte 7
    // set, so the end comes only at 3, when the whole row is zero.
    QTest::newRow("disk full of any disk is one alarm of the device")
        << QList<QVariantList>{r(0, 4, 32, 3, 1), r(1, 4, 32, 7, 1), r(2, 4, 32, 3, 0),
                               r(3, 4, 32, 7, 0), r(4, 4, 32, 7, 0)}
        << "+4@0:0 -4@0:3";
    QTest::newRow("disk full from a one-byte report")
        << QList<QVariantList>{r(1, 4, 1, 0, 1), r(2, 4, 1, 0, 0)} << "+4@0:1 -4@0:2";
    // Byte 5 is set in both reports, but a length of 2 covers only bytes 0 and 1. A length of 6
    // reaches it, hence the start at 1.
    QTest::newRow("disk full reads no byte past the report's length")
        << QList<QVariantList>{r(0, 4, 2, 5, 1), r(1, 4, 6, 5, 1)} << "+4@0:1";
    QTest::newRow("another active value is no second start")
        << QList<QVariantList>{r(0, 0, 32, 0, 1), r(1, 0, 32, 0, 2), r(2, 0, 32, 0, 0)}
        << "+0@0:0 -0@0:2";
    // These reports are still accepted by MakeDeviceMessage, as sequences() verifies; it is
    // ApplyDeviceMessage that yields no event for them.
    QTest::newRow("unhandled kinds give nothing")
        << QList<QVariantList>{r(0, 8, 32, 0, 1), r(0, 6, 32, 0, 1), r(0, -1, 32, 0, 1)} << "";
    QTest::newRow("channels past the report's length are not read")
        << QList<QVariantList>{r(0, 0, 3, 3, 1), r(0, 0, 4, 3, 1)} << "+0@3:0";
    // The loss at 4 ends both alarms before their holds are over. By 11 both holds would have run
    // out, but the record is already clear, so that pass adds nothing.
    QTest::newRow("a loss ends the young alarms; still on after it, they start again")
        << QList<QVariantList>{r(0, 1, 32, 0, 1), r(1, 0, 32, 3, 1), l(4), x(11),
                               r(20, 1, 32, 0, 1), r(20, 0, 32, 3, 1)}
        << "+1@0:0 +0@3:1 -0@3:4 -1@0:4 +1@0:20 +0@3:20";
    // Kinds 4 and 5, which expiry leaves alone, do end on a loss. Kinds 0 and 3 already ended at
    // 10 and are not repeated, and the second loss at 21 finds nothing active.
    QTest::newRow("a loss ends every kind once; an end already reported is not repeated")
        << QList<QVariantList>{r(0, 0, 32, 2, 1),  r(0, 3, 32, 1, 1),  x(10),
                               r(15, 1, 32, 4, 1), r(16, 5, 32, 6, 1), r(16, 4, 32, 0, 1),
                               r(17, 2, 32, 9, 1), l(20),              l(21)}
        << "+0@2:0 +3@1:0 -3@1:10 -0@2:10 +1@4:15 +5@6:16 +4@0:16 +2@9:17 "
           "-1@4:20 -2@9:20 -4@0:20 -5@6:20";
  }
  // Replays the steps against a single record and collects every event in one list, so both
  // missing and surplus events fail the comparison.
  void sequences() {
    QFETCH(QList<QVariantList>, steps);
    QFETCH(QString, events);
    AlarmChannelState state = MakeAlarmChannelState(kDevice);
    std::vector<AlarmEvent> got;
    QMap<int, QByteArray> rows;  // the adapter's current row per kind
    for (const QVariantList &s : steps) {
      const int time = s[1].toInt();
      if (s[0].toInt() == 'x') {
        ExpireChannelStates(state, time, kAlarmHoldSeconds, &got);
        continue;
      }
      if (s[0].toInt() == 'l') {
        EndActiveAlarms(state, time, &got);
        rows.clear();
        continue;
      }
      // The row persists between steps, so bytes set earlier are sent again with later reports of
      // the same kind. The disk full rows depend on this.
      QByteArray &row = rows[s[2].toInt()];
      if (row.isEmpty()) row = QByteArray(kAlarmBlockChannels, '\0');
      row[s[4].toInt()] = char(s[5].toInt());
      DeviceMessage m;
      QVERIFY(MakeDeviceMessage(kDevice, 77, s[2].toInt(), row.constData(), s[3].toInt(), &m));
      ApplyDeviceMessage(m, state, time, kAlarmHoldSeconds, &got);
    }
    QCOMPARE(text(got), events);
    // Ending and clearing alarms on a loss must leave the record's device id intact.
    QCOMPARE(state.deviceId, kDevice);
  }

  void reportsAreCopiedOnlyWithinTheirLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<int>("copied");
    QTest::newRow("none") << 0 << false << 0;
    QTest::newRow("negative") << -5 << false << 0;
    QTest::newRow("one byte") << 1 << true << 1;
    QTest::newRow("32 channels") << 32 << true << 32;
    QTest::newRow("longer than the queue keeps") << 4096 << true << kDeviceMessageBytes;
  }
  void reportsAreCopiedOnlyWithinTheirLength() {
    QFETCH(int, length);
    QFETCH(bool, queued);
    QFETCH(int, copied);
    QByteArray source(4096, '\x01');
    DeviceMessage m;
    // Filling the message with a non-zero pattern shows that MakeDeviceMessage itself zeroes the
    // bytes after the copied ones, as the loop below expects.
    std::memset(&m, 0xEE, sizeof m);
    QCOMPARE(MakeDeviceMessage(kDevice, 5, 0, source.constData(), length, &m), queued);
    if (!queued) return;
    // The length is kept as reported, even when fewer bytes were copied: 4096 stays 4096 although
    // data holds only kDeviceMessageBytes. Code reading the message must therefore not use length
    // alone as its bound.
    QCOMPARE(m.length, length);
    for (int i = 0; i < kDeviceMessageBytes; ++i) QCOMPARE(int(m.data[i]), i < copied ? 1 : 0);
    // A long report changes only the block's 32 channels.
    AlarmChannelState state = MakeAlarmChannelState(kDevice);
    std::vector<AlarmEvent> events;
    ApplyDeviceMessage(m, state, 0, kAlarmHoldSeconds, &events);
    // Every copied byte is 1, so each channel read gives one start: 1 event for length 1, 32 for
    // length 32, and still 32 for length 4096.
    QCOMPARE(int(events.size()), std::min(copied, kAlarmBlockChannels));
    // A null source is refused even with a valid length.
    QVERIFY(!MakeDeviceMessage(kDevice, 5, 0, nullptr, 32, &m));
  }
};

QTEST_GUILESS_MAIN(TstAlarmChannelState)
#include "tst_alarmchannelstate.moc"
