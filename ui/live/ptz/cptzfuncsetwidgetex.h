#pragma once
// The PTZ set-up dialog for devices whose manufacturer code is not 2: line
// scan and pattern, set and delete a preset, and the points of cruises 1-8
// (listed for manufacturers 4 and 6 only).
//
// Threads: GUI only; the PTZ pad hands it the replies there.
#include "cptzsetupdialogbase.h"

class CEladticTitle;
class QLineEdit;
class QSpinBox;

class CPtzFuncSetWidgetEx : public CPtzSetupDialogBase {
  Q_OBJECT
 public:
  explicit CPtzFuncSetWidgetEx(QWidget *parent = nullptr);

  void SetChannelInfo(int window, long device, int channel);
  void OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply);

  int manufacturer() const { return m_manufacturer; }
  int selectedPoint() const { return m_selectedPoint; }
  // The cruise inputs of this dialog (tests fill them as the operator does).
  QSpinBox *m_spinPoint2 = nullptr;
  QLineEdit *m_editName_2 = nullptr;
  QLineEdit *m_editSpeed = nullptr;

 public slots:
  void slot_OnBtnAddpoint();
  void slot_OnBtnAddTracepoint();
  void slot_OnBtnDelTracepoint();
  void slot_OnListSelected(int row, int column);
  void slot_OnTraceValueChanged(int cruise);

 private:
  void BuildForm();
  void LoadPoints();
  void ResetInputs();
  void ResetCruiseInputs();
  // Highlights the row of point `index` (none listed: no row), the one a
  // delete removes.
  void SelectPoint(int index);
  // Highlights list row `row` (none there: no row) and shows it.
  void ShowRow(int row);
  // The inputs show the highlighted point, the one a delete removes, so
  // that the operator reads what goes; with no point listed they start
  // again and Delete is greyed.
  void ShowHighlightedRow();
  int RowOfPoint(int index) const;
  void AppendPoint(int preset, int stay, int speed, int index);
  bool ShowsCruiseDetails() const { return m_manufacturer == 4 || m_manufacturer == 6; }

  CEladticTitle *m_lbPreset = nullptr;
  CEladticTitle *m_lbTour = nullptr;
  QWidget *m_widgetPreset = nullptr;
  QWidget *m_widgetTrace = nullptr;
  QLabel *m_lbTime = nullptr;
  QLabel *m_lbSpeed = nullptr;

  int m_manufacturer = 0;
  int m_selectedPoint = 0;
  // The id of the cruise read this opening sent, until its reply came.
  int m_openingRead = 0;
};
