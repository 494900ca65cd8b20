// The live handle's notice 4 (alarm linkage) as the e-map sees it: which
// channel type it hands the map for each alarm type, and when it hands
// nothing at all.
#include <QtTest>

#include "alarmlinkkind.h"
#include "crealplayhandle.h"
#include "handlefixture.h"
#include "handleutil.h"

namespace {

// Writes each map call as one line of text, in the order device, channel, channel type, start. The
// bool prints as 1 or 0, so "emap 5 3 1 0" is the end of an alarm on device 5, channel 3.
class MapHost : public RecordingHost {
 public:
  bool HasAlarmVideoDlg() override { return hasPopup; }
  void EmapAlarm(int device, int channel, int channelType, bool start) override {
    calls
        << QStringLiteral("emap %1 %2 %3 %4").arg(device).arg(channel).arg(channelType).arg(start);
  }
  bool hasPopup = true;
};

}  // namespace

class TestLinkAction : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(m_fixture.start());
    CRealPlayHandle::GetInstance()->SetHost(&m_host);
  }
  void cleanupTestCase() {
    // The handle is a singleton that outlives single tests, so it lets go of m_host, a member of
    // this object, before it is released.
    CRealPlayHandle::GetInstance()->SetHost(nullptr);
    CRealPlayHandle::ReleaseInstance();
  }
  // Runs before each data row, so a row that expects no call is not failed by the previous row's.
  void init() { m_host.calls.clear(); }

  void linkageHandsTheMapTheChannelType_data() {
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<int>("emap");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("calls");
    // Alarm types 1 and 3 give channel type 1, and type 0 gives 0. The last two rows expect
    // silence, one for a linkage without the map, one for a host without the pop-up.
    QTest::newRow("motion: a video channel") << 1 << 1 << true << 1 << QStringList{"emap 5 3 1 1"};
    QTest::newRow("video loss ends") << 3 << 1 << true << 0 << QStringList{"emap 5 3 1 0"};
    QTest::newRow("alarm input") << 0 << 1 << true << 1 << QStringList{"emap 5 3 0 1"};
    QTest::newRow("no e-map in the linkage") << 1 << 0 << true << 1 << QStringList{};
    QTest::newRow("no alarm pop-up built") << 1 << 1 << false << 1 << QStringList{};
  }
  void linkageHandsTheMapTheChannelType() {
    QFETCH(int, alarmType);
    QFETCH(int, emap);
    QFETCH(bool, popup);
    QFETCH(int, state);
    QFETCH(QStringList, calls);
    m_host.hasPopup = popup;
    auto *kind = new AlarmLinkKind(static_cast<uint16_t>(alarmType));
    kind->Emap = static_cast<int16_t>(emap);
    ALARM_LINK_RECORD record{0, 5, 3, alarmType, kind};
    // The notice carries no alarm data itself, only this id at offset 16 and the start or end
    // state at offset 24; device 5 and channel 3 come from the stored record.
    const int id = m_fixture.context->putLinkRecord(&record);
    ModuleMessage notice = NewBody(UI_ALARM_LINKAGE, MESSAGE_NOTICE);
    notice.setIntAt(16, id);
    notice.setIntAt(24, state);
    QCOMPARE(CRealPlayHandle::GetInstance()->OnNotice(&notice), 0);
    // Only the map calls are compared, so other calls the host recorded for the same notice do not
    // matter.
    QStringList emapCalls = m_host.calls.filter(QStringLiteral("emap "));
    QCOMPARE(emapCalls, calls);
  }

 private:
  HandleFixture m_fixture;
  MapHost m_host;
};

QTEST_MAIN(TestLinkAction)
#include "tst_linkaction.moc"
