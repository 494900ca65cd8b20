// The alarm linkage worker: which alarm starts and ends give notice 4 (a
// linkage copy to act on) and notice 5 (an alarm log entry), with and
// without linkage, with Alarm/AcceptAll, for disk alarms and for devices
// the data manager does not hold.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "alarmlinkkind.h"
#include "alarmlinktestutil.h"
#include "calarmhandle.h"
#include "calarmlinkconfig.h"
#include "cappcontext.h"
#include "cdatamanager.h"
#include "modulemessage.h"

namespace {

constexpr int kDevice = 6;          // held by the fixture catalogue
constexpr int kUnknownDevice = 50;  // not held
// No row uses this channel, so a log entry that carries it can only come from the sentinel.
constexpr int kSentinelChannel = 99;
constexpr int kTime = 1700000000;

// Builds the message body the worker takes: channel at offset 16, type at 20, start (1) or end (0)
// at 24, device at 40 and time at 44. Notice 5 is checked at the same offsets, except for the
// start flag.
ModuleMessage alarmNotice(int device, int channel, int type, int started, int code = UI_ALARM) {
  ModuleMessage m;
  ClearModuleMessage(&m);
  m.code = code;
  m.kind = MESSAGE_NOTICE;
  m.setIntAt(16, channel);
  m.setIntAt(20, type);
  m.setIntAt(24, started);
  m.setIntAt(40, device);
  m.setIntAt(44, kTime);
  return m;
}

}  // namespace

// One worker thread serves all rows. Each row pushes an alarm through noticesFor, the worker posts
// its notices to the context, and the test thread takes them out again and compares their order
// and content. The linkage is set up once in initTestCase and is not changed by the rows; only
// AcceptAll varies.
class TstAlarmHandle : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void noticesForEachAlarm_data();
  void noticesForEachAlarm();
  void stopDropsWhatIsQueued();

 private:
  // The notices the worker posted for one body, up to a sentinel alarm.
  QList<ModuleMessage> noticesFor(const ModuleMessage &body);

  // Members are destroyed in reverse order, so the worker goes before the context it posts to,
  // even if cleanupTestCase has not run.
  QTemporaryDir m_tree;
  std::unique_ptr<CAppContext> m_context;
  CDataManager *m_dm = nullptr;
  std::unique_ptr<CAlarmHandle> m_handle;
};

void TstAlarmHandle::initTestCase() {
  const QString folder = m_tree.path() + "/User/admin";
  QVERIFY(QDir().mkpath(folder));
  QVERIFY(QDir().mkpath(m_tree.path() + "/bin"));
  QVERIFY(QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/admin_data.xml"),
                      folder + "/data.xml"));
  // The data manager is a singleton; dropping it first keeps state from an earlier user of the
  // process out of these rows.
  CDataManager::destroyInstance();
  m_dm = CDataManager::instance();
  CAlarmLinkConfig *store = InstallAlarmLinkConfig(m_dm);
  m_dm->setProgramDir(m_tree.path() + "/bin");
  m_dm->setUserName("admin");
  m_dm->setUserFolder(folder);
  m_dm->loadAll();
  // Confirms that the catalogue holds the device the rows count on. A device obtained from
  // getDevice is given back with ReleaseDevice.
  DEVICE_INFO *held = m_dm->getDevice(kDevice);
  QVERIFY(held);
  ReleaseDevice(held);

  // Motion of channel 0 with two targets; alarm input 1 filed as a video
  // channel (type 0) and as an alarm input (type 1); motion of channel 2
  // with flags but no target.
  m_dm->lockAlarmLink();
  AlarmLinkKind *motion = store->CreateSource(kDevice, 0, 0)->AddKind(1);
  motion->AddTarget(TestTarget(kDevice, 0, 0));
  motion->AddTarget(TestTarget(kDevice, 1, 1));
  store->CreateSource(kDevice, 1, 0)->AddKind(0)->AddTarget(TestTarget(kDevice, 1, 0));
  store->CreateSource(kDevice, 1, 1)->AddKind(0)->AddTarget(TestTarget(kDevice, 3, 2));
  AlarmLinkKind *bare = store->CreateSource(kDevice, 2, 0)->AddKind(1);
  // Flags alone do not count as linkage: the rows for channel 2 expect no notice 4.
  bare->Emap = 1;
  bare->Sound = 1;
  // This device has a full linkage with a target, so its silent row is due to the device not being
  // held, not to a lack of linkage.
  store->CreateSource(kUnknownDevice, 0, 0)
      ->AddKind(1)
      ->AddTarget(TestTarget(kUnknownDevice, 0, 0));
  m_dm->unlockAlarmLink();

  m_context = std::make_unique<CAppContext>(m_tree.path() + "/bin");
  m_handle = std::make_unique<CAlarmHandle>(m_context.get(), m_dm, nullptr);
  // Started last, once the catalogue and the linkage are in place.
  m_handle->Start(QThread::InheritPriority);
}

// The worker uses both the context and the data manager, so it has to go first.
void TstAlarmHandle::cleanupTestCase() {
  m_handle.reset();
  m_context.reset();
  CDataManager::destroyInstance();
}

// Pushes the alarm and then the sentinel, a disk error start, which is logged whatever the linkage
// or AcceptAll. The worker handles its queue in order, so everything that arrives before the
// sentinel's log entry belongs to the alarm. This lets a row prove that no notice came without
// waiting a fixed time.
QList<ModuleMessage> TstAlarmHandle::noticesFor(const ModuleMessage &body) {
  m_handle->Push(&body);
  const ModuleMessage sentinel = alarmNotice(kDevice, kSentinelChannel, 5, 1);
  m_handle->Push(&sentinel);
  QList<ModuleMessage> out;
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 10000) {
    ModuleMessage m;
    ClearModuleMessage(&m);
    // A nonzero answer means no record is waiting yet, so the loop sleeps briefly and tries again,
    // for up to ten seconds.
    if (m_context->takeFirstRecord(&m) != 0) {
      QThread::msleep(2);
      continue;
    }
    if (m.code == UI_INFO_NOTICE && m.intAt(16) == kSentinelChannel) return out;
    out << m;
  }
  return {ModuleMessage()};  // the sentinel never came: fails every row
}

void TstAlarmHandle::noticesForEachAlarm_data() {
  QTest::addColumn<int>("device");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("started");
  QTest::addColumn<bool>("acceptAll");
  QTest::addColumn<int>("code");
  // "4+" notice 4 of a start, "4-" of an end, "5" a log entry.
  QTest::addColumn<QStringList>("expected");
  QTest::addColumn<int>("targets");  // of the linkage copy in notice 4

  const QStringList none;
  // Types 4 and 5 are the disk alarms: start and end are both logged, without linkage and even for
  // a device that is not held.
  QTest::newRow("disk full start") << kDevice << 0 << 4 << 1 << false << 2 << QStringList{"5"} << 0;
  QTest::newRow("disk full end") << kDevice << 0 << 4 << 0 << false << 2 << QStringList{"5"} << 0;
  QTest::newRow("disk error end") << kDevice << 0 << 5 << 0 << false << 2 << QStringList{"5"} << 0;
  QTest::newRow("disk full, device not held")
      << kUnknownDevice << 0 << 4 << 1 << false << 2 << QStringList{"5"} << 0;
  // A linked start gives the linkage copy first and then the log entry; the end gives only the
  // copy, so that the linked action can be undone without a second entry.
  QTest::newRow("linked motion start")
      << kDevice << 0 << 1 << 1 << false << 2 << QStringList{"4+", "5"} << 2;
  QTest::newRow("linked motion end")
      << kDevice << 0 << 1 << 0 << false << 2 << QStringList{"4-"} << 2;
  QTest::newRow("alarm input finds the alarm-input source")
      << kDevice << 1 << 0 << 1 << false << 2 << QStringList{"4+", "5"} << 1;
  // Channel 1 has linkage for type 0 only, and a type without its own kind does not borrow
  // another's.
  QTest::newRow("video loss of a channel linked only for alarm input")
      << kDevice << 1 << 3 << 1 << false << 2 << none << 0;
  QTest::newRow("no linkage, start") << kDevice << 5 << 1 << 1 << false << 2 << none << 0;
  // AcceptAll adds a log entry for an unlinked start, but never a notice 4, and nothing for the
  // end.
  QTest::newRow("no linkage, start, accept all")
      << kDevice << 5 << 1 << 1 << true << 2 << QStringList{"5"} << 0;
  QTest::newRow("no linkage, end, accept all") << kDevice << 5 << 1 << 0 << true << 2 << none << 0;
  QTest::newRow("linkage without targets") << kDevice << 2 << 1 << 1 << false << 2 << none << 0;
  QTest::newRow("linkage without targets, accept all")
      << kDevice << 2 << 1 << 1 << true << 2 << QStringList{"5"} << 0;
  // Neither linkage nor AcceptAll helps here: outside the disk alarms, the device has to be held.
  QTest::newRow("linked alarm of a device not held")
      << kUnknownDevice << 0 << 1 << 1 << true << 2 << none << 0;
  QTest::newRow("another notice code") << kDevice << 0 << 1 << 1 << true << 1 << none << 0;
}

void TstAlarmHandle::noticesForEachAlarm() {
  QFETCH(int, device);
  QFETCH(int, channel);
  QFETCH(int, type);
  QFETCH(int, started);
  QFETCH(bool, acceptAll);
  QFETCH(int, code);
  QFETCH(QStringList, expected);
  QFETCH(int, targets);
  // Set before the push, so the worker finds this row's value when it reaches the alarm; the
  // previous row has already been waited out by its sentinel.
  m_dm->systemConfig().Alarm.AcceptAll = acceptAll;
  const QList<ModuleMessage> notices =
      noticesFor(alarmNotice(device, channel, type, started, code));
  QStringList got;
  for (const ModuleMessage &m : notices) {
    QCOMPARE(m.kind, int(MESSAGE_NOTICE));
    if (m.code == UI_ALARM_LINKAGE) {
      got << (m.intAt(24) == 1 ? "4+" : "4-");
      ALARM_LINK_RECORD record{};
      // In notice 4, offset 16 holds the number of a link record kept by the context, not the
      // channel. Taking the record gives access to the device, channel, type and linkage copy.
      QCOMPARE(m_context->takeLinkRecord(m.intAt(16), &record), 0);
      QCOMPARE(record.devID, device);
      QCOMPARE(record.channel, channel);
      QCOMPARE(record.alarmType, type);
      QVERIFY(record.policy);
      QCOMPARE(record.policy->GetType(), uint16_t(type));
      QCOMPARE(record.policy->TargetCount(), targets);
      // The copy belongs to whoever takes the record, so it is freed here.
      delete record.policy;
    } else if (m.code == UI_INFO_NOTICE) {
      got << "5";
      QCOMPARE(m.intAt(16), channel);
      QCOMPARE(m.intAt(20), type);
      QCOMPARE(m.intAt(40), device);
      QCOMPARE(m.intAt(44), kTime);
    } else {
      // A code that is neither notice goes into the list as a number, which makes the comparison
      // fail and shows the code.
      got << QString::number(m.code);
    }
  }
  QCOMPARE(got, expected);
}

// Uses a worker of its own that is never started, so nothing drains the queue and the size of 2 is
// certain. Stop has to answer true and empty the queue even though no thread ran.
void TstAlarmHandle::stopDropsWhatIsQueued() {
  CAlarmHandle idle(m_context.get(), m_dm, nullptr);  // never started
  const ModuleMessage body = alarmNotice(kDevice, 0, 4, 1);
  idle.Push(&body);
  idle.Push(&body);
  QCOMPARE(idle.QueueSize(), 2);
  QVERIFY(idle.Stop(ULONG_MAX));
  QCOMPARE(idle.QueueSize(), 0);
}

QTEST_GUILESS_MAIN(TstAlarmHandle)
#include "tst_alarmhandle.moc"
