#pragma once
// The user interface's end of the module bus, for the application context
// to wire: a request gets its pending-map id before it reaches the router,
// and whatever the router addresses to the user interface is copied into the
// inbox. Neither hook may block: the inbox hook runs on the router's thread
// under its callback lock.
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
  // Posts a body of any kind; requests are numbered and remembered first.
  // Callable from any thread; 0.
  int PostModuleMessage(const void *body);
  // The router's UI callback: `user` is the link.
  static int OnModuleMessage(const ModuleMessage *message, void *user);

 private:
  CLogicMdl *m_router;
  AddPendingRequest m_addPending;
  PostRecord m_postRecord;
  bool m_attached = false;
};
