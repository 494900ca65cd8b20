#pragma once
// Text-only wait dialog, shown while the program waits for the backup
// program to quit.
#include "ctitledialog.h"

class QLabel;

class CMessageDialog : public CTitleDialog {
  Q_OBJECT
 public:
  explicit CMessageDialog(QWidget *parent = nullptr);
  void setText(const QString &text);

 private:
  QLabel *m_labelText = nullptr;
};
