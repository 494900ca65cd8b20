#pragma once
// The two small group dialogs: CGroupAddDialog asks for a group name (the
// group editor, the live tree's menu); CVideoGroupAddDialog asks for a
// video group, offering the existing ones by name (the live windows' menu).
// Both run modally; exec() gives 1 after OK, and an OK whose name the
// taker refuses leaves the dialog open with the name as typed.
#include <QString>

#include "ctitledialog.h"
#include "groupnames.h"

class CPictureButton;
class QComboBox;
class QLabel;
class QLineEdit;

class CGroupAddDialog : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CGroupAddDialog(QWidget *parent = nullptr);
  // Runs the dialog modally starting from *name (selected, so typing
  // replaces it); true, and *name the name taken, after OK.
  static bool AskName(QWidget *parent, QString *name, const GroupNameTaker &take = {});
  void setNameTaker(const GroupNameTaker &take) { m_take = take; }
  QString name() const { return m_name; }
  QLineEdit *nameEdit() const { return m_edGroupName; }

 public slots:
  void slot_btnOk();
  void slot_btnCancel();

 private:
  QLabel *m_lbGroupName = nullptr;
  QLineEdit *m_edGroupName = nullptr;
  CPictureButton *m_btnOK = nullptr;
  CPictureButton *m_btnCancel = nullptr;
  QString m_name;
  GroupNameTaker m_take;
};

class CVideoGroupAddDialog : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CVideoGroupAddDialog(QWidget *parent = nullptr);
  QString name() const { return m_name; }
  void setNameTaker(const GroupNameTaker &take) { m_take = take; }
  QComboBox *combo() const { return m_cmb; }

 public slots:
  void slot_btnOk();
  void slot_btnCancel();

 private:
  QLabel *m_lbGroupName = nullptr;
  QComboBox *m_cmb = nullptr;
  CPictureButton *m_btnOK = nullptr;
  CPictureButton *m_btnCancel = nullptr;
  QString m_name;
  GroupNameTaker m_take;
};
