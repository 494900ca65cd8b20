#pragma once
// The router of the module bus and owner of the five device modules. Every
// message between modules, and every message to or from the user interface,
// passes through its thread in posting order; whatever is addressed to the
// user interface (module 6) is handed to the registered UI callback.
#include "cprocessbase.h"

class CRealPlayMdl;
class CLoginDeviceMdl;
class CConfigureMdl;
class CDevTalkMdl;
class CPlayBackMdl;

typedef int (*ModuleUiCallback)(const ModuleMessage *message, void *user);

class CLogicMdl : public CProcessBase {
 public:
  // Builds the module set and starts all six threads.
  CLogicMdl();
  // Builds the module set; with startThreads false nothing runs until the
  // owner pumps the queues itself (tests step the bus one message at a time).
  explicit CLogicMdl(bool startThreads);
  // Stops the router, then the modules, before any module is deleted.
  ~CLogicMdl() override;

  // Copies a 572-byte body, tags it with source 6 and the destination of its
  // code, and queues it for the router. Callable from any thread.
  void PostFromUi(const void *body);
  void SetUiCallback(ModuleUiCallback callback, void *user);
  int Dispatch(ModuleMessage *message) override;
  int OnNotice(ModuleMessage *message) override;
  void StopModules();

  // Destination module of a body the user interface posts, by its code.
  static int DestinationOf(int code);

  CRealPlayMdl *RealPlayModule() const { return m_realPlay; }
  CLoginDeviceMdl *LoginModule() const { return m_login; }
  CConfigureMdl *ConfigureModule() const { return m_configure; }
  CDevTalkMdl *TalkModule() const { return m_talk; }
  CPlayBackMdl *PlaybackModule() const { return m_playback; }
  // The module of a ModuleId 1, 2, 3, 4 or 7; null for any other value.
  CProcessBase *Module(int moduleId) const;

 private:
  void CreateModules();
  void StartAll();

  CRealPlayMdl *m_realPlay = nullptr;
  CLoginDeviceMdl *m_login = nullptr;
  CConfigureMdl *m_configure = nullptr;
  CDevTalkMdl *m_talk = nullptr;
  CPlayBackMdl *m_playback = nullptr;
  ModuleUiCallback m_uiCallback = nullptr;
  QMutex m_callbackLock;
  void *m_uiUser = nullptr;
};
