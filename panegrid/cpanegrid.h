#pragma once
// CPanegrid: the exported grid of video panes. A fixed set of panes is shown
// a page at a time in a split layout, with a tool bar for the active pane
// (live grid), none (alarm grid) or the playback bar and time line.
// GUI thread only; video reaches a pane through its render widget
// (GetHWND), whose frame sink (cframesink.h) a renderer may feed from any thread.
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include "cframesink.h"
#include "panegrid_export.h"
#include "panegridtypes.h"

class CVideoWidget;
class CMonitorToolBar;
class CPlaybackToolBar;

class PANEGRID_EXPORT CPanegrid : public QWidget {
  Q_OBJECT
 public:
  explicit CPanegrid(QWidget *parent = nullptr, _WND_TYPE type = WND_TYPE_MONITOR, int count = 64);
  ~CPanegrid() override;

  int GetCurrentWnd() const;
  void GetShowMode(__WND_SHOW_MODE &mode) const;
  // The render widget of a pane (a QWidget, also a QObject at the same address);
  // its native window is QWidget::winId(), its frame sink FrameSinkOf(). Null outside the grid.
  void *GetHWND(int wnd) const;
  void GetWindowRect(int wnd, int &w, int &h) const;
  void SetShowWndNo(int n);
  void OnNextPage();
  void OnPreviePage();
  void SetActiveWnd(int wnd);
  void ResetWnd(int wnd);
  void SetTitle(int wnd, QString text);
  void SetMessage(int wnd, QString text);
  void SetSpeedInfo(int wnd, int speed);
  QString GetSpeedInfo();
  void SetFunctionParam(int wnd, int mode);
  void SetWndBtnState(int wnd, Btn_type_EX type, int state);
  // The live bar's record button: pressed while any pane records.
  void SetRecordAllState(bool recording);
  void SetToolBtnEnable(bool enable, bool audioEnable);
  void SetVoiceValue(int wnd, int volume);
  void SetProgressValue(int wnd, int value);
  void ChangePlaybackViewType(PlaybackViewType t);
  void GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2, short &s2);
  void SetTimerSliderPose(short &h, short &m, short &s);
  void SetTimerPeriod(unsigned int *colours);
  static void SetLanguageFile(QString path);

  // The pane's frame sink (the render widget of GetHWND seen as its sink); null outside the grid.
  IFrameSink *GetFrameSink(int wnd) const;
  // Pictures the pane's render widget has been handed so far.
  unsigned FramesShown(int wnd) const;

  // Read-only views of the layout state.
  int GetTotalPages() const;
  int GetWndsPerPage() const { return m_wndsPerPage; }
  int GetCurrentPage() const { return m_page; }
  QRect GetArea() const { return m_area; }
  int GetWndCount() const { return m_count; }

  // Rectangle of slot p of a page of n panes in the area; empty for a split below 1.
  static QRect CalcPageRect(int p, int n, const QRect &area);

 signals:
  void sig_wndNumberChanged(int nNum);
  void sig_activeWnd(int);
  void sig_OnRightMouseClick(int);
  void sig_OnWndBtnClick(int nWndIndex, Btn_type_EX btnType);
  void sig_SliderMoved(int nWndIndex, int nValue);
  void sig_SendPtzCommand(int nWndIndex, int nCommand, int nType);
  void sig_RectanglePoint(int, QPoint, QPoint);
  void sig_SelectRegion(int, QPoint, QPoint);
  void sig_DbClickWnd(int);
  void sig_VoiceChanged(int, int);
  void sig_TimerSliderdbClicked(int);
  void sig_TimerSliderReleased(int);
  void sig_ChangeWnd(int nSrcWnd, int nDisWnd);
  void sig_sendMouseMsg(int, int, QPoint);
  void sig_OnDbWndClick(int);
  void sig_ChangeViewType(int nViewType);

 public slots:
  void slot_changePageNo(int n);

 private slots:
  void slot_setActiveWnd(int wnd);
  void slot_OnRightMouseClick(int wnd);
  void slot_OnWndBtnClicked(int wnd, Btn_type_EX type);
  void slot_OnWndBtnClicked(Btn_type_EX type);
  void slot_dbWndClick(int wnd, int flag);
  void slot_SliderMoved(int value);
  void slot_VoiceChanged(int value);
  void slot_TimerSliderMoved();
  void slot_TimerSliderDbClick();
  void slot_MouseBtnRelease();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  // The gaps between panes and the strips uneven splits leave are the panes'
  // own dark fill, not the style's window colour.
  void paintEvent(QPaintEvent *event) override;

 private:
  void refreshFrameSizes();
  CVideoWidget *GetVideoWidget(int wnd) const;
  void updatePages();
  void hideCurrentPage();
  int PointAtTheWind(const QPoint &gridPos) const;
  void SetWndRecord(int wnd, bool on);
  void SetWndAudio(int wnd, bool on);
  void SetWndPlay(int wnd, bool on);

  int m_count;
  QList<CVideoWidget *> m_panes;
  int m_wndsPerPage = 0;
  int m_page = 0;
  __WND_SHOW_MODE m_showMode = WND_SHOW_GRID;
  int m_activeWnd = -1;
  _WND_TYPE m_type;
  CMonitorToolBar *m_monitorBar = nullptr;
  CPlaybackToolBar *m_playbackBar = nullptr;
  QRect m_area;
  QMap<int, int> m_dragAllowed;
  bool m_dragging = false;
  int m_dragSource = -1;
};
