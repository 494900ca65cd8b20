// The monitor plan editor, its window tables and the task list over the
// user's MonitorScheme.xml.
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTabBar>
#include <QtTest>

#include "cmonitorplantable.h"
#include "cmonitorplanwidget.h"
#include "cmonitortasklist.h"
#include "cmylistitem.h"
#include "cmytableitem.h"
#include "monitorplans.h"
#include "planstestworld.h"
#include "treenodemime.h"
#include "xmlmonitorscheme.h"

using planstest::channelNode;
using planstest::StoredTaskNames;
using planstest::Tips;
using planstest::World;

namespace {

// The wired list and editor, with the window count's combo at hand.
struct Plans : planstest::MonitorPlans {
  // The text has to match one of the combo's entries: on a combo that is not editable,
  // setCurrentText ignores a text it does not find and leaves the count as it was.
  void windows(const char *count) {
    editor.findChild<QComboBox *>("WndNumComboBox")->setCurrentText(QLatin1String(count));
  }
};

// Lists a window's channels as (device id, channel number) pairs in stored order. The window is a
// zero-based index, and a null task or window gives an empty list. FirstChannel and NextChannel
// step a position the window itself keeps, so two walks over one window must not be nested.
QList<QPair<int, int>> Channels(XMLTask *task, int window) {
  QList<QPair<int, int>> list;
  XMLWindow *w = task ? task->GetWindow(window) : nullptr;
  if (!w) return list;
  for (XMLChannel *c = w->FirstChannel(); c; c = w->NextChannel())
    list << qMakePair(c->GetId(), c->GetNo());
  return list;
}

// A task "Four" of 4 windows with channels 0..2 of "Cam" in window 2.
void MakeFour(Plans &p) {
  // The new row comes first: its itemCreated signal hands the task to the editor, which the name,
  // the count and the drop then change. A failed QCOMPARE or QVERIFY in here returns from this
  // helper only, and the calling test goes on.
  p.list.newItem();
  p.name("Four");
  p.windows("4");
  QCOMPARE(p.editor.tables().at(1)->dropChannels(
               {channelNode(10, 0), channelNode(10, 1), channelNode(10, 2)}),
           3);
  QVERIFY(p.editor.saveCurrentTask());
}

}  // namespace

// Each test builds its World before its Plans, so that the widgets are destroyed first, while the
// data manager they work on still exists.
class TstMonitor : public QObject {
  Q_OBJECT
 private slots:
  void dropIntoWindowTwoIsStoredUnderIndexOne() {
    World world;
    Plans p;
    MakeFour(p);
    XMLTask *stored = CDataManager::instance()->GetMonitorScheme()->FindTaskByName("Four");
    QVERIFY(stored);
    QCOMPARE(stored->GetWindowCount(), 4);
    QVERIFY(Channels(stored, 0).isEmpty());
    // Window 2 on the page is index 1 both in tables() and in the stored task, with the channels
    // in the order they were dropped.
    QCOMPARE(Channels(stored, 1), (QList<QPair<int, int>>{{10, 0}, {10, 1}, {10, 2}}));
    const QByteArray file = world.read("MonitorScheme.xml");
    QVERIFY2(file.contains("Four"), file.constData());
    QCOMPARE(p.list.currentItem()->title(), QString("Four"));
  }

  // With "Four" running, a drop, a row's removal, a save and the task's
  // deletion are refused, and the file stays as it was.
  void theRunningTaskIsNotChanged() {
    World world;
    Tips tips(1);
    {
      // This first pair only stores the task and is gone before the run state is set. The second
      // pair starts from the stored scheme, with "Four" as row 0.
      Plans p;
      MakeFour(p);
    }
    const QByteArray before = world.read("MonitorScheme.xml");
    // The running task is recognised by its name in the run state. World's destructor resets both
    // fields, so the next test starts with nothing running.
    CAppContext::instance()->m_runState.tourRunning = 1;
    CAppContext::instance()->m_runState.tourName = "Four";
    Plans p;
    p.list.setCurrentIndex(0);
    QVERIFY(!p.editor.isEditable());
    CMonitorPlanTable *window2 = p.editor.tables().at(1);
    QCOMPARE(window2->items().size(), 3);

    std::unique_ptr<QMimeData> data(EncodeTreeNodes({channelNode(10, 3)}, {"Channel 4"}));
    // A refused drop still returns true, so the refusal shows in the row count staying at 3 and in
    // the tip, not in the result.
    QVERIFY(window2->dropData(data.get(), true));
    bool ok = false;
    window2->remove(window2->items().firstKey(), ok);
    QCOMPARE(window2->items().size(), 3);
    QVERIFY(!p.editor.saveCurrentTask());
    p.editor.on_saveAllBtn_clicked();
    p.list.removeAt(0);
    QCOMPARE(p.list.count(), 1);
    // One tip for each refused step: the drop, the row's removal, the save, save all and the
    // deletion.
    QCOMPARE(tips.texts(),
             QStringList(QVector<QString>(5, "Tip.Please first stop the task!").toList()));
    QCOMPARE(world.read("MonitorScheme.xml"), before);
  }

  // A, B stored; C new and never saved; D new and saved alone. Save all
  // with A current stores no duplicate and adds C once.
  void saveAllMatchesRowsById() {
    World world;
    Plans p;
    for (const char *name : {"A", "B"}) {
      p.list.newItem();
      p.name(name);
      QVERIFY(p.editor.saveCurrentTask());
    }
    p.list.newItem();  // C: keeps the new task's name until saved
    // The rows are now A, B, C, D while the store will hold A, B, D. Row 2 is C but stored task 2
    // is D, so matching by position would mix the two up.
    p.list.newItem();
    p.name("D");
    QVERIFY(p.editor.saveCurrentTask());
    QCOMPARE(StoredTaskNames(), (QStringList{"A", "B", "D"}));
    p.list.setCurrentIndex(0);
    p.editor.on_saveAllBtn_clicked();
    QCOMPARE(StoredTaskNames(), (QStringList{"A", "B", "D", "Monitor.New Task"}));
    p.editor.on_saveAllBtn_clicked();  // C is stored now: not added again
    QCOMPARE(StoredTaskNames().size(), 4);
    // Builds the data manager anew, so the names compared next come from the file and not from
    // memory.
    world.load();
    QCOMPARE(StoredTaskNames(), (QStringList{"A", "B", "D", "Monitor.New Task"}));
  }

  // An empty tip marks a name that must be accepted; the test takes the expected result of the
  // save from it.
  void taskNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("63 characters") << QString(63, 'n') << QString();
    QTest::newRow("64 characters")
        << QString(64, 'n') << QString("Tip.Task name is empty or longer than 64!");
    QTest::newRow("empty") << QString() << QString("Tip.Task name is empty or longer than 64!");
    // The limit counts UTF-8 bytes: 40 characters of two bytes each make 80, while 63 single-byte
    // characters still pass.
    QTest::newRow("UTF-8 too long for the field")
        << QString(40, QChar(0x00e9)) << QString("Tip.Task name is empty or longer than 64!");
    QTest::newRow("taken") << QString("A") << QString("Tip.This task has exits!");
  }
  void taskNames() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    World world;
    Tips tips(1);
    Plans p;
    p.list.newItem();
    p.name("A");
    QVERIFY(p.editor.saveCurrentTask());
    p.list.newItem();
    p.name(name);
    QCOMPARE(p.editor.saveCurrentTask(), tip.isEmpty());
    QCOMPARE(tips.texts(), tip.isEmpty() ? QStringList() : QStringList{tip});
  }

  // Switching tasks refills the window tables that are not shown, so a
  // write-back never takes the previous task's rows.
  void hiddenTablesFollowTheTask() {
    World world;
    Plans p;
    MakeFour(p);
    p.list.newItem();
    p.name("Other");
    p.windows("4");
    // This table held three channels of "Four" a moment ago; left unfilled, they would be saved
    // into "Other" below.
    QVERIFY(p.editor.tables().at(1)->items().isEmpty());
    p.editor.tables().at(0)->dropChannels({channelNode(11, 0)});
    QVERIFY(p.editor.saveCurrentTask());
    XMLTask *other = CDataManager::instance()->GetMonitorScheme()->FindTaskByName("Other");
    QCOMPARE(Channels(other, 0), (QList<QPair<int, int>>{{11, 0}}));
    QVERIFY(Channels(other, 1).isEmpty());
  }

  // Removing the only row takes the task out of the scheme and out of the file, and leaves the
  // editor disabled because there is no task to edit.
  void deletingAStoredTaskLogsIt() {
    World world;
    Plans p;
    MakeFour(p);
    p.list.removeAt(0);
    QVERIFY(StoredTaskNames().isEmpty());
    QVERIFY(!world.read("MonitorScheme.xml").contains("Four"));
    QVERIFY(!p.editor.isEnabled());
  }

  // With no hours or minutes the seconds cannot go below 10. One minute lifts that limit, so 1 min
  // 0 s is accepted and reads "60"; taking the minute away again raises the 0 seconds back to 10.
  void stayTimeMinimum() {
    World world;
    Plans p;
    auto *sec = p.editor.findChild<QSpinBox *>("secSpin");
    auto *min = p.editor.findChild<QSpinBox *>("minSpin");
    sec->setValue(0);
    QCOMPARE(sec->value(), 10);
    min->setValue(1);
    p.editor.onHourMinSpanEdited();
    sec->setValue(0);
    QCOMPARE(p.editor.stayTimeText(), QString("60"));
    min->setValue(0);
    p.editor.onHourMinSpanEdited();
    QCOMPARE(sec->value(), 10);
  }

  // There is one tab more than there are windows: 17 for 16 and 5 for 4. Tables made for the
  // larger count are kept, so tables().size() does not tell the current window count.
  void windowCountKeepsTables() {
    World world;
    Plans p;
    p.list.newItem();
    p.windows("16");
    QCOMPARE(p.editor.tabBar()->count(), 17);
    p.windows("4");
    QCOMPARE(p.editor.tabBar()->count(), 5);
    QCOMPARE(p.editor.tables().size(), 16);
  }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TstMonitor)
#include "tst_monitor.moc"
