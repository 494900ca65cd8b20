#pragma once
// What both PTZ set-up dialogs share: the frameless dialog above the live
// page, the window, device and channel it serves, the line-scan and pattern
// buttons, and the check that its window still shows that channel before a
// preset or cruise request goes out.
#include "ctitledialog.h"
#include "ptzsetuprequests.h"

class CEladticTitle;
class CPictureButton;
class QGridLayout;
class QLabel;
class QTableWidget;
class QWidget;

class CPtzSetupDialogBase : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CPtzSetupDialogBase(QWidget *parent);

  const PtzSetupTarget &target() const { return m_target; }
  // False (and the preset and cruise controls disabled) when the window no
  // longer shows the channel the dialog was opened for.
  bool CheckTarget();

 signals:
  void sig_btnClicked(int code, int value);

 public slots:
  void slot_OnbtnSetLeft();
  void slot_OnBtnSetRight();
  void slot_OnBtnStartSet();
  void slot_OnBtnStopSet();

 protected:
  void showEvent(QShowEvent *event) override;
  void SetTarget(int window, long device, int channel);
  QString Key() const;
  // Posts through the live handle's host; the request gets its id.
  void Post(ModuleMessage *body);
  // The controls that send preset and cruise requests.
  virtual QList<QWidget *> RequestControls() const = 0;

  CPictureButton *OperateButton(const char *name, const char *textKey);
  QLabel *Caption(const char *name, const char *textKey);
  QTableWidget *Table(const char *name, const QStringList &headerKeys);
  CEladticTitle *SectionTitle(QWidget *parent, const char *textKey);

  // The line-scan and pattern buttons.
  QLabel *m_lbScanPattern = nullptr;
  QLabel *m_lbLineScan = nullptr;
  QLabel *m_lbPattern = nullptr;
  CPictureButton *m_btnSetLeft = nullptr;
  CPictureButton *m_btnSetRignt = nullptr;
  CPictureButton *m_btnStartSet = nullptr;
  CPictureButton *m_btnStopSet = nullptr;

  PtzSetupTarget m_target;
};

QString PtzTr(const char *key);
