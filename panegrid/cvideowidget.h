/*
 * Declares the common pane and its three kinds. The base class owns the layout, the titles and the
 * links to the grid; the kinds extend it by overriding the virtual slots and adding to the title
 * layout. Public calls reach those slots through signals, not directly.
 */
#pragma once
// A pane of the grid: a thin title bar over the video surface. The three
// kinds (live, alarm, playback) add their own button or speed text.
#include <QFrame>
#include <QPoint>

#include "panegridtypes.h"

class QLabel;
class QHBoxLayout;
class QMyLabel;
class QSubWidget;
class CVideoPicButton;
class CPictureIcon;

class CVideoWidget : public QFrame {
  Q_OBJECT
 public:
  CVideoWidget(QWidget *parent, int index);
  ~CVideoWidget() override;

  virtual void SetActive(bool active);
  // Virtual, so the grid can ask a pane of whatever kind for its speed text.
  virtual QString GetSpeedInfo();

  // Does its work in slot_wndMesInfo; on a queued delivery the title has not changed yet when this
  // returns.
  void SendMessageInfo(WndMessage_type type, int value, const QString &text);
  void SetBtnState(Btn_type_EX type, bool on);
  void Reset();
  void SetMouseMode(int mode);
  void SetCursorCode(int code);

  int Index() const { return m_index; }
  bool IsActive() const { return m_active; }
  QSubWidget *Surface() const { return m_surface; }
  QMyLabel *RenderLabel() const;
  QString TitleText() const;
  QWidget *TitleBar() const { return m_titleBar; }

 signals:
  // The first number in the signals to the grid is the pane's index.
  void sig_activWnd(int);
  void sig_OnMouseRightBtnClick(int);
  void sig_OnBtnClick(int, Btn_type_EX);
  void sig_dbWndclick(int, int);
  void sig_setBtnCheck(Btn_type_EX, bool);
  void sig_resetWnd();
  void sig_wndMesInfo(WndMessage_type, int, QString);
  void sig_sendPtzCommand(int, int, int);
  void sig_RectanglePoint(int, QPoint, QPoint);

 public slots:
  // The base constructor connects these three slots, and the connection runs the override. A
  // derived class must not connect them again, or each message would be handled twice.
  virtual void slot_setBtnCheck(Btn_type_EX type, bool on);
  virtual void slot_resetWnd();
  // An override has to pass title and text messages on to the base, or they are not shown.
  virtual void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);

 protected slots:
  void slot_onMousePress(QSubWidget *surface);
  void slot_sendPtzCommand(int code, int type);
  void slot_OnMouseRightClick();
  void slot_dbVideoWidget(int index, int flag);
  void slot_SendClose();

 protected:
  // Lets derived classes place their own widgets in the title bar.
  QHBoxLayout *titleLayout() const { return m_titleLayout; }

  int m_index;
  bool m_active = false;
  QString m_speedText;
  // The halves are kept apart so that one can change without the other being sent again.
  QString m_title1;
  QString m_title2;
  QString m_title;

 private:
  QWidget *m_titleBar;
  QHBoxLayout *m_titleLayout;
  QLabel *m_titleLabel;
  QSubWidget *m_surface;
};

class CMonitorWidget : public CVideoWidget {
  Q_OBJECT
 public:
  CMonitorWidget(QWidget *parent, int index);
};

class CAlarmWidget : public CVideoWidget {
  Q_OBJECT
 public:
  CAlarmWidget(QWidget *parent, int index);
  CVideoPicButton *StopButton() const { return m_stopBtn; }

 private slots:
  void slot_onStopClick();

 private:
  CVideoPicButton *m_stopBtn;
};

class CPlaybackWidget : public CVideoWidget {
  Q_OBJECT
 public:
  CPlaybackWidget(QWidget *parent, int index);
  CPictureIcon *ConfigButton() const { return m_configBtn; }
  // Text of a player speed (1024 = normal); empty for unknown values.
  static QString SpeedText(int speed);

 public slots:
  // Replaces the base handling for this kind through the connection already made.
  void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2) override;

 signals:
  void sig_sliderMoved(int);

 private slots:
  void slot_configClicked();

 private:
  CPictureIcon *m_configBtn;
};
