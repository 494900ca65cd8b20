/*
 * Drives the monitor scheme store through loading, editing and saving, and compares the results
 * with fixtures and golden files. Loaded schemes are flattened to short strings by two describe
 * functions, so one comparison covers tasks, windows, channels and project items together. Load
 * also binds the path that Save and RemoveTaskStored write to, which is why several tests load an
 * absent file and ignore the result. The walks with First and Next share a cursor inside the
 * object they walk, so a walk has to start with First.
 */
#include <QtTest>

#include "corefixtures.h"
#include "xmlmonitorscheme.h"

namespace {
// Returns the bytes by value; the calls below use constData() within the same expression, so the
// buffer lives until Load has returned.
QByteArray fixturePath(const QString &name) {
  return coreFixture("monitorscheme/" + name).toUtf8();
}

// "id:name:windows[w1(ch,ch) w4(ch)]" for every task, in list order.
QString describeTasks(XMLMonitorScheme &s) {
  // The scheme is taken by non-const reference because walking it moves the cursors inside it.
  QStringList tasks;
  for (XMLTask *t = s.FirstTask(); t; t = s.NextTask()) {
    QStringList windows;
    // Goes over all the slots and not just up to GetWindowCount, so a channel held in a window
    // beyond the task's count would show in the text.
    for (int i = 0; i < kMaxTaskWindows; ++i) {
      XMLWindow *w = t->GetWindow(i);
      // Windows without channels are passed over, so a task with nothing assigned reads as
      // "5:Yard:1[]". A loss of empty windows does not show here; tests that care count the slots
      // themselves.
      if (!w || w->ChannelCount() == 0) continue;
      QStringList channels;
      for (XMLChannel *c = w->FirstChannel(); c; c = w->NextChannel())
        channels << QStringLiteral("%1/%2/%3/%4/%5")
                        .arg(c->GetId())
                        .arg(c->GetNo())
                        .arg(c->GetSubStream())
                        .arg(c->GetTimeSpan())
                        .arg(c->GetPresetPos());
      // Window numbers count from 0 in memory and are shown from 1, so slot 0 becomes w1 and slot
      // 63 becomes w64.
      windows << QStringLiteral("w%1(%2)").arg(w->GetWndNo() + 1).arg(channels.join(','));
    }
    tasks << QStringLiteral("%1:%2:%3[%4]")
                 .arg(t->GetId())
                 .arg(QString::fromUtf8(t->GetName()))
                 .arg(t->GetWindowCount())
                 .arg(windows.join(' '));
  }
  return tasks.join(' ');
}

// Writes each project as its name and its items as id@begin-end, for example
// "Weekdays[2@480-1020,5@1020-1439]". A project without items stays visible as "Empty[]".
QString describeProjects(XMLMonitorScheme &s) {
  QStringList projects;
  for (XMLProject *p = s.FirstProject(); p; p = s.NextProject()) {
    QStringList items;
    for (XMLItemTask *i = p->FirstItemTask(); i; i = p->NextItemTask())
      items
          << QStringLiteral("%1@%2-%3").arg(i->GetId()).arg(i->GetBeginTime()).arg(i->GetEndTime());
    projects << QStringLiteral("%1[%2]").arg(QString::fromUtf8(p->GetName())).arg(items.join(','));
  }
  return projects.join(' ');
}
}  // namespace

class TestMonitorScheme : public QObject {
  Q_OBJECT
 private slots:
  void load_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QString>("projects");
    // Read the first task as id 2, name Lobby, 4 windows, of which windows 1 and 4 hold channels.
    // 12/1/1/20/3 is channel id 12, number 1, sub-stream 1, time span 20, preset position 3.
    QTest::newRow("good") << "good.xml" << 0 << ""
                          << "2:Lobby:4[w1(12/0/0/10/0,12/1/1/20/3) w4(7/2/0/5/0)] 5:Yard:1[]"
                          << "Weekdays[2@480-1020,5@1020-1439] Empty[]";
    QTest::newRow("window numbers outside the task are skipped")
        << "window_out_of_range.xml" << 0 << ""
        << "1:T:4[w2(1/2/0/10/0)]"
        << "";
    // An error in the middle does not empty the scheme: the code is -202, yet the task and a
    // channel are there. A caller that ignores the code works with a partly read scheme.
    QTest::newRow("channel without presetPos")
        << "channel_without_presetpos.xml" << -202 << "Not Found Attribute=[presetPos]"
        << "3:T:1[w1(1/0/0/10/0)]"
        << "";
    QTest::newRow("no idCreator reads nothing")
        << "no_idcreator.xml" << -202 << "Not Found Attribute=[idCreator]"
        << ""
        << "";
    QTest::newRow("item without beginTime")
        << "item_without_begintime.xml" << -202 << "Not Found Attribute=[beginTime]"
        << ""
        << "P[3@60-90]";
    // The two times are not treated alike: a missing endTime reads as 0 and the load succeeds,
    // while the row above fails for a missing beginTime.
    QTest::newRow("item without endTime reads 0") << "item_without_endtime.xml" << 0 << ""
                                                  << ""
                                                  << "P[3@60-0]";
    QTest::newRow("window count above 64 is clamped") << "too_many_windows.xml" << 0 << ""
                                                      << "1:Wall:64[w64(9/0/0/10/0)]"
                                                      << "";
    QTest::newRow("corrupt") << "corrupt.xml" << -102 << "Load File Failed"
                             << ""
                             << "";
    // A file that is absent and one that does not parse give the same code and text, so the caller
    // cannot tell them apart by these.
    QTest::newRow("missing") << "absent.xml" << -102 << "Load File Failed"
                             << ""
                             << "";
    QTest::newRow("no root") << "no_root.xml" << -201 << "Not Found Root Node"
                             << ""
                             << "";
  }
  void load() {
    QFETCH(QString, fixture);
    QFETCH(int, code);
    QFETCH(QString, error);
    QFETCH(QString, tasks);
    QFETCH(QString, projects);
    XMLMonitorScheme s;
    QCOMPARE(s.Load(fixturePath(fixture).constData()), code);
    QCOMPARE(QString::fromUtf8(s.GetError()), error);
    // Compared for the failing rows too, because what remains in the scheme after an error is part
    // of what callers see.
    QCOMPARE(describeTasks(s), tasks);
    QCOMPARE(describeProjects(s), projects);
  }

  void nullPathAndUnboundSave() {
    XMLMonitorScheme s;
    QCOMPARE(s.Load(nullptr), -101);
    QCOMPARE(QByteArray(s.GetError()), QByteArray("Invalid Param"));
    // A null path binds no file, so Save has nowhere to write and refuses with the same code as
    // Load.
    QCOMPARE(s.Save(), -101);
  }

  void errorTextSurvivesSuccess() {
    XMLMonitorScheme s;
    QCOMPARE(s.Load(fixturePath("no_root.xml").constData()), -201);
    QCOMPARE(s.Load(fixturePath("good.xml").constData()), 0);
    // A successful load leaves the text of the earlier failure standing. Callers have to go by the
    // return code and read GetError only after a failure.
    QCOMPARE(QByteArray(s.GetError()), QByteArray("Not Found Root Node"));
  }

  void idsAreHandedOutInOrder() {
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("MonitorScheme.xml").toUtf8();
    XMLMonitorScheme s;
    // The file does not exist yet. The call is there to bind the path for the Save below.
    s.Load(path.constData());
    QCOMPARE(s.AddTask("a", 1)->GetId(), 1);
    // The id the task was made with, 77, is replaced by the next one from the counter, 2. The
    // scheme takes the task over, so it is not deleted here.
    QCOMPARE(s.AddTask(new XMLTask(77, "b", 1)), 0);
    QCOMPARE(s.AddTask("c", 1)->GetId(), 3);
    QCOMPARE(s.FindTaskByName("b")->GetId(), 2);
    QCOMPARE(s.Save(), 0);
    // The stored counter is the last id handed out, not the next one.
    QVERIFY(fileText(QString::fromUtf8(path)).contains("<Tasks idCreator=\"3\">"));
    s.RemoveTask(3);
    QCOMPARE(s.AddTask("d", 1)->GetId(), 4);  // ids are not reused
    // Clearing all tasks also resets the counter, so numbering starts at 1 again, unlike after a
    // single removal.
    s.ClearTasks();
    QCOMPARE(s.AddTask("e", 1)->GetId(), 1);
    QVERIFY(!s.AddTask(nullptr, 1));
    QCOMPARE(s.AddTask(static_cast<XMLTask *>(nullptr)), -1);
  }

  // The file's counter lags behind the ids it holds. The highest stored id is 6, so the next task
  // gets 7; trusting the counter alone could hand out an id already in use, and FindTask would
  // then have two candidates.
  void counterBelowStoredIdsGivesNoDuplicate() {
    XMLMonitorScheme s;
    QCOMPARE(s.Load(fixturePath("counter_below_ids.xml").constData()), 0);
    const int id = s.AddTask("new", 1)->GetId();
    QCOMPARE(id, 7);
    // QCOMPARE on two const char pointers compares the text, not the addresses.
    QCOMPARE(s.FindTask(id)->GetName(), "new");
    QCOMPARE(s.FindTask(6)->GetName(), "B");
  }

  void saveMatchesGolden() {
    QTemporaryDir dir;
    const QString path = dir.filePath("MonitorScheme.xml");
    XMLMonitorScheme s;
    s.Load(path.toUtf8().constData());
    QCOMPARE(s.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("monitorscheme/golden_empty.xml")));

    // The ampersand has to be escaped in XML, which the golden file checks along the way.
    XMLTask *front = s.AddTask("Front & back", 4);
    // AddTask with a count creates no windows, so without this call GetWindow(0) would have none
    // to give.
    front->InitWindows(4);
    front->GetWindow(0)->AddChannel(12, 0, 0, 10, 0);
    front->GetWindow(0)->AddChannel(12, 1, 1, 15, 2);
    s.AddTask("Layout only", 9);  // no windows made yet: written without Window elements
    // Made with id 0 and count 0: AddTask assigns the third id, and InitWindows sets the count to
    // 1.
    auto *later = new XMLTask(0, "Later", 0);
    later->InitWindows(1);
    s.AddTask(later);
    XMLProject *night = s.AddProject("Night");
    // Items refer to tasks by id: 1 is "Front & back" and 3 is "Later".
    night->AddItemTask(1, 0, 360);
    night->AddItemTask(3, 360, -1);  // times are written unsigned
    QCOMPARE(s.Save(), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("monitorscheme/golden.xml")));
  }

  void goodFileRoundTrips() {
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "monitorscheme/good.xml", "MonitorScheme.xml");
    XMLMonitorScheme s;
    QCOMPARE(s.Load(path.toUtf8().constData()), 0);
    QCOMPARE(s.Save(), 0);
    // The loaded windows without channels are written too; load again and compare.
    XMLMonitorScheme again;
    QCOMPARE(again.Load(path.toUtf8().constData()), 0);
    // Compared by content and not byte for byte, since the saved file may spell out empty windows
    // that the fixture left out.
    QCOMPARE(describeTasks(again), describeTasks(s));
    QCOMPARE(describeProjects(again), describeProjects(s));
  }

  void brokenFileIsMovedAsideBeforeSave_data() {
    QTest::addColumn<QString>("fixture");
    QTest::newRow("corrupt") << "corrupt.xml";
    QTest::newRow("no root") << "no_root.xml";
    QTest::newRow("missing attribute") << "channel_without_presetpos.xml";
  }
  // A load that fails still binds the path, so Save works afterwards. It first renames the
  // unreadable file to MonitorScheme.xml.bad, which keeps everything the load could not take in;
  // saving straight over it would lose that for good.
  void brokenFileIsMovedAsideBeforeSave() {
    QFETCH(QString, fixture);
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "monitorscheme/" + fixture, "MonitorScheme.xml");
    XMLMonitorScheme s;
    QVERIFY(s.Load(path.toUtf8().constData()) != 0);
    QCOMPARE(s.Save(), 0);
    QCOMPARE(brokenCopies(dir), QStringList({"MonitorScheme.xml.bad"}));
    QCOMPARE(fileText(dir.filePath("MonitorScheme.xml.bad")),
             fileText(coreFixture("monitorscheme/" + fixture)));
  }

  void removeTaskRemovesItsProjectItems() {
    XMLMonitorScheme s;
    QCOMPARE(s.Load(fixturePath("good.xml").constData()), 0);
    QCOMPARE(s.RemoveTask(2), 0);
    // The item that pointed at task 2 goes with the task, so no project refers to an id that is
    // gone. The project itself stays, even once it is empty.
    QCOMPARE(describeProjects(s), QString("Weekdays[5@1020-1439] Empty[]"));
    QCOMPARE(s.RemoveTask(2), -1);
    QCOMPARE(s.RemoveTaskByName("Yard"), 0);
    QCOMPARE(describeProjects(s), QString("Weekdays[] Empty[]"));
    QCOMPARE(s.RemoveTaskByName("Yard"), -1);
    // A null name returns 0, whereas a name that is not found returns -1.
    QCOMPARE(s.RemoveTaskByName(nullptr), 0);
  }

  // A delete written first: the file it leaves is the one RemoveTask and
  // Save would leave, its task included in none of the projects.
  void removeTaskStoredWritesWhatRemoveAndSaveWrite_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("first of two") << 2;
    QTest::newRow("the other one") << 5;
  }
  void removeTaskStoredWritesWhatRemoveAndSaveWrite() {
    QFETCH(int, id);
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "monitorscheme/good.xml", "MonitorScheme.xml");
    const QString reference = stageFixture(dir, "monitorscheme/good.xml", "Reference.xml");
    // s deletes and writes in one step, r does it in two on its own copy of the same file. No Save
    // is called on s, so equal files show that RemoveTaskStored wrote by itself.
    XMLMonitorScheme s, r;
    QCOMPARE(s.Load(path.toUtf8().constData()), 0);
    QCOMPARE(r.Load(reference.toUtf8().constData()), 0);
    QCOMPARE(s.RemoveTaskStored(id), 0);
    QCOMPARE(r.RemoveTask(id), 0);
    QCOMPARE(r.Save(), 0);
    QCOMPARE(fileText(path), fileText(reference));
    QCOMPARE(describeTasks(s), describeTasks(r));
    QCOMPARE(describeProjects(s), describeProjects(r));
    // The task is gone from memory too, so a second call finds nothing and returns -1.
    QCOMPARE(s.RemoveTaskStored(id), -1);
  }
  // The last task goes with its Tasks element, as Save leaves it.
  void removeTaskStoredOfTheLastTask() {
    QTemporaryDir dir;
    const QString path = dir.filePath("MonitorScheme.xml");
    XMLMonitorScheme s;
    // Binds the path of a file that does not exist yet, so the result is of no interest.
    s.Load(path.toUtf8().constData());
    const int id = s.AddTask("only", 1)->GetId();
    QCOMPARE(s.Save(), 0);
    QCOMPARE(s.RemoveTaskStored(id), 0);
    QCOMPARE(fileText(path), fileText(coreFixture("monitorscheme/golden_empty.xml")));
  }
  // A file that cannot be written (a folder in its place) keeps the task
  // in the scheme and in its projects.
  void removeTaskStoredThatIsNotWrittenKeepsTheTask() {
    QTemporaryDir dir;
    const QString path = stageFixture(dir, "monitorscheme/good.xml", "MonitorScheme.xml");
    XMLMonitorScheme s;
    QCOMPARE(s.Load(path.toUtf8().constData()), 0);
    const QString tasks = describeTasks(s);
    const QString projects = describeProjects(s);
    QVERIFY(QFile::remove(path));
    // A file cannot be renamed over a folder, and the inner folder keeps it from being removed as
    // an empty one. Unlike a write-protected folder, this also stops a process running as root.
    QVERIFY(QDir().mkpath(path + "/held"));
    QVERIFY(s.RemoveTaskStored(2) != 0);
    QCOMPARE(describeTasks(s), tasks);
    QCOMPARE(describeProjects(s), projects);
    QVERIFY(QDir(path).removeRecursively());
    // With the path free again the same call succeeds, so the failed attempt left the scheme in a
    // state that can be retried.
    QCOMPARE(s.RemoveTaskStored(2), 0);
    QVERIFY(!s.FindTask(2));
  }

  void setWindowCount_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("windows");  // slots holding a window afterwards
    QTest::newRow("16 to 4") << 16 << 4 << 0 << 4;
    QTest::newRow("4 to 16") << 4 << 16 << 0 << 16;
    // A count above 64 is refused as a whole and not clamped, as it is on loading: the task keeps
    // its 16 windows.
    QTest::newRow("65 refused") << 16 << 65 << -1 << 16;
    QTest::newRow("64 allowed") << 1 << 64 << 0 << 64;
  }
  void setWindowCount() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, result);
    QFETCH(int, windows);
    XMLTask t(1, "t", 0);
    QCOMPARE(t.InitWindows(from), 0);
    t.GetWindow(0)->AddChannel(1, 0, 0, 5, 0);
    QCOMPARE(t.SetWindowCount(to), result);
    int held = 0;
    // Counts filled slots over the whole array, so windows left over beyond a smaller count would
    // be noticed.
    for (int i = 0; i < kMaxTaskWindows; ++i) held += t.GetWindow(i) ? 1 : 0;
    QCOMPARE(held, windows);
    QCOMPARE(t.GetWindowCount(), result == 0 ? to : from);
    QCOMPARE(t.GetWindow(0)->ChannelCount(), 1);  // kept windows keep their channels
    // Indexes just outside 0 to 63 give null instead of reaching past the slots.
    QVERIFY(!t.GetWindow(-1));
    QVERIFY(!t.GetWindow(64));
  }

  // A task made with a count but no windows yet (a new task of the plan
  // page, or one added by name): every slot below the new count holds a
  // window afterwards, also those below the old count.
  void setWindowCountFillsEverySlotBelowIt_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("to");
    QTest::newRow("4 without windows to 9") << 4 << 9;
    QTest::newRow("4 without windows to 4") << 4 << 4;
    QTest::newRow("16 without windows to 4") << 16 << 4;
  }
  void setWindowCountFillsEverySlotBelowIt() {
    QFETCH(int, count);
    QFETCH(int, to);
    // This constructor stores the count and makes no windows. A SetWindowCount that filled only
    // the slots from the old count up would, for 4 to 9, leave slots 0 to 3 empty, and for 4 to 4
    // do nothing at all.
    XMLTask t(1, "t", count);
    QCOMPARE(t.SetWindowCount(to), 0);
    for (int i = 0; i < to; ++i) {
      QVERIFY2(t.GetWindow(i), qPrintable(QString::number(i)));
      // Each new window has to carry its own slot number, because that number is what
      // describeTasks shows.
      QCOMPARE(t.GetWindow(i)->GetWndNo(), i);
    }
    QVERIFY(!t.GetWindow(to));
  }

  void shrinkAndGrowGivesEmptyWindows() {
    XMLTask t(1, "t", 0);
    t.InitWindows(16);
    t.GetWindow(10)->AddChannel(1, 0, 0, 5, 0);
    t.SetWindowCount(4);
    t.SetWindowCount(16);
    // Shrinking to 4 destroys window 10 with its channel, and growing back makes a fresh one: the
    // old channels do not return.
    QCOMPARE(t.GetWindow(10)->ChannelCount(), 0);
    QCOMPARE(t.InitWindows(65), -1);
    // The refused InitWindows(65) has left the count as it was.
    QCOMPARE(t.GetWindowCount(), 16);
  }

  void tourCursor_data() {
    QTest::addColumn<bool>("advance");
    QTest::addColumn<QString>("sequence");
    // The first call gives channel 0 and not 1, and after the last channel the tour wraps round: 0
    // 1 2 0 1. Without advance the same channel is given again and again.
    QTest::newRow("advance") << true << "0 1 2 0 1";
    QTest::newRow("stay") << false << "0 0 0 0 0";
  }
  void tourCursor() {
    QFETCH(bool, advance);
    QFETCH(QString, sequence);
    XMLWindow w(0);
    // A window without channels has nothing to tour and gives null, so callers have to check.
    QVERIFY(!w.NextTourChannel(true));
    for (int no = 0; no < 3; ++no) w.AddChannel(1, no, 0, 5, 0);
    QVERIFY(w.FirstChannel());  // the read cursor is independent
    QStringList seen;
    for (int i = 0; i < 5; ++i) seen << QString::number(w.NextTourChannel(advance)->GetNo());
    QCOMPARE(seen.join(' '), sequence);
    // The read cursor was set on channel 0 before the tour. Five tour steps later the next channel
    // read is still 1, so touring does not disturb a walk in progress.
    QCOMPARE(w.NextChannel()->GetNo(), 1);
  }

  void cloneIsDeepAndIndependent() {
    XMLTask t(9, "orig", 0);
    t.InitWindows(4);
    t.GetWindow(2)->AddChannel(5, 1, 1, 30, 2);
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<XMLTask> copy(t.Clone());
    QVERIFY(copy);
    QCOMPARE(copy->GetId(), 9);
    QCOMPARE(QByteArray(copy->GetName()), QByteArray("orig"));
    QCOMPARE(copy->GetWindowCount(), 4);
    QCOMPARE(copy->GetWindow(2)->FirstChannel()->GetTimeSpan(), 30);
    // Emptying the original's window would empty the copy's too if the windows were shared.
    t.GetWindow(2)->ClearChannels();
    QCOMPARE(copy->GetWindow(2)->ChannelCount(), 1);
    QCOMPARE(t.CopyFrom(nullptr), -1);
  }

  void projectOperations() {
    XMLProject p("p");
    p.AddItemTask(1, 10, 20);
    p.AddItemTask(2, 10, 20);
    p.AddItemTask(1, 30, 40);
    // An item is identified by task id and begin time together: task 1 appears here at 10 and
    // again at 30, and removing (1, 10) leaves (1, 30) alone.
    QVERIFY(p.HasItemTask(1, 30));
    QCOMPARE(p.RemoveItemTask(1, 99), -1);
    QCOMPARE(p.RemoveItemTask(1, 10), 0);
    std::unique_ptr<XMLProject> copy(p.Clone());
    // Removes the items of task 1 whatever their begin time. The clone was taken just before, so
    // it still holds (1, 30).
    QCOMPARE(p.RemoveItemTasksOfTask(1), 0);
    QVERIFY(!p.HasItemTask(1, 30));
    QVERIFY(copy->HasItemTask(1, 30));
    XMLProject other("other");
    other.AddItemTask(7, 0, 1);
    // The name is replaced but the items are added, so other then holds tasks 7, 2 and 1 in that
    // order. For a true copy, start from a project without items.
    QCOMPARE(other.CopyFrom(copy.get()), 0);  // appends behind its own items
    QCOMPARE(QByteArray(other.GetName()), QByteArray("p"));
    QCOMPARE(other.FirstItemTask()->GetId(), 7);
  }

  void namesAreCutTo63Bytes() {
    XMLMonitorScheme s;
    const QByteArray longName(80, 'n');
    XMLTask *t = s.AddTask(longName.constData(), 1);
    // The cut counts bytes, so a name of multi-byte characters fits fewer than 63 of them.
    QCOMPARE(int(qstrlen(t->GetName())), 63);
    QVERIFY(s.HasTaskName(longName.constData()));  // looked up through the same 63-byte key
    QVERIFY(!s.HasTaskName(nullptr));
    QVERIFY(s.AddProject("x"));
    QVERIFY(s.AddProject("x"));  // same name not refused
    QCOMPARE(s.RemoveProjectByName("x"), 0);
    // Two projects were called "x" and one removal took one of them, so the name is still found.
    QVERIFY(s.HasProjectName("x"));
    // A null name gives -1 here, unlike RemoveTaskByName, which returns 0 for it.
    QCOMPARE(s.RemoveProjectByName(nullptr), -1);
  }

  void walksEndAfterRemoval() {
    XMLMonitorScheme s;
    s.AddTask("a", 1);
    s.AddTask("b", 1);
    QVERIFY(s.FirstTask());
    QVERIFY(s.NextTask());
    QVERIFY(!s.NextTask());
    s.AddTask("c", 1);
    QVERIFY(!s.NextTask());  // an add does not revive a finished walk
    QVERIFY(s.FirstTask());
    s.RemoveTask(2);
    // The walk stands on a, then b is removed while c is still in the list, and NextTask gives
    // null all the same. A removal ends the walk, so code that deletes while walking has to begin
    // again with FirstTask.
    QVERIFY(!s.NextTask());
  }
};

QTEST_GUILESS_MAIN(TestMonitorScheme)
#include "tst_xmlmonitorscheme.moc"
