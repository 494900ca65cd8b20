#pragma once
// The frameless dialog that the system's pop-ups derive from: a title strip
// with a close button above a framed content area, dragged by its top band.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QToolButton>

#include "cdragband.h"

class QVBoxLayout;

class CTitleDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CTitleDialog(QWidget *parent = nullptr);

  void setTitle(const QString &text);
  void setCloseBtnVisible(bool visible);

  // The standard style of a dialog's OK and Cancel tool buttons, its
  // pictures taken from the skin's resources folder.
  static QString dialogButtonStyle();

 public slots:
  // Hides the dialog; a modal exec() then returns 0.
  virtual void slot_Closewindow();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  CDragBand m_drag;
  QFrame m_titleBar;
  QLabel m_titleLabel;
  QToolButton m_closeBtn;
  QVBoxLayout *m_mainLayout = nullptr;

 protected:
  // Subclasses add the top widget of their form here.
  QVBoxLayout *m_contentLayout = nullptr;
};
