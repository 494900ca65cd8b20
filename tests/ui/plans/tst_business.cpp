// The business page's entries, their pages and the hosts other pages plug in.
#include <QtTest>

#include "cbusmanagepage.h"
#include "cmonitorplanwidget.h"
#include "cmytoolbox.h"
#include "cstoreplanpage.h"
#include "planstestworld.h"

using planstest::World;

class TstBusiness : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { CBusManagePage::clearEntryHosts(); }

  // The administrator holds the storage and monitor rights; entries that
  // another page builds stay out until their host is plugged in.
  void entriesWithoutHosts() {
    World world;
    CBusManagePage page;
    QCOMPARE(page.toolBox()->count(), 2);
    QCOMPARE(page.entryKind(0), int(CBusManagePage::kStorage));
    QCOMPARE(page.entryKind(1), int(CBusManagePage::kTourPlan));
    QCOMPARE(page.entryKind(2), -1);
    page.slot_showBusImage();
    QVERIFY(qobject_cast<CStorePlanPage *>(page.currentPage()));
    page.toolBox()->setCurrentItem(1);
    QVERIFY(qobject_cast<CMonitorPlanWidget *>(page.currentPage()));
    QVERIFY(!page.entryPage(CBusManagePage::kStorage)->isVisible());
    page.toolBox()->setCurrentItem(0);
    QCOMPARE(page.currentPage(), page.entryPage(CBusManagePage::kStorage));
  }

  // Without the backup right the monitor plan is the first entry.
  void userWithoutTheBackupRight() {
    World world("guard", 1 << 0 | 1 << 6);
    QVERIFY(!CDataManager::instance()->hasRight(3));
    CBusManagePage page;
    QCOMPARE(page.toolBox()->count(), 1);
    QCOMPARE(page.entryKind(0), int(CBusManagePage::kTourPlan));
    page.slot_showBusImage();
    QVERIFY(qobject_cast<CMonitorPlanWidget *>(page.currentPage()));
    QVERIFY(!page.storePlanPage());
  }

  // A hosted page is created on first use, wired once, asked before its
  // entry is left; the alarm-link entry closes its page when chosen again.
  void hostedEntries() {
    World world;
    int wired = 0, leaving = 0;
    CBusEntryHost emap;
    emap.page = [](QWidget *parent) {
      auto *w = new QWidget(parent);
      w->setObjectName("emapPage");
      return w;
    };
    emap.wire = [&wired](QWidget *, QWidget *, QWidget *) { ++wired; };
    emap.leaving = [&leaving](QWidget *) { ++leaving; };
    CBusManagePage::setEntryHost(CBusManagePage::kEMap, emap);
    CBusEntryHost alarm;
    alarm.page = [](QWidget *parent) { return new QWidget(parent); };
    CBusManagePage::setEntryHost(CBusManagePage::kAlarmLink, alarm);
    CBusManagePage page;
    QCOMPARE(page.toolBox()->count(), 4);
    QCOMPARE(page.entryKind(2), int(CBusManagePage::kEMap));
    QCOMPARE(page.entryKind(3), int(CBusManagePage::kAlarmLink));
    page.slot_showBusImage();
    page.toolBox()->setCurrentItem(2);
    QCOMPARE(page.currentPage()->objectName(), QString("emapPage"));
    page.toolBox()->setCurrentItem(2);
    page.toolBox()->setCurrentItem(3);
    QCOMPARE(wired, 1);
    QCOMPARE(leaving, 2);
    QCOMPARE(page.currentPage(), page.entryPage(CBusManagePage::kAlarmLink));
    page.toolBox()->setCurrentItem(3);
    QVERIFY(!page.currentPage());
  }
};

QTEST_MAIN(TstBusiness)
#include "tst_business.moc"
