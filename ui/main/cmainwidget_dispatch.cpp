// The user interface's end of the module bus: engine start, the request
// post and the dispatch thread.
#include <QStringList>
#include <QThread>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "cinboxwaker.h"
#include "cinitlanguage.h"
#include "clogicmdl.h"
#include "cmainwidget.h"
#include "cmythread.h"
#include "csdkmanager.h"
#include "cuimodulelink.h"
#include "engineappcontext.h"
#include "mainlog.h"
#include "newplayer.h"
#include "tipsdlg.h"

namespace {

QString Codes(const QList<int> &codes) {
  QStringList texts;
  for (int code : codes) texts << QString::number(code);
  return texts.join(QLatin1Char(','));
}

}  // namespace

// Before the modules start: the router is built on first use of the bus,
// and the adapters ask for the relay settings while they load.
void CMainWidget::InstallEngineHooks() {
  InstallEngineRouterHooks(m_context);
  CSdkManager *sdk = CSdkManager::GetInstance();
  sdk->SetErrorReporter([](const QString &textKey, const QString &titleKey, const QString &file) {
    CInitLanguage *language = CInitLanguage::GetInstance();
    QString text = language->GetString(textKey);
    // The operator is shown which file to mend.
    if (!file.isEmpty()) text += QLatin1Char('\n') + file;
    TipsDlg tips;
    tips.ShowTips(text, language->GetString(titleKey), true, 0);
  });
  sdk->SetDeviceTypeSink([](int fac, const DeviceTypeInfo &type) {
    DEVICE_TYPE_INFO record{};
    record.Valid = 1;
    record.DevFac = type.fac;
    qstrncpy(record.Text, type.Info, sizeof record.Text);
    CDataManager::instance()->setDeviceType(fac, record);
  });
  sdk->SetRelaySettingsProvider([] {
    // Asked on an adapter's thread, beside a replace by the settings page.
    const P2P_SERVER_CONFIG relay = CDataManager::instance()->settingsSnapshot().Quvio;
    RelayServerSettings settings;
    settings.address = relay.ServerIP.toUtf8();
    settings.port = relay.ServerPort;
    settings.loginName = relay.LoginName.toUtf8();
    settings.password = relay.LoginPwd.toUtf8();
    settings.type = relay.type;
    return settings;
  });
}

void CMainWidget::InitModules() {
  InstallEngineHooks();
  CSdkManager *sdk = CSdkManager::GetInstance();
  sdk->LoadAll();
  // Every live, playback and talk picture is decoded through this pool: the
  // frame player must exist (GUI thread) before a decode channel runs.
  NewPlayer::GetInstance();
  if (!CDecodeChannelPool::GetInstance()->Create(CDecodeChannelPool::kMaxChannels))
    qCWarning(lcMainWindow) << "the decode channel pool could not be created";

  CLogicMdl *router = m_context->logicModule();
  CAppContext *context = m_context;
  CInboxWaker *waker = m_waker.get();
  m_link.reset(new CUiModuleLink(
      router, [context](void *body) { context->addPendingRequest(body); },
      [context, waker](const void *body) {
        const int id = context->postRecord(body);
        waker->Wake();
        return id;
      }));
  m_link->Attach();

  QList<int> adapters;
  for (CNetSdkInterface *net = sdk->FirstNetSdk(); net; net = sdk->NextNetSdk())
    adapters << net->Fac();
  QList<int> players;
  for (CPlaySdkInterface *play = sdk->FirstPlaySdk(); play; play = sdk->NextPlaySdk())
    players << play->Id();
  int running = router && router->isRunning() ? 1 : 0;
  for (int module : {MODULE_REALPLAY, MODULE_TALK, MODULE_PLAYBACK, MODULE_CONFIGURE, MODULE_LOGIN})
    if (router && router->Module(module) && router->Module(module)->isRunning()) ++running;
  qCInfo(lcMainWindow).noquote() << QStringLiteral(
                                        "engine started: adapters %1 players %2 module threads %3")
                                        .arg(Codes(adapters), Codes(players))
                                        .arg(running);
}

int CMainWidget::PostModuleMessage(void *body) {
  if (m_link) m_link->PostModuleMessage(body);
  return 0;
}

int CMainWidget::PumpThreadEntry(void *self) {
  static_cast<CMainWidget *>(self)->PumpThread();
  return 0;
}

void CMainWidget::PumpThread() { m_dispatcher->RunPump(m_waker.get(), m_pumpStop); }

int CMainWidget::DispatchModuleMessage(ModuleMessage *body) {
  return m_dispatcher->DispatchModuleMessage(body);
}

void CMainWidget::StopPumpThread() {
  m_pumpStop = true;
  m_waker->Wake();
  if (m_pumpThread) m_pumpThread->wait();
}

void CMainWidget::SaveDevice(int deviceId) { CDataManager::instance()->saveDevice(deviceId); }
