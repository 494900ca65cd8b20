#pragma once
// The network dialog of a found device (address, mask, gateway, port and
// the login to reach it), and, in its group mode, the question for the
// group, user name and password of several found devices added at once.
// The caller reads the public records after an accepted exec.
#include "ctitledialog.h"
#include "deviceinfo.h"
#include "kvarapi.h"

class CPictureButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CChangeDeviceNetWidget : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CChangeDeviceNetWidget(QWidget *parent = nullptr);

  void setSearchRecord(const SearchDeviceInfo &entry);
  void setDeviceRecord(const DEVICE_INFO &device);
  void setGroupMode(int topGroupId);
  void fillGroupCombo(int groupId, QComboBox *combo, bool clear);

  QD_NET_CONFIGURE m_netCfg;
  char m_loginUser[64];
  char m_loginPassword[64];
  int32_t m_groupId = 0;

 public slots:
  void slot_onbtnOk();
  void slot_onbtnCancel();

 private:
  void initLanguage();
  void showModel(int fac);

  bool m_groupMode = false;
  QGroupBox *groupBox_3 = nullptr, *groupBox = nullptr, *groupBox_2 = nullptr;
  QLabel *m_lbMAC = nullptr, *m_lbMACinfo = nullptr, *m_lbFAC = nullptr, *m_lbFACinfo = nullptr,
         *m_lbUserName = nullptr, *m_lbPassword = nullptr, *m_lbIpAddr = nullptr,
         *m_lbSubMask = nullptr, *m_lbGateWay = nullptr, *m_lbGroup = nullptr,
         *m_lbTcpPort = nullptr;
  QLineEdit *m_edUserName = nullptr, *m_edPassWord = nullptr, *m_edIp = nullptr,
            *m_edSubMask = nullptr, *m_edGateWay = nullptr, *m_edTCP = nullptr;
  QComboBox *comboBox_group = nullptr;
  CPictureButton *m_btnOk = nullptr, *m_btnCancel = nullptr;
};
