#pragma once
// The add-source dialog of the alarm source list: a device and one of its
// video channels or alarm inputs, refused while the linkage store already
// holds that source. Run modally; 1 means a new source was chosen.
#include "ctitledialog.h"

class CPictureButton;
class QComboBox;
class QLabel;

class CAddAlarmSourceDlg : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CAddAlarmSourceDlg(QWidget *parent = nullptr);

  int m_nDevId = 0;
  int m_nChannel = 0;
  int m_nChannelType = 0;  // 0 video channel, 1 alarm input

  QComboBox *deviceCombo() const { return m_cmbDevice; }
  QComboBox *channelCombo() const { return m_cmbChannel; }
  QLabel *messageLabel() const { return m_lbMessages; }

 public slots:
  void slot_DeviceChanged(int index);
  void slot_onOk();

 private:
  void ShowMessage(const char *key);

  QLabel *m_lbDevice = nullptr;
  QComboBox *m_cmbDevice = nullptr;
  QLabel *m_lbChannel = nullptr;
  QComboBox *m_cmbChannel = nullptr;
  QLabel *m_lbMessages = nullptr;
  CPictureButton *m_btnOk = nullptr;
  CPictureButton *m_btnCancel = nullptr;
};
