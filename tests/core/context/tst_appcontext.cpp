// Application context: inbox order, pending requests, link records, router
// slot, window records and the alarm-entry pool.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <array>
#include <cstring>
#include <vector>

#include "cappcontext.h"

// The engine's router is not part of this library: the test gives its own.
class CLogicMdl {
 public:
  // The count goes up here and down in the destructor, so a test sees a router that was not
  // deleted as well as one built twice.
  explicit CLogicMdl(int *alive) : m_alive(alive) { ++*m_alive; }
  ~CLogicMdl() { --*m_alive; }
  int *m_alive;
};

namespace {
using Body = std::array<char, kModuleMessageSize>;

// Builds a zeroed message with the code in the first four bytes and the id at its fixed offset.
// The last byte repeats the low byte of the code, so a copy that stops short is noticed.
Body makeBody(int32_t code, int32_t id = 0) {
  Body body{};
  std::memcpy(body.data(), &code, 4);
  std::memcpy(body.data() + kModuleMessageIdOffset, &id, 4);
  body[kModuleMessageSize - 1] = static_cast<char>(code);  // the tail travels too
  return body;
}

// Copies the bytes out instead of casting the pointer, because a char array need not be aligned
// for an int32_t.
int32_t codeOf(const Body &body) {
  int32_t code;
  std::memcpy(&code, body.data(), 4);
  return code;
}

int32_t idOf(const Body &body) {
  int32_t id;
  std::memcpy(&id, body.data() + kModuleMessageIdOffset, 4);
  return id;
}
}  // namespace

// Each test builds its own context, so ids start at 1 and exact numbers can be expected. The
// instance test at the end uses the shared object instead.
class TestAppContext : public QObject {
  Q_OBJECT
 private:
  QTemporaryDir m_tree;
  // The context is given a "bin" folder inside the temp tree, and finds its settings in the "User"
  // folder beside it, as the OEM test shows.
  QString programDir() const { return m_tree.path() + QStringLiteral("/bin"); }

 private slots:
  void initTestCase() {
    QVERIFY(m_tree.isValid());
    QVERIFY(QDir().mkpath(programDir()));
  }

  void inboxIsAQueueInPostingOrder() {
    CAppContext ctx(programDir());
    std::vector<int> ids;
    for (int code : {40, 10, 30}) ids.push_back(ctx.postRecord(makeBody(code).data()));
    QCOMPARE(ids, std::vector<int>({1, 2, 3}));
    Body out{};
    std::vector<int> codes;
    // Taking returns 0 for each record and -1 once the inbox is empty, which ends the loop.
    while (ctx.takeFirstRecord(out.data()) == 0) {
      codes.push_back(codeOf(out));
      QCOMPARE(static_cast<int>(out[kModuleMessageSize - 1]), codes.back());
    }
    QCOMPARE(codes, std::vector<int>({40, 10, 30}));
  }

  void takingFromAnEmptyInboxLeavesTheBuffer() {
    CAppContext ctx(programDir());
    // The code 99 marks the buffer, so a failed take that wrote anything over the code would show.
    Body out = makeBody(99);
    QCOMPARE(ctx.takeFirstRecord(out.data()), -1);
    QCOMPARE(ctx.takeRecord(1, out.data()), -1);
    QCOMPARE(codeOf(out), 99);
    const int id = ctx.postRecord(makeBody(5).data());
    // Asking for an id that is not there must not use up the waiting record: the next line still
    // gets it.
    QCOMPARE(ctx.takeRecord(id + 1, out.data()), -1);
    QCOMPARE(ctx.takeRecord(id, out.data()), 0);
    QCOMPARE(codeOf(out), 5);
  }

  void inboxKeepsEachThreadsOrder() {
    CAppContext ctx(programDir());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<QThread *> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.push_back(QThread::create([&ctx, t] {
        // The code carries thread and position: 20003 is item 3 of thread 2. This works while
        // kPerThread stays at or below 10000.
        for (int i = 0; i < kPerThread; ++i) ctx.postRecord(makeBody(t * 10000 + i).data());
      }));
    for (QThread *thread : threads) thread->start();
    // All threads are joined before the inbox is emptied. Otherwise it could be empty for a moment
    // while records are still to come.
    for (QThread *thread : threads) {
      thread->wait();
      delete thread;
    }
    std::vector<int> next(kThreads, 0);
    Body out{};
    int taken = 0;
    while (ctx.takeFirstRecord(out.data()) == 0) {
      const int code = codeOf(out);
      // Threads may be mixed in any way, but within one thread the positions must come as 0, 1, 2
      // and so on.
      QCOMPARE(code % 10000, next[code / 10000]++);
      ++taken;
    }
    // The order check alone would not notice records lost from the end of a thread's sequence, so
    // the total is compared too.
    QCOMPARE(taken, kThreads * kPerThread);
  }

  void pendingRequestGetsANewIdAndAReplyForATakenRequestIsDropped() {
    CAppContext ctx(programDir());
    // addPendingRequest writes the new id into the caller's body, over the 777. The caller needs
    // that id to match the reply later.
    Body request = makeBody(202, 777);  // a stale id in the caller's body
    ctx.addPendingRequest(request.data());
    const int id = idOf(request);
    QCOMPARE(id, 1);
    // Both kinds of id come from one counter: the request got 1, this call gets 2 and the second
    // request gets 3.
    QCOMPARE(ctx.newRequestId(), 2);  // same sequence as the request ids
    Body second = makeBody(203);
    ctx.addPendingRequest(second.data());
    QCOMPARE(idOf(second), 3);

    Body out{};
    QCOMPARE(ctx.takePendingRequest(id, out.data()), 0);
    QCOMPARE(codeOf(out), 202);
    QCOMPARE(idOf(out), id);
    // The reply to the same request again: its request is no longer pending.
    Body untouched = makeBody(1);
    QCOMPARE(ctx.takePendingRequest(id, untouched.data()), -1);
    QCOMPARE(codeOf(untouched), 1);
    // Id 2 was given out by newRequestId and no request was stored under it, so there is nothing
    // to take.
    QCOMPARE(ctx.takePendingRequest(2, untouched.data()), -1);  // a page's own id
  }

  void linkRecordsAreHandedOverOnce() {
    CAppContext ctx(programDir());
    auto *policy = reinterpret_cast<AlarmLinkKind *>(&ctx);  // an opaque address
    ALARM_LINK_RECORD rec{0, 11, 2, 1, policy};
    // The id is returned and also written into the caller's record, replacing the 0 it came with.
    QCOMPARE(ctx.putLinkRecord(&rec), 1);
    QCOMPARE(rec.id, 1);
    ALARM_LINK_RECORD out{};
    QCOMPARE(ctx.takeLinkRecord(1, &out), 0);
    QCOMPARE(out.devID, 11);
    QCOMPARE(out.policy, policy);
    // Taking removes the record, so the same policy pointer cannot be handed to two callers.
    QCOMPARE(ctx.takeLinkRecord(1, &out), -1);
  }

  void clearLinkRecordsDeletesHeldPolicies() {
    CAppContext ctx(programDir());
    std::vector<AlarmLinkKind *> deleted;
    // The deleter only notes the pointers. The addresses below are made up and must never be
    // dereferenced or really deleted.
    ctx.setPolicyDeleter([&deleted](AlarmLinkKind *p) { deleted.push_back(p); });
    auto *a = reinterpret_cast<AlarmLinkKind *>(0x10);
    auto *b = reinterpret_cast<AlarmLinkKind *>(0x20);
    ALARM_LINK_RECORD r1{0, 1, 0, 0, a}, r2{0, 2, 0, 0, nullptr}, r3{0, 3, 0, 0, b};
    ctx.putLinkRecord(&r1);
    ctx.putLinkRecord(&r2);
    ctx.putLinkRecord(&r3);
    ctx.clearLinkRecords();
    // The record without a policy causes no call, and the others are deleted in the order they
    // were put in.
    QCOMPARE(deleted, std::vector<AlarmLinkKind *>({a, b}));
    ALARM_LINK_RECORD out{};
    QCOMPARE(ctx.takeLinkRecord(r1.id, &out), -1);
  }

  void routerIsAnEmptySlotUntilTheEngineFillsIt() {
    CAppContext ctx(programDir());
    // Without hooks the context cannot build a router and answers null.
    QVERIFY(ctx.logicModule() == nullptr);
    int alive = 0;
    ctx.setRouterHooks(
        {[&alive] { return new CLogicMdl(&alive); }, [](CLogicMdl *router) { delete router; }});
    CLogicMdl *router = ctx.logicModule();
    QVERIFY(router != nullptr);
    // The router is built on the first request and then kept: the same pointer comes back and the
    // count stays 1.
    QCOMPARE(ctx.logicModule(), router);
    QCOMPARE(alive, 1);
    ctx.releaseLogicModule();
    QCOMPARE(alive, 0);
    ctx.releaseLogicModule();               // nothing to release
    QVERIFY(ctx.logicModule() != nullptr);  // built anew after a release
    QCOMPARE(alive, 1);
  }

  void windowRecordsHaveTheirNumbers_data() {
    QTest::addColumn<int>("kind");  // 0 live, 1 alarm, 2 playback
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("exists");
    QTest::newRow("live 0") << 0 << 0 << true;
    QTest::newRow("live 74") << 0 << 74 << true;
    // Numbers run from 0 to 74 for live windows and from 0 to 8 for alarm and playback windows;
    // one past the end gives null.
    QTest::newRow("live 75") << 0 << 75 << false;
    QTest::newRow("live -1") << 0 << -1 << false;
    QTest::newRow("alarm 8") << 1 << 8 << true;
    QTest::newRow("alarm 9") << 1 << 9 << false;
    QTest::newRow("playback 0") << 2 << 0 << true;
    QTest::newRow("playback 8") << 2 << 8 << true;
    QTest::newRow("playback 9") << 2 << 9 << false;
  }
  void windowRecordsHaveTheirNumbers() {
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(bool, exists);
    CAppContext ctx(programDir());
    CPlayWndInfo *info = kind == 0   ? ctx.liveWndInfo(index)
                         : kind == 1 ? ctx.alarmWndInfo(index)
                                     : ctx.playbackWndInfo(index);
    QCOMPARE(info != nullptr, exists);
    auto *widget = reinterpret_cast<QWidget *>(&ctx);
    // Binding is also called for the numbers that do not exist, where it has to do nothing and
    // must not write outside the records.
    if (kind == 0)
      ctx.bindLiveWnd(widget, 42, index);
    else if (kind == 1)
      ctx.bindAlarmWnd(widget, 42, index);
    else
      ctx.bindPlaybackWnd(widget, 42, index);
    if (info) {
      QCOMPARE(info->nWndNo, index);
      QCOMPARE(info->pOwner, widget);
      QCOMPARE(info->hWnd, WId(42));
    }
  }

  void windowRecordsOfEachKindAreDistinct() {
    CAppContext ctx(programDir());
    QVERIFY(ctx.liveWndInfo(0) != ctx.alarmWndInfo(0));
    QVERIFY(ctx.alarmWndInfo(0) != ctx.playbackWndInfo(0));
    QVERIFY(ctx.liveWndInfo(8) != ctx.playbackWndInfo(8));
  }

  void findLiveWndTakesTheLowestLiveWindow() {
    CAppContext ctx(programDir());
    auto show = [](CPlayWndInfo *info, int state, int dev, int channel) {
      info->nState = state;
      info->lDevID = dev;
      info->nChannel = channel;
    };
    show(ctx.liveWndInfo(2), 2, 5, 1);  // not live: never matches
    show(ctx.liveWndInfo(7), 1, 5, 1);
    show(ctx.liveWndInfo(4), 1, 5, 1);
    // Windows 7 and 4 both match and 7 was filled first, so the result depends on the window
    // number and not on the order of filling.
    QCOMPARE(ctx.findLiveWnd(5, 1), ctx.liveWndInfo(4));
    QVERIFY(ctx.findLiveWnd(5, 2) == nullptr);
    // Searching for 0:0 must fail, so the state has to be checked as well as device and channel.
    QVERIFY(ctx.findLiveWnd(0, 0) == nullptr);  // free windows hold 0:0
  }

  void findPlaybackWndSkipsFreeAndLiveWindows() {
    CAppContext ctx(programDir());
    auto show = [](CPlayWndInfo *info, int state, int dev, int channel) {
      info->nState = state;
      info->lDevID = dev;
      info->nChannel = channel;
    };
    show(ctx.playbackWndInfo(0), 1, 6, 3);
    show(ctx.playbackWndInfo(1), 0, 6, 3);
    // States 0 and 1 do not count as playback, though device and channel match. States 2 and 3 do,
    // as the windows set next show.
    QVERIFY(ctx.findPlaybackWnd(6, 3) == nullptr);
    show(ctx.playbackWndInfo(5), 3, 6, 3);
    show(ctx.playbackWndInfo(3), 2, 6, 3);
    QCOMPARE(ctx.findPlaybackWnd(6, 3), ctx.playbackWndInfo(3));
  }

  void alarmEntriesAreReusedInReleaseOrder() {
    CAppContext ctx(programDir());
    std::vector<ALARM_INFO *> entries;
    for (int i = 0; i < 12; ++i) entries.push_back(ctx.newAlarmRecord());
    for (int i = 0; i < 12; ++i) QCOMPARE(entries[i]->id, i + 1);
    entries[2]->devID = 303;
    // Released entries wait in a queue: 3, 9, 4 go in and come out again in that order, not sorted
    // by number.
    for (int id : {3, 9, 4}) ctx.releaseAlarmRecord(id);
    QVERIFY(ctx.getAlarmRecord(3) == nullptr);
    QCOMPARE(entries[2]->handled, uint8_t(1));
    // If a second release queued the entry again, number 3 would be given to two alarms.
    ctx.releaseAlarmRecord(3);  // already free: nothing happens
    std::vector<int> reused;
    for (int i = 0; i < 3; ++i) reused.push_back(ctx.newAlarmRecord()->id);
    QCOMPARE(reused, std::vector<int>({3, 9, 4}));
    ALARM_INFO *again = ctx.getAlarmRecord(3);
    QCOMPARE(again, entries[2]);  // the same entry, old contents kept
    QCOMPARE(again->devID, 303);
    QCOMPARE(ctx.newAlarmRecord()->id, 13);  // free list empty again
  }

  void alarmPoolSurvivesThreeThreads() {
    CAppContext ctx(programDir());
    constexpr int kRounds = 2000;
    QThread *maker = QThread::create([&ctx] {
      for (int i = 0; i < kRounds; ++i) ctx.newAlarmRecord();
    });
    QThread *releaser = QThread::create([&ctx] {
      // Numbers 1 to 50 are released again and again while the maker runs, so many calls meet an
      // entry that is free or not yet made.
      for (int i = 0; i < kRounds; ++i) ctx.releaseAlarmRecord(i % 50 + 1);
    });
    maker->start();
    releaser->start();
    for (int i = 0; i < kRounds; ++i) ctx.getAlarmRecord(i % 50 + 1);
    maker->wait();
    releaser->wait();
    delete maker;
    delete releaser;
    // Every entry is either in use or free, never both or lost.
    int inUse = 0;
    for (int id = 1; id <= kRounds; ++id) inUse += ctx.getAlarmRecord(id) ? 1 : 0;
    int reusedFree = 0;
    // Free entries come out first, then new numbers up to 2000. If the maker reused 40 entries,
    // its highest number is 1960 and the 40 new ones are counted here, so the sum is still 2000.
    while (true) {
      ALARM_INFO *entry = ctx.newAlarmRecord();
      if (entry->id > kRounds) break;
      ++reusedFree;
    }
    QVERIFY(inUse + reusedFree <= kRounds);
    QCOMPARE(inUse + reusedFree, kRounds);
  }

  void sharedStateStartsAsTheContextDefines() {
    CAppContext ctx(programDir());
    QCOMPARE(ctx.m_ptzSpeed, 8);
    QCOMPARE(ctx.m_ptzPadWidth, 127);
    QCOMPARE(ctx.m_activeLiveWnd, 0);
    QCOMPARE(ctx.m_runState.tourRunning, 0);
    QCOMPARE(ctx.m_runState.closePending, false);
  }

  void oemTypeIsComparedExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("Glemora") << "OEM_Glemora" << 1;
    QTest::newRow("Tavira") << "OEM_Tavira" << 2;
    QTest::newRow("other case") << "oem_glemora" << 0;
    // The match is exact, so a blank at the end is enough to give type 0.
    QTest::newRow("trailing blank") << "\"OEM_Tavira \"" << 0;
    QTest::newRow("empty") << "" << 0;
  }
  void oemTypeIsComparedExactly() {
    QFETCH(QString, text);
    QFETCH(int, type);
    QTemporaryDir tree;
    QVERIFY(QDir().mkpath(tree.path() + "/bin"));
    QVERIFY(QDir().mkpath(tree.path() + "/User"));
    QFile ini(tree.path() + "/User/Config.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[UIStyle]\nOEMType=%1\n").arg(text).toUtf8());
    // Closing writes the text to disk before the context is built and its settings are read.
    ini.close();
    CAppContext ctx(tree.path() + "/bin");
    QCOMPARE(ctx.oemType(), type);
    QCOMPARE(ctx.m_p2pEnabled, 0);
  }

  void instanceIsOneObjectUntilDestroyed() {
    CAppContext *first = CAppContext::instance();
    QCOMPARE(CAppContext::instance(), first);
    CAppContext::destroyInstance();
    CAppContext *second = CAppContext::instance();
    // The new object may get the address of the old one, so the pointers are not compared.
    QVERIFY(second != nullptr);
    CAppContext::destroyInstance();
  }
};

QTEST_MAIN(TestAppContext)
#include "tst_appcontext.moc"
