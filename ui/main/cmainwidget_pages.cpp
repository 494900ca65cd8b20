// Page switching and the tabs the operator's rights allow.
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "cdatamanager.h"
#include "changepw.h"
#include "cdisplaywidget.h"
#include "cemapeditpage.h"
#include "cmainwidget.h"
#include "cmainwidgetform.h"
#include "cpersonnelmanagepage.h"
#include "cuserdevicemodel.h"
#include "loadgauge.h"
#include "lockdlg.h"
#include "mainlog.h"

namespace {

// Right bits of UserPower.
constexpr int kRightMonitorPlan = 0;
constexpr int kRightPlayback = 1;
constexpr int kRightBackup = 3;
constexpr int kRightDeviceManage = 4;
constexpr int kRightAlarmLinkage = 6;
constexpr int kRightEmap = 7;

constexpr int kGaugeWidth = 180;
constexpr int kGaugeHeight = 25;

}  // namespace

// The same test serves the tabs and the page functions, so a page that a
// tab hides cannot be reached another way (another page's tabs, a signal).
bool CMainWidget::MayOpenPage(int page) const {
  // The switch is the single table of rights: intPlayback, intPagePersManage, intPageDevManage and
  // intPageBusManage ask it before they act, and ApplyRights asks it for the tabs. A new page
  // needs a case here, or it falls to the default and stays refused.
  CDataManager *dm = CDataManager::instance();
  switch (page) {
    case kMonitor:
    case kSystemManage:
      return true;
    case kPlayback:
      return dm->hasRight(kRightPlayback);
    case kUserManage:
      return dm->isAdmin();
    case kDeviceManage:
      return dm->hasRight(kRightDeviceManage);
    case kBusiness:
      // One of the four rights is enough. An operator who holds only the e-map right, bit 7, still
      // gets the business tab.
      return dm->hasRight(kRightMonitorPlan) || dm->hasRight(kRightBackup) ||
             dm->hasRight(kRightAlarmLinkage) || dm->hasRight(kRightEmap);
    default:
      return false;
  }
}

void CMainWidget::ApplyRights() {
  // The loop number is at once the page constant given to MayOpenPage, the index into m_tabButtons
  // and the index into this table, so the three orders must agree. The names here serve the log
  // line only.
  static const char *const kPages[6] = {"Monitor",      "Playback", "UserManage",
                                        "DeviceManage", "Business", "SystemManage"};
  QStringList shown;
  for (int page = 0; page < 6; ++page) {
    const bool allowed = MayOpenPage(page);
    m_tabButtons[page]->setVisible(allowed);
    if (allowed) shown << QLatin1String(kPages[page]);
  }
  qCInfo(lcMainWindow).noquote() << "tabs shown:" << shown.join(QLatin1Char(','));
}

// Meant to run once per window: these are plain connections, so a second call would make the model
// handle each signal twice. The device and group relays of this class emit the signals after the
// store has taken the change.
void CMainWidget::InitUserPages() {
  CUserDeviceModel *model = CUserDeviceModel::instance();
  connect(this, &CMainWidget::sig_AddDevice, model, &CUserDeviceModel::slot_AddDevice);
  connect(this, &CMainWidget::sig_DelDevice, model, &CUserDeviceModel::slot_DelDevice);
  connect(this, &CMainWidget::sig_UpdateDevice, model, &CUserDeviceModel::slot_UpDateDevice);
  connect(this, &CMainWidget::sig_DelGroupOrg, model, &CUserDeviceModel::slot_DelGroup);
  connect(this, &CMainWidget::sig_EditGroupOrg, model, &CUserDeviceModel::slot_UpDateGroup);
  // Both callbacks build their dialog on the stack and block in exec() until it closes, so nothing
  // is left to delete and each call starts with a fresh dialog.
  SetAccountDialogs(
      [] {
        ChangePW dialog;
        dialog.exec();
      },
      [] {
        LockDlg dialog;
        dialog.exec();
      });
}

// The pages of later parts of the client stand here as empty pages until
// they are built; each keeps its object name so the skin can address it.
QWidget *CMainWidget::CreatePage(int page) {
  static const char *const kNames[6] = {"CDisplayWidget",       "CPlayBackDlg",
                                        "CPersonnelManagePage", "CDeviceManagePage",
                                        "CBusManagePage",       "CSystemManagePage"};
  if (page == kUserManage) return new CPersonnelManagePage(this);
  if (page == kDeviceManage) return CreateDevicePage();
  if (page == kSystemManage) return CreateSystemPage();
  // The e-map editor stands on the business tab until the business page
  // hosts it among its entries.
  if (page == kBusiness) return new CEMapEditPage(this);
  // Pages without a class of their own end here, and only they read kNames, so page must be a
  // valid index from 0 to 5 at this point.
  auto *widget = new QWidget(this);
  widget->setObjectName(QLatin1String(kNames[page]));
  widget->setAttribute(Qt::WA_StyledBackground);
  return widget;
}

void CMainWidget::SwitchTab(QToolButton *tab) {
  if (!tab) return;
  // The highlighted tab's font moves by a swap. If the old tab is bold and the new one plain, they
  // trade, and exactly one stays bold. A repeated call for the current tab must skip this, or the
  // tab would be unchecked without need; on the first call there is no old tab to trade with.
  if (m_curTabButton && m_curTabButton != tab) {
    const QFont oldFont = m_curTabButton->font();
    m_curTabButton->setFont(tab->font());
    tab->setFont(oldFont);
    m_curTabButton->setChecked(false);
  }
  // Set even for the tab that is already current, because a click on a checkable button that is on
  // can toggle it off.
  tab->setChecked(true);
  m_curTabButton = tab;
}

void CMainWidget::ShowCenterPage(QWidget *page, QToolButton *tab, bool withSidePanel) {
  // The side panel is only hidden here. Showing it is left to intPageMonitor, which must first
  // look at the full-screen state.
  if (!withSidePanel) m_ui->OptionWidget->hide();
  // The old page leaves the layout and is hidden but not deleted. The page functions keep their
  // pointers and show the same widget again, with its state, on the next visit.
  if (m_curCenterWidget && m_curCenterWidget != page) {
    m_ui->CenterLayout->removeWidget(m_curCenterWidget);
    m_curCenterWidget->hide();
  }
  m_ui->CenterLayout->addWidget(page);
  page->show();
  // Compared before m_curCenterWidget is overwritten below, so choosing the open page again logs
  // nothing.
  if (m_curCenterWidget != page)
    qCInfo(lcMainWindow).noquote() << "page shown:" << page->objectName();
  m_curCenterWidget = page;
  SwitchTab(tab);
}

void CMainWidget::intPageMonitor(bool) {
  // Panel, live grid and load gauge are each built on the first visit and then reused; their
  // handlers are connected in the same branch, so a later visit does not connect them again.
  if (!m_liveSidePanel) {
    CreateLiveSidePanel();
    InstallTreeHandlers();
  }
  if (m_curOptionWidget != m_liveSidePanel) {
    if (m_curOptionWidget) {
      m_ui->vLayout_option->removeWidget(m_curOptionWidget);
      m_curOptionWidget->hide();
    }
    m_ui->vLayout_option->addWidget(m_liveSidePanel);
    m_curOptionWidget = m_liveSidePanel;
  }
  m_liveSidePanel->show();
  if (!m_displayWidget) {
    m_displayWidget = new CDisplayWidget(this);
    ConnectDisplay();
  }
  ShowCenterPage(m_displayWidget, m_ui->tabpage_Monitor, true);
  if (!m_loadGauge) {
    m_loadGauge = new Loadgauge(this);
    m_loadGauge->setGeometry(800, 665, kGaugeWidth, kGaugeHeight);
    m_loadGauge->show();
    // The size must be set before this, since the corner is worked out from it: in a window of
    // 1280 by 800 the gauge of 180 by 25 goes to 1100, 775.
    m_loadGauge->move(width() - m_loadGauge->width(), height() - m_loadGauge->height());
  }
  if (!m_bFullScreen) m_ui->OptionWidget->show();
}

void CMainWidget::intPlayback(bool) {
  // The playback window stands over the main window; the tabs and the
  // centre stay as they are.
  if (!MayOpenPage(kPlayback)) return;
}

void CMainWidget::intPagePersManage(bool) {
  // Tested before the page is created, so a refused operator does not even cause it to be built.
  if (!MayOpenPage(kUserManage)) return;
  if (!m_personnelPage) m_personnelPage = CreatePage(kUserManage);
  ShowCenterPage(m_personnelPage, m_ui->tabpage_PersonnelManage, false);
}

void CMainWidget::intPageDevManage(bool) {
  if (!MayOpenPage(kDeviceManage)) return;
  if (!m_devicePage) m_devicePage = CreatePage(kDeviceManage);
  ShowCenterPage(m_devicePage, m_ui->tabpage_DevManage, false);
}

void CMainWidget::intPageBusManage(bool) {
  if (!MayOpenPage(kBusiness)) return;
  if (!m_businessPage) m_businessPage = CreatePage(kBusiness);
  ShowCenterPage(m_businessPage, m_ui->tabpage_BusinessManage, false);
  // Emitted on each visit, after the page exists and is shown, so a receiver connected while the
  // page was created hears the first visit too.
  emit sig_ShowbusPage();
}

void CMainWidget::intPageSysManage(bool) {
  // No rights test is needed, as MayOpenPage grants this page to everyone.
  if (!m_systemPage) m_systemPage = CreatePage(kSystemManage);
  ShowCenterPage(m_systemPage, m_ui->tabpage_SystemManage, false);
}

// Entry for callers that know only a page number, such as the playback window. It goes through the
// same functions as the tabs, so their rights tests apply here too.
void CMainWidget::slot_ChangePage(int page) {
  switch (page) {
    case kMonitor:
      intPageMonitor();
      break;
    case kPlayback:
      intPlayback();
      break;
    case kUserManage:
      intPagePersManage();
      break;
    case kDeviceManage:
      intPageDevManage();
      break;
    case kBusiness:
      intPageBusManage();
      break;
    case kSystemManage:
      intPageSysManage();
      break;
    default:
      break;
  }
  // Runs after a refused or unknown page number as well; the centre then stays as it was and only
  // the top bar is brought back.
  m_ui->topWiget->show();
}
