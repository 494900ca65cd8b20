// The plan pages' saves that a full or read-only disk refuses: each told
// once, in the page's own words, naming the files and the cause; nothing
// logged; a monitor task whose delete was refused stays listed and stored.
// With room again the same step goes through.
#include <QtTest>

#include "cmyfiltertreeview.h"
#include "cmylistitem.h"
#include "cstoreplanpage.h"
#include "faultyfolder.h"
#include "handles/operatorlogtexts.h"
#include "monitorplans.h"
#include "planstestworld.h"
#include "savefailure.h"
#include "savefailurenotice.h"

using planstest::MonitorPlans;
using planstest::StoredTaskNames;
using planstest::Tips;
using planstest::World;

class TstPlanSaves : public QObject {
  Q_OBJECT
 private slots:
  // As in the client: a save's failure not taken by a page is told in a
  // box of its own.
  void initTestCase() { InstallSaveFailureNotice(); }
  void cleanupTestCase() { SetSaveFailureNotifier(nullptr); }

  void refusedSaveIsToldOnceNamingItsFiles_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("logged");
    const QString failed = "Tip.Save the plan failed!";
    const struct {
      const char *row, *fault, *cause;
    } faults[] = {{"full disk", "full", "Tip.The disk is full"},
                  {"read-only folder", "read-only", "Tip.The folder cannot be written"}};
    for (const auto &f : faults) {
      QTest::addRow("storage plan, %s", f.row)
          << "storage" << f.fault << f.cause << QStringList{"backup.xml", "backupPeriod.xml"}
          << failed << "Tip.Edit backup configure!";
      QTest::addRow("monitor task, %s", f.row)
          << "task" << f.fault << f.cause << QStringList{"MonitorScheme.xml"} << failed
          << "Tip.Edit monitor task[Gate]";
      QTest::addRow("all monitor tasks, %s", f.row)
          << "all" << f.fault << f.cause << QStringList{"MonitorScheme.xml"} << failed << "";
      QTest::addRow("monitor task delete, %s", f.row)
          << "delete" << f.fault << f.cause << QStringList{"MonitorScheme.xml"}
          << "Tip.The task could not be deleted from the plan; it is kept as it was."
          << "Tip.Del monitor task[Lobby]";
    }
  }
  void refusedSaveIsToldOnceNamingItsFiles() {
    QFETCH(QString, step);
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(QStringList, files);
    QFETCH(QString, headline);
    QFETCH(QString, logged);
    World world;
    Tips tips(0);
    CStorePlanPage storage;
    MonitorPlans monitor;
    // Two stored tasks; the first one current, renamed where it is saved.
    for (const char *name : {"Lobby", "Yard"}) {
      monitor.list.newItem();
      monitor.name(name);
      QVERIFY(monitor.editor.saveCurrentTask());
    }
    monitor.list.setCurrentIndex(0);
    monitor.name("Gate");
    if (step == QLatin1String("all")) monitor.list.newItem();  // a row that save all adds
    storage.slot_DbClickDeviceTree(planstest::findNode(storage.deviceTree()->model(),
                                                       NODE_CHANNEL, 10, 0));
    QVERIFY(tips.texts().isEmpty());
    TakeOperatorLogTexts();
    const int rows = monitor.list.count();
    QMap<QString, QByteArray> before;
    for (const QString &name : files) before[name] = world.read(qPrintable(name));

    auto act = [&] {
      if (step == QLatin1String("storage")) return storage.slot_SaveStoragePlan();
      if (step == QLatin1String("task")) return static_cast<void>(monitor.editor.saveCurrentTask());
      if (step == QLatin1String("all")) return static_cast<void>(monitor.list.saveTasks());
      monitor.list.removeAt(0);
    };
    {
      FaultyFolder disk(world.folder(), fault);
      if (!disk.ready()) QSKIP("this process may not mount a file system of its own");
      act();
      QCoreApplication::processEvents();  // a notice told apart would show now
      const QStringList told = tips.texts();
      QCOMPARE(told.size(), 1);
      QVERIFY2(told.first().startsWith(headline + '\n'), qPrintable(told.first()));
      QVERIFY2(told.first().contains(cause), qPrintable(told.first()));
      for (const QString &name : files)
        QVERIFY2(told.first().contains(world.file(qPrintable(name))), qPrintable(told.first()));
      QCOMPARE(TakeOperatorLogTexts(), QStringList());
      for (const QString &name : files) QCOMPARE(world.read(qPrintable(name)), before[name]);
      QCOMPARE(monitor.list.count(), rows);
      if (step == QLatin1String("delete")) {
        // Not stored: the task stays listed, with its working copy, and in
        // the scheme.
        QCOMPARE(monitor.list.item(0)->title(), QString("Lobby"));
        QCOMPARE(QString(CMonitorTaskList::taskOf(monitor.list.item(0))->GetName()),
                 QString("Lobby"));
        QCOMPARE(StoredTaskNames(), (QStringList{"Lobby", "Yard"}));
      }

      // Room again: the same step goes through, untold.
      tips.clear();
      QVERIFY(disk.mend());
      act();
      QCoreApplication::processEvents();
      QCOMPARE(tips.texts().size(), step == QLatin1String("storage") ? 1 : 0);  // the restart
      for (const QString &name : files) QVERIFY(world.read(qPrintable(name)) != before[name]);
    }
    QCOMPARE(TakeOperatorLogTexts(), logged.isEmpty() ? QStringList() : QStringList{logged});
    if (step == QLatin1String("delete")) {
      QCOMPARE(monitor.list.count(), rows - 1);
      QCOMPARE(StoredTaskNames(), QStringList{"Yard"});
    }
  }
};

QTEST_MAIN(TstPlanSaves)
#include "tst_plansaves.moc"
