// The device-management and settings pages: their relays into this window,
// the dispatch handlers of the LAN search and the network change, and the
// restart questions of the settings.
#include "cconfigurehandle.h"
#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cgroupmanagerwidget.h"
#include "cmainwidget.h"
#include "csystemmanagepage.h"

QWidget *CMainWidget::CreateDevicePage() {
  auto *page = new CDeviceManagePage(this);
  CDeviceRelays relays;
  relays.addDevices = [this](const QList<DEVICE_INFO> &devices) { return AddDevices(devices); };
  relays.updateDevice = [this](DEVICE_INFO device) { return UpdateDevice(device); };
  relays.delDevice = [this](DEVICE_INFO device) { return DelDevice(device); };
  relays.showTip = [this](const QString &text) { EmitShowTipMessage(text, true); };
  relays.post = [this](ModuleMessage *body) { PostModuleMessage(body); };
  relays.modifyNetwork = [](QD_NET_CONFIGURE network, LOGININFO login) {
    CConfigureHandle::GetInstance()->ModifyDeviceNetwork(network, login);
  };
  page->setRelays(relays);
  CGroupRelays groups;
  groups.add = [this](GROUP_INFO *group) { return AddGroup(group); };
  groups.edit = [this](GROUP_INFO group) { return EditGroup(group); };
  groups.del = [this](GROUP_INFO group) { return DelGroup(group); };
  page->groupWidget()->setRelays(groups);
  // The page lives until this window's end, after the dispatch thread.
  m_dispatcher->EditHandlers([page](CUiHandlers &h) {
    h.searchProgress = [page](int a, int b, int c) { page->OnSearchProgress(a, b, c); };
    h.changeNetReply = [page](ModuleMessage *request, ModuleMessage *reply) {
      page->OnChangeNetReply(request, reply);
    };
  });
  return page;
}

QWidget *CMainWidget::CreateSystemPage() {
  auto *page = new CSystemManagePage(this);
  connect(page, &CSystemManagePage::sig_sendBackProgressInfo, this,
          &CMainWidget::slot_SendBackUpProgress);
  connect(page, &CSystemManagePage::sig_restartApp, this,
          [this](bool ask) { on_closeBtn_clicked(true, ask); });
  return page;
}
