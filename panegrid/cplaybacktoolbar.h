#pragma once
// The playback grid's bar: play controls of the active pane over either the
// progress slider of one file or the 24-hour time line.
#include <QColor>
#include <QWidget>
#include <functional>

#include "panegridtypes.h"

class QSlider;
class CVideoPicButton;
class CPictureIcon;
class CLinSliderWidget;
class CPlaybackSliderWidget;

class CPlaybackToolBar : public QWidget {
  Q_OBJECT
 public:
  explicit CPlaybackToolBar(QWidget *parent = nullptr);
  ~CPlaybackToolBar() override;

  void SetToolBtnEnable(bool playing, bool audio);
  void setWndBtnState(Btn_type_EX type, int state);
  void setVoiceValue(int volume);
  void SetProgressValue(int position);
  void SetViewType(int type);
  int ViewType() const { return m_viewType; }
  void GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2, short &s2) const;
  void SetTimerSliderPose(short hour, short minute, short second);
  void SetTimerPeriod(const QRgb *colours);
  // The speed text for tool tips (the grid gives its active pane's).
  void SetSpeedTextSource(std::function<QString()> source) { m_speedText = std::move(source); }
  // The tool tip the bar shows when the cursor enters a watched button.
  QString ToolTipFor(QObject *button) const;

  CVideoPicButton *m_playBtn;
  CVideoPicButton *m_slowBtn;
  CVideoPicButton *m_stopBtn;
  CVideoPicButton *m_quickBtn;
  CVideoPicButton *m_openBtn;
  CVideoPicButton *m_screenshotBtn;
  CVideoPicButton *m_saveBtn;
  CPictureIcon *m_audioBtn;
  QSlider *m_audioSlider;
  CVideoPicButton *m_typeBtn;
  CVideoPicButton *m_btn4;
  CVideoPicButton *m_btn8;
  CLinSliderWidget *m_fileTypeWidget;
  CPlaybackSliderWidget *m_timerTypeWidget;

 signals:
  void playposeChanged(int);
  void voiceChanged(int);
  void wndBtnClicked(Btn_type_EX);
  void sig_TimerSliderMoved();
  void sig_TimerSliderDbClicked();

 public slots:
  void OnWndBtnClicked();
  void slot_onBtnRelease();
  void slot_sliderPresed();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  bool m_progressPressed = false;
  int m_viewType = 0;
  std::function<QString()> m_speedText;
};
