// The panes under the mouse: the window menu, PTZ by mouse, the selection
// rectangle and region zoom, double click, the split chosen on the bar and
// dragging one pane onto another.
#include <QAction>
#include <QCursor>
#include <QDebug>
#include <QMenu>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdisplaywidget.h"
#include "cinitlanguage.h"
#include "cpanegrid.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "displayrules.h"
#include "modulemessage.h"
#include "tipsdlg.h"

namespace {

constexpr int kLiveState = 1;
constexpr int kLiveGridKind = 1;
// Each corner is two consecutive ints, x first and y four bytes later, so the first corner fills
// 56 and 60 and the second fills 312 and 316. Both region notices use this layout.
constexpr int kFirstCornerOffset = 56;
constexpr int kSecondCornerOffset = 312;
constexpr int kZoomFlagOffset = 24;

// Device facts of a window, read under the record's guard and the device
// record's reference.
struct WindowDevice {
  bool live = false;
  int device = 0;
  int channel = 0;
  int stream = 0;
  int kind = 0;
  bool exists = false;
  int fac = 0;
};

// Copies the record's fields first and looks the device up only after the guard has ended, so the
// two are not held together. A null record gives the defaults: not live, no device. The result is
// a snapshot that may be out of date by the time the caller acts on it.
WindowDevice ReadWindow(CPlayWndInfo *record) {
  WindowDevice w;
  if (!record) return w;
  {
    CPlayWndInfo::Guard guard(record);
    w.live = record->nState == kLiveState;
    w.device = record->lDevID;
    w.channel = record->nChannel;
    w.stream = record->nStreamType;
    w.kind = record->nOpenType;
  }
  if (DEVICE_INFO *device = CDataManager::instance()->getDevice(w.device)) {
    w.exists = true;
    w.fac = device->DevFac;
    // DevFac is copied out before the reference is given back, so the device pointer must not be
    // used past this line.
    ReleaseDevice(device);
  }
  return w;
}

}  // namespace

// The mode is kept twice, in the pane and in the record's nFunction. The menu ticks, the menu
// commands and the double click read the record, so a change made in only one of the two places
// would let them disagree.
void CDisplayWidget::SetMouseMode(int window, int mode) {
  if (window < 0 || window >= kWndCount) return;
  m_grid->SetFunctionParam(window, mode);
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  CPlayWndInfo::Guard guard(record);
  record->nFunction = mode;
}

// Sends the zoom notice with both corners at 0,0. On a window that is not live nothing is posted,
// and the mouse mode stays as it is, so callers change that themselves.
void CDisplayWidget::UndoZoom(int window) { slot_RealRange(window, QPoint(0, 0), QPoint(0, 0)); }

// The menu has no parent, so the caller owns it and must delete it. Null comes back for a window
// number out of range or when the rules yield no entries.
QMenu *CDisplayWidget::BuildWindowMenu(int window) {
  if (window < 0 || window >= kWndCount) return nullptr;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  const WindowDevice w = ReadWindow(record);
  WindowMenuFacts facts;
  facts.live = w.live;
  facts.deviceExists = w.exists;
  facts.fac = w.fac;
  // The flag is looked up by device and channel, not by window, so two windows showing one channel
  // get the same answer.
  facts.recording = CDataManager::instance()->getRecordingFlag(
                        CDataManager::channelKey(w.device, w.channel)) != 0;
  facts.videoGroupSetting = CDataManager::instance()->systemConfig().videogroup;
  const QList<WindowMenuEntry> entries = WindowMenuEntries(facts);
  if (entries.isEmpty()) return nullptr;
  int mode;
  {
    CPlayWndInfo::Guard guard(record);
    mode = record->nFunction;
  }
  auto *menu = new QMenu;
  for (const WindowMenuEntry &entry : entries) {
    if (entry.value == WND_MENU_SEPARATOR) {
      menu->addSeparator();
      continue;
    }
    QString text = CInitLanguage::GetInstance()->GetString(entry.key);
    // Window numbers start at 0 but are shown from 1, so window 0 reads ":1".
    if (entry.value == WND_MENU_TITLE) text += QStringLiteral(":%1").arg(window + 1);
    QAction *action = menu->addAction(text);
    // The title gets no data, which is how slot_OnMenuTriggered recognises a click on it and
    // ignores it.
    if (entry.value == WND_MENU_TITLE) continue;
    action->setData(entry.value);
    if (entry.value == WND_MENU_PTZ || entry.value == WND_MENU_ZOOM) {
      action->setCheckable(true);
      action->setChecked(mode == (entry.value == WND_MENU_PTZ ? MOUSE_MODE_PTZ : MOUSE_MODE_ZOOM));
    }
  }
  connect(menu, &QMenu::triggered, this, &CDisplayWidget::slot_OnMenuTriggered);
  return menu;
}

void CDisplayWidget::slot_OnRBtnWnd(int window) {
  QMenu *menu = BuildWindowMenu(window);
  if (!menu) return;
  // exec returns only once the menu has closed and the chosen command has run, so the menu can be
  // deleted right after it.
  menu->exec(QCursor::pos());
  delete menu;
}

// An action carries only its command. The target is the window that is active when the choice is
// made, and for everything but closing all it must be live.
void CDisplayWidget::slot_OnMenuTriggered(QAction *action) {
  if (!action || !action->data().isValid()) return;
  const int value = action->data().toInt();
  const int window = m_context->m_activeLiveWnd;
  // Handled ahead of the checks on the active window, so it works even when that window is empty
  // or none is active.
  if (value == WND_MENU_CLOSE_ALL) {
    CRealPlayHandle *handle = CRealPlayHandle::GetInstance();
    for (int i = 0; i < kWndCount; ++i) {
      handle->CloseVideo(i, kLiveGridKind);
      SetMouseMode(i, MOUSE_MODE_RESET);
    }
    return;
  }
  if (window < 0 || window >= kWndCount) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  if (!IsLive(record)) return;
  int mode;
  {
    CPlayWndInfo::Guard guard(record);
    mode = record->nFunction;
  }
  switch (value) {
    case WND_MENU_PTZ:
      if (mode == MOUSE_MODE_PTZ) {
        SetMouseMode(window, MOUSE_MODE_NORMAL);
      } else {
        SetMouseMode(window, MOUSE_MODE_PTZ);
        // The local mode still holds the value from before the switch, so this sees that the
        // window was zooming although the record already says PTZ.
        if (mode == MOUSE_MODE_ZOOM) UndoZoom(window);
      }
      break;
    case WND_MENU_ZOOM:
      if (mode == MOUSE_MODE_ZOOM) {
        UndoZoom(window);
        SetMouseMode(window, MOUSE_MODE_NORMAL);
      } else {
        // Only the mode changes here; a region is posted later, through slot_RealRange.
        SetMouseMode(window, MOUSE_MODE_ZOOM);
      }
      break;
    case WND_MENU_RECORD:
      ShowRecordResult(CRealPlayHandle::GetInstance()->ToggleRecord(window));
      break;
    case WND_MENU_CLOSE:
      StopWindow(window, true);
      break;
    case WND_MENU_VIDEO_GROUP:
      SaveAsVideoGroup();
      break;
    default:
      break;
  }
}

// The pane's number is ignored: the handle is given only the translated command and the stop
// value.
void CDisplayWidget::slot_OnPTZSend(int, int command, int stop) {
  CRealPlayHandle::GetInstance()->SendPtzCommand(PtzCodeOfPaneCommand(command), stop, 0);
}

// Clears the whole body first, so callers must write their own fields after this call. For a
// window that is not live it returns false with the body partly filled, and such a body must not
// be posted.
bool CDisplayWidget::FillRegionBody(int window, int code, ModuleMessage *body) {
  if (window < 0 || window >= kWndCount) return false;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  ClearModuleMessage(body);
  body->code = code;
  body->kind = MESSAGE_NOTICE;
  {
    // One guard spans the live check and the copying, so the channel, stream and device all belong
    // to the state that was checked.
    CPlayWndInfo::Guard guard(record);
    if (record->nState != kLiveState) return false;
    body->setIntAt(16, record->nChannel);
    body->setIntAt(20, record->nStreamType);
    body->setIntAt(kDeviceIdOffset, record->lDevID);
  }
  body->setIntAt(32, int32_t(WidgetToken(window)));
  body->setIntAt(48, window);
  return true;
}

// A drag from (10,20) to (110,90) puts 10 at 56, 20 at 60, 110 at 312 and 90 at 316. Unlike the
// zoom notice, this one carries no flag.
void CDisplayWidget::slot_RectanglePoint(int window, QPoint p1, QPoint p2) {
  ModuleMessage body;
  if (!FillRegionBody(window, BUS_LIVE_DRAW_RECT, &body)) return;
  body.setIntAt(kFirstCornerOffset, p1.x());
  body.setIntAt(kFirstCornerOffset + 4, p1.y());
  body.setIntAt(kSecondCornerOffset, p2.x());
  body.setIntAt(kSecondCornerOffset + 4, p2.y());
  Post(&body);
}

// Also serves UndoZoom, which passes two equal corners; the flag is worked out from the corners,
// so both uses share one path.
void CDisplayWidget::slot_RealRange(int window, QPoint p1, QPoint p2) {
  ModuleMessage body;
  if (!FillRegionBody(window, BUS_LIVE_ZOOM_RECT, &body)) return;
  body.setIntAt(kZoomFlagOffset, RegionZoomFlag(p1, p2));
  body.setIntAt(kFirstCornerOffset, p1.x());
  body.setIntAt(kFirstCornerOffset + 4, p1.y());
  body.setIntAt(kSecondCornerOffset, p2.x());
  body.setIntAt(kSecondCornerOffset + 4, p2.y());
  Post(&body);
}

// A zooming window is first put back to the full picture and normal mode, then its stream is
// chosen for the layout. PTZ mode is left as it was.
void CDisplayWidget::slot_DbClickWnd(int window) {
  if (window < 0 || window >= kWndCount) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  int mode;
  {
    CPlayWndInfo::Guard guard(record);
    mode = record->nFunction;
  }
  if (mode == MOUSE_MODE_ZOOM) {
    UndoZoom(window);
    SetMouseMode(window, MOUSE_MODE_NORMAL);
  }
  ReadShowMode();
  CRealPlayHandle::GetInstance()->SwitchStreamForLayout(window);
}

void CDisplayWidget::onWndNumberChanged(int n) {
  m_context->m_liveWndsPerPage = n;
  ReadShowMode();
  // Only an active window numbered below the new split has its stream reconsidered: with n = 4,
  // window 3 does and window 4 does not.
  if (m_context->m_activeLiveWnd < n)
    CRealPlayHandle::GetInstance()->SwitchStreamForLayout(m_context->m_activeLiveWnd);
}

// Checks both windows and posts a request; neither the panes nor the records are changed here.
void CDisplayWidget::slot_ExchangeDisplay(int from, int to) {
  qDebug() << "111 slot_ExchangeDisplay Src is " << from << "Dst is " << to;
  if (from < 0 || from >= kWndCount || to < 0 || to >= kWndCount) return;
  CDataManager *dm = CDataManager::instance();
  SwapSide sides[2];
  WindowDevice windows[2];
  const int numbers[2] = {from, to};
  for (int i = 0; i < 2; ++i) {
    windows[i] = ReadWindow(m_context->liveWndInfo(numbers[i]));
    sides[i].hasRecord = true;
    sides[i].live = windows[i].live;
    sides[i].kind = windows[i].kind;
    sides[i].deviceExists = windows[i].exists;
    sides[i].fac = windows[i].fac;
    ChannelStateValues state;
    // Without a device or a stored channel state, runningStream keeps the default of SwapSide.
    if (windows[i].exists &&
        dm->getChannelState(CDataManager::channelKey(windows[i].device, windows[i].channel), state))
      sides[i].runningStream = state.Values[0];
  }
  if (!MaySwapWindows(sides[0], sides[1])) return;
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = BUS_LIVE_SWAP_WINDOWS;
  body.kind = MESSAGE_REQUEST;
  // Fields go in pairs, source first and destination four bytes later: devices at 16 and 20,
  // channels at 24 and 28, widget tokens at 32 and 36, window numbers at 40 and 44.
  body.setIntAt(16, windows[0].device);
  body.setIntAt(20, windows[1].device);
  body.setIntAt(24, windows[0].channel);
  body.setIntAt(28, windows[1].channel);
  body.setIntAt(32, int32_t(WidgetToken(from)));
  body.setIntAt(36, int32_t(WidgetToken(to)));
  body.setIntAt(40, from);
  body.setIntAt(44, to);
  Post(&body);
}
