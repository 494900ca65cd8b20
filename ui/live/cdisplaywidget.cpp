/*
 * Runs the live page's grid of video panes: it passes the main window's requests to the grid and
 * turns the panes' buttons into calls on CRealPlayHandle. The state of each window lives in a
 * CPlayWndInfo record reached through CAppContext. Fields are copied under the record's guard, and
 * the guard is dropped before dialogs open or the play handle is called. Button states in the grid
 * are then set to match the records. Sound is kept to one window at a time and refused while a
 * talk is running.
 */
#include "cdisplaywidget.h"

#include <QDateTime>
#include <QDir>
#include <QGridLayout>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "diskhelpers.h"
#include "cdecodechannelpool.h"
#include "cgroupadddialog.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "cpanegrid.h"
#include "cpanetokens.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "displayrules.h"
#include "modulemessage.h"
#include "tipsdlg.h"
#include "writefaulttext.h"

namespace {

// IsLive compares a record's nState with this value.
constexpr int kLiveState = 1;
constexpr int kLiveGridKind = 1;
constexpr int kFirstPageWnds = 4;
constexpr int kLayoutSpacing = 2;

}  // namespace

// The grid is created first, since the page split, the pane bindings and the connections below all
// use it. Without a clock from the caller the system clock is used.
CDisplayWidget::CDisplayWidget(QWidget *parent, CClock *clock)
    : QWidget(parent),
      m_context(CAppContext::instance()),
      m_clock(clock ? clock : CClock::system()) {
  setObjectName(QStringLiteral("CDisplayWidget"));
  m_layout = new QGridLayout(this);
  m_layout->setContentsMargins(0, 0, 0, 0);
  m_layout->setSpacing(kLayoutSpacing);
  m_layout->setSizeConstraint(QLayout::SetMaximumSize);

  CPanegrid::SetLanguageFile(CInitLanguage::GetInstance()->GetCurLanguageFile());
  m_grid = new CPanegrid(this, WND_TYPE_MONITOR, kWndCount);
  m_layout->addWidget(m_grid, 0, 0);
  // An open puts its pane back into the normal mouse mode on this grid.
  CRealPlayHandle::GetInstance()->SetLiveGrid(m_grid);

  setPageNum(kFirstPageWnds);
  // No window is selected yet, so the tool buttons start disabled.
  refreshWndStatus(nullptr);

  // Binds all kWndCount panes, including those outside the first page of four, so that a later
  // change of split needs no new binding.
  for (int i = 0; i < kWndCount; ++i) {
    if (auto *pane = static_cast<QWidget *>(m_grid->GetHWND(i)))
      m_context->bindLiveWnd(pane, pane->winId(), i);
  }
  ReadShowMode();

  // The parent (the main window) is reached by its slot and signal names,
  // so the live page does not depend on the main window's class.
  auto hasMethod = [parent](const char *signature) {
    // Qt finds methods only by their normalized signature. The check also covers a null parent,
    // and a parent lacking the slot is left unconnected.
    return parent && parent->metaObject()->indexOfMethod(
                         QMetaObject::normalizedSignature(signature).constData()) >= 0;
  };
  // Opens a modal dialog. `*name` is written only after it was accepted, so a cancel leaves the
  // caller's text as it was.
  m_askGroupName = [this](QString *name, const GroupNameTaker &take) {
    CVideoGroupAddDialog dialog(this);
    dialog.setNameTaker(take);
    if (dialog.exec() != QDialog::Accepted) return false;
    *name = dialog.name();
    return true;
  };
  connect(&m_timer, &QTimer::timeout, this, &CDisplayWidget::slot_TimerOut);
  if (hasMethod("slot_onActiveWnd(int)"))
    connect(m_grid, SIGNAL(sig_activeWnd(int)), parent, SLOT(slot_onActiveWnd(int)));
  connect(m_grid, &CPanegrid::sig_OnWndBtnClick, this, &CDisplayWidget::slot_OnWndBtnClicked);
  connect(m_grid, &CPanegrid::sig_OnRightMouseClick, this, &CDisplayWidget::slot_OnRBtnWnd);
  connect(m_grid, &CPanegrid::sig_SendPtzCommand, this, &CDisplayWidget::slot_OnPTZSend);
  connect(m_grid, &CPanegrid::sig_RectanglePoint, this, &CDisplayWidget::slot_RectanglePoint);
  connect(m_grid, &CPanegrid::sig_ChangeWnd, this, &CDisplayWidget::slot_ExchangeDisplay);
  connect(m_grid, &CPanegrid::sig_SelectRegion, this, &CDisplayWidget::slot_RealRange);
  connect(m_grid, &CPanegrid::sig_wndNumberChanged, this, &CDisplayWidget::onWndNumberChanged);
  if (hasMethod("slot_setDecVoice(int,int)"))
    connect(m_grid, SIGNAL(sig_VoiceChanged(int, int)), parent, SLOT(slot_setDecVoice(int, int)));
  if (hasMethod("sig_addVideoGroup(Video_Channel)"))
    connect(this, SIGNAL(sig_addVideoGroup(Video_Channel)), parent,
            SIGNAL(sig_addVideoGroup(Video_Channel)));
  connect(m_grid, &CPanegrid::sig_DbClickWnd, this, &CDisplayWidget::slot_DbClickWnd);
}

CDisplayWidget::~CDisplayWidget() { m_timer.stop(); }

// Bodies carry tokens of the pane, never its address.
uint32_t CDisplayWidget::WidgetToken(int window) const {
  return PaneWidgetToken(static_cast<QWidget *>(m_grid->GetHWND(window)));
}

// The token is 0 when the window has no pane.
uint32_t CDisplayWidget::HandleToken(int window) const {
  auto *pane = static_cast<QWidget *>(m_grid->GetHWND(window));
  return pane ? PaneHandleToken(pane, pane->winId()) : 0;
}

QString CDisplayWidget::Text(const char *key) const {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

// Copies the grid's mode into the context, and has to run after each change of split to keep the
// two equal.
void CDisplayWidget::ReadShowMode() {
  __WND_SHOW_MODE mode = WND_SHOW_GRID;
  m_grid->GetShowMode(mode);
  m_context->m_liveShowMode = mode;
}

// Without a host the call does nothing.
void CDisplayWidget::Post(ModuleMessage *body) {
  if (CHandleHost *host = CRealPlayHandle::GetInstance()->Host()) host->PostModuleMessage(body);
}

void CDisplayWidget::FreshRtMonitor(int window) {
  if (CHandleHost *host = CRealPlayHandle::GetInstance()->Host()) host->EmitFreshRtMonitor(window);
}

// The guard covers only this read, so the state may change after the return. Null counts as not
// live.
bool CDisplayWidget::IsLive(const CPlayWndInfo *record) const {
  if (!record) return false;
  CPlayWndInfo::Guard guard(record);
  return record->nState == kLiveState;
}

void CDisplayWidget::ShowTip(const QString &textKey, const QString &titleKey) {
  TipsDlg tips;
  tips.ShowTips(CInitLanguage::GetInstance()->GetString(textKey),
                CInitLanguage::GetInstance()->GetString(titleKey), true, 0);
}

// Results other than -1 to -4 show no message, which includes success. The last two name the
// recording folder.
void CDisplayWidget::ShowRecordResult(int result) {
  if (result == -1)
    ShowTip(QStringLiteral("Tip.The directory is not exist!"), QStringLiteral("System.Prompt"));
  else if (result == -2)
    ShowTip(QStringLiteral("Tip.There is no enough disk space!"), QStringLiteral("System.Prompt"));
  else if (result == -3)
    ShowRecordFolderTip(CRealPlayHandle::kRecordNotCreatedKey);
  else if (result == -4)
    ShowRecordFolderTip(
        WriteFaultKey(WrittenAct::RecordNotStarted, zplatform::WriteFault::NoSpace));
}

void CDisplayWidget::ShowRecordFolderTip(const char *key) {
  STORAGE_CONFIG storage;
  CDataManager::instance()->getStorageConfig(storage);
  TipsDlg tips;
  tips.ShowTips(FolderMessage(Text(key), storage.HandleRecordPath), Text("System.Prompt"), true,
                0);
}

// ---- Operations of the main window ----------------------------------------

void CDisplayWidget::setPageNum(int n) {
  // The context gets the adjusted number, not the requested one, so that it agrees with what the
  // grid shows.
  n = WholeSplitFor(n);
  m_grid->SetShowWndNo(n);
  m_context->m_liveWndsPerPage = n;
  ReadShowMode();
}

// Null means no window is selected: the tool buttons are disabled and only the common recording
// state is refreshed. Otherwise the fields are copied under the guard and the grid is updated
// after it is released.
void CDisplayWidget::refreshWndStatus(CPlayWndInfo *record) {
  bool audio = false, sound = false, recording = false;
  int window = -1;
  if (record) {
    CPlayWndInfo::Guard guard(record);
    audio = record->bHasAudio;
    sound = record->bSound;
    recording = record->bRecord;
    window = record->nWndNo;
  }
  m_grid->SetToolBtnEnable(record != nullptr, audio);
  ShowRecordingState();
  if (!record) return;
  m_grid->SetWndBtnState(window, BTN_AUDIO, sound ? 1 : 0);
  m_grid->SetWndBtnState(window, BTN_RECORD, recording ? 1 : 0);
  m_grid->SetMessage(window, QString());
}

// The button reflects all windows together, so it is refreshed after each change to any window's
// recording.
void CDisplayWidget::ShowRecordingState() {
  m_grid->SetRecordAllState(CRealPlayHandle::GetInstance()->AnyWindowRecords());
}

void CDisplayWidget::SetVoiceValue(int volume) {
  m_grid->SetVoiceValue(m_context->m_activeLiveWnd, volume);
}

// ---- Slots of the main window's signals -------------------------------------

void CDisplayWidget::slot_setActiveWnd(int window) { m_grid->SetActiveWnd(window); }

void CDisplayWidget::slot_resetWnd(int window) { m_grid->ResetWnd(window); }

void CDisplayWidget::slot_startReconnectTimer() {
  // A running timer is left alone. Restarting it at every request would keep pushing the next tick
  // back.
  if (!m_timer.isActive()) m_timer.start(kReconnectPeriodMs);
}

void CDisplayWidget::slot_SetWndBtnState(int window, Btn_type_EX button, int state) {
  m_grid->SetWndBtnState(window, button, state);
  if (button == BTN_RECORD) ShowRecordingState();
}

// A text for a grid number other than 0 is ignored. slot_SetWindTitle does the same.
void CDisplayWidget::slot_SetMessage(int window, int grid, QString text) {
  if (grid == 0) m_grid->SetMessage(window, text);
}

void CDisplayWidget::slot_SetWindTitle(int window, int grid, QString text) {
  if (grid == 0) m_grid->SetTitle(window, text);
}

// ---- Bar buttons and sound ----------------------------------------------------

void CDisplayWidget::StopWindow(int window, bool resetMouseMode) {
  // A window number out of range gives no record and therefore no question, but the number is
  // still passed to CloseVideo.
  CPlayWndInfo *record =
      window >= 0 && window < kWndCount ? m_context->liveWndInfo(window) : nullptr;
  bool recording = false;
  if (record) {
    CPlayWndInfo::Guard guard(record);
    recording = record->bRecord;
  }
  bool stop = true;
  if (recording) {
    TipsDlg tips;
    // The guard is already released, so the record is not locked while the dialog waits. Only the
    // answer 1 stops the window. Any other answer leaves video and recording running.
    stop = tips.ShowTips(Text("Tip.This operation will stop local record,continue or not?"),
                         Text("System.Prompt"), false, 0) == 1;
  }
  if (stop) CRealPlayHandle::GetInstance()->CloseVideo(window, kLiveGridKind);
  // Happens even when the operator chose to keep the recording.
  if (resetMouseMode) SetMouseMode(window, MOUSE_MODE_RESET);
}

void CDisplayWidget::slot_OnWndBtnClicked(int window, Btn_type_EX button) {
  CRealPlayHandle *handle = CRealPlayHandle::GetInstance();
  switch (button) {
    case BTN_STOP:
      StopWindow(window, false);
      break;
    // Acts on all windows, whichever pane's button was pressed.
    case BTN_RECORD:
      // The button shows whether recordings run: pressed, it stops them.
      if (handle->AnyWindowRecords())
        handle->StopAllRecords();
      else
        ShowRecordResult(handle->RecordAllWindows());
      ShowRecordingState();
      break;
    case BTN_STOP_ALL_RECORD:
      handle->StopAllRecords();
      ShowRecordingState();
      break;
    case BTN_CAPTURE: {
      int format = 0;
      // An empty name means that there is nothing to capture or nowhere to put it, and the press
      // is dropped without a message.
      const QString name = captureFileName(window, &format);
      if (!name.isEmpty()) handle->CaptureWindow(window, name, format);
      break;
    }
    case BTN_AUDIO:
      ToggleSound(window);
      break;
    default:
      break;
  }
}

// Switches the window's sound over according to bSound in its record. Every path ends by setting
// the button explicitly, so it shows the outcome and not the press.
void CDisplayWidget::ToggleSound(int window) {
  if (window < 0 || window >= kWndCount) return;
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  if (!IsLive(record)) {
    m_grid->SetWndBtnState(window, BTN_AUDIO, 0);
    FreshRtMonitor(window);
    return;
  }
  CRealPlayHandle *handle = CRealPlayHandle::GetInstance();
  CDecodeChannelPool *pool = CDecodeChannelPool::GetInstance();
  bool sound;
  CPlayWndInfo *linked;
  {
    CPlayWndInfo::Guard guard(record);
    sound = record->bSound;
    linked = record->pPartner;
  }
  // Switching off: the sound is closed first, then both flags are cleared so that nothing counts
  // it as wanted any more.
  if (sound) {
    handle->CloseSound(record);
    if (pool) pool->StopAllSound();
    {
      CPlayWndInfo::Guard guard(record);
      record->bSound = false;
      record->bSoundWanted = false;
    }
    m_grid->SetWndBtnState(window, BTN_AUDIO, 0);
    // The linked window's button goes off as well.
    if (linked) {
      const int other = linked->nWndNo;
      m_grid->SetWndBtnState(other, BTN_AUDIO, 0);
      FreshRtMonitor(other);
    }
    FreshRtMonitor(window);
    return;
  }
  if (m_context->m_talkDevice != 0) {
    // Sound and talk share the audio path: the button stays off.
    m_grid->SetWndBtnState(window, BTN_AUDIO, 0);
    FreshRtMonitor(window);
    return;
  }
  // Ends other windows' sound before this one opens. The pool may be null.
  if (pool) pool->StopAllSound();
  {
    CPlayWndInfo::Guard guard(record);
    record->bSound = true;
  }
  // Called without the guard, between the two short locked sections: bSound is set before it and
  // bSoundWanted after it.
  handle->OpenSound(record);
  {
    CPlayWndInfo::Guard guard(record);
    record->bSoundWanted = true;
  }
  handle->GetVolume(record);
  // At most one live window plays sound.
  for (int i = 0; i < kWndCount; ++i) {
    if (i == window) {
      m_grid->SetWndBtnState(i, BTN_AUDIO, 1);
      FreshRtMonitor(i);
      continue;
    }
    // Only bSound and the button change for the other live windows. Their bSoundWanted stays as it
    // was.
    CPlayWndInfo *other = m_context->liveWndInfo(i);
    if (!IsLive(other)) continue;
    {
      CPlayWndInfo::Guard guard(other);
      other->bSound = false;
    }
    m_grid->SetWndBtnState(i, BTN_AUDIO, 0);
  }
}

// Builds the full file name for a snapshot. It returns an empty string for a bad window number, a
// window that is not live, an unknown device or a missing folder setting, and then leaves
// `*pictureFormat` untouched.
QString CDisplayWidget::captureFileName(int window, int *pictureFormat) {
  if (window < 0 || window >= kWndCount) return QString();
  CPlayWndInfo *record = m_context->liveWndInfo(window);
  if (!IsLive(record)) return QString();
  int deviceId, channel;
  {
    CPlayWndInfo::Guard guard(record);
    deviceId = record->lDevID;
    channel = record->nChannel;
  }
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(deviceId);
  if (!device) return QString();
  // The length is capped at the field's size, so a name that fills all 64 bytes without a
  // terminator is not read beyond its end.
  const QString name = QString::fromUtf8(device->DevName, int(qstrnlen(device->DevName, 64)));
  const QString address = QString::fromUtf8(device->Adress, int(qstrnlen(device->Adress, 256)));
  ReleaseDevice(device);

  // The settings themselves: the storage copy leaves the picture format
  // as constructed.
  const STORAGE_CONFIG storage = dm->settingsSnapshot().Storage;
  const QString folder = storage.PicturePath;
  // Without a picture folder the name would land in the file system's root.
  if (folder.isEmpty()) return QString();
  // mkpath also creates missing parent folders.
  if (!QDir(folder).exists()) QDir().mkpath(folder);
  const int format = storage.PicBMP;
  if (pictureFormat) *pictureFormat = format;
  // The time comes from the clock given to the constructor, so a test can fix the name. Qt turns
  // the milliseconds into local time.
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_clock->nowMs());
  return LiveSnapshotName(folder, name, address, Text("Dev.Channel"), channel, now, format);
}
