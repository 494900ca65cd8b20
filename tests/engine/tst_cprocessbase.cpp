/*
 * Checks the message queue and request bookkeeping that the modules share: numbering requests,
 * matching replies to them, answering automatically, parking requests and queueing from several
 * threads. A Collector stands in for the router as parent, so whatever a Module sends or replies
 * waits in the Collector's queue until Drain copies it into a list. Most tests call ProcessOne
 * themselves and so run on one thread. Those that start the module have to stop it before they
 * read what its handlers recorded.
 */
#include <QtTest>
#include <thread>
#include <utility>
#include <vector>

#include "cprocessbase.h"

namespace {

// Takes everything posted to it, as the router does, and keeps a copy.
class Collector : public CProcessBase {
 public:
  Collector() : CProcessBase(nullptr, true) {}
  // Takes requests, notices and replies alike, so tests see them in one list in the order they
  // arrived.
  int Dispatch(ModuleMessage *message) override {
    received.push_back(*message);
    return 0;
  }
  // ProcessOne gives 0 for a message taken and 1 for an empty queue, so the loop ends once nothing
  // is left.
  void Drain() {
    while (ProcessOne() == 0) {
    }
  }
  std::vector<ModuleMessage> received;
};

// A device module whose request handler answers a chosen result.
class Module : public CProcessBase {
 public:
  explicit Module(CProcessBase *parent) : CProcessBase(parent, false) {}
  int OnRequest(ModuleMessage *) override {
    ++requests;
    return requestResult;
  }
  int OnNotice(ModuleMessage *message) override {
    notices.emplace_back(message->source, message->id);
    // The sender derives both fields from the header: id 7 has to come with 21 at offset 100 and
    // with its source at offset 560. A message mixed from two posts breaks one of these ties and
    // is counted.
    if (ModuleMessageInt(message, 100) != message->id * 3 ||
        ModuleMessageInt(message, 560) != message->source)
      ++tornMessages;
    return 0;
  }
  int OnResponse(ModuleMessage *reply, ModuleMessage *request) override {
    // Copies are kept so that a test can still compare the reply with the remembered request after
    // the handler has returned.
    responses.emplace_back(*reply, *request);
    return 0;
  }
  // What OnRequest returns: 0 means the handler has replied itself, anything else makes the base
  // class send the reply.
  int requestResult = 0;
  int requests = 0;
  int tornMessages = 0;
  std::vector<std::pair<int, int>> notices;
  std::vector<std::pair<ModuleMessage, ModuleMessage>> responses;
};

ModuleMessage MakeMessage(int code, int kind, int source, int destination) {
  ModuleMessage message;
  ClearModuleMessage(&message);
  message.code = code;
  message.kind = kind;
  message.source = source;
  message.destination = destination;
  return message;
}

}  // namespace

class TstCProcessBase : public QObject {
  Q_OBJECT
 private slots:
  void requestIdsStartAtOnePerModule() {
    Collector router;
    Module a(&router), b(&router);
    for (int i = 0; i < 3; ++i) {
      ModuleMessage request = MakeMessage(202, MESSAGE_REQUEST, MODULE_CONFIGURE, MODULE_LOGIN);
      QCOMPARE(a.Send(&request), 0);
      // Send writes the id into the caller's own message, and the ids run 1, 2, 3 without gaps.
      QCOMPARE(request.id, i + 1);
    }
    ModuleMessage request = MakeMessage(202, MESSAGE_REQUEST, MODULE_REALPLAY, MODULE_LOGIN);
    QCOMPARE(b.Send(&request), 0);
    QCOMPARE(request.id, 1);
    router.Drain();
    QCOMPARE(router.received.size(), size_t(4));
    QCOMPARE(router.received[2].id, 3);
    // Counts requests still waiting for a reply. Nothing was answered here, so all three of the
    // first module's remain.
    QCOMPARE(a.SentCount(), 3);
    QCOMPARE(b.SentCount(), 1);
  }

  void noticesAndRepliesGetNoId() {
    Collector router;
    Module a(&router);
    ModuleMessage notice = MakeMessage(3, MESSAGE_NOTICE, MODULE_REALPLAY, MODULE_UI);
    notice.id = 55;  // notices may carry data in the id word
    QCOMPARE(a.Send(&notice), 0);
    QCOMPARE(notice.id, 55);
    QCOMPARE(a.SentCount(), 0);
    // The notice used up no number, so the first request id is still free.
    QCOMPARE(a.NextRequestId(), 1);
  }

  void sendWithoutTargetOrParentFails() {
    Module orphan(nullptr);
    ModuleMessage request = MakeMessage(202, MESSAGE_REQUEST, MODULE_CONFIGURE, MODULE_LOGIN);
    QCOMPARE(orphan.Send(&request), -1);
    // A send that fails leaves the message and the counter as they were, so the caller can send
    // the same message again.
    QCOMPARE(request.id, 0);
    QCOMPARE(orphan.SentCount(), 0);
    Collector target;
    // An explicit target takes the place of the missing parent.
    QCOMPARE(orphan.Send(&request, &target), 0);
    QCOMPARE(request.id, 1);  // the failed send took no id
  }

  void handlerResultDecidesTheAutomaticReply_data() {
    QTest::addColumn<int>("result");
    QTest::newRow("-1: code not handled") << -1;
    QTest::newRow("-14: a failure code") << -14;
    QTest::newRow("0: handler replied itself") << 0;
    // A positive result is answered too; only 0 keeps the base class silent.
    QTest::newRow("positive result") << 7;
  }
  void handlerResultDecidesTheAutomaticReply() {
    QFETCH(int, result);
    Collector router;
    Module live(&router);
    live.requestResult = result;
    ModuleMessage request = MakeMessage(152, MESSAGE_REQUEST, MODULE_UI, MODULE_REALPLAY);
    request.id = 41;
    // Values are spread over the parameters so that the comparison at the end would notice a reply
    // that dropped or cleared part of them.
    SetModuleMessageInt(&request, 16, 3);
    SetModuleMessageInt(&request, kDeviceIdOffset, 9001);
    SetModuleMessageInt(&request, kParkNumberOffset, 12);
    live.Post(&request);
    QCOMPARE(live.ProcessOne(), 0);
    QCOMPARE(live.requests, 1);
    router.Drain();
    if (result == 0) {
      QVERIFY(router.received.empty());
      return;
    }
    QCOMPARE(router.received.size(), size_t(1));
    const ModuleMessage &reply = router.received[0];
    QCOMPARE(reply.kind, int(MESSAGE_REPLY));
    QCOMPARE(reply.code, 152);
    QCOMPARE(reply.id, 41);
    QCOMPARE(reply.result, result);
    QCOMPARE(reply.source, int(MODULE_REALPLAY));
    QCOMPARE(reply.destination, int(MODULE_UI));
    QCOMPARE(std::memcmp(reply.params, request.params, sizeof reply.params), 0);
  }

  void duplicateReplyReachesTheHandlerOnce() {
    Collector router;
    Module config(&router);
    ModuleMessage request = MakeMessage(202, MESSAGE_REQUEST, MODULE_CONFIGURE, MODULE_LOGIN);
    SetModuleMessageInt(&request, kParkNumberOffset, 4);
    QCOMPARE(config.Send(&request), 0);
    router.Drain();
    ModuleMessage reply;
    // The reply is made from the copy the router received, which carries the assigned id. Source
    // and destination change places, so the reply comes from the login module.
    CProcessBase::MakeReply(&router.received[0], &reply, 0);
    config.Post(&reply);
    config.Post(&reply);
    QCOMPARE(config.ProcessOne(), 0);
    // The first reply used up the remembered request. The second is taken off the queue as well,
    // but finds no match and never reaches OnResponse.
    QCOMPARE(config.ProcessOne(), 0);
    QCOMPARE(config.ProcessOne(), 1);
    QCOMPARE(config.responses.size(), size_t(1));
    const ModuleMessage &remembered = config.responses[0].second;
    QCOMPARE(remembered.id, request.id);
    QCOMPARE(ModuleMessageInt(&remembered, kParkNumberOffset), 4);
    QCOMPARE(config.responses[0].first.source, int(MODULE_LOGIN));
    QCOMPARE(config.SentCount(), 0);
  }

  void replyNeverSentByTheModuleIsDropped() {
    Collector router;
    Module config(&router);
    ModuleMessage reply = MakeMessage(202, MESSAGE_REPLY, MODULE_LOGIN, MODULE_CONFIGURE);
    // 1 is the id this module's first request would get; since nothing was sent, there is no
    // request for the reply to match.
    reply.id = 1;
    config.Post(&reply);
    QCOMPARE(config.ProcessOne(), 0);
    QVERIFY(config.responses.empty());
  }

  void unknownKindIsDropped() {
    Collector router;
    Module live(&router);
    ModuleMessage odd = MakeMessage(152, 3, MODULE_UI, MODULE_REALPLAY);
    live.Post(&odd);
    // Dropping still counts as a processed message, and the sender gets no reply, not even a
    // failure.
    QCOMPARE(live.ProcessOne(), 0);
    QCOMPARE(live.requests, 0);
    QVERIFY(live.notices.empty());
    router.Drain();
    QVERIFY(router.received.empty());
  }

  void parkedRequestIsTakenOnce() {
    Module config(nullptr);
    ModuleMessage request = MakeMessage(262, MESSAGE_REQUEST, MODULE_UI, MODULE_CONFIGURE);
    request.id = 17;
    QCOMPARE(config.ParkRequest(&request), 1);
    // Parking does not look for duplicates: the same request gets a second number and a second
    // copy.
    QCOMPARE(config.ParkRequest(&request), 2);
    ModuleMessage out;
    ClearModuleMessage(&out);
    QCOMPARE(config.TakeParkedRequest(1, &out), 0);
    QCOMPARE(out.id, 17);
    QCOMPARE(out.code, 262);
    // A fill pattern shows whether the failed take below writes anything into the caller's
    // message.
    std::memset(&out, 0xAB, sizeof out);
    ModuleMessage untouched = out;
    QCOMPARE(config.TakeParkedRequest(1, &out), -1);
    QCOMPARE(std::memcmp(&out, &untouched, sizeof out), 0);
    // Number 1 was taken once, so only the copy under number 2 is left.
    QCOMPARE(config.ParkedCount(), 1);
  }

  void concurrentSendersKeepTheirOrder() {
    constexpr int kSenders = 4;
    constexpr int kPosts = 10000;
    Collector router;
    Module live(&router);
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([&live, s] {
        for (int i = 1; i <= kPosts; ++i) {
          ModuleMessage notice = MakeMessage(170, MESSAGE_NOTICE, s, MODULE_REALPLAY);
          notice.id = i;
          SetModuleMessageInt(&notice, 100, i * 3);
          SetModuleMessageInt(&notice, 560, s);
          live.Post(&notice);
        }
      });
    }
    for (auto &t : senders) t.join();
    // Nothing is processed until all the senders have finished, so the peak is exactly 4 * 10000
    // messages.
    QCOMPARE(live.QueueHighWater(), kSenders * kPosts);
    while (live.ProcessOne() == 0) {
    }
    QCOMPARE(live.notices.size(), size_t(kSenders * kPosts));
    QCOMPARE(live.tornMessages, 0);
    int last[kSenders] = {};
    for (const auto &n : live.notices) {
      // Messages of different senders may interleave freely, but each sender's ids have to arrive
      // as 1, 2, 3 and so on, hence one last id per sender.
      QCOMPARE(n.second, last[n.first] + 1);
      last[n.first] = n.second;
    }
    QCOMPARE(live.QueueSize(), 0);
    // The high-water mark keeps its peak after the queue has been emptied.
    QCOMPARE(live.QueueHighWater(), kSenders * kPosts);
  }

  void runningModuleRepliesThroughItsThread() {
    Collector router;
    Module live(&router);
    live.requestResult = -1;
    live.Start(QThread::InheritPriority);
    ModuleMessage request = MakeMessage(160, MESSAGE_REQUEST, MODULE_UI, MODULE_REALPLAY);
    request.id = 8;
    live.Post(&request);
    // The Collector's thread is never started, so the reply stays in its queue until Drain.
    QTRY_COMPARE(router.QueueSize(), 1);
    QVERIFY(live.Stop());
    router.Drain();
    QCOMPARE(router.received[0].id, 8);
  }

  void stoppedModuleLeavesItsQueueUnhandled() {
    Collector router;
    Module live(&router);
    live.Start(QThread::InheritPriority);
    QVERIFY(live.Stop(ULONG_MAX));
    QVERIFY(live.isFinished());
    ModuleMessage notice = MakeMessage(165, MESSAGE_NOTICE, MODULE_UI, MODULE_REALPLAY);
    // Posting after the stop still queues, but no thread is left to handle the messages, so both
    // stay there.
    live.Post(&notice);
    live.Post(&notice);
    QCOMPARE(live.QueueSize(), 2);
    QVERIFY(live.notices.empty());
  }
};

QTEST_GUILESS_MAIN(TstCProcessBase)
#include "tst_cprocessbase.moc"
