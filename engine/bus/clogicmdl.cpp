/*
 * Routes messages between the user interface and the five device modules. A body from the user
 * interface is copied, given a destination by its code range and queued; the router thread pops
 * it, and Dispatch passes it on by destination: to a module's queue, to the UI callback, or to the
 * router's own kind handling. The modules have the router as parent, so their replies come back
 * through the same queue. The module pointers need no lock because they are set before the threads
 * start and deleted after they have stopped.
 */
#include "clogicmdl.h"

#include <QMutexLocker>

#include "cconfiguremdl.h"
#include "cdevtalkmdl.h"
#include "clogindevicemdl.h"
#include "cplaybackmdl.h"
#include "crealplaymdl.h"

CLogicMdl::CLogicMdl() : CLogicMdl(true) {}

// The router is its own parent, so a Send without target lands in its own queue. The modules must
// exist before StartAll, since Dispatch uses their pointers without a null check.
CLogicMdl::CLogicMdl(bool startThreads) : CProcessBase(this, true) {
  CreateModules();
  if (startThreads) StartAll();
}

CLogicMdl::~CLogicMdl() {
  // The router stops first because its Dispatch posts into the modules. What the modules still
  // post while they stop stays in the router's queue and is discarded by the base destructor.
  Stop(ULONG_MAX);
  StopModules();
  delete m_realPlay;
  m_realPlay = nullptr;
  delete m_configure;
  m_configure = nullptr;
  delete m_talk;
  m_talk = nullptr;
  delete m_playback;
  m_playback = nullptr;
  delete m_login;
  m_login = nullptr;
}

void CLogicMdl::CreateModules() {
  // The live and login modules register adapter callbacks in their
  // constructors, so this runs after the SDK manager loaded the adapters.
  m_realPlay = new CRealPlayMdl(this);
  m_login = new CLoginDeviceMdl(this);
  m_configure = new CConfigureMdl(this);
  m_talk = new CDevTalkMdl(this);
  m_playback = new CPlayBackMdl(this);
}

void CLogicMdl::StartAll() {
  m_realPlay->Start(QThread::InheritPriority);
  m_login->Start(QThread::InheritPriority);
  m_configure->Start(QThread::InheritPriority);
  m_talk->Start(QThread::InheritPriority);
  m_playback->Start(QThread::InheritPriority);
  Start(QThread::InheritPriority);
}

void CLogicMdl::StopModules() {
  if (m_realPlay) m_realPlay->Stop(ULONG_MAX);
  if (m_login) m_login->Stop(ULONG_MAX);
  if (m_configure) m_configure->Stop(ULONG_MAX);
  if (m_talk) m_talk->Stop(ULONG_MAX);
  if (m_playback) m_playback->Stop(ULONG_MAX);
}

// Both ends of a range belong to it, and codes in the gaps stay with the router: 261 goes to
// MODULE_CONFIGURE, while 250 matches no range and gives MODULE_LOGIC.
int CLogicMdl::DestinationOf(int code) {
  if (code >= 152 && code <= 199) return MODULE_REALPLAY;
  if (code >= 202 && code <= 249) return MODULE_LOGIN;
  if (code >= 252 && code <= 349) return MODULE_CONFIGURE;
  if (code >= 352 && code <= 399) return MODULE_TALK;
  if (code >= 402 && code <= 499) return MODULE_PLAYBACK;
  return MODULE_LOGIC;
}

CProcessBase *CLogicMdl::Module(int moduleId) const {
  switch (moduleId) {
    case MODULE_REALPLAY:
      return m_realPlay;
    case MODULE_TALK:
      return m_talk;
    case MODULE_PLAYBACK:
      return m_playback;
    case MODULE_CONFIGURE:
      return m_configure;
    case MODULE_LOGIN:
      return m_login;
    default:
      return nullptr;
  }
}

void CLogicMdl::PostFromUi(const void *body) {
  if (!body) return;
  ModuleMessage message;
  ClearModuleMessage(&message);
  std::memcpy(&message, body, kModuleBodySize);
  // Written after the copy, so whatever the caller's body held cannot change the routing.
  message.source = MODULE_UI;
  message.destination = DestinationOf(message.code);
  Post(&message);
}

void CLogicMdl::SetUiCallback(ModuleUiCallback callback, void *user) {
  // Under the callback lock, so the router thread never sees a callback
  // paired with another callback's user pointer.
  QMutexLocker lock(&m_callbackLock);
  m_uiCallback = callback;
  m_uiUser = user;
}

int CLogicMdl::Dispatch(ModuleMessage *message) {
  switch (message->destination) {
    case MODULE_REALPLAY:
    case MODULE_TALK:
    case MODULE_PLAYBACK:
    case MODULE_CONFIGURE:
    case MODULE_LOGIN:
      Module(message->destination)->Post(message);
      break;
    case MODULE_UI: {
      // The lock is held during the call, so SetUiCallback returns only once a running callback
      // has ended. A callback that called SetUiCallback itself would deadlock, because QMutex is
      // not recursive by default.
      QMutexLocker lock(&m_callbackLock);
      if (m_uiCallback) m_uiCallback(message, m_uiUser);
      break;
    }
    default:
      // Takes messages addressed to the router itself, and also those with an unknown destination.
      HandleByKind(message);
      break;
  }
  return 0;
}

// Turns one lost-device notice into three, for live view, talk and playback, each with the same
// device id. They go straight into the module queues instead of through the router's. One struct
// serves all three because Post queues a copy.
int CLogicMdl::OnNotice(ModuleMessage *message) {
  if (message->code != BUS_DEVICE_LOST) return 0;
  const int32_t device = ModuleMessageInt(message, kDeviceIdOffset);
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.kind = MESSAGE_NOTICE;
  notice.source = MODULE_LOGIC;
  SetModuleMessageInt(&notice, kDeviceIdOffset, device);

  notice.code = BUS_LIVE_DEVICE_LOST;
  notice.destination = MODULE_REALPLAY;
  m_realPlay->Post(&notice);

  notice.code = BUS_TALK_DEVICE_LOST;
  notice.destination = MODULE_TALK;
  m_talk->Post(&notice);

  notice.code = CPlayBackMdl::kDeviceLostNotice;
  notice.destination = MODULE_PLAYBACK;
  m_playback->Post(&notice);
  return 0;
}
