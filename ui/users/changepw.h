/*
 * Asks for the original password once and the new one twice, and accepts only after the save
 * succeeds. The constructor sets the widget pointers.
 */
#pragma once
// The change of the logged-in operator's password.
#include "ctitledialog.h"

class QLineEdit;
class QToolButton;

class ChangePW : public CTitleDialog {
  Q_OBJECT
 public:
  explicit ChangePW(QWidget *parent = nullptr);

 public slots:
  void onOkClicked();
  void onCancelClicked();

 private:
  QWidget *m_widget = nullptr;
  QLineEdit *m_originPW = nullptr;
  QLineEdit *m_newPW = nullptr;
  QLineEdit *m_newPW2 = nullptr;
  QToolButton *m_OKBtn = nullptr;
  QToolButton *m_CancelBtn = nullptr;
};
