// The playback window: built with the main window, its device relays and
// its share of the reply dispatch, and its placement over the main window.
#include "cdatamanager.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"
#include "cplaybackdlg.h"
#include "cuidispatch.h"

void CMainWidget::CreatePlaybackDlg() {
  if (m_playbackDlg) return;
  m_playbackDlg = new CPlayBackDlg(this);
  CPlayBackDlg *dlg = m_playbackDlg;
  connect(this, &CMainWidget::sig_insertDeviceToPlaybackDlg, dlg, &CPlayBackDlg::slot_InsertDev);
  connect(this, &CMainWidget::sig_delGroupDevFromPlaybackDlg, dlg, &CPlayBackDlg::slot_DelGroupDev);
  connect(this, &CMainWidget::sig_EditGroupDevFromPlaybackDlg, dlg, &CPlayBackDlg::slot_EditGroup);
  connect(this, &CMainWidget::sig_UpdateDevice, dlg, &CPlayBackDlg::slot_UpDateDevice);
  connect(dlg, &CPlayBackDlg::sig_changeMainPage, this, &CMainWidget::slot_ChangePage);
  connect(dlg, &CPlayBackDlg::sig_fullScreen, this, &CMainWidget::SetFullScreen);
  // Replies and notices of the playback module reach the window first; it
  // hands starts and stops on to the handle.
  m_dispatcher->EditHandlers([dlg](CUiHandlers &h) {
    h.playbackReply = [dlg](ModuleMessage *request, ModuleMessage *reply) {
      dlg->OnPlaybackNotice(request, reply);
    };
    h.playbackMessage = [dlg](ModuleMessage *notice) { dlg->OnPlaybackMessage(notice); };
    h.playbackWndMessage = [dlg](int window, const QString &text) {
      dlg->SetPlaybackWndMessage(window, text);
    };
  });
}

void CMainWidget::slot_ShowPlaybackDlg() {
  if (!m_playbackDlg) return;
  m_playbackDlg->ShowPlaybackDlg(geometry(), m_bFullScreen);
  m_playbackDlg->SetFullScreenBtnState(m_ui->maxBtn->isChecked());
}
