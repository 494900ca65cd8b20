#pragma once
// The version dialog: one line per binary (the program and the outside
// parts beside it) with its version.
#include "ctitledialog.h"

class QLabel;
class QToolButton;

class VersionDlg : public CTitleDialog {
  Q_OBJECT
 public:
  explicit VersionDlg(QWidget *parent = nullptr);
  // Shows the text and runs the dialog modally; its result.
  int showText(const QString &text);

 public slots:
  void onOkClicked();

 private:
  QLabel *m_versionInfo = nullptr;
  QToolButton *m_OKBtn = nullptr;
};

// prefix + "\t1.2.3.4\r\n" for a binary of this build: the running program
// for an empty file name (its own file name replaces the prefix), else the
// named file, which must exist (empty text when it does not).
QString GetFileVersionText(const QString &fileName, const QString &prefix);
