#pragma once
// What both PTZ set-up dialogs share: the frameless dialog above the live
// page, the window, device and channel it serves, the line-scan and pattern
// buttons, the preset and cruise inputs and buttons with the requests they
// have in common, and the check that its window still shows that channel
// before a preset or cruise request goes out.
#include "ctitledialog.h"
#include "ptzsetuprequests.h"

class CEladticTitle;
class CPictureButton;
class QLineEdit;
class QSpinBox;
class QGridLayout;
class QLabel;
class QTableWidget;
class QWidget;

class CPtzSetupDialogBase : public CTitleDialog {
  Q_OBJECT
 public:
  static constexpr int kMaxPresetNo = 255;  // a cached point keeps the number in one byte
  static constexpr int kCruiseCount = 8;

  explicit CPtzSetupDialogBase(QWidget *parent);

  const PtzSetupTarget &target() const { return m_target; }
  // False (and the preset and cruise controls disabled) when the window no
  // longer shows the channel the dialog was opened for.
  bool CheckTarget();

  // The controls both dialogs have (tests fill them as the operator does).
  QSpinBox *m_spinPoint = nullptr;
  QLineEdit *m_editName = nullptr;
  QSpinBox *m_spinTrace = nullptr;
  QTableWidget *m_tableTrace = nullptr;
  CPictureButton *m_btnAddPoint = nullptr;
  CPictureButton *m_btnDelPoint = nullptr;
  CPictureButton *m_btnAddPoint_2 = nullptr;
  CPictureButton *m_btnDelPoint_2 = nullptr;
  CPictureButton *m_btnClear = nullptr;

 signals:
  void sig_btnClicked(int code, int value);

 public slots:
  void slot_OnbtnSetLeft();
  void slot_OnBtnSetRight();
  void slot_OnBtnStartSet();
  void slot_OnBtnStopSet();
  void slot_OnBtnDelpoint();
  void slot_OnBtnClearTrace();

 protected:
  void showEvent(QShowEvent *event) override;
  void SetTarget(int window, long device, int channel);
  QString Key() const;
  // Lays every container out for the controls that show now, before the
  // dialog takes its size (also while it is hidden).
  void LayOutAgain();
  // Posts through the live handle's host; the request gets its id.
  void Post(ModuleMessage *body);
  // The controls that send preset and cruise requests.
  QList<QWidget *> RequestControls() const;
  // The cruise Delete takes a chosen point: without one it is greyed, as it
  // is while the window no longer shows the channel.
  void EnableCruiseDelete(bool pointChosen);
  // The row highlighted in `table`, or -1.
  static int HighlightedRow(const QTableWidget *table);
  // Request 253 or 254 for the preset and name of the inputs.
  void PostPresetRequest(int code, int speed, int stay);
  // A successful reply to a request of this dialog's window, device and
  // channel (and, for 256-258, of the cruise shown).
  bool AcceptsReply(const ModuleMessage *request, const ModuleMessage *reply) const;
  // A change of this dialog's channel that was not made is told to the
  // operator, once, while the dialog is open: why, by the reply's result;
  // true when the reply was one.
  bool TellRefusal(const ModuleMessage *request, const ModuleMessage *reply);
  // Shows the translation of `textKey` in a prompt box above the dialog.
  void Tell(const char *textKey);
  // A request of this dialog's window, device and channel (and, for
  // 256-258, of the cruise shown), whether or not its reply succeeded.
  bool RequestIsMine(const ModuleMessage *request) const;

  CPictureButton *OperateButton(const char *name, const char *textKey);
  QSpinBox *Spin(const char *name, int maximum);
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
  // False once the window was found to show another channel.
  bool m_targetShown = true;
};

QString PtzTr(const char *key);
// Tells the operator, in the prompt over `parent`, that the camera did not
// do what was asked.
void TellPtzRefusal(QWidget *parent, const char *textKey);
