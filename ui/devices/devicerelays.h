#pragma once
// The main window's calls that the device pages use, set by the main
// window when it builds the page (tests set their own). An unset call
// refuses (-1) or does nothing.
#include <QList>
#include <functional>

#include "deviceinfo.h"
#include "kvarapi.h"
#include "kvarrecords.h"
#include "modulemessage.h"

class QString;

struct CDeviceRelays {
  // CMainWidget::AddDevices: for each device 0 when the catalogue took and
  // stored it, else why not (DeviceAddResult). UpdateDevice: 0 when taken.
  std::function<QList<int>(const QList<DEVICE_INFO> &devices)> addDevices;
  std::function<int(DEVICE_INFO device)> updateDevice;
  // CMainWidget::DelDevice: kDeviceNotStored when data.xml
  // did not take the delete.
  std::function<int(DEVICE_INFO device)> delDevice;
  // CMainWidget::EmitShowTipMessage with show set.
  std::function<void(const QString &text)> showTip;
  // CMainWidget::PostModuleMessage (the LAN search is posted as a notice).
  std::function<void(ModuleMessage *body)> post;
  // CConfigureHandle::ModifyDeviceNetwork (request 274).
  std::function<void(QD_NET_CONFIGURE network, LOGININFO login)> modifyNetwork;

  int AddDevice(const DEVICE_INFO &device) const { return AddDevices({device}).value(0, -1); }
  QList<int> AddDevices(const QList<DEVICE_INFO> &devices) const {
    return addDevices ? addDevices(devices) : QList<int>();
  }
  int UpdateDevice(const DEVICE_INFO &device) const {
    return updateDevice ? updateDevice(device) : -1;
  }
  int DelDevice(const DEVICE_INFO &device) const { return delDevice ? delDevice(device) : -1; }
};
