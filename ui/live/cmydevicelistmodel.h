#pragma once
// The process-wide device model that the alarm, e-map, plan and TV-wall
// pages show in their device trees and drag channels from: groups, devices
// and each device's channels, without connection state. GUI thread only;
// created on first use, ended by the main window at shutdown. Row kinds
// (kRowKindRole): "R" group, "D" decoder (type 4), "E" other device,
// "C" channel.
#include "cdevicemodelbase.h"

class CMyDeviceListModel : public CDeviceModelBase {
  Q_OBJECT
 public:
  static CMyDeviceListModel *instance();
  static void destroyInstance();

 public slots:
  void slot_AddDevice(long device);
  void slot_UpDateDevice(long device);
  void slot_RefreshChannelName(long device);

 private:
  CMyDeviceListModel();
  void addDeviceRows(QStandardItem *groupItem, int device);
  void addChannelRows(QStandardItem *deviceItem, const DEVICE_INFO &device);

  static CMyDeviceListModel *s_instance;
};
