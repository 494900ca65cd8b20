#pragma once
// The PTZ set-up dialog for devices of manufacturer code 2: presets with
// stay time and speed listed from the cache, and tours built from those
// presets, in two sections of which one is open at a time.
//
// Threads: GUI only; the PTZ pad hands it the replies there.
#include "cptzsetupdialogbase.h"

class CEladticTitle;
class QComboBox;
class QLineEdit;
class QSpinBox;
struct PTZ_POINT;

class CPtzFunctionSetWidget : public CPtzSetupDialogBase {
  Q_OBJECT
 public:
  explicit CPtzFunctionSetWidget(QWidget *parent = nullptr);

  void SetChannelInfo(int window, long device, int channel);
  void OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply);

  bool presetSectionOpen() const;
  // The inputs of this dialog (tests fill them as the operator does).
  QSpinBox *m_spinSpeed = nullptr;
  QSpinBox *m_spinTime = nullptr;
  QTableWidget *m_tablePoint = nullptr;
  QComboBox *m_cmbPointNum = nullptr;
  CEladticTitle *m_lbPreset = nullptr;
  CEladticTitle *m_lbTour = nullptr;

 public slots:
  void slot_OnBtnAddpoint();
  void slot_OnBtnAddTracepoint();
  void slot_OnBtnDelTracepoint();
  void slot_OnTraceValueChanged(int tour);
  void slot_OnTablePointListSel(int row, int column);
  void slot_OnBtnPreset();
  void slot_OnBtnTour();

 private:
  void BuildForm();
  QWidget *BuildPresetSection(QWidget *parent);
  QWidget *BuildTourSection(QWidget *parent);
  void OpenSection(bool presets);
  void LoadPresets();
  void UpdatePreset(int number, const QString &name, int stay, int speed);
  void LoadTour();
  void AppendTourRow(const PTZ_POINT &preset);
  void RemoveTourRows(int preset);
  // Delete takes the highlighted tour point: greyed while none is.
  void UpdateTourDelete();
  // The preset inputs show the highlighted preset, however it was reached.
  void ShowHighlightedPreset();

  QWidget *m_widgetPreset = nullptr;
  QWidget *m_widgetTrace = nullptr;
};
