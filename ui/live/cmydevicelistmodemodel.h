#pragma once
// A page's own device model for dragging devices or channels elsewhere
// (e-map editor, TV wall). The list mode chooses the rows:
//   1 devices other than decoders; 2 decoders (device type 4);
//   4 channel rows under each shown device (also shows non-decoders);
//   8 alarm-input rows under each shown device.
// Channel rows carry node (2, device, channel, 1), alarm inputs
// (2, device, input, 0): the fourth field is the channel type.
#include "cdevicemodelbase.h"

class CMyDeviceListModeModel : public CDeviceModelBase {
  Q_OBJECT
 public:
  enum ListModeBits { kDevices = 1, kDecoders = 2, kChannels = 4, kAlarmInputs = 8 };

  explicit CMyDeviceListModeModel(int listMode, QObject *parent = nullptr);

  int ListMode() const { return m_listMode; }
  bool isShown(const DEVICE_INFO &device) const;

 public slots:
  void slot_AddDevice(long device);
  void slot_UpDateDevice(long device);
  void slot_RefreshChannelName(long device);

 private:
  void addRowsBelow(QStandardItem *deviceItem, const DEVICE_INFO &device);
  int rowsBelow(const DEVICE_INFO &device) const;

  int m_listMode;
};
