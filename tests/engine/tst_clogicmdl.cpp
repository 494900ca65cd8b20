/*
 * Checks how the router moves messages between the user interface and the device modules.
 * PostFromUi stamps source and destination and queues the message, ProcessOne hands it to the
 * module's queue, and the module's reply comes back through the router to the UI callback. Most of
 * the tests build the router without threads and step each queue by hand, so every intermediate
 * state can be inspected. The last one runs the real threads and looks only at the replies.
 */
#include <QMutex>
#include <QtTest>
#include <vector>

#include "cconfiguremdl.h"
#include "clogicmdl.h"
#include "cplaybackmdl.h"

namespace {

// What the user interface's callback would put into its inbox.
struct Inbox {
  // With running threads the callback adds messages while the test polls size(), so both take this
  // lock.
  QMutex lock;
  std::vector<ModuleMessage> messages;
  int size() {
    QMutexLocker guard(&lock);
    return static_cast<int>(messages.size());
  }
};

int CollectUiMessage(const ModuleMessage *message, void *user) {
  auto *inbox = static_cast<Inbox *>(user);
  QMutexLocker guard(&inbox->lock);
  inbox->messages.push_back(*message);
  return 0;
}

// Leaves source and destination cleared, since PostFromUi fills them in. The device id 5150 is a
// marker that the tests look for again in replies and notices.
ModuleMessage Body(int code, int kind, int id) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = kind;
  body.id = id;
  SetModuleMessageInt(&body, kDeviceIdOffset, 5150);
  return body;
}

// Sums the queues of the five modules but not the router's own, so a total of 1 proves that a
// message reached one module and no other.
int QueuedInModules(const CLogicMdl &router) {
  int total = 0;
  for (int id : {1, 2, 3, 4, 7}) total += router.Module(id)->QueueSize();
  return total;
}

}  // namespace

class TstCLogicMdl : public QObject {
  Q_OBJECT
 private slots:
  void uiCodesReachTheModuleOfTheirRange_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("module");
    const struct {
      int code;
      int module;
    } rows[] = {{150, 0}, {151, 0}, {152, 1}, {199, 1}, {200, 0}, {201, 0}, {202, 7}, {249, 7},
                {250, 0}, {251, 0}, {252, 4}, {349, 4}, {350, 0}, {351, 0}, {352, 2}, {399, 2},
                {400, 0}, {401, 0}, {402, 3}, {499, 3}, {500, 0}, {101, 0}, {0, 0},   {-5, 0}};
    // The rows sit on both sides of each range's edges. For example 200 and 201 stay with the
    // router (module 0), 202 and 249 are the ends of module 7's range, and 250 is the router's
    // again.
    for (const auto &row : rows) QTest::addRow("code %d", row.code) << row.code << row.module;
  }
  void uiCodesReachTheModuleOfTheirRange() {
    QFETCH(int, code);
    QFETCH(int, module);
    // Without threads nothing leaves a queue until the test calls ProcessOne, so the queue sizes
    // below are exact.
    CLogicMdl router(false);
    Inbox inbox;
    router.SetUiCallback(CollectUiMessage, &inbox);
    const ModuleMessage body = Body(code, MESSAGE_REQUEST, 31);
    router.PostFromUi(&body);
    QCOMPARE(router.ProcessOne(), 0);
    if (module == 0) {
      // The router's own request handler neither forwards nor replies.
      QCOMPARE(QueuedInModules(router), 0);
      QCOMPARE(router.QueueSize(), 0);
      QCOMPARE(inbox.size(), 0);
      return;
    }
    CProcessBase *target = router.Module(module);
    QCOMPARE(target->QueueSize(), 1);
    QCOMPARE(QueuedInModules(router), 1);
    ModuleMessage forwarded;
    // Peeking leaves the message queued; the module still has to find it when it is stepped below.
    QVERIFY(target->PeekFront(&forwarded));
    QCOMPARE(forwarded.source, int(MODULE_UI));
    QCOMPARE(forwarded.destination, module);
    QCOMPARE(forwarded.id, 31);

    // The module (a shell for now) refuses; its reply reaches the callback
    // with the module as source and the request's id.
    QCOMPARE(target->ProcessOne(), 0);
    // The module's reply goes to the router's queue first, so the router needs a second step
    // before the callback sees it.
    QCOMPARE(router.ProcessOne(), 0);
    QCOMPARE(inbox.size(), 1);
    const ModuleMessage &reply = inbox.messages[0];
    QCOMPARE(reply.kind, int(MESSAGE_REPLY));
    QCOMPARE(reply.code, code);
    QCOMPARE(reply.id, 31);
    QCOMPARE(reply.result, -1);
    QCOMPARE(reply.source, module);
    QCOMPARE(reply.destination, int(MODULE_UI));
    // The reply carries the request's parameters back, so the caller can tell which device it
    // concerns.
    QCOMPARE(ModuleMessageInt(&reply, kDeviceIdOffset), 5150);
  }

  void postFromUiOverwritesSourceAndDestinationOnly() {
    CLogicMdl router(false);
    ModuleMessage body = Body(402, MESSAGE_REQUEST, 12);
    body.result = 0;
    body.source = 3;  // beyond the body: never read
    body.destination = 3;
    SetModuleMessageInt(&body, kParkNumberOffset, 77);
    router.PostFromUi(&body);
    ModuleMessage queued;
    QVERIFY(router.PeekFront(&queued));
    // Compares the body bytes only. Source and destination lie behind them and are checked
    // separately.
    QCOMPARE(std::memcmp(&queued, &body, kModuleBodySize), 0);
    QCOMPARE(queued.source, int(MODULE_UI));
    QCOMPARE(queued.destination, int(MODULE_PLAYBACK));
  }

  void deviceLostBecomesOneLiveTalkAndPlaybackNotice() {
    CLogicMdl router(false);
    Inbox inbox;
    router.SetUiCallback(CollectUiMessage, &inbox);
    ModuleMessage body = Body(BUS_DEVICE_LOST, MESSAGE_NOTICE, 0);
    SetModuleMessageInt(&body, 16, 99);  // nothing but the device is carried on
    router.PostFromUi(&body);
    QCOMPARE(router.ProcessOne(), 0);
    QCOMPARE(router.QueueSize(), 0);
    QCOMPARE(inbox.size(), 0);

    const struct {
      int module;
      int code;
    } expected[] = {{MODULE_REALPLAY, BUS_LIVE_DEVICE_LOST},
                    {MODULE_TALK, BUS_TALK_DEVICE_LOST},
                    {MODULE_PLAYBACK, CPlayBackMdl::kDeviceLostNotice}};
    for (const auto &e : expected) {
      CProcessBase *module = router.Module(e.module);
      QCOMPARE(module->QueueSize(), 1);
      ModuleMessage notice;
      QVERIFY(module->PeekFront(&notice));
      ModuleMessage want;
      // The expected notice is built from a cleared message and compared over its full size, so
      // the 99 at offset 16, or anything else carried over from the original, would fail the
      // comparison.
      ClearModuleMessage(&want);
      want.code = e.code;
      want.kind = MESSAGE_NOTICE;
      want.source = MODULE_LOGIC;
      want.destination = e.module;
      SetModuleMessageInt(&want, kDeviceIdOffset, 5150);
      QCOMPARE(std::memcmp(&notice, &want, sizeof want), 0);
    }
    // One notice each for the three modules above makes 3, so the remaining two modules got none.
    QCOMPARE(QueuedInModules(router), 3);
  }

  void otherRouterNoticesAreIgnored() {
    CLogicMdl router(false);
    const ModuleMessage body = Body(102, MESSAGE_NOTICE, 0);
    router.PostFromUi(&body);
    QCOMPARE(router.ProcessOne(), 0);
    QCOMPARE(QueuedInModules(router), 0);
  }

  void moduleMessagesAreForwardedUnchanged() {
    CLogicMdl router(false);
    ModuleMessage message = Body(202, MESSAGE_REQUEST, 0);
    message.source = MODULE_CONFIGURE;
    message.destination = MODULE_LOGIN;
    // Send writes the new request id into the caller's message before it is queued, which is why
    // the whole-message comparison below holds with id 1. Unlike PostFromUi it leaves source and
    // destination as the sender set them.
    QCOMPARE(router.ConfigureModule()->Send(&message), 0);  // parent: the router
    QCOMPARE(router.ProcessOne(), 0);
    ModuleMessage forwarded;
    QVERIFY(router.Module(MODULE_LOGIN)->PeekFront(&forwarded));
    QCOMPARE(std::memcmp(&forwarded, &message, sizeof message), 0);
    QCOMPARE(forwarded.id, 1);
  }

  void uiMessagesWithoutCallbackAreDropped() {
    CLogicMdl router(false);
    Inbox inbox;
    ModuleMessage notice = Body(UI_OPEN_RESULT, MESSAGE_NOTICE, 0);
    notice.source = MODULE_REALPLAY;
    notice.destination = MODULE_UI;
    // Post is used because PostFromUi would overwrite the source and destination set above.
    router.Post(&notice);
    QCOMPARE(router.ProcessOne(), 0);
    router.SetUiCallback(CollectUiMessage, &inbox);
    router.Post(&notice);
    QCOMPARE(router.ProcessOne(), 0);
    router.SetUiCallback(nullptr, nullptr);
    router.Post(&notice);
    QCOMPARE(router.ProcessOne(), 0);
    // The router took all three notices off its queue, but only the second was posted while a
    // callback was set.
    QCOMPARE(inbox.size(), 1);
  }

  void runningRouterAnswersThroughAllThreads() {
    Inbox inbox;
    auto *router = new CLogicMdl();
    router->SetUiCallback(CollectUiMessage, &inbox);
    QVERIFY(router->isRunning());
    for (int id : {1, 2, 3, 4, 7}) QVERIFY(router->Module(id)->isRunning());
    const int codes[] = {152, 202, 252, 352, 402};
    for (int i = 0; i < 5; ++i) {
      const ModuleMessage body = Body(codes[i], MESSAGE_REQUEST, i + 1);
      router->PostFromUi(&body);
    }
    // Five module threads answer in no fixed order, so the test waits for the count and then
    // judges each reply by its own code, not by its position.
    QTRY_COMPARE(inbox.size(), 5);
    delete router;  // stops all six threads, then deletes the modules
    // Locked only after the delete: holding the lock earlier could block the router's thread
    // inside the callback while the delete waits for that thread to stop.
    QMutexLocker guard(&inbox.lock);
    for (const ModuleMessage &reply : inbox.messages) {
      QCOMPARE(reply.result, -1);
      QCOMPARE(reply.source, CLogicMdl::DestinationOf(reply.code));
    }
  }
};

QTEST_GUILESS_MAIN(TstCLogicMdl)
#include "tst_clogicmdl.moc"
