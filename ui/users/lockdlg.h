#pragma once
// The lock screen: keeps the program blocked until the logged-in operator
// types the password again. No close button, no Cancel, no Escape.
#include "ctitledialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

class LockDlg : public CTitleDialog {
  Q_OBJECT
 public:
  explicit LockDlg(QWidget *parent = nullptr);

 public slots:
  void onOkClicked();
  void onCancelClicked();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  // A close request (window manager, Alt+F4) is refused like Escape.
  void closeEvent(QCloseEvent *event) override;

 private:
  QWidget *m_widget = nullptr;
  QLabel *Text_Tips = nullptr;
  QLineEdit *Edit_Input = nullptr;
  QToolButton *m_OKBtn = nullptr;
  QToolButton *m_CancelBtn = nullptr;
  bool m_unlocked = false;
};
