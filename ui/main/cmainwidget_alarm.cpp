// The main window's alarm side: the notice dialog, the alarm-video pop-up
// and the ticker, their connections and the slots that show them.
#include "calarmnoticebar.h"
#include "calarmnoticewidget.h"
#include "calarmvideodlg.h"
#include "cdatamanager.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"

// Builds the notice dialog and the alarm-video pop-up, both hidden and owned by the window, and
// lets the window's signals drive them and the ticker, which the form must already hold. One alarm
// entry reaches the dialog, the ticker and slot_ShowNormal; operation entries go to the first two
// only. Requests of the pop-up travel back through PostModuleMessage. The slots further down test
// the dialog pointers, which stay null until this has run.
void CMainWidget::CreateAlarmWidgets() {
  AlarmVideoServices services;
  services.post = [this](void *body) { return PostModuleMessage(body); };
  m_alarmVideoDlg = new CAlarmVideoDlg(this, services);
  m_alarmVideoDlg->hide();
  m_alarmNoticeDlg = new CAlarmNoticeWidget(this);
  m_alarmNoticeDlg->hide();
  CAlarmNoticeBar *ticker = m_ui->m_alarmNoticeBar;

  // Automatic connections: the emitters run on the dispatch thread.
  connect(this, &CMainWidget::sig_InsertAlarmInfo, m_alarmNoticeDlg,
          &CAlarmNoticeWidget::slot_InsertOneAlarmToTalbe);
  connect(this, &CMainWidget::sig_InsertAlarmInfo, ticker,
          &CAlarmNoticeBar::slot_InsertOneAlarmToTalbe);
  // Connected after the dialog and the ticker, so both are handed the entry before the window is
  // brought back.
  connect(this, &CMainWidget::sig_InsertAlarmInfo, this, &CMainWidget::slot_ShowNormal);
  connect(this, &CMainWidget::sig_InsertOperateInfo, m_alarmNoticeDlg,
          &CAlarmNoticeWidget::slot_InsertOneSysInfo);
  connect(this, &CMainWidget::sig_InsertOperateInfo, ticker,
          &CAlarmNoticeBar::slot_InsertOneOperatetoTalbe);
  connect(this, &CMainWidget::sig_AddDevice, m_alarmNoticeDlg, &CAlarmNoticeWidget::slot_addDevice);
  connect(this, &CMainWidget::sig_DelDevice, m_alarmNoticeDlg, &CAlarmNoticeWidget::slot_delDevice);
  connect(this, &CMainWidget::sig_UpdateDevice, m_alarmNoticeDlg,
          &CAlarmNoticeWidget::slot_UpDateDevice);
  connect(this, &CMainWidget::sig_resetAlarmWnd, m_alarmVideoDlg, &CAlarmVideoDlg::slot_resetWnd);
  // Texts and titles carry a window number and go to the live display as well; only the reset has
  // a signal of its own for the pop-up.
  connect(this, &CMainWidget::sig_SetWndMessage, m_alarmVideoDlg, &CAlarmVideoDlg::slot_SetMessage);
  connect(this, &CMainWidget::sig_SetWndTitle, m_alarmVideoDlg, &CAlarmVideoDlg::slot_SetWindTitle);
  connect(this, &CMainWidget::sig_showAlarmVideoDlg, this, &CMainWidget::slot_ShowAlarmpanegrid);
  connect(ticker, &CAlarmNoticeBar::sig_mousePress, this, &CMainWidget::slot_ShowAllInfoDlg);
  ticker->startRolling();
}

void CMainWidget::StopAlarmVideo() {
  if (m_alarmVideoDlg) m_alarmVideoDlg->StopTimer();
}

void CMainWidget::slot_ShowNormal() {
  // Acts only on a minimized window, and only if the operator's settings let alarms pop up.
  if (!isMinimized() || !CDataManager::instance()->systemConfig().Alarm.PopDialog) return;
  showNormal();
  if (m_alarmVideoDlg) m_alarmVideoDlg->setVisible(true);
}

void CMainWidget::slot_ShowAlarmpanegrid() {
  // A minimized window stays down here; bringing it back is left to slot_ShowNormal and its
  // setting.
  if (m_alarmVideoDlg && !isMinimized()) m_alarmVideoDlg->setVisible(true);
}

void CMainWidget::slot_ShowAllInfoDlg() {
  if (!m_alarmNoticeDlg) return;
  m_alarmNoticeDlg->show();
  // show() alone would leave an already visible dialog behind other windows.
  m_alarmNoticeDlg->raise();
}
