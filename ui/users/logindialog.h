#pragma once
// The frameless login dialog run by the program start.
#include <QDialog>
#include <QPoint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QToolButton;

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoginDialog(QWidget *parent = nullptr);

  // 1 when an operator was accepted, 0 when the dialog was cancelled or the
  // login was abandoned.
  int Exec();

  // The client is ending (an end signal): the check under way accepts no one,
  // even when the box it shows is what the signal closed, and the dialog
  // closes and is not shown again.
  void Abandon();

 private slots:
  void onOkClicked();
  void onCancelClicked();
  void onSaveClicked(bool checked);
  void onAutologinClicked(bool checked);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  bool check();
  QString settingsPath() const;

  QLabel *m_lbTitle = nullptr;
  QComboBox *m_usrCombo = nullptr;
  QLineEdit *m_PswEdit = nullptr;
  QToolButton *m_OKBtn = nullptr;
  QToolButton *m_CancelBtn = nullptr;
  QCheckBox *m_SaveBtn = nullptr;  // remember the password
  QCheckBox *m_Autobtn = nullptr;  // log in automatically
  QString m_userDir;
  bool m_abandoned = false;
  // Moving the frameless window by its top band.
  bool m_dragging = false;
  QPoint m_pressWindowPos;
  QPoint m_pressGlobalPos;
};
