#pragma once
// The title of an accordion section: shows the open state with an arrow
// (text mode) or with a skin picture, and toggles on a left click.
#include <QLabel>

class CEladticTitle : public QLabel {
  Q_OBJECT
 public:
  explicit CEladticTitle(QWidget *parent = nullptr);
  CEladticTitle(const QString &text, bool textMode);

  // Switches to text mode and fits the title to its bold text and the arrow
  // after it.
  void setTitleText(const QString &text);
  bool isChecked() const { return m_checked; }
  bool isTextMode() const { return m_textMode; }
  void setClickable(bool clickable) { m_clickable = clickable; }
  bool isClickable() const { return m_clickable; }

 signals:
  void clicked();
  void checked(bool on);

 public slots:
  void setChecked(bool on);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void fitToText();

  bool m_checked = false;
  bool m_textMode = true;
  bool m_clickable = true;
  bool m_fitted = false;  // set by setTitleText: the width follows the text
  QLabel m_textLabel;
};
