#pragma once
// The video area of the live page: one grid of 75 live panes, and what the
// operator does on them (bar buttons, the window menu, mouse PTZ, region
// zoom, dragging one pane onto another, double click) turned into calls of
// the live-video handle and module-bus bodies. It also shows what the
// engine reports (pane texts, titles, button states) and runs the reconnect
// timer that reopens windows whose device came back.
//
// Duties are split over cdisplaywidget_*.cpp: buttons and sound (this
// file's .cpp), mouse (menu, PTZ, zoom, swap, double click), reconnect.
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "deviceinfo.h"
#include "groupnames.h"
#include "panegridtypes.h"

class CAppContext;
class CClock;
class CPanegrid;
class CPlayWndInfo;
class QAction;
class QGridLayout;
class QMenu;
struct ModuleMessage;

class CDisplayWidget : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWndCount = 75;
  static constexpr int kReconnectPeriodMs = 1000;
  // Ticks of a window whose device is away before its text is shown again.
  static constexpr int kConnectingTicks = 10;

  explicit CDisplayWidget(QWidget *parent, CClock *clock = nullptr);
  ~CDisplayWidget() override;

  // Operations of the main window.
  void setPageNum(int n);
  void refreshWndStatus(CPlayWndInfo *record = nullptr);
  // The bar's record button shows whether any live window records; run
  // whenever a recording starts or stops.
  void ShowRecordingState();
  void SetVoiceValue(int volume);
  // The snapshot file name of a window; empty when none can be made.
  QString captureFileName(int window, int *pictureFormat);

  CPanegrid *Grid() const { return m_grid; }
  // Builds the window menu of the active window (null when it gets none);
  // slot_OnRBtnWnd runs it at the cursor.
  QMenu *BuildWindowMenu(int window);
  // Runs the video-group dialog (CVideoGroupAddDialog unless replaced)
  // until a name is taken; false when it was not accepted.
  using AskGroupName = GroupNameAsker;
  void SetGroupNameDialog(AskGroupName ask) { m_askGroupName = std::move(ask); }
  // The tick counter of a window (tests).
  int TickCount(int window) const;
  bool IsReconnectTimerActive() const { return m_timer.isActive(); }

 signals:
  void sig_addVideoGroup(Video_Channel channel);

 public slots:
  void slot_setActiveWnd(int window);
  void slot_resetWnd(int window);
  void slot_startReconnectTimer();
  void slot_SetWndBtnState(int window, Btn_type_EX button, int state);
  void slot_SetMessage(int window, int grid, QString text);
  void slot_SetWindTitle(int window, int grid, QString text);

  void slot_OnWndBtnClicked(int window, Btn_type_EX button);
  void slot_OnRBtnWnd(int window);
  void slot_OnMenuTriggered(QAction *action);
  void slot_OnPTZSend(int window, int command, int stop);
  void slot_RectanglePoint(int window, QPoint p1, QPoint p2);
  void slot_RealRange(int window, QPoint p1, QPoint p2);
  void slot_DbClickWnd(int window);
  void slot_ExchangeDisplay(int from, int to);
  void onWndNumberChanged(int n);
  void slot_TimerOut();

 private:
  void ToggleSound(int window);
  void StopWindow(int window, bool resetMouseMode);
  void SetMouseMode(int window, int mode);
  void UndoZoom(int window);
  void SaveAsVideoGroup();
  void ShowRecordResult(int result);
  void ShowTip(const QString &textKey, const QString &titleKey);
  // The prompt that names the manual-record folder after the text of `key`.
  void ShowRecordFolderTip(const char *key);
  bool IsLive(const CPlayWndInfo *record) const;
  // Fills the fields notices 170 and 171 share; false when the window is
  // not live.
  bool FillRegionBody(int window, int code, ModuleMessage *body);
  // Bodies go where the live-video handle posts (the main window's post).
  void Post(ModuleMessage *body);
  void FreshRtMonitor(int window);
  QString Text(const char *key) const;
  void ReadShowMode();
  uint32_t WidgetToken(int window) const;
  uint32_t HandleToken(int window) const;

  CAppContext *m_context;
  CClock *m_clock;
  QGridLayout *m_layout = nullptr;
  CPanegrid *m_grid = nullptr;
  QTimer m_timer;
  AskGroupName m_askGroupName;
};
