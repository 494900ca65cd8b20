#pragma once
// The PTZ control of the live page: direction pad, lens buttons, speed,
// presets and cruises, the run toggles, and the set-up dialogs. It always
// acts on the channel of the active live window.
//
// Threads: OnCommandResult is called on the main window's dispatch thread
// and hands the reply to the GUI thread (queued, in reply order); all else
// runs on the GUI thread.
#include <QFrame>

#include "modulemessage.h"
#include "ptzpadcodes.h"

class CMySlider;
class CPTZButtons;
class CPtzFuncSetWidgetEx;
class CPtzFunctionSetWidget;
class CPushButton;
class QComboBox;
class QLabel;

class PTZContralWidget : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kPresets = 255;
  static constexpr int kCruises = 64;

  explicit PTZContralWidget(QWidget *parent = nullptr);

  void SetActiveWindow(int window);
  // Dispatch thread: a reply of 252-261 with the request it answers.
  void OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply);
  void EnableControls(bool enable, int manufacturer);
  void RefreshPresetNames(int window, bool request);

  // The control that sends a code (tests press them as the operator does).
  CPushButton *button(PadControl control) const { return m_buttons[int(control)]; }
  CPushButton *configButton() const { return m_btnConfig; }
  QComboBox *presetCombo() const { return m_cmbPreset; }
  QComboBox *cruiseCombo() const { return m_cmbCruise; }
  CMySlider *speedSlider() const { return m_speed; }
  CPtzFuncSetWidgetEx *setupDialog() const { return m_setupEx; }
  CPtzFunctionSetWidget *setupDialogOfCode2() const { return m_setup2; }

 public slots:
  void slot_btnClicked(int code, int state);
  void slot_SpeedValueChange(int value);
  void slot_PointValueChange(int index);
  void slot_CruiseValueChange(int index);
  void slot_btnConfig();

 private:
  void BuildForm();
  QLayout *BuildPadRow();
  QLayout *BuildSettings();
  CPushButton *LensButton(PadControl control, const QString &section);
  CPushButton *Toggle(PadControl control);
  void MakeNumberCombo(QComboBox *combo);
  void ApplyCommandResult(const ModuleMessage &request, const ModuleMessage &reply);
  void ShowRunToggles(const PtzRunToggles &toggles);
  // A 259 or 260 reply: the run toggles follow what the move ended, and a
  // device away is told once per held button.
  void ApplyMoveResult(const ModuleMessage &request, const ModuleMessage &reply);
  // A 261 the camera refused or that did not reach it: a light or wiper
  // toggle of the active channel shows its state again, and the operator
  // is told which of the two it was.
  void TellCommandFailed(const ModuleMessage &request, PtzOutcome outcome);
  // Shows the translation of `textKey` in a prompt, over the set-up dialog
  // when one is open.
  void Tell(const char *textKey);
  void ResetPresetTexts();

  CPTZButtons *m_pad = nullptr;
  CPushButton *m_buttons[kPadControls] = {};
  CPushButton *m_btnConfig = nullptr;
  CMySlider *m_speed = nullptr;
  QLabel *m_speedValue = nullptr;
  QComboBox *m_cmbPreset = nullptr;
  QComboBox *m_cmbCruise = nullptr;
  CPtzFuncSetWidgetEx *m_setupEx = nullptr;
  CPtzFunctionSetWidget *m_setup2 = nullptr;
  PtzMoveReplies m_moves;
};
