/*
 * Lays out a fixed set of video panes in pages and passes events between the panes, one tool bar
 * and the owner of the grid. The window type given at construction decides which panes and which
 * bar exist, so code that uses a bar tests its pointer or the type first. Split size, page number,
 * show mode and the area left beside the bar together decide what updatePages shows. Bar signals
 * arrive without a pane number and leave with the active one added. Commands from outside name a
 * pane and reach the bar only if that pane is active.
 */
#include "cpanegrid.h"

#include <QMouseEvent>
#include <QPainter>

#include "ciniTextfile.h"
#include "cmonitortoolbar.h"
#include "cpanegridstyle.h"
#include "cplaybacktoolbar.h"
#include "cvideowidget.h"
#include "panegridlog.h"
#include "qmylabel.h"

// A negative count becomes 0 and gives a grid without panes. A type that is neither monitor nor
// alarm is built as playback.
CPanegrid::CPanegrid(QWidget *parent, _WND_TYPE type, int count)
    : QWidget(parent), m_count(qMax(0, count)), m_type(type) {
  // Registration lets these enums travel as arguments of queued signal connections.
  qRegisterMetaType<Btn_type_EX>("Btn_type_EX");
  qRegisterMetaType<WndMessage_type>("WndMessage_type");
  CPanegridStyle::GetInstance();
  if (type == WND_TYPE_MONITOR) {
    for (int i = 0; i < m_count; ++i) {
      auto *pane = new CMonitorWidget(this, i);
      // An explicitly hidden child stays hidden when the grid is shown, so panes appear only once
      // a split is chosen. The pane's number equals its position in m_panes.
      pane->hide();
      m_panes.append(pane);
      // Only live panes get the filter, so dragging one pane onto another exists only in this type
      // of grid.
      pane->installEventFilter(this);
      m_dragAllowed.insert(i, 1);
    }
    m_monitorBar = new CMonitorToolBar(this);
    // Slots run in the order they were connected: the grid is rearranged first, then
    // sig_wndNumberChanged tells the outside.
    connect(m_monitorBar, &CMonitorToolBar::changePageNum, this, &CPanegrid::slot_changePageNo);
    connect(m_monitorBar, &CMonitorToolBar::changePageNum, this, &CPanegrid::sig_wndNumberChanged);
    connect(m_monitorBar, &CMonitorToolBar::wndBtnClicked, this,
            qOverload<Btn_type_EX>(&CPanegrid::slot_OnWndBtnClicked));
    connect(m_monitorBar, &CMonitorToolBar::voiceChanged, this, &CPanegrid::slot_VoiceChanged);
  } else if (type == WND_TYPE_ALARM) {
    for (int i = 0; i < m_count; ++i) {
      auto *pane = new CAlarmWidget(this, i);
      pane->hide();
      m_panes.append(pane);
    }
  } else {
    for (int i = 0; i < m_count; ++i) {
      auto *pane = new CPlaybackWidget(this, i);
      pane->hide();
      m_panes.append(pane);
    }
    m_playbackBar = new CPlaybackToolBar(this);
    // The bar fetches the text through this callback when it needs it, and so gets the speed of
    // whichever pane is active at that moment.
    m_playbackBar->SetSpeedTextSource([this] { return GetSpeedInfo(); });
    connect(m_playbackBar, &CPlaybackToolBar::wndBtnClicked, this,
            qOverload<Btn_type_EX>(&CPanegrid::slot_OnWndBtnClicked));
    connect(m_playbackBar, &CPlaybackToolBar::voiceChanged, this, &CPanegrid::slot_VoiceChanged);
    connect(m_playbackBar, &CPlaybackToolBar::playposeChanged, this, &CPanegrid::slot_SliderMoved);
    connect(m_playbackBar, &CPlaybackToolBar::sig_TimerSliderMoved, this,
            &CPanegrid::slot_TimerSliderMoved);
    connect(m_playbackBar, &CPlaybackToolBar::sig_TimerSliderDbClicked, this,
            &CPanegrid::slot_TimerSliderDbClick);
  }
}

CPanegrid::~CPanegrid() {
  CPanegridStyle::ReleaseInstance();
  qCDebug(lcPanegrid) << "~CPanegrid";
}

void CPanegrid::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), CPanegridStyle::GetInstance()->flushColor);
}

// The bounds check for the whole class: -1 and numbers past the end give null, which callers must
// test for.
CVideoWidget *CPanegrid::GetVideoWidget(int wnd) const {
  return wnd >= 0 && wnd < m_panes.size() ? m_panes.at(wnd) : nullptr;
}

int CPanegrid::GetCurrentWnd() const { return m_activeWnd; }

void CPanegrid::GetShowMode(__WND_SHOW_MODE &mode) const { mode = m_showMode; }

// The label is cast to QObject before it becomes a void pointer, because FramesShown casts it back
// to exactly that type. Leaving out the step could yield a wrong address.
void *CPanegrid::GetHWND(int wnd) const {
  CVideoWidget *pane = GetVideoWidget(wnd);
  return pane ? static_cast<QObject *>(pane->RenderLabel()) : nullptr;
}

IFrameSink *CPanegrid::GetFrameSink(int wnd) const { return FrameSinkOf(GetHWND(wnd)); }

unsigned CPanegrid::FramesShown(int wnd) const {
  auto *label = qobject_cast<QMyLabel *>(static_cast<QObject *>(GetHWND(wnd)));
  return label ? label->FramesSwapped() : 0;
}

// Without such a pane both outputs keep the caller's values, so set them beforehand.
void CPanegrid::GetWindowRect(int wnd, int &w, int &h) const {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) {
    w = pane->width();
    h = pane->height();
  }
}

// Counts full pages: 16 panes at 4 per page give 4. Before a split is chosen the result is 0,
// which also stops OnNextPage.
int CPanegrid::GetTotalPages() const { return m_wndsPerPage > 0 ? m_count / m_wndsPerPage : 0; }

void CPanegrid::SetShowWndNo(int n) {
  if (m_monitorBar) m_monitorBar->SetShowWndNo(n);
  slot_changePageNo(n);
}

// Works from the current page and split, so call it before changing either. On page 1 with a split
// of 4 it hides panes 4 to 7.
void CPanegrid::hideCurrentPage() {
  if (m_wndsPerPage < 1) return;
  for (int i = m_page * m_wndsPerPage; i < (m_page + 1) * m_wndsPerPage; ++i) {
    if (CVideoWidget *pane = GetVideoWidget(i)) pane->hide();
  }
}

// Asking for the split already in use does nothing, so the current page and a maximized pane stay
// as they are.
void CPanegrid::slot_changePageNo(int n) {
  // A split below 1 would leave no page to show (and divide by zero later).
  if (n < 1 || n == m_wndsPerPage || n > m_count) return;
  hideCurrentPage();
  m_wndsPerPage = n;
  m_page = 0;
  // The active pane must lie on the first page of the new split: going to 4, pane 5 gives way to
  // pane 0, while pane 2 stays active.
  if (m_activeWnd == -1 || m_activeWnd >= n) slot_setActiveWnd(0);
  m_showMode = n == 1 ? WND_SHOW_ONE : WND_SHOW_GRID;
  updatePages();
}

void CPanegrid::updatePages() {
  const int n = m_wndsPerPage;
  if (n < 1) return;
  // The loop covers only the current page; panes of other pages must have been hidden already.
  const int first = m_page * n;
  for (int i = first; i < first + n; ++i) {
    CVideoWidget *pane = GetVideoWidget(i);
    if (!pane) continue;
    switch (m_showMode) {
      case WND_SHOW_GRID:
        pane->setGeometry(CalcPageRect(i - first, n, m_area));
        pane->show();
        break;
      case WND_SHOW_ONE:
        // With one pane per page the page number is also the pane number.
        if (i == m_page) {
          pane->setGeometry(m_area);
          pane->show();
        }
        break;
      case WND_SHOW_MAXIMIZED:
        if (i == m_activeWnd) {
          pane->setGeometry(m_area);
          pane->show();
        } else {
          pane->hide();
        }
        break;
    }
  }
  // The labels are told last, once their panes have the new geometry.
  refreshFrameSizes();
}

void CPanegrid::refreshFrameSizes() {
  for (CVideoWidget *pane : qAsConst(m_panes)) {
    if (pane->isVisible()) pane->RenderLabel()->RefreshFrameSize();
  }
}

void CPanegrid::OnNextPage() {
  if (m_page + 1 >= GetTotalPages()) return;
  hideCurrentPage();
  ++m_page;
  // Paging ends the maximized view. Otherwise updatePages would look for the active pane on the
  // new page: with pane 2 active and page 1 holding 4 to 7, it would hide them all.
  if (m_wndsPerPage != 1) m_showMode = WND_SHOW_GRID;
  updatePages();
}

void CPanegrid::OnPreviePage() {
  // Page 0 is the first, and without a split there is nothing to page through.
  if (m_page == 0 || m_wndsPerPage < 1) return;
  hideCurrentPage();
  --m_page;
  if (m_wndsPerPage != 1) m_showMode = WND_SHOW_GRID;
  updatePages();
}

void CPanegrid::SetActiveWnd(int wnd) { slot_setActiveWnd(wnd); }

// The number is stored before the signal goes out, so a listener that calls GetCurrentWnd gets the
// new pane. A number without a pane, such as -1, is stored too and leaves no pane marked.
void CPanegrid::slot_setActiveWnd(int wnd) {
  if (wnd == m_activeWnd) return;
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SetActive(true);
  if (CVideoWidget *old = GetVideoWidget(m_activeWnd)) old->SetActive(false);
  m_activeWnd = wnd;
  emit sig_activeWnd(wnd);
}

void CPanegrid::ResetWnd(int wnd) {
  // The bar shows the active pane's state, so its buttons are disabled only when that pane is the
  // one reset.
  if (wnd == m_activeWnd) SetToolBtnEnable(false, false);
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->Reset();
}

void CPanegrid::SetTitle(int wnd, QString text) {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SendMessageInfo(WND_MSG_TITLE, 0, text);
}

void CPanegrid::SetMessage(int wnd, QString text) {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SendMessageInfo(WND_MSG_TEXT, 0, text);
}

void CPanegrid::SetSpeedInfo(int wnd, int speed) {
  if (CVideoWidget *pane = GetVideoWidget(wnd))
    pane->SendMessageInfo(WND_MSG_SPEED, speed, QString());
}

QString CPanegrid::GetSpeedInfo() {
  CVideoWidget *pane = GetVideoWidget(m_activeWnd);
  return pane ? pane->GetSpeedInfo() : QString();
}

void CPanegrid::SetFunctionParam(int wnd, int mode) {
  CVideoWidget *pane = GetVideoWidget(wnd);
  if (!pane) return;
  pane->SetMouseMode(mode);
  // Dragging is allowed only in mode 0; eventFilter looks this up at each press.
  m_dragAllowed.insert(wnd, mode == 0 ? 1 : 0);
}

void CPanegrid::SetWndBtnState(int wnd, Btn_type_EX type, int state) {
  if (wnd == m_activeWnd) {
    // The live bar's record button stands for every pane (SetRecordAllState).
    if (m_monitorBar && type != BTN_RECORD) m_monitorBar->setWndBtnState(type, state);
    if (m_playbackBar) m_playbackBar->setWndBtnState(type, state);
  }
  // While no pane is active, -1 equals m_activeWnd, so the bar above is still updated; there is
  // just no pane to pass the state to.
  if (wnd == -1) return;
  switch (type) {
    case BTN_RECORD:
      SetWndRecord(wnd, state != 0);
      break;
    case BTN_AUDIO:
      SetWndAudio(wnd, state != 0);
      break;
    case BTN_PLAY_PAUSE:
      SetWndPlay(wnd, state != 0);
      break;
    default:
      break;
  }
}

void CPanegrid::SetRecordAllState(bool recording) {
  if (m_monitorBar) m_monitorBar->setWndBtnState(BTN_RECORD, recording ? 1 : 0);
}

void CPanegrid::SetWndRecord(int wnd, bool on) {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SetBtnState(BTN_RECORD, on);
}

void CPanegrid::SetWndAudio(int wnd, bool on) {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SetBtnState(BTN_AUDIO, on);
}

void CPanegrid::SetWndPlay(int wnd, bool on) {
  if (CVideoWidget *pane = GetVideoWidget(wnd)) pane->SetBtnState(BTN_PLAY_PAUSE, on);
}

void CPanegrid::SetToolBtnEnable(bool enable, bool audioEnable) {
  if (m_monitorBar) m_monitorBar->SetToolBtnEnable(enable, audioEnable);
  if (m_playbackBar) m_playbackBar->SetToolBtnEnable(enable, audioEnable);
}

void CPanegrid::SetVoiceValue(int wnd, int volume) {
  // The bar has one volume for the active pane, so a value for another pane is dropped, not
  // remembered.
  if (wnd != m_activeWnd) return;
  if (m_monitorBar) m_monitorBar->setVoiceValue(volume);
  if (m_playbackBar) m_playbackBar->setVoiceValue(volume);
}

void CPanegrid::SetProgressValue(int wnd, int value) {
  if (m_playbackBar && wnd == m_activeWnd) m_playbackBar->SetProgressValue(value);
}

void CPanegrid::ChangePlaybackViewType(PlaybackViewType t) {
  if (m_playbackBar) m_playbackBar->SetViewType(t);
}

// The six outputs are written only through a playback bar; in other grids they keep what the
// caller put in.
void CPanegrid::GetSelectedTime(short &h1, short &m1, short &s1, short &h2, short &m2, short &s2) {
  if (m_playbackBar) m_playbackBar->GetSelectedTime(h1, m1, s1, h2, m2, s2);
}

void CPanegrid::SetTimerSliderPose(short &h, short &m, short &s) {
  if (m_playbackBar) m_playbackBar->SetTimerSliderPose(h, m, s);
}

void CPanegrid::SetTimerPeriod(unsigned int *colours) {
  if (m_playbackBar && colours) m_playbackBar->SetTimerPeriod(colours);
}

void CPanegrid::SetLanguageFile(QString path) { panegrid::SetLanguageFilePath(path); }

void CPanegrid::slot_OnRightMouseClick(int wnd) { emit sig_OnRightMouseClick(wnd); }

// A press on a pane's own button already knows its pane and is passed on unchanged, even if
// another pane is active.
void CPanegrid::slot_OnWndBtnClicked(int wnd, Btn_type_EX type) {
  emit sig_OnWndBtnClick(wnd, type);
}

// Paging is handled here and never reported. Other presses go out for the active pane, provided
// its number is below the end of the current page: on page 0 with a split of 4, an active pane 5
// gets no signal.
void CPanegrid::slot_OnWndBtnClicked(Btn_type_EX type) {
  if (type == BTN_PREV_PAGE) {
    OnPreviePage();
  } else if (type == BTN_NEXT_PAGE) {
    OnNextPage();
  } else if (m_activeWnd >= 0 && m_activeWnd < (m_page + 1) * m_wndsPerPage) {
    emit sig_OnWndBtnClick(m_activeWnd, type);
  }
}

void CPanegrid::slot_dbWndClick(int wnd, int flag) {
  // A flag of 1 only reports the double click. Otherwise it toggles between grid and maximized; a
  // single-pane split matches neither branch and keeps its layout.
  if (flag != 1 && m_wndsPerPage > 0) {
    const int first = m_page * m_wndsPerPage;
    if (m_showMode == WND_SHOW_GRID) {
      for (int i = first; i < first + m_wndsPerPage; ++i) {
        if (CVideoWidget *pane = GetVideoWidget(i)) pane->hide();
      }
      if (CVideoWidget *pane = GetVideoWidget(wnd)) {
        pane->setGeometry(m_area);
        pane->show();
      }
      m_showMode = WND_SHOW_MAXIMIZED;
    } else if (m_showMode == WND_SHOW_MAXIMIZED) {
      for (int i = first; i < first + m_wndsPerPage; ++i) {
        if (CVideoWidget *pane = GetVideoWidget(i)) {
          // The slot is counted from the page's first pane, so pane 6 on page 1 of a split of 4
          // returns to slot 2.
          pane->setGeometry(CalcPageRect(i - first, m_wndsPerPage, m_area));
          pane->show();
        }
      }
      m_showMode = WND_SHOW_GRID;
    }
    refreshFrameSizes();
  }
  emit sig_DbClickWnd(wnd);
}

void CPanegrid::slot_SliderMoved(int value) { emit sig_SliderMoved(m_activeWnd, value); }

void CPanegrid::slot_VoiceChanged(int value) { emit sig_VoiceChanged(m_activeWnd, value); }

void CPanegrid::slot_TimerSliderMoved() { emit sig_TimerSliderReleased(m_activeWnd); }

void CPanegrid::slot_TimerSliderDbClick() { emit sig_TimerSliderdbClicked(m_activeWnd); }

void CPanegrid::slot_MouseBtnRelease() {}

// Returns a slot within the page, not a pane number; the caller adds the page's offset. Outside
// the grid view it gives -1, so no drag can start from a maximized pane.
int CPanegrid::PointAtTheWind(const QPoint &gridPos) const {
  if (m_showMode != WND_SHOW_GRID || m_wndsPerPage < 1) return -1;
  for (int slot = 0; slot < m_wndsPerPage; ++slot) {
    if (CalcPageRect(slot, m_wndsPerPage, m_area).contains(gridPos)) return slot;
  }
  return -1;
}

bool CPanegrid::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
      type == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The event's own position is relative to the pane that received it, so it goes through global
    // coordinates to compare with the grid's rectangles. While a button is held, Qt keeps sending
    // moves and the release to the pressed pane, wherever the mouse is.
    const int slot = PointAtTheWind(mapFromGlobal(mouse->globalPos()));
    if (type == QEvent::MouseButtonPress) {
      m_dragging = false;
      if (slot != -1) {
        // On page 1 with a split of 4, slot 2 means pane 6.
        m_dragSource = m_page * m_wndsPerPage + slot;
        m_dragging = m_dragAllowed.value(m_dragSource, 0) == 1;
      }
    } else if (type == QEvent::MouseMove && m_dragging) {
      if (CVideoWidget *source = GetVideoWidget(m_dragSource)) source->SetCursorCode(11);
    } else if (type == QEvent::MouseButtonRelease && m_dragging) {
      const int target = slot == -1 ? -1 : m_page * m_wndsPerPage + slot;
      if (target != -1 && target != m_dragSource) {
        // The grid moves nothing itself; it only reports the pair and leaves the exchange to the
        // listener. A release on the source pane or outside all slots reports nothing.
        emit sig_ChangeWnd(m_dragSource, target);
        if (CVideoWidget *pane = GetVideoWidget(target)) pane->SetCursorCode(12);
      } else if (CVideoWidget *source = GetVideoWidget(m_dragSource)) {
        source->SetCursorCode(12);
      }
      m_dragging = false;
    }
  }
  // The base filter returns false, so the pane still receives its mouse events after they were
  // looked at here.
  return QWidget::eventFilter(watched, event);
}

void CPanegrid::resizeEvent(QResizeEvent *event) {
  const int w = width();
  const int h = height();
  if (m_type == WND_TYPE_MONITOR) {
    const CPanegridStyle *style = CPanegridStyle::GetInstance();
    const int bar = style->BarHeight;
    // A BarPlace of 0 puts the bar on top, any other value at the bottom. With height 600 and a
    // bar of 40, the panes get 560, starting at y 40 or at 0.
    if (style->BarPlace == 0) {
      m_monitorBar->setGeometry(0, 0, w, bar);
      m_area = QRect(0, bar, w, h - bar);
    } else {
      m_monitorBar->setGeometry(0, h - bar, w, bar);
      m_area = QRect(0, 0, w, h - bar);
    }
  } else if (m_type == WND_TYPE_ALARM) {
    m_area = QRect(0, 0, w, h);
  } else {
    const int bar = m_playbackBar->height();
    m_playbackBar->setGeometry(0, h - bar, w, bar);
    const int origin = m_showMode == WND_SHOW_MAXIMIZED ? 1 : 0;
    m_area = QRect(origin, origin, w, h - bar);
  }
  // m_area must be set before this call, as the panes are placed inside it.
  updatePages();
  QWidget::resizeEvent(event);
}
