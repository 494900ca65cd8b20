#pragma once
// The live grid's bar: buttons for the active pane, record all / stop all,
// the split choice and paging. It only reports; the grid acts.
#include <QFrame>
#include <QMenu>

#include "panegridtypes.h"

class QAction;
class QActionGroup;
class QSlider;
class QToolButton;
class CPictureIcon;

// The pop-up menu holding a vertical volume slider.
class CVoiceControl : public QMenu {
  Q_OBJECT
 public:
  explicit CVoiceControl(QWidget *parent = nullptr);
  QSlider *Slider() const { return m_slider; }

 private:
  QSlider *m_slider;
};

// The bar's controls; they are children of the bar, the record only points.
struct MonitorToolBarForm {
  CPictureIcon *stopBtn = nullptr;
  CPictureIcon *captureBtn = nullptr;
  CPictureIcon *recordAllBtn = nullptr;
  CPictureIcon *stopAllBtn = nullptr;
  CPictureIcon *audioBtn = nullptr;
  CPictureIcon *volumeBtn = nullptr;
  CVoiceControl *voiceMenu = nullptr;
  QSlider *volumeSlider = nullptr;
  QToolButton *splitBtns[6] = {};
  QToolButton *moreBtn = nullptr;
  QMenu *moreMenu = nullptr;
  QToolButton *prevBtn = nullptr;
  QToolButton *nextBtn = nullptr;
  QActionGroup *splitGroup = nullptr;
  QAction *splitActions[9] = {};
};

class CMonitorToolBar : public QFrame {
  Q_OBJECT
 public:
  explicit CMonitorToolBar(QWidget *parent = nullptr);
  ~CMonitorToolBar() override;

  void SetToolBtnEnable(bool playing, bool audio);
  const MonitorToolBarForm &Form() const { return *m_ui; }
  QToolButton *CheckedSplitButton() const { return m_checkedBtn; }
  // True while the bar is too narrow for the buttons' texts and shows
  // pictures only (the texts become tool tips).
  bool IsCompact() const { return m_compact; }

 signals:
  void changePageNum(int);
  void stopPlay();
  void capture();
  void record(bool);
  void wndBtnClicked(Btn_type_EX);
  void voiceChanged(int);

 public slots:
  void SetShowWndNo(int n);
  void onFrameButtonClick(QAction *action);
  void OnWndBtnClicked();
  void setWndBtnState(Btn_type_EX type, int state);
  void setVoiceValue(int v);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void SetCompact(bool compact);

  MonitorToolBarForm *m_ui;
  QToolButton *m_checkedBtn = nullptr;
  bool m_compact = false;
  int m_fullWidth = 0;  // width the bar needs with texts, measured while texts show
};
