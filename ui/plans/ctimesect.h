#pragma once
// The modal editor of one day's six time sections: start and end per
// section, the days that receive them (the edited day always does) and a
// copy-to-all box. OK checks every section and writes the chosen days of
// the caller's schedule buffer. GUI thread only.
#include "ctitledialog.h"
#include "timesecttable.h"

class CPictureButton;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QTimeEdit;

class CTimeSect : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CTimeSect(QWidget *parent = nullptr);

  // Shows a day's sections (an hour of 24 is shown as 23:59:59).
  void setDaySections(const DaySections &sections);
  // The buffer OK writes to and the edited day.
  void setTable(TimeSectTable *table, int day);

  QTimeEdit *startEdit(int section) const { return m_edBeg[section]; }
  QTimeEdit *endEdit(int section) const { return m_edEnd[section]; }
  QCheckBox *dayBox(int day) const { return m_dayBoxes[day]; }
  QCheckBox *copyAllBox() const { return m_copyall_checkbox; }

 public slots:
  void slot_onBtnOk();
  void slot_onBtnCancel();
  void slot_CheckAll();
  void slot_buttonClicked(QAbstractButton *box);

 private:
  void buildForm();
  void setTexts();

  QLabel *m_lbStart = nullptr;
  QLabel *m_lbStop = nullptr;
  QLabel *m_lbSect[kDaySections] = {};
  QTimeEdit *m_edBeg[kDaySections] = {};
  QTimeEdit *m_edEnd[kDaySections] = {};
  QCheckBox *m_copyall_checkbox = nullptr;
  QCheckBox *m_dayBoxes[kWeekDays] = {};
  CPictureButton *m_btnOK = nullptr;
  CPictureButton *m_btnCancel = nullptr;
  QButtonGroup *m_group = nullptr;
  DaySections m_sections = {};
  int m_day = 0;
  TimeSectTable *m_table = nullptr;
  bool m_selected[kWeekDays] = {};
};
