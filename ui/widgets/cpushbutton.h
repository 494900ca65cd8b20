#pragma once
// A press-and-hold button reporting press (id, 0) and release (id, 1), or
// in toggle mode the check state a click leaves.
#include <QToolButton>

class CPushButton : public QToolButton {
  Q_OBJECT
 public:
  explicit CPushButton(QWidget *parent = nullptr);

  void setId(int id);
  int id() const { return m_id; }
  void setToggleMode(bool toggle) { m_toggleMode = toggle; }
  // Checks or unchecks through sig_btnChecked.
  void emitChecked(bool checked);

 signals:
  void sig_btnClick(int id, int value);
  void sig_btnChecked(bool checked);

 public slots:
  void setChecked(bool checked);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool m_clickSignals = false;
  int m_id = 0;
  bool m_toggleMode = false;
};
