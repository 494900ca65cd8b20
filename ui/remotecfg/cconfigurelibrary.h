#pragma once
// The outside remote-configuration library, loaded by name from the
// program folder. A library or export that is missing makes its call do
// nothing, so the host page still opens (empty) without it.
#include <QString>

#include "configureapi.h"

class CConfigureLibrary {
 public:
  // Loads "Configure.dll" (libConfigure.so) from `folder`.
  explicit CConfigureLibrary(const QString &folder);
  // The calls of an already loaded library (tests).
  struct Calls {
    ConfigureLanguageFn language = nullptr;
    ConfigureInitFn init = nullptr;
    ConfigureSetCallbackFuncFn setCallbackFunc = nullptr;
    ConfigureMoveWindowFn moveWindow = nullptr;
    ConfigureRefreshFn refresh = nullptr;
    ConfigureUnInitFn unInit = nullptr;
  };
  explicit CConfigureLibrary(const Calls &calls) : m_calls(calls) {}
  ~CConfigureLibrary();
  CConfigureLibrary(const CConfigureLibrary &) = delete;
  CConfigureLibrary &operator=(const CConfigureLibrary &) = delete;

  bool IsLoaded() const { return m_calls.init != nullptr; }

  void Language(const QString &languageName);
  void Init(QWidget *host);
  void SetCallbackFunc(ConfigureReadCallback read, ConfigureWriteCallback write, void *user);
  void MoveWindow(const QRect &geometry, bool show);
  void Refresh();
  void UnInit();

 private:
  void *m_handle = nullptr;
  Calls m_calls;
};
