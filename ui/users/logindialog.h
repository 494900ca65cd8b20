#pragma once
// The frameless login dialog run by the program start.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoginDialog(QWidget *parent = nullptr);

  // 1 when an operator was accepted, 0 when the dialog was cancelled.
  int Exec();

 private slots:
  void onOkClicked();
  void onCancelClicked();
  void onSaveClicked(bool checked);
  void onAutologinClicked(bool checked);

 private:
  bool check();
  QString settingsPath() const;

  QLabel *m_lbTitle = nullptr;
  QComboBox *m_usrCombo = nullptr;
  QLineEdit *m_PswEdit = nullptr;
  QPushButton *m_OKBtn = nullptr;
  QPushButton *m_CancelBtn = nullptr;
  QCheckBox *m_SaveBtn = nullptr;  // remember the password
  QCheckBox *m_Autobtn = nullptr;  // log in automatically
  QString m_userDir;
};
