#pragma once
// How the engine plugs into the application context: the context builds the
// router (which starts the module threads) on first use and deletes it at
// shutdown through hooks the engine installs; the user interface's end of
// the bus numbers requests in the context's pending map and copies what the
// router hands it into the context's inbox.
#include <memory>

class CAppContext;
class CUiModuleLink;

void InstallEngineRouterHooks(CAppContext *context);

// A link on the context's router (built when missing), attached as the
// router's UI callback; null without a context or router.
std::unique_ptr<CUiModuleLink> MakeAppContextLink(CAppContext *context);
