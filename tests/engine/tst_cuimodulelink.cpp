/*
 * Exercises the link that carries messages between the UI and the module router. A request posted
 * through the link is numbered and stored in the pending map before it is queued in the router,
 * while a message bound for MODULE_UI comes back through the second callback into the inbox. The
 * tests move messages on by calling ProcessOne themselves, so the state can be checked between the
 * steps.
 */
#include <QtTest>
#include <map>
#include <memory>
#include <vector>

#include "clogicmdl.h"
#include "cuimodulelink.h"

namespace {

// A pending map and inbox of the kind the application context keeps.
struct UiSide {
  int nextId = 100;
  std::map<int, ModuleMessage> pending;
  std::vector<ModuleMessage> inbox;

  // Both callbacks capture this, so the UiSide must outlive the link; the tests declare it first,
  // which destroys it last.
  std::unique_ptr<CUiModuleLink> Link(CLogicMdl *router) {
    auto link = std::make_unique<CUiModuleLink>(
        router,
        [this](void *body) {
          auto *message = static_cast<ModuleMessage *>(body);
          // The id goes into the caller's body before the copy is stored, so both carry the same
          // number. The first is 101, as nextId is raised from 100 before use.
          message->id = ++nextId;
          pending[message->id] = *message;
        },
        [this](const void *body) {
          ModuleMessage copy;
          // Only kModuleBodySize bytes are read from the body; clearing first gives anything past
          // them in the copy a defined value.
          ClearModuleMessage(&copy);
          std::memcpy(&copy, body, kModuleBodySize);
          inbox.push_back(copy);
          return static_cast<int>(inbox.size());
        });
    link->Attach();
    return link;
  }
};

ModuleMessage Body(int code, int kind) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = code;
  body.kind = kind;
  SetModuleMessageInt(&body, kDeviceIdOffset, 12);
  return body;
}

}  // namespace

class TstCUiModuleLink : public QObject {
  Q_OBJECT
 private slots:
  void requestIsNumberedRememberedAndAnsweredIntoTheInbox() {
    CLogicMdl router(false);
    UiSide ui;
    auto link = ui.Link(&router);
    ModuleMessage request = Body(252, MESSAGE_REQUEST);
    QCOMPARE(link->PostModuleMessage(&request), 0);
    QCOMPARE(request.id, 101);  // the caller keeps the id as its handle
    QCOMPARE(ui.pending.size(), size_t(1));
    QCOMPARE(ui.pending.begin()->first, 101);

    // The round trip takes three steps: the router hands the request to the configure module, the
    // module answers, and the router delivers the reply.
    QCOMPARE(router.ProcessOne(), 0);
    QCOMPARE(router.Module(MODULE_CONFIGURE)->ProcessOne(), 0);
    QCOMPARE(router.ProcessOne(), 0);
    QCOMPARE(ui.inbox.size(), size_t(1));
    const ModuleMessage &reply = ui.inbox[0];
    QCOMPARE(reply.kind, int(MESSAGE_REPLY));
    QCOMPARE(reply.id, 101);
    QCOMPARE(reply.result, -1);
    QCOMPARE(ModuleMessageInt(&reply, kDeviceIdOffset), 12);
    QVERIFY(ui.pending.count(reply.id));
  }

  void noticesAreNotNumbered() {
    CLogicMdl router(false);
    UiSide ui;
    auto link = ui.Link(&router);
    ModuleMessage notice = Body(161, MESSAGE_NOTICE);
    notice.id = 7;  // notices may carry data in the id word
    link->PostModuleMessage(&notice);
    QVERIFY(ui.pending.empty());
    ModuleMessage queued;
    QVERIFY(router.PeekFront(&queued));
    QCOMPARE(queued.id, 7);
    QCOMPARE(queued.destination, int(MODULE_REALPLAY));
  }

  void destroyedLinkStopsTheDelivery() {
    CLogicMdl router(false);
    UiSide ui;
    // Resetting the returned temporary destroys the link at once, just after Link attached it,
    // while the router and the inbox live on.
    ui.Link(&router).reset();
    ModuleMessage notice = Body(UI_DEVICE_STATE, MESSAGE_NOTICE);
    notice.source = MODULE_LOGIN;
    notice.destination = MODULE_UI;
    router.Post(&notice);
    QCOMPARE(router.ProcessOne(), 0);
    QVERIFY(ui.inbox.empty());
  }

  // Shutdown order: the link lets go of the router before its owner deletes
  // it, yet what the modules send while they stop still reaches the inbox.
  void releasedRouterDropsPostsButStillDelivers() {
    auto router = std::make_unique<CLogicMdl>(false);
    UiSide ui;
    auto link = ui.Link(router.get());
    // This cuts only the way from the link to the router: a post is dropped before it gets a
    // number, while the delivery callback stays attached.
    link->ReleaseRouter();
    ModuleMessage request = Body(252, MESSAGE_REQUEST);
    link->PostModuleMessage(&request);
    QCOMPARE(router->QueueSize(), 0);
    QVERIFY(ui.pending.empty());

    ModuleMessage notice = Body(UI_DEVICE_STATE, MESSAGE_NOTICE);
    notice.source = MODULE_LOGIN;
    notice.destination = MODULE_UI;
    router->Post(&notice);
    QCOMPARE(router->ProcessOne(), 0);
    QCOMPARE(ui.inbox.size(), size_t(1));
    router.reset();
    link.reset();  // must not reach the deleted router
  }
};

QTEST_GUILESS_MAIN(TstCUiModuleLink)
#include "tst_cuimodulelink.moc"
