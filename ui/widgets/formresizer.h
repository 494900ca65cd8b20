#pragma once
// A frame holding one form window with eight grips on its corners and edge
// midpoints; the right and bottom grips resize it.
#include <QList>
#include <QWidget>

class QFrame;
class QVBoxLayout;
class SizeHandleRect;

class FormResizer : public QWidget {
  Q_OBJECT
 public:
  explicit FormResizer(QWidget *parent = nullptr);

  void setFormWindow(QWidget *widget);
  QWidget *formWindow() const { return m_formWindow; }
  void setState(int state);
  // Places the grips on the frame's rectangle.
  void updateGeometry();
  const QList<SizeHandleRect *> &handles() const { return m_handles; }

 signals:
  void formWindowSizeChanged(const QRect &before, const QRect &after);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  QFrame *m_frame = nullptr;
  QVBoxLayout *m_frameLayout = nullptr;
  QList<SizeHandleRect *> m_handles;
  QWidget *m_formWindow = nullptr;
};
