/*
 * Checks two managers that load and save XML: one for a backup plan with its disks and channels,
 * one for weeks of backup periods. Helpers walk a manager and join what they find into one line of
 * text, which is compared with the expected line. Load returns a code and also binds the path that
 * Save, which takes no argument, writes to, so Load has to come first even when the file does not
 * exist. Saved files are compared with golden fixtures, and unreadable ones must be kept aside.
 */
#include <QtTest>

#include "corefixtures.h"
#include "cxmlbackupmanager.h"
#include "cxmlbackupperiodtimemanager.h"

namespace {
QString channelsOf(CXmlBackUpManager &m) {
  QStringList out;
  for (CXmlBackupChannel *c = m.FirstChannel(); c; c = m.NextChannel())
    out << QStringLiteral("%1/%2/%3/%4")
               .arg(c->GetDevID())
               .arg(c->GetChannelNo())
               .arg(QString::fromUtf8(c->GetName()))
               .arg(c->GetChannelType());
  return out.join(' ');
}
QString disksOf(CXmlBackUpManager &m) {
  QStringList out;
  for (CXmlBackupDisk *d = m.FirstDisk(); d; d = m.NextDisk())
    out << QString::number(d->GetDiskId());
  return out.join(' ');
}
QString weeksOf(CXmlBackupPeriodTimeManager &m, const QList<int> &days) {
  QStringList out;
  for (int day : days) {
    CXmlBackupWeek *w = m.FindWeek(day);
    // A day without a week leaves no trace, while a week without periods still prints as "3[]";
    // the expected texts rely on that difference.
    if (!w) continue;
    QStringList periods;
    for (CXmlBackupPeriod *p = w->FirstPeriod(); p; p = w->NextPeriod())
      periods << QStringLiteral("%1:%2:%3-%4")
                     .arg(p->GetNumber())
                     .arg(p->GetStatus())
                     .arg(p->GetStartTime())
                     .arg(p->GetEndTime());
    out << QStringLiteral("%1[%2]").arg(w->GetWeekNo()).arg(periods.join(','));
  }
  return out.join(' ');
}
}  // namespace

class TestBackupStores : public QObject {
  Q_OBJECT
 private slots:
  void loadBackup_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("values");  // PacketTime Cover Reservetime Linkpackettime Name
    QTest::addColumn<QString>("disks");
    QTest::addColumn<QString>("channels");
    QTest::newRow("good") << "good_backup.xml" << 0 << "30 1 7 3 Night plan"
                          << "2 4"
                          << "12/0/Channel0/2 12/3/Port3/3";
    // Maininfo is there but lacks Reservetime, which then reads 0 and not the default 5. The
    // default survives when the whole element is absent, as in the next row.
    QTest::newRow("Reservetime missing reads 0") << "no_reservetime_backup.xml" << 0 << "45 0 0 2 p"
                                                 << ""
                                                 << "";
    QTest::newRow("no Maininfo keeps the defaults") << "no_maininfo_backup.xml" << 0 << "15 0 5 1 "
                                                    << ""
                                                    << "5/1/Channel1/2";
    // The load fails with -202, yet channel 1/0 stays in the manager. After a failed load the
    // contents may be partial, so callers can't count on them being empty.
    QTest::newRow("channel without Name")
        << "channel_without_name_backup.xml" << -202 << "15 0 5 1 "
        << ""
        << "1/0/Channel0/2";
    QTest::newRow("corrupt") << "corrupt_backup.xml" << -102 << "15 0 5 1 "
                             << ""
                             << "";
    QTest::newRow("no root") << "no_root_backup.xml" << -201 << "15 0 5 1 "
                             << ""
                             << "";
    QTest::newRow("missing file") << "absent.xml" << -102 << "15 0 5 1 "
                                  << ""
                                  << "";
  }
  void loadBackup() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, values);
    QFETCH(QString, disks);
    QFETCH(QString, channels);
    CXmlBackUpManager m;
    QCOMPARE(m.Load(coreFixture("backup/" + fixture).toUtf8().constData()), code);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(m.GetPacketTime())
                 .arg(int(m.GetCover()))
                 .arg(m.GetReservetime())
                 .arg(m.GetLinkPacketTime())
                 .arg(QString::fromUtf8(m.GetName())),
             values);
    QCOMPARE(disksOf(m), disks);
    QCOMPARE(channelsOf(m), channels);
  }

  void nullPathAndSaveBeforeLoad() {
    CXmlBackUpManager m;
    m.AddChannel(1, 1, "Channel1", 2);
    QCOMPARE(m.Load(nullptr), -101);
    QCOMPARE(channelsOf(m), QString("1/1/Channel1/2"));  // a null path changes nothing
    // No path has been bound, since the load with a null path failed, so Save reports -101.
    QCOMPARE(m.Save(), -101);
    CXmlBackupPeriodTimeManager p;
    QCOMPARE(p.Load(nullptr), -101);
    QCOMPARE(p.Save(), -101);
  }

  void saveBackupMatchesGolden_data() {
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("golden");
    QTest::newRow("plan with disks and channels") << true << "golden_backup.xml";
    QTest::newRow("no channels, no disks") << false << "golden_empty_backup.xml";
  }
  void saveBackupMatchesGolden() {
    QFETCH(bool, filled);
    QFETCH(QString, golden);
    QTemporaryDir dir;
    const QString path = dir.filePath("backup.xml");
    CXmlBackUpManager m;
    if (filled) {
      // The plan name is only ever read from the file: start from one that has it.
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The &amp; has to survive both reading and writing. Reservetime is given because a Maininfo
      // without it would load as 0, and no setter is called for it below.
      f.write(
          "<BackupManager><Maininfo Name=\"Plan &amp; more\" Reservetime=\"5\" /></BackupManager>");
      f.close();
      QCOMPARE(m.Load(path.toUtf8().constData()), 0);
      // What the storage-plan page does when the operator saves.
      m.SetPacketTime(60);
      m.SetCover(true);
      m.SetLinkPacketTime(4);
      m.AddDisk(1);
      m.AddDisk(3);
      m.ClearChannels();
      m.AddChannel(7, 0, "Channel0", 2);
      m.AddChannel(9, 15, "Channel15", 2);
    } else {
      QCOMPARE(m.Load(path.toUtf8().constData()), -102);  // a fresh user: no file, path bound
    }
    QCOMPARE(m.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("backup/" + golden)));
  }

  void saveAndLoadRoundTrip() {
    QTemporaryDir dir;
    // Save writes back to the loaded path, so the fixture is staged in the temporary directory and
    // the original stays unchanged for the comparison.
    const QString path = stageFixture(dir, "backup/good_backup.xml", "backup.xml");
    CXmlBackUpManager m;
    QCOMPARE(m.Load(path.toUtf8().constData()), 0);
    QCOMPARE(m.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("backup/good_backup.xml")));
  }

  void brokenBackupIsMovedAsideBeforeSave_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("corrupt") << "backup/corrupt_backup.xml";
    QTest::newRow("no root") << "backup/no_root_backup.xml";
    QTest::newRow("channel without Name") << "backup/channel_without_name_backup.xml";
  }
  void brokenBackupIsMovedAsideBeforeSave() {
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = stageFixture(dir, fixture, "backup.xml");
    CXmlBackUpManager m;
    QVERIFY(m.Load(path.toUtf8().constData()) != 0);
    QVERIFY(brokenCopies(dir).isEmpty());  // loading alone moves nothing
    // After the failed load the manager holds defaults or part of the plan, and writing that over
    // the file would lose the operator's data. The old file must therefore become backup.xml.bad
    // before the new one is written.
    QCOMPARE(m.Save(), 0);
    QCOMPARE(brokenCopies(dir), QStringList({"backup.xml.bad"}));
    QCOMPARE(fileText(dir.filePath("backup.xml.bad")), fileText(coreFixture(fixture)));
    QCOMPARE(m.Save(), 0);  // once only: the new file is ours
    QCOMPARE(brokenCopies(dir).size(), 1);
  }

  void missingFileIsNotMovedAside() {
    QTemporaryDir dir;
    CXmlBackupPeriodTimeManager p;
    // -102 is also the code for a corrupt file, so the code alone can't decide the move: here
    // nothing is on disk, and no .bad file may appear.
    QCOMPARE(p.Load(dir.filePath("backupPeriod.xml").toUtf8().constData()), -102);
    QCOMPARE(p.Save(), 0);
    QVERIFY(brokenCopies(dir).isEmpty());
  }

  void channelWalkStaysAtEnd() {
    CXmlBackUpManager m;
    QVERIFY(!m.FirstChannel());
    QVERIFY(!m.NextChannel());
    m.AddChannel(1, 0, "a", 2);
    m.AddChannel(1, 1, "b", 2);
    QVERIFY(m.FirstChannel());
    QVERIFY(m.NextChannel());
    QVERIFY(!m.NextChannel());
    QVERIFY(!m.NextChannel());
    m.AddChannel(1, 2, "c", 2);
    QVERIFY(!m.NextChannel());  // adding does not revive a finished walk
    QVERIFY(m.HasChannel(1, 2));
    // The device id comes first. Device 1 has channel 2 but there is no device 2, so swapped
    // arguments would be noticed.
    QVERIFY(!m.HasChannel(2, 1));
  }

  void diskOperations() {
    CXmlBackUpManager m;
    m.AddDisk(3);
    m.AddDisk(5);
    m.AddDisk(3);
    m.RemoveDisk(3);
    // AddDisk keeps duplicates and RemoveDisk takes out the first match: 3, 5, 3 becomes 5, 3, so
    // disk 3 is still present after one removal.
    QCOMPARE(disksOf(m), QString("5 3"));
    QVERIFY(m.HasDisk(3));
    m.RemoveDisk(9);
    m.ClearDisks();
    QVERIFY(!m.HasDisk(5));
  }

  void longNamesAreCutAtCharacterBoundary() {
    CXmlBackUpManager m;
    // 34 ASCII bytes and a two-byte character: the character does not fit in 35.
    const QByteArray name = QByteArray(34, 'a') + "\xc3\xa9";
    CXmlBackupChannel *c = m.AddChannel(1, 1, name.constData(), 2);
    // A cut at 35 bytes would keep 0xC3 without its 0xA9 and leave broken UTF-8, so the name ends
    // after the 34 letters.
    QCOMPARE(QByteArray(c->GetName()), QByteArray(34, 'a'));
  }

  void loadPeriods_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("weeks");
    QTest::newRow("good, repeated day")
        << "good_backupPeriod.xml" << 0 << "0[0:2:0-3600,1:2:7200-86399] 3[]";
    // Status and end time read 0 while the start time is 10. Absent attributes don't fail this
    // load, unlike a channel's missing Name in the backup plan.
    QTest::newRow("missing attributes read 0")
        << "missing_attributes_backupPeriod.xml" << 0 << "0[0:0:10-0]";
    QTest::newRow("corrupt") << "corrupt_backupPeriod.xml" << -102 << "";
    QTest::newRow("no root") << "no_root_backup.xml" << -201 << "";
  }
  void loadPeriods() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, weeks);
    CXmlBackupPeriodTimeManager p;
    QCOMPARE(p.Load(coreFixture("backup/" + fixture).toUtf8().constData()), code);
    // Days are asked for from 0 to 6, so the text is in day order whatever the order in the file.
    QCOMPARE(weeksOf(p, {0, 1, 2, 3, 4, 5, 6}), weeks);
  }

  void savePeriodsMatchesGolden() {
    QTemporaryDir dir;
    const QString path = dir.filePath("backupPeriod.xml");
    CXmlBackupPeriodTimeManager p;
    // The file isn't there, so this load can't read anything, but it binds the path; without it
    // Save would return -101.
    p.Load(path.toUtf8().constData());
    QCOMPARE(p.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("backup/golden_empty_backupPeriod.xml")));
    // Empties the manager so that the second file holds just the two weeks added below.
    p.ClearWeeks();
    CXmlBackupWeek *sunday = p.AddWeek(0);
    sunday->AddPeriod(0, 2, 0, 3600);
    sunday->AddPeriod(4, 2, 43200, 86399);
    p.AddWeek(1);
    QCOMPARE(p.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("backup/golden_backupPeriod.xml")));
    // Section numbers are positions after a reload.
    QCOMPARE(p.Load(path.toUtf8().constData()), 0);
    QVERIFY(p.FindWeek(0)->FindPeriod(1));
    // The period saved as 4 was the second of its week, so after the reload it is number 1 and 4
    // finds nothing. Numbers must not be kept across a save and reload.
    QVERIFY(!p.FindWeek(0)->FindPeriod(4));
  }

  void findWeekReturnsTheFirst() {
    CXmlBackupPeriodTimeManager p;
    QCOMPARE(p.Load(coreFixture("backup/good_backupPeriod.xml").toUtf8().constData()), 0);
    // Day 3 has a week without periods, so its walk ends at once, whereas day 6 gives no week at
    // all. Callers need to check both pointers.
    QCOMPARE(p.FindWeek(3)->FirstPeriod(), nullptr);
    QVERIFY(!p.FindWeek(6));
  }
};

// Runs with a QCoreApplication, so no display is needed. The include below brings in moc's output,
// which has to follow the Q_OBJECT class because that class is defined here and not in a header.
QTEST_GUILESS_MAIN(TestBackupStores)
#include "tst_cxmlbackupstores.moc"
