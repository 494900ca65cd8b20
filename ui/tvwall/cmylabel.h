#pragma once
// One screen cell of a TV-wall monitor: grey border, green while it holds
// the focus (tour mode picks a decoder output by it).
#include <QLabel>

class CMyLabel : public QLabel {
  Q_OBJECT
 public:
  explicit CMyLabel(QWidget *parent = nullptr);

  int index() const { return m_index; }
  void setIndex(int index) { m_index = index; }
  // 0 (no focus) also restores the grey border.
  void setCellFocusPolicy(int policy);

  QSize sizeHint() const override { return QSize(30, 30); }
  QSize minimumSizeHint() const override { return QSize(30, 30); }

 protected:
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

 private:
  int m_index = 0;
};
