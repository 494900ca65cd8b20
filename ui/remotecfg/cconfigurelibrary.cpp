/*
 * Loads Configure.dll from a given folder at run time and forwards calls to the functions looked
 * up in it. The constructor fills the table m_calls once; each forwarding method tests its own
 * pointer first, so a call whose entry is null does nothing and reports nothing to the caller.
 */
#include "cconfigurelibrary.h"

#include <QLoggingCategory>
#include <QRect>

#include "zdynlib.h"

Q_LOGGING_CATEGORY(lcRemoteCfg, "zorv.ui.remotecfg", QtWarningMsg)

namespace {

template <typename Fn>
Fn Resolve(void *handle, const char *name) {
  // The cast checks nothing: Fn must match the exported function's parameters and calling
  // convention, or the call is undefined.
  return reinterpret_cast<Fn>(zplatform::resolveSymbol(handle, name));
}

}  // namespace

CConfigureLibrary::CConfigureLibrary(const QString &folder) {
  QString error;
  m_handle = zplatform::loadLibrary(folder + QStringLiteral("/Configure.dll"), &error);
  // Returns before the lookups, so m_calls keeps its initial values.
  if (!m_handle) {
    qCWarning(lcRemoteCfg).noquote() << "remote configuration library not loaded:" << error;
    return;
  }
  m_calls.language = Resolve<ConfigureLanguageFn>(m_handle, "Configure_Language");
  m_calls.init = Resolve<ConfigureInitFn>(m_handle, "Configure_Init");
  m_calls.setCallbackFunc =
      Resolve<ConfigureSetCallbackFuncFn>(m_handle, "Configure_SetCallbackFunc");
  m_calls.moveWindow = Resolve<ConfigureMoveWindowFn>(m_handle, "Configure_MoveWindow");
  m_calls.refresh = Resolve<ConfigureRefreshFn>(m_handle, "Configure_Refresh");
  m_calls.unInit = Resolve<ConfigureUnInitFn>(m_handle, "Configure_UnInit");
}

// The library stays mapped: widgets it made may still be deleted by Qt's
// parent chain after the host's destructor, and their code lives in it.
CConfigureLibrary::~CConfigureLibrary() = default;

void CConfigureLibrary::Language(const QString &languageName) {
  // The UTF-8 bytes are a temporary, valid only until this call returns.
  if (m_calls.language) m_calls.language(languageName.toUtf8().constData());
}

void CConfigureLibrary::Init(QWidget *host) {
  if (m_calls.init) m_calls.init(host);
}

void CConfigureLibrary::SetCallbackFunc(ConfigureReadCallback read, ConfigureWriteCallback write,
                                        void *user) {
  if (m_calls.setCallbackFunc) m_calls.setCallbackFunc(read, write, user);
}

void CConfigureLibrary::MoveWindow(const QRect &geometry, bool show) {
  // Hands over the address of the caller's rectangle, so the library must share this QRect layout.
  if (m_calls.moveWindow) m_calls.moveWindow(&geometry, show);
}

void CConfigureLibrary::Refresh() {
  if (m_calls.refresh) m_calls.refresh();
}

void CConfigureLibrary::UnInit() {
  if (m_calls.unInit) m_calls.unInit();
}
