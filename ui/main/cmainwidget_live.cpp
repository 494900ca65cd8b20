// The live page: the display area's signals and the relays between the
// grid and the live-video handle.
#include "cappcontext.h"
#include "cdecodechannelpool.h"
#include "cdisplaywidget.h"
#include "cmainwidget.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"

namespace {

constexpr int kLiveState = 1;

}  // namespace

void CMainWidget::ConnectDisplay() {
  CDisplayWidget *display = m_displayWidget;
  connect(this, &CMainWidget::sig_resetWnd, display, &CDisplayWidget::slot_resetWnd);
  connect(this, &CMainWidget::sig_startReconnectTimer, display,
          &CDisplayWidget::slot_startReconnectTimer);
  connect(this, &CMainWidget::sig_SetWndBtnState, display, &CDisplayWidget::slot_SetWndBtnState);
  connect(this, &CMainWidget::sig_SetWndMessage, display, &CDisplayWidget::slot_SetMessage);
  connect(this, &CMainWidget::sig_SetWndTitle, display, &CDisplayWidget::slot_SetWindTitle);
  connect(this, &CMainWidget::sig_RefreshWndBtnStatus, display,
          [display](CPlayWndInfo *wnd) { display->refreshWndStatus(wnd); });
  connect(this, &CMainWidget::sig_setActiceWnd, display, &CDisplayWidget::slot_setActiveWnd);
  connect(this, &CMainWidget::sig_SetAudioVoice, this, &CMainWidget::slot_setVoice);
}

void CMainWidget::slot_onActiveWnd(int window) {
  if (window < 0 || window >= CAppContext::kLiveWnds) return;
  const int previous = m_context->m_activeLiveWnd;
  m_context->m_activeLiveWnd = window;
  if (!m_displayWidget) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  bool live, sound;
  {
    CPlayWndInfo::Guard guard(record);
    live = record->nState == kLiveState;
    sound = record->bSound;
  }
  const bool talking = m_context->m_talkDevice != 0;
  CDecodeChannelPool *pool = CDecodeChannelPool::GetInstance();
  if (live) {
    m_displayWidget->refreshWndStatus(record);
    if (!talking && previous != window) {
      if (sound) {
        CRealPlayHandle::GetInstance()->OpenSound(record);
        CRealPlayHandle::GetInstance()->GetVolume(record);
      } else if (pool) {
        pool->StopAllSound();
      }
    }
    return;
  }
  m_displayWidget->refreshWndStatus(nullptr);
  if (!talking && pool) pool->StopAllSound();
}

void CMainWidget::slot_setDecVoice(int window, int volume) {
  if (window < 0 || window >= CAppContext::kLiveWnds) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  bool playing;
  {
    CPlayWndInfo::Guard guard(record);
    playing = record->nState == kLiveState && record->bSound;
  }
  if (playing) CRealPlayHandle::GetInstance()->SetVolume(record, volume);
}

void CMainWidget::slot_setVoice(int volume) {
  if (m_displayWidget) m_displayWidget->SetVoiceValue(volume);
}

void CMainWidget::slot_changeWndNum(int count) {
  if (m_displayWidget) m_displayWidget->setPageNum(count);
}
