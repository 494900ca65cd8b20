#pragma once
// A button drawn entirely from skin pictures, one per visual state, with an
// optional text colour per state. The skin loader fills it.
#include <QPixmap>
#include <QStringList>
#include <QToolButton>

#include "cskinbutton.h"

class CPictureButton : public QToolButton, public CSkinButtonTarget {
  Q_OBJECT
 public:
  // Visual states, also the index into the picture list.
  enum State {
    Normal = 0,
    Hover,
    Pressed,
    Disabled,
    CheckNormal,
    CheckHover,
    CheckPressed,
    CheckDisabled
  };

  explicit CPictureButton(QWidget *parent = nullptr);

  bool isCheckable() const override { return QToolButton::isCheckable(); }
  void setPictures(const QStringList &pictures) override;
  void setTextColors(const QStringList &colours) override;
  void setFixedSkinSize(int width, int height) override { setFixedSize(width, height); }

  // Shows state s; a state without a picture in the list is ignored.
  void setState(int state);
  void setBtnEnabled(bool enabled);

 public slots:
  void on_clicked(bool checked);

 protected:
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  // The picture of the current flags, as a resize shows it.
  void showCurrentState();
  bool isOnNow() const { return m_checkable && isChecked(); }

  QStringList m_pictures;
  QPixmap m_picture;  // of the state shown
  QStringList m_textColors;
  bool m_hovered = false;
  bool m_pressed = false;
  bool m_checkable = false;
  bool m_hasTextColors = false;
};
