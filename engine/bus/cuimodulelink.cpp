/*
 * Connects the user interface with the router in both directions. Outgoing bodies are copied,
 * numbered if they are requests, and posted; incoming messages reach the inbox hook through a
 * static callback on the router's thread. Posts share m_routerLock for reading, while release and
 * destruction take it exclusively.
 */
#include "cuimodulelink.h"

#include <QReadLocker>
#include <cstddef>
#include <cstring>

#include "clogicmdl.h"

CUiModuleLink::CUiModuleLink(CLogicMdl *router, AddPendingRequest addPending, PostRecord postRecord)
    : m_router(router), m_addPending(std::move(addPending)), m_postRecord(std::move(postRecord)) {}

CUiModuleLink::~CUiModuleLink() {
  QWriteLocker lock(&m_routerLock);
  // Waits for a running callback to end, so the router cannot call into a destroyed link.
  if (m_attached && m_router) m_router->SetUiCallback(nullptr, nullptr);
}

void CUiModuleLink::ReleaseRouter() {
  QWriteLocker lock(&m_routerLock);
  m_router = nullptr;
  m_attached = false;
}

void CUiModuleLink::Attach() {
  if (!m_router) return;
  m_router->SetUiCallback(&CUiModuleLink::OnModuleMessage, this);
  m_attached = true;
}

int CUiModuleLink::PostModuleMessage(void *body) {
  QReadLocker lock(&m_routerLock);
  if (!m_router || !body) return 0;
  ModuleMessage message;
  ClearModuleMessage(&message);
  std::memcpy(&message, body, kModuleBodySize);
  if (message.kind == MESSAGE_REQUEST && m_addPending) {
    // Numbered before the router gets the message, so the pending entry exists before a reply can
    // arrive.
    m_addPending(&message);
    std::memcpy(static_cast<char *>(body) + offsetof(ModuleMessage, id), &message.id,
                sizeof message.id);
  }
  m_router->PostFromUi(&message);
  return 0;
}

int CUiModuleLink::OnModuleMessage(const ModuleMessage *message, void *user) {
  auto *link = static_cast<CUiModuleLink *>(user);
  if (link && message && link->m_postRecord) link->m_postRecord(message);
  return 0;
}
