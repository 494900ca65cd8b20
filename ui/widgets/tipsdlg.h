#pragma once
// The modal message box: a text, a warning or information icon, OK and an
// optional Cancel.
#include <QDialog>

class QLabel;
class QPushButton;

class TipsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TipsDlg(QWidget *parent = nullptr);

  // Runs the box modally; returns 1 for OK. Icon kind 0 is the warning
  // picture, anything else the information picture.
  int ShowTips(const QString &text, const QString &title, bool hideCancel, int iconKind);

 private:
  QLabel *m_icon = nullptr;
  QLabel *m_text = nullptr;
  QPushButton *m_okBtn = nullptr;
  QPushButton *m_cancelBtn = nullptr;
};
