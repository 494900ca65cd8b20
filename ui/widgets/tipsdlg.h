#pragma once
// The modal message box: an icon, a word-wrapped text, OK and an optional
// Cancel. Every error and yes/no question of the system goes through it.
// A text that names a file or folder widens the box so that no line breaks
// inside a name.
#include <QList>
#include <QPair>
#include <QString>

#include "ctitledialog.h"

class QLabel;
class QToolButton;
class QWidget;

class TipsDlg : public CTitleDialog {
  Q_OBJECT
 public:
  explicit TipsDlg(QWidget *parent = nullptr);

  // Fills the box and runs it modally: 1 when the user confirmed with OK,
  // 0 otherwise. Icon types 0, 1 and 2 show the warning picture.
  int ShowTips(const QString &text, const QString &title, bool hideCancel, int iconType);

  // Fills the box without running it (ShowTips does this first; the widget
  // gallery shows a filled box this way).
  void fillTips(const QString &text, const QString &title, bool hideCancel, int iconType);

  // Test seam for page tests. While a seam is installed, ShowTips shows
  // nothing and does not block: it appends (title, text) to `shown` and
  // returns `answer`. Install with setTestSeam(&seam), remove with
  // setTestSeam(nullptr); the seam must outlive its installation.
  struct TestSeam {
    int answer = 1;
    QList<QPair<QString, QString>> shown;  // (title, text) in call order
  };
  static void setTestSeam(TestSeam *seam);

 public slots:
  void onOkClicked();
  void onCancelClicked();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  // Sets the form's places, the text's place `grown` larger than the form's.
  void placeForm(QSize grown);
  // Shows `text`, the box sized so that its paths read whole.
  void fitText(const QString &text);

  QWidget *m_widget = nullptr;
  QWidget *m_buttons = nullptr;
  QLabel *m_lbPic = nullptr;
  QLabel *m_Tips = nullptr;
  QToolButton *m_OKBtn = nullptr;
  QToolButton *m_CancelBtn = nullptr;
};
