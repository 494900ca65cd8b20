// preview.xml: the live windows and the monitor plan of the last exit.
#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cmainwidget.h"
#include "cplaywndinfo.h"
#include "cpreviewfile.h"
#include "mainlog.h"
#include "savefailurenotice.h"
#include "zxmlfile.h"

namespace {

constexpr int kOpenedByOperator = 1;
constexpr int kLiveState = 1;
constexpr int kPlaying = 1;

QString PreviewPath() {
  return CDataManager::instance()->userFolder() + QStringLiteral("/preview.xml");
}

}  // namespace

void CMainWidget::SavePreview() {
  CDataManager *dm = CDataManager::existingInstance();
  if (!dm || !dm->systemConfig().RecoverPreview) return;
  PreviewState state;
  state.ScreenNumber = qBound(0, m_context->m_liveWndsPerPage, int(CAppContext::kLiveWnds));
  state.planRunning = m_context->m_runState.tourRunning == 1;
  state.planName = m_context->m_runState.tourName;
  for (int i = 0; i < state.ScreenNumber; ++i) {
    const CPlayWndInfo *wnd = m_context->liveWndInfo(i);
    if (!wnd) continue;
    CPlayWndInfo::Guard guard(wnd);
    if (wnd->nOpenType != kOpenedByOperator) continue;
    PreviewWindow w;
    w.WndNo = wnd->nWndNo;
    w.RealPlayType = wnd->nStreamType;
    w.DevID = static_cast<uint32_t>(wnd->lDevID);
    w.ChannelNo = wnd->nChannel;
    w.PlayStatus = wnd->nPlayStatus;
    w.NerverFocus = static_cast<uint32_t>(wnd->bNeverFocus);
    state.windows.append(w);
  }
  if (!SavePreviewFile(PreviewPath(), state)) {
    qCWarning(lcMainWindow) << "preview.xml could not be written";
    // The close's event loop has ended: what failed is told now.
    ShowPendingSaveFailures();
  }
  else
    qCInfo(lcMainWindow) << "preview saved:" << state.windows.size() << "windows of"
                         << state.ScreenNumber;
}

void CMainWidget::LoadPreview() {
  CDataManager *dm = CDataManager::instance();
  if (!dm->systemConfig().RecoverPreview) {
    AutoLoginAllDevices();
    return;
  }
  PreviewState state;
  CBrokenFileGuard broken;
  const bool loaded = LoadPreviewFile(PreviewPath(), &state, &broken);
  // A file that cannot be read goes aside at once, to be named in the
  // notice after the login: the close writes a new one in its place (a
  // folder there would refuse every close's windows).
  dm->noteStoreKeptAside(broken.keepAside());
  if (loaded) {
    // The live grid shows that many panes; until the side panel exists the
    // context keeps the count the grid would report.
    if (state.ScreenNumber > 0) {
      const int count = qMin(state.ScreenNumber, int(CAppContext::kLiveWnds));
      if (m_displayWidget)
        m_displayWidget->setPageNum(count);
      else
        m_context->m_liveWndsPerPage = count;
    }
    int restored = 0;
    for (const PreviewWindow &w : qAsConst(state.windows)) {
      if (!w.restorable) continue;
      DEVICE_INFO *device = dm->getDevice(static_cast<int>(w.DevID));
      if (!device) continue;
      ReleaseDevice(device);
      const int id = static_cast<int>(w.DevID);
      EmitSetWndMessage(w.WndNo, 0, Translate(QStringLiteral("Tip.Connecting device now")));
      if (m_liveCalls.addAutoLogin) m_liveCalls.addAutoLogin(id);
      EmitSetWndTitle(w.WndNo, 0, dm->channelTitle(id, w.ChannelNo));
      CPlayWndInfo *wnd = m_context->liveWndInfo(w.WndNo);
      {
        CPlayWndInfo::Guard guard(wnd);
        wnd->lDevID = id;
        wnd->nChannel = w.ChannelNo;
        wnd->nOpenType = kOpenedByOperator;
        wnd->nStreamType = w.RealPlayType;
        wnd->nState = kLiveState;
        wnd->nPlayStatus = kPlaying;
        wnd->bReopen = true;
        wnd->bNeverFocus = static_cast<int>(w.NerverFocus);
      }
      qCInfo(lcMainWindow) << "restored window" << w.WndNo << "device" << id << "channel"
                           << w.ChannelNo << "stream" << w.RealPlayType;
      ++restored;
    }
    if (restored > 0) EmitStartReconnectTimer();
    if (state.planRunning && m_planStarter && m_planStarter(state.planName)) {
      m_context->m_runState.tourRunning = 1;
      m_context->m_runState.tourName = state.planName;
    }
    qCInfo(lcMainWindow) << "preview loaded:" << restored << "windows of" << state.ScreenNumber;
  }
  AutoLoginAllDevices();
}

void CMainWidget::SetRunningPlanName(const QString &name) { m_context->m_runState.tourName = name; }
