// The storage plan page over the fixture catalogue and its two stores.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

#include "cbackuplink.h"
#include "ccameraitem.h"
#include "cmyfiltertreeview.h"
#include "cpicturebutton.h"
#include "cstoreplanpage.h"
#include "cstoreplantable.h"
#include "ctimesect.h"
#include "fakebackupprogram.h"
#include "planstestworld.h"

using planstest::Tips;
using planstest::World;

namespace {
void DoubleClick(CStorePlanPage &page, int type, int device, int channel) {
  const QModelIndex index = planstest::findNode(page.deviceTree()->model(), type, device, channel);
  QVERIFY(index.isValid());
  page.slot_DbClickDeviceTree(index);
}

QStringList Rows(const CStorePlanPage &page) {
  QStringList rows;
  for (int i = 0; page.cameraRow(i); ++i) rows << page.cameraRow(i)->text();
  return rows;
}
}  // namespace

class TstStorage : public QObject {
  Q_OBJECT
 private slots:
  void doubleClickAddsOnce() {
    World world;
    Tips tips(1);
    CStorePlanPage page;
    DoubleClick(page, NODE_CHANNEL, 10, 0);
    QCOMPARE(Rows(page), QStringList{"Cam_1"});
    QVERIFY(tips.texts().isEmpty());
    DoubleClick(page, NODE_CHANNEL, 10, 0);
    QCOMPARE(Rows(page), QStringList{"Cam_1"});
    QCOMPARE(tips.texts(), QStringList{"Tip.This channel has been added!"});
  }

  // Beside the business page's side list (280 px in the shipped skin) the
  // page fits the main window's default width of 1056 px: a wider minimum
  // would make the window grow when the page is opened.
  void fitsBesideTheSideListAtTheDefaultWidth() {
    World world;
    CStorePlanPage page;
    page.show();
    QVERIFY2(page.minimumSizeHint().width() <= 1056 - 280,
             qPrintable(QString::number(page.minimumSizeHint().width())));
  }

  // At the main window's default size (1056 x 700: the page beside the
  // 280-px side list, below the title and tab strips) every day's set-up
  // button lies inside the page's view, with no scrolling.
  void dayButtonsInViewAtTheDefaultSize() {
    World world;
    CStorePlanPage page;
    page.resize(1056 - 280, 700 - 120);
    page.show();
    QCoreApplication::processEvents();
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("centerScroll"));
    QVERIFY(scroll);
    const QWidget *view = scroll->viewport();
    for (int day = 0; day < kWeekDays; ++day) {
      const QWidget *button = page.table()->dayButton(day);
      QVERIFY(button->isVisible());
      const QRect at(button->mapTo(view, QPoint(0, 0)), button->size());
      QVERIFY2(view->rect().contains(at),
               qPrintable(QStringLiteral("day %1 at x %2 in a view %3 wide")
                              .arg(day)
                              .arg(at.x())
                              .arg(view->width())));
    }
  }

  void deviceNodes_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("IP camera, nameless: its address") << 11 << QStringList{"127.0.9.2_1"};
    QTest::newRow("type 1 adds nothing") << 10 << QStringList();
    QTest::newRow("type 5 adds nothing") << 12 << QStringList();
  }
  void deviceNodes() {
    QFETCH(int, device);
    QFETCH(QStringList, rows);
    World world;
    CStorePlanPage page;
    DoubleClick(page, NODE_DEVICE, device, 0);
    QCOMPARE(Rows(page), rows);
  }

  // Monday 23:00-23:59 copied to every day, one camera: seven weeks with the
  // same period and the channel; the backup program is asked to restart.
  void saveWritesTheStoresAndRestartsTheBackupProgram() {
    World world;
    Tips tips(1);
    FakeBackupProgram program(world.bin());
    QVERIFY(program.start());
    CBackupLink &link = program.link();
    CStorePlanPage page;
    connect(&page, &CStorePlanPage::sig_SendBackUpProgressInfo, &link, [&link](int action) {
      if (action == 4) link.SendRestart();
    });
    DoubleClick(page, NODE_CHANNEL, 10, 2);
    QTimer::singleShot(0, [] {
      auto *d = qobject_cast<CTimeSect *>(QApplication::activeModalWidget());
      QVERIFY(d);
      d->startEdit(0)->setTime(QTime(23, 0));
      d->endEdit(0)->setTime(QTime(23, 59));
      d->copyAllBox()->click();
      d->slot_onBtnOk();
    });
    page.table()->editDay(1);
    page.slot_SaveStoragePlan();

    const QByteArray periods = world.read("backupPeriod.xml");
    QCOMPARE(periods.count("<Week "), 7);
    QCOMPARE(periods.count("Status=\"2\" StartTime=\"82800\" EndTime=\"86400\""), 7);
    const QByteArray backup = world.read("backup.xml");
    QVERIFY2(backup.contains("DevID=\"10\"") && backup.contains("ChannelNo=\"2\"") &&
                 backup.contains("Channel2"),
             backup.constData());
    QCOMPARE(tips.texts(), QStringList{"Tip.Restart the backup progress to use the configure?"});
    QCOMPARE(program.firstCommand(), QByteArray("qprocess::restart\n"));
  }

  void emptyPlanSavesSevenEmptyWeeks() {
    World world;
    Tips tips(0);
    CStorePlanPage page;
    page.slot_SaveStoragePlan();
    const QByteArray periods = world.read("backupPeriod.xml");
    QCOMPARE(periods.count("<Week "), 7);
    QCOMPARE(periods.count("<Period "), 0);
    QVERIFY(!world.read("backup.xml").contains("<Channel "));
  }

  // A failed write is reported naming the file; no restart is offered and
  // nothing logged.
  void failedSaveIsReported() {
    World world;
    Tips tips(1);
    CStorePlanPage page;
    DoubleClick(page, NODE_CHANNEL, 10, 0);
    QDir(world.folder()).removeRecursively();
    QFile blocker(world.folder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));  // the folder is a file now
    blocker.close();
    page.slot_SaveStoragePlan();
    const QStringList told = tips.texts();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith("Tip.Save the plan failed!\n"), qPrintable(told.first()));
    QVERIFY2(told.first().contains(world.file("backup.xml")), qPrintable(told.first()));
  }

  void reloadAndRemoval() {
    World world;
    Tips tips(0);
    {
      CStorePlanPage page;
      DoubleClick(page, NODE_CHANNEL, 10, 1);
      DoubleClick(page, NODE_CHANNEL, 10, 3);
      page.slot_SaveStoragePlan();
    }
    world.load();
    CStorePlanPage page;
    QCOMPARE(Rows(page), (QStringList{"Cam_2", "Cam_4"}));
    page.cameraRow(0)->on_closeBtn_clicked();
    QCOMPARE(page.cameras().size(), 1);
    QCOMPARE(page.cameras().first().channel, 3);
    page.slot_CancelStoragePlan();
    QCOMPARE(Rows(page), (QStringList{"Cam_2", "Cam_4"}));
  }
};

QTEST_MAIN(TstStorage)
#include "tst_storage.moc"
