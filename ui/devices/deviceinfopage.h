#pragma once
// The modal dialog that adds one device by hand, takes over one device
// found by the LAN search, or changes a stored device. It checks the
// entries, fills a DEVICE_INFO and hands it to the main window's add or
// update relay, and leaves an operator-log entry. It never talks to a
// device.
#include <memory>

#include "ctitledialog.h"
#include "devicerelays.h"

class CPictureButton;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

class DeviceInfoPage : public CTitleDialog {
  Q_OBJECT
 public:
  explicit DeviceInfoPage(QWidget *parent = nullptr);
  ~DeviceInfoPage() override;

  void setRelays(const CDeviceRelays &relays) { m_relays = relays; }
  // Chooses the mode and fills the form; called once, before exec. The
  // record is copied.
  void SetDeviceInfo(int rootGroupId, const DEVICE_INFO *device, bool searched);
  int mode() const { return m_mode; }

 public slots:
  void onOkClicked();
  void onCancelClicked();
  void slot_onCmbDevModel(int index);
  void slot_OnChangeLoginType(int index);

 private:
  void InitWidget();
  void SelectDevType(int type);
  void ApplyMode();
  void FillGroupCombo(int groupId, QComboBox *combo, bool clear);
  int ShowTip(const char *key);
  int ShowTipText(const QString &text);
  QLineEdit *newEdit(const char *name, int maxLength);
  QLabel *newLabel(const char *name, const char *key);
  void setAddressRowVisible(bool visible);

  std::unique_ptr<DEVICE_INFO> m_devInfo;
  int m_rootGroupId = 0;
  int m_mode = 0;
  CDeviceRelays m_relays;
  // The MAC-row field holds a cloud id or serial number (a cloud or serial
  // login type is shown), not the device's MAC.
  bool m_macFieldHoldsCloudId = false;
  // The connect mode the fields were last laid out for.
  int m_shownLoginMode = kConnectIp;

  QWidget *m_form = nullptr;
  QGridLayout *gridLayout = nullptr;
  QLabel *labeldevname = nullptr, *labelGroupName = nullptr, *labelmodel = nullptr,
         *labeldevtype = nullptr, *labeldevlogintype = nullptr, *labemac_serial = nullptr,
         *labeldevip = nullptr, *labeldevport = nullptr, *labeldevusername = nullptr,
         *labeldevpwd = nullptr;
  QLineEdit *m_devName = nullptr, *m_macAdd = nullptr, *m_devIp = nullptr, *m_devPort = nullptr,
            *m_userName = nullptr, *m_passWord = nullptr;
  QComboBox *m_cmbGroupName = nullptr, *m_cmbDevModel = nullptr, *m_cmbDevType = nullptr,
            *m_cmbLoginType = nullptr;
  CPictureButton *m_btnSave = nullptr, *m_btnCancel = nullptr;
};
