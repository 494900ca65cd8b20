// The live side panel: the device tree and what keeps it current.
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "cdevicemodelbase.h"
#include "cdevicetreewidget.h"
#include "cmainwidget.h"
#include "cmydevicelistmodel.h"

void CMainWidget::CreateLiveSidePanel() {
  m_liveSidePanel = new QWidget(this);
  m_liveSidePanel->setObjectName(QStringLiteral("CRTMonitorOption"));
  auto *layout = new QVBoxLayout(m_liveSidePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_deviceTree = new CDeviceTreeWidget(m_liveSidePanel);
  layout->addWidget(m_deviceTree);

  CDeviceTreeWidget *tree = m_deviceTree;
  connect(this, &CMainWidget::sig_AddDevice, tree, &CDeviceTreeWidget::slot_AddDevice);
  connect(this, &CMainWidget::sig_UpdateDevice, tree, &CDeviceTreeWidget::slot_UpdateDevice);
  connect(this, &CMainWidget::sig_DelDevTreeItem, tree, &CDeviceTreeWidget::slot_DeleteDevTreeItem);
  connect(this, &CMainWidget::sig_SetDevImage, tree, &CDeviceTreeWidget::slot_SetDevImage);
  connect(this, &CMainWidget::sig_EditGroupOrg, tree, &CDeviceTreeWidget::slot_EditGroup);
  connect(this, &CMainWidget::sig_CreateDevChannelItem, tree,
          &CDeviceTreeWidget::slot_CreateDevChannelItem);
  connect(this, &CMainWidget::sig_SetChannelImage, tree, &CDeviceTreeWidget::slot_SetChannelImage);

  // The dispatch thread reaches the tree only while it exists.
  m_dispatcher->EditHandlers([tree](CUiHandlers &h) {
    h.deviceState = [tree](ModuleMessage *notice) { tree->OnDeviceStateNotice(notice); };
  });
  CUiDispatcher *dispatcher = m_dispatcher.get();
  connect(tree, &QObject::destroyed, this, [dispatcher] {
    dispatcher->EditHandlers([](CUiHandlers &h) { h.deviceState = nullptr; });
  });
}

void CMainWidget::InstallDeviceModels() {
  // The device models of the pages follow this window's device and group
  // signals; the shared one is built now, with the catalogue just loaded.
  SetDeviceSignalSource(this);
  CMyDeviceListModel::instance();
}

void CMainWidget::ReleaseDeviceModels() {
  CMyDeviceListModel::destroyInstance();
  SetDeviceSignalSource(nullptr);
}
