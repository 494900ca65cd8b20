#pragma once
// A title button of the tool box; its page is shown while it is checked.
// A press only asks the box to make it current: it never checks itself.
#include <QPixmap>
#include <QRgb>
#include <QToolButton>

class CToolBoxItem : public QToolButton {
  Q_OBJECT
 public:
  CToolBoxItem(const QString &title, QWidget *page, int type);

  void setWidget(QWidget *page);
  QWidget *widget() const { return m_page; }
  // Shows or hides the page, bold font while checked.
  void setChecked(bool checked);

 signals:
  void pressed(QWidget *item);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QWidget *m_page = nullptr;
  int m_type = 0;
  int m_textIndent = 10;
  QString m_title;
  bool m_hovered = false;
  QRgb m_textColor = 0;
  QRgb m_checkedTextColor = 0;
  // The title picture of each state: normal, hover, checked, disabled.
  QPixmap m_bands[4];
};
