/*
 * Gives the application context the functions that create and delete the router, and builds the
 * user interface's link on it. The hooks must be installed before the context first builds its
 * router.
 */
#include "engineappcontext.h"

#include <utility>

#include "cappcontext.h"
#include "clogicmdl.h"
#include "cuimodulelink.h"

void InstallEngineRouterHooks(CAppContext *context) {
  if (!context) return;
  CAppContext::RouterHooks hooks;
  hooks.create = [] { return new CLogicMdl(); };
  hooks.destroy = [](CLogicMdl *router) { delete router; };
  context->setRouterHooks(std::move(hooks));
}

std::unique_ptr<CUiModuleLink> MakeAppContextLink(CAppContext *context) {
  if (!context) return nullptr;
  CLogicMdl *router = context->logicModule();
  if (!router) return nullptr;
  // Both hooks keep the plain context pointer, so the context must outlive the link.
  auto link = std::make_unique<CUiModuleLink>(
      router, [context](void *body) { context->addPendingRequest(body); },
      [context](const void *body) { return context->postRecord(body); });
  link->Attach();
  return link;
}
