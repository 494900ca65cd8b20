#pragma once
// A horizontal slider between a minus and a plus button; reports the value
// as the user changes it (setValue stays silent).
#include <QWidget>

class QHBoxLayout;
class QSlider;
class QToolButton;

class CMySlider : public QWidget {
  Q_OBJECT
 public:
  explicit CMySlider(QWidget *parent = nullptr);

  int value() const;
  void setRange(int minimum, int maximum);
  void setBtnVisible(bool visible);

 signals:
  void valueChanged(int value);

 public slots:
  void setValue(int value);
  void slot_actionTriggered(int action);
  void on_m_btnPlus_clicked();
  void on_m_btnSub_clicked();

 private:
  QHBoxLayout *horizontalLayout = nullptr;
  QToolButton *m_btnSub = nullptr;
  QSlider *m_hSlider = nullptr;
  QToolButton *m_btnPlus = nullptr;
};
