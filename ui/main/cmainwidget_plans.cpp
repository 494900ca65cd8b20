// The business page: its storage plan's backup restart and device renames
// through this window.
#include "cbusmanagepage.h"
#include "cmainwidget.h"

QWidget *CMainWidget::CreateBusinessPage() {
  auto *page = new CBusManagePage(this);
  connect(this, &CMainWidget::sig_ShowbusPage, page, &CBusManagePage::slot_showBusImage);
  connect(page, &CBusManagePage::sig_SendBackUpProgressInfo, this,
          &CMainWidget::slot_SendBackUpProgress);
  connect(this, &CMainWidget::sig_UpdateDevice, page, &CBusManagePage::sig_UpdateDevice);
  return page;
}
