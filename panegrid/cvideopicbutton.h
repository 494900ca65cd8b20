#pragma once
// A tool button painted from skin pictures, one per visual state:
// 0 normal, 1 hover, 2 pressed, 3 disabled, 4-7 the same while checked.
#include <QPixmap>
#include <QStringList>
#include <QToolButton>

class CVideoPicButton : public QToolButton {
  Q_OBJECT
 public:
  explicit CVideoPicButton(QWidget *parent = nullptr);

  void setSkin(const QString &group, bool background, const QString &settingsFile);
  void setPictures(const QStringList &pictures);
  void setTextColors(const QStringList &colours);
  void setState(int state);
  void setBtnEnabled(bool enabled);

  int shownState() const { return m_shownState; }
  QStringList pictures() const { return m_pictures; }

 public slots:
  void on_clicked(bool checked);

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  bool isCheckedNow() const { return m_checkable && isChecked(); }

  QStringList m_pictures;
  QPixmap m_picture;  // of the state shown, when not a border image
  QStringList m_textColors;
  QString m_buttonsFolder;
  bool m_pressed = false;
  bool m_hover = false;
  bool m_checkable = false;
  bool m_hasColors = false;
  bool m_background = false;
  int m_shownState = -1;
};
