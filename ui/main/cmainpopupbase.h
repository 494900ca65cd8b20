#pragma once
// Frameless dialog with a title strip, a close button and a content layout,
// for the main window's own small windows.
#include <QDialog>

class QLabel;
class QToolButton;
class QVBoxLayout;

class CMainPopupBase : public QDialog {
  Q_OBJECT
 public:
  explicit CMainPopupBase(QWidget *parent = nullptr);

  void setTitle(const QString &title);
  void setCloseBtnVisible(bool visible);
  QVBoxLayout *contentLayout() const { return m_content; }

 protected slots:
  virtual void slot_Closewindow();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

 private:
  QLabel *m_title = nullptr;
  QToolButton *m_closeBtn = nullptr;
  QVBoxLayout *m_content = nullptr;
  QPoint m_dragOffset;
};
