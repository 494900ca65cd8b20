#pragma once
// The user interface's end of the module bus, for the application context
// to wire: a request gets its pending-map id before it reaches the router,
// and whatever the router addresses to the user interface is copied into the
// inbox. Neither hook may block: the inbox hook runs on the router's thread
// under its callback lock.
#include <QReadWriteLock>
#include <functional>

#include "modulemessage.h"

class CLogicMdl;

class CUiModuleLink {
 public:
  // Gives a request body the next id of the user interface (byte 8) and
  // keeps a copy until its reply is taken.
  using AddPendingRequest = std::function<void(void *body)>;
  // Copies a 572-byte body into the user interface's inbox.
  using PostRecord = std::function<int(const void *body)>;

  CUiModuleLink(CLogicMdl *router, AddPendingRequest addPending, PostRecord postRecord);
  ~CUiModuleLink();
  CUiModuleLink(const CUiModuleLink &) = delete;
  CUiModuleLink &operator=(const CUiModuleLink &) = delete;

  // Registers OnModuleMessage as the router's UI callback.
  void Attach();
  // Posts a body of any kind; a request is numbered and remembered first,
  // and its new id is written into the caller's body at byte 8 (the caller
  // keeps it as the handle of the reply). Callable from any thread; 0.
  int PostModuleMessage(void *body);
  // The router is about to be deleted by its owner: later posts are
  // dropped, and the router is no longer touched. The callback stays
  // registered on it, so what the modules send while they stop still
  // reaches the inbox. Waits for posts in progress.
  void ReleaseRouter();
  // The router's UI callback: `user` is the link.
  static int OnModuleMessage(const ModuleMessage *message, void *user);

 private:
  QReadWriteLock m_routerLock;  // posts read, ReleaseRouter writes
  CLogicMdl *m_router;
  AddPendingRequest m_addPending;
  PostRecord m_postRecord;
  bool m_attached = false;
};
