// The live handle's request builders: login, open and close, talk, local
// recording, snapshots, sound, colour, PTZ and mouse clicks on a pane.
#include <QMetaObject>
#include <QThread>

#include "cappcontext.h"
#include "chandlehost.h"
#include "cpanegrid.h"
#include "cpanetokens.h"
#include "crealplayhandle.h"
#include "diskhelpers.h"
#include "handleutil.h"
#include "loginstates.h"
#include "textconvert.h"

namespace {

constexpr int kLoginStateRetrying = 3;
constexpr int kManualCaptureKind = 14;
constexpr int kPathOffset = 56;
constexpr unsigned kRecordMinimumMiB = 1;

// Any kind but kAlarmWnd is looked up among the live windows, so a kSchemeWnd open works on a live
// record too.
CPlayWndInfo *RecordOf(int window, int kind) {
  return kind == CRealPlayHandle::kAlarmWnd ? Context()->alarmWndInfo(window)
                                            : Context()->liveWndInfo(window);
}

// Device and channel of a record, read as one.
void DeviceChannel(CPlayWndInfo *record, int *device, int *channel) {
  // One guard covers both reads, so the pair cannot mix the device of one open with the channel of
  // the next.
  CPlayWndInfo::Guard guard(record);
  *device = record->lDevID;
  *channel = record->nChannel;
}

}  // namespace

// ---- Login

void CRealPlayHandle::PostForDevice(int code, int kind, int device) {
  ModuleMessage body = NewBody(code, kind);
  body.setIntAt(kDeviceIdOffset, device);
  Post(&body);
}

// No open is parked with this login: the park number stays 0 from NewBody, unlike the login that
// OpenVideo posts.
void CRealPlayHandle::LoginDevice(int device) {
  PostForDevice(BUS_LOGIN_DEVICE, MESSAGE_REQUEST, device);
}

void CRealPlayHandle::AddAutoLogin(int device) { PostForDevice(203, MESSAGE_NOTICE, device); }

void CRealPlayHandle::RemoveAutoLogin(int device) { PostForDevice(204, MESSAGE_NOTICE, device); }

void CRealPlayHandle::RefreshDeviceState(int device) { PostForDevice(205, MESSAGE_NOTICE, device); }

// ---- Open

void CRealPlayHandle::ResetPaneMouseMode(int window) {
  CPanegrid *grid = m_liveGrid.data();
  if (!grid) return;
  // On the grid's own thread the reset is done before OpenVideo goes on. From any other thread it
  // is queued and runs when the grid's event loop gets to it, so OpenVideo must not count on it
  // having happened.
  if (QThread::currentThread() == grid->thread()) {
    grid->SetFunctionParam(window, 0);
    return;
  }
  QPointer<CPanegrid> guarded(grid);
  // With the grid as context object, Qt drops the queued call if the grid is destroyed before it
  // runs.
  QMetaObject::invokeMethod(
      grid,
      [guarded, window] {
        if (guarded) guarded->SetFunctionParam(window, 0);
      },
      Qt::QueuedConnection);
}

// Ends in one of three ways. A pane that already shows the stream is left alone; a device without
// a login handle has its request parked and a login posted; a logged-in device gets the open at
// once if the channel's state allows it. The record is filled in only in the last case, because a
// parked or refused open shows nothing yet. The unnamed parameters are ignored.
void CRealPlayHandle::OpenVideo(int device, int channel, int streamType, int window, int kind, int,
                                int, int, int, int autoStream) {
  CPlayWndInfo *record = RecordOf(window, kind);
  if (record) {
    // Another open of the pane: an open that failed in it is not waited for.
    record->forgetFailedOpen();
    bool live, same;
    {
      // Both answers are taken under one guard and copied out, so the guard has ended before
      // CloseVideo takes it again for the same record.
      CPlayWndInfo::Guard guard(record);
      live = record->nState == 1;
      // A window waiting for its reconnection is opened again.
      same = live && !record->bReopen && record->lDevID == device && record->nChannel == channel &&
             record->nStreamType == streamType && record->nOpenType == kind;
    }
    // Closing and re-opening what the pane shows would leave it blank: the
    // live module does not open a stream that already runs.
    if (same) return;
    // Besides resetting the record, this sets the channel's status to 0 when no other window shows
    // it, so the idle test further down does not hold back the new open.
    if (live) CloseVideo(window, kind);
  }
  ResetPaneMouseMode(window);

  // The device record is held until the function returns, since LoginHandle and AudioChannel are
  // read from it below; each return path releases it.
  DeviceRef dev(device);
  if (!dev) return;
  CDataManager *dm = CDataManager::instance();
  const int loginState = dm->getLoginState(device);

  ModuleMessage open = NewBody(BUS_LIVE_OPEN, MESSAGE_NOTICE);
  open.setIntAt(16, channel);
  open.setIntAt(20, streamType);
  open.setIntAt(24, kind);
  if (record) {
    QWidget *owner;
    WId handle;
    {
      CPlayWndInfo::Guard guard(record);
      owner = record->pOwner;
      handle = record->hWnd;
    }
    // The pane travels as 32-bit tokens because the body's fields are ints, which cannot hold a
    // 64-bit pointer.
    open.setIntAt(32, int32_t(PaneWidgetToken(owner)));
    open.setIntAt(36, int32_t(PaneHandleToken(owner, handle)));
  }
  open.setIntAt(kDeviceIdOffset, device);
  open.setIntAt(48, window);
  open.setIntAt(52, autoStream);

  // In login state 3 the handle may still be 0. This branch is then skipped, so no second login is
  // asked for, and the test after it ends the call without posting anything.
  if (dev->LoginHandle == 0 && loginState != kLoginStateRetrying) {
    // The complete open body is saved before the login is posted, and the login carries its
    // number, so the answer can be matched to the parked request.
    const int number = SaveOpenRequest(open);
    ModuleMessage login = NewBody(BUS_LOGIN_DEVICE, MESSAGE_REQUEST);
    login.setIntAt(kDeviceIdOffset, device);
    login.setIntAt(16, kind == kSchemeWnd ? 1 : 0);
    login.setIntAt(kParkNumberOffset, number);
    Post(&login);
    return;
  }
  if (dev->LoginHandle == 0 || loginState != kLoggedIn) return;

  const QString key = CDataManager::channelKey(device, channel);
  ChannelStateValues state = FreshChannelState();
  dm->getChannelState(key, state);
  // A channel streaming another type counts as idle. With status 1 and stream type 0, a request
  // for type 1 gives idle true, but a live window still waits if the last open is unanswered
  // (kChOpenAnswered 0). Other window kinds need idle only.
  const bool idle = state.Values[kChStatus] != 1 || state.Values[kChStreamType] != streamType;
  const bool send = idle && (state.Values[kChOpenAnswered] == 1 || kind != kLiveWnd);
  qCDebug(lcHandles, "bOpenSend:%d status:%d laseOpenBack:%d subType:%d", send ? 1 : 0,
          state.Values[kChStatus], state.Values[kChOpenAnswered], kind);
  if (!send) return;

  // The record reads as live before the module has answered, so a repeated OpenVideo for the same
  // stream returns early instead of posting twice.
  if (record) {
    CPlayWndInfo::Guard guard(record);
    record->lDevID = device;
    record->nChannel = channel;
    record->nStreamType = streamType;
    record->nPlayStatus = 1;
    record->nState = 1;
    record->nOpenType = kind;
    record->bNeverFocus = autoStream;
    // Only the first AudioChannel channels have sound: with a count of 4, channels 0 to 3 do and
    // channel 4 does not.
    record->bHasAudio = channel < dev->AudioChannel;
  }
  // Alarm windows have their own numbering, so passing such a number on would refresh an unrelated
  // live pane.
  if (record && kind != kAlarmWnd) TellLiveWindowChanged(window);
  if (kind == kLiveWnd) {
    // Holds back further live opens of this channel until the flag is 1 again. It is stored before
    // the post, because a store after it could overwrite the mark of a quick answer.
    state.Values[kChOpenAnswered] = 0;
    dm->setChannelState(key, state);
  }
  Post(&open);
}

void CRealPlayHandle::SwitchStreamForLayout(int window) {
  CPlayWndInfo *record = Context()->liveWndInfo(window);
  // ContentStateOf gives 0 for a null record, so this test also guards the reads below.
  if (ContentStateOf(record) != 1) return;
  const int mode = Context()->m_liveShowMode;
  // Show modes 1 and 2 ask for the main stream, every other mode for the sub stream.
  const int wanted = (mode == 1 || mode == 2) ? kMainStream : kSubStream;
  int device, channel;
  DeviceChannel(record, &device, &channel);
  CDataManager *dm = CDataManager::instance();
  const QString key = CDataManager::channelKey(device, channel);
  ChannelStateValues state = FreshChannelState();
  dm->getChannelState(key, state);
  if (state.Values[kChAutoStream] != 1 || state.Values[kChStatus] != 1 ||
      state.Values[kChSwitchAllowed] != 1 || state.Values[kChStreamType] == wanted)
    return;
  // Cleared before the request goes out, so further layout changes do not post a second switch
  // while this one is pending.
  state.Values[kChSwitchAllowed] = 0;
  dm->setChannelState(key, state);
  ModuleMessage body = NewBody(BUS_LIVE_SWITCH_STREAM, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(16, channel);
  body.setIntAt(20, window);
  Post(&body);
}

// ---- Close

void CRealPlayHandle::PostCloseAndReset(CPlayWndInfo *record) {
  ModuleMessage body = NewBody(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST);
  {
    // The close has to be described before reset() runs; after it, device, channel and window are
    // read back from the body, not from the record.
    CPlayWndInfo::Guard guard(record);
    body.setIntAt(kDeviceIdOffset, record->lDevID);
    body.setIntAt(16, record->nChannel);
    body.setIntAt(20, record->nWndNo);
    body.setIntAt(24, record->bRecord ? 1 : 0);
    body.setIntAt(28, record->nOpenType);
  }
  body.setIntAt(32, int32_t(PaneWidgetToken(record->pOwner)));
  Post(&body);
  record->reset();
  // Must follow reset(): the scan for windows showing the channel would otherwise find this very
  // record and leave the status at 1.
  MarkClosingWhenUnshown(body.intAt(kDeviceIdOffset), body.intAt(16));
  const int window = body.intAt(20);
  // Live and alarm windows both count from 0, so the number alone does not tell them apart;
  // comparing the record's address does.
  if (record == Context()->liveWndInfo(window)) TellLiveWindowChanged(window);
}

void CRealPlayHandle::TellLiveWindowChanged(int window) {
  if (m_host) m_host->EmitFreshRtMonitor(window);
}

// The live module answers a close later: an open of the channel that follows
// at once (moving it to another window) must not be held back as if the
// channel still streamed. The module handles the close first.
void CRealPlayHandle::MarkClosingWhenUnshown(int device, int channel) {
  // A channel may be on show in several windows. If windows 0 and 3 show it and 0 is closed,
  // window 3 is found here and the status stays as it is.
  for (int i = 0; i < CAppContext::kLiveWnds; ++i)
    if (Context()->liveWndInfo(i)->isShowing(device, channel)) return;
  for (int i = 0; i < CAppContext::kAlarmWnds; ++i)
    if (Context()->alarmWndInfo(i)->isShowing(device, channel)) return;
  CDataManager *dm = CDataManager::instance();
  const QString key = CDataManager::channelKey(device, channel);
  ChannelStateValues state = FreshChannelState();
  if (!dm->getChannelState(key, state) || state.Values[kChStatus] == 0) return;
  state.Values[kChStatus] = 0;
  dm->setChannelState(key, state);
}

void CRealPlayHandle::CloseVideo(int window, int kind) {
  if (CPlayWndInfo *record = RecordOf(window, kind)) PostCloseAndReset(record);
}

// Posts one close per window. With the channel in two windows, the first close leaves its status
// alone because the second still shows it, and the last close sets it to 0.
void CRealPlayHandle::CloseCameraVideos(int device, int channel) {
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) {
    CPlayWndInfo *record = Context()->liveWndInfo(i);
    if (record->isShowing(device, channel)) PostCloseAndReset(record);
  }
  for (int i = 0; i < CAppContext::kAlarmWnds; ++i) {
    CPlayWndInfo *record = Context()->alarmWndInfo(i);
    if (record->isShowing(device, channel)) PostCloseAndReset(record);
  }
}

// Resets every live and alarm record showing `device`; `cleared` gets each
// window with its grid (0 live, 1 alarm).
bool CRealPlayHandle::ResetDeviceRecords(int device, bool clearPanes) {
  // Posts no close itself: the callers send one message for the whole device, and the result tells
  // them whether there was any window to close.
  bool any = false;
  for (int grid = 0; grid < 2; ++grid) {
    const int count = grid == 0 ? CAppContext::kLiveWnds : CAppContext::kAlarmWnds;
    for (int i = 0; i < count; ++i) {
      CPlayWndInfo *record = grid == 0 ? Context()->liveWndInfo(i) : Context()->alarmWndInfo(i);
      bool match;
      {
        CPlayWndInfo::Guard guard(record);
        match = record->nState != 0 && record->lDevID == device;
      }
      if (!match) continue;
      any = true;
      record->reset();
      if (clearPanes && m_host) m_host->EmitResetWnd(i, grid);
      if (grid == 0) TellLiveWindowChanged(i);
    }
  }
  return any;
}

// False means no window showed the device and nothing was posted; LogoutDevice relies on that to
// post the logout itself.
bool CRealPlayHandle::CloseWindowsOfDevice(int device, int logoutAfter) {
  if (!ResetDeviceRecords(device, false)) return false;
  ModuleMessage body = NewBody(BUS_LIVE_CLOSE_DEVICE, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(16, logoutAfter);
  Post(&body);
  return true;
}

void CRealPlayHandle::CloseDeviceVideos(int device, int loginHandle, int fac) {
  const bool any = ResetDeviceRecords(device, true);
  // With windows to close, the logout rides on the close message, whose word 16 set to 1 is the
  // one CloseWindowsOfDevice fills with logoutAfter. Without any, code 206 goes out directly, as
  // in LogoutDevice.
  ModuleMessage body =
      NewBody(any ? BUS_LIVE_CLOSE_DEVICE : 206, any ? MESSAGE_REQUEST : MESSAGE_NOTICE);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(44, loginHandle);
  body.setIntAt(20, fac);
  if (any) body.setIntAt(16, 1);
  Post(&body);
}

void CRealPlayHandle::LogoutDevice(int device) {
  bool loggedIn;
  {
    // The inner scope releases the device record before any message about the logout is posted.
    DeviceRef dev(device);
    loggedIn = dev && dev->LoginHandle != 0;
  }
  // Exactly one of the two messages goes out: the device close with logoutAfter 1 if a window
  // showed the device, else notice 206.
  if (loggedIn && !CloseWindowsOfDevice(device, 1)) PostForDevice(206, MESSAGE_NOTICE, device);
  StopTalk(device);
}

void CRealPlayHandle::NotifyDeviceLost(int device) {
  PostForDevice(BUS_DEVICE_LOST, MESSAGE_NOTICE, device);
}

// ---- Talk

void CRealPlayHandle::StartTalk(int device, int talkFormat) {
  ModuleMessage body = NewBody(BUS_TALK_START, MESSAGE_REQUEST);
  body.setIntAt(kDeviceIdOffset, device);
  body.setIntAt(16, talkFormat);
  Post(&body);
  // Set as soon as the request is posted, so it names the device asked to talk, not one that has
  // confirmed it.
  Context()->m_talkDevice = device;
}

void CRealPlayHandle::StopTalk(int device) {
  PostForDevice(BUS_TALK_STOP, MESSAGE_REQUEST, device);
  Context()->m_talkDevice = 0;
}

// ---- Local recording

ModuleMessage CRealPlayHandle::RecordBody(int code, CPlayWndInfo *record) {
  // Starting and stopping a record are requests; the sound, volume and colour codes go out as
  // notices. Only device and channel are filled in, the caller adds the rest, and the record must
  // not be null.
  ModuleMessage body =
      NewBody(code, code == BUS_LIVE_START_RECORD || code == BUS_LIVE_STOP_RECORD ? MESSAGE_REQUEST
                                                                                  : MESSAGE_NOTICE);
  CPlayWndInfo::Guard guard(record);
  body.setIntAt(kDeviceIdOffset, record->lDevID);
  body.setIntAt(16, record->nChannel);
  return body;
}

void CRealPlayHandle::StartRecord(CPlayWndInfo *record) {
  if (!record) return;
  // The record format is not part of the storage copy: it is read from the
  // settings themselves.
  const int recordType = CDataManager::instance()->settingsSnapshot().Storage.RecordType;
  ModuleMessage body = RecordBody(BUS_LIVE_START_RECORD, record);
  body.setIntAt(20, recordType);
  // This word carries the window number here, not the number of a parked open.
  body.setIntAt(kParkNumberOffset, record->nWndNo);
  Post(&body);
}

void CRealPlayHandle::StopRecord(CPlayWndInfo *record) {
  if (!record) return;
  ModuleMessage body = RecordBody(BUS_LIVE_STOP_RECORD, record);
  body.setIntAt(kParkNumberOffset, record->nWndNo);
  Post(&body);
}

const char CRealPlayHandle::kRecordNotCreatedKey[] =
    "Tip.The recording could not be started. This folder cannot be written:";
const char CRealPlayHandle::kRecordStoppedKey[] =
    "Tip.The recording stopped. This folder cannot be written:";

// Returns 0 when the start was posted, -1 without a record folder, -3 when the folder cannot be
// written, -4 when space is short and -2 when the space check fails otherwise. 0 does not mean
// that a file exists yet.
int CRealPlayHandle::CheckedStartRecord(CPlayWndInfo *record) {
  STORAGE_CONFIG storage;
  CDataManager::instance()->getStorageConfig(storage);
  if (storage.HandleRecordPath.isEmpty()) return -1;
  if (!FolderWritable(storage.HandleRecordPath)) return -3;
  int space = HostFreeSpace(storage.HandleRecordPath);
  if (space == -1) return -2;
  if (space == -2) {
    // Nothing is recorded: the operator is told why rather than left with
    // a click that did nothing.
    if (!storage.isCover) return -4;
    if (m_host) m_host->RequestRecordCleanup(true);
    // Measured again because the cleanup may not have freed enough: a second -2 becomes -4, any
    // other nonzero result -2. Without a host nothing is cleaned and the same measurement is
    // simply repeated.
    space = HostFreeSpace(storage.HandleRecordPath);
    if (space == -2) return -4;
    if (space != 0) return -2;
  }
  StartRecord(record);
  return 0;
}

int CRealPlayHandle::HostFreeSpace(const QString &folder) {
  // A default host stands in when none is set, so the space check still runs.
  CHandleHost fallback;
  return (m_host ? m_host : &fallback)->HasFreeSpace(folder, kRecordMinimumMiB);
}

// The flag belongs to the channel, not the window: two windows on the same channel both read as
// recording. The record must not be null; callers test ContentStateOf first, which is 0 for null.
bool CRealPlayHandle::IsRecording(CPlayWndInfo *record) {
  int device, channel;
  DeviceChannel(record, &device, &channel);
  return CDataManager::instance()->getRecordingFlag(CDataManager::channelKey(device, channel)) != 0;
}

int CRealPlayHandle::RecordAllWindows() {
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) {
    CPlayWndInfo *record = Context()->liveWndInfo(i);
    if (ContentStateOf(record) != 1 || IsRecording(record)) continue;
    const int result = CheckedStartRecord(record);
    // The first failure ends the loop. If window 0 starts and window 1 gives -4, the result is -4,
    // window 0 keeps its start and later windows are not tried.
    if (result != 0) return result;
  }
  return 0;
}

// 0 covers an empty window, a posted stop and a posted start; only a start that was refused gives
// a negative result.
int CRealPlayHandle::ToggleRecord(int window) {
  CPlayWndInfo *record = Context()->liveWndInfo(window);
  if (ContentStateOf(record) != 1) return 0;
  if (IsRecording(record)) {
    StopRecord(record);
    return 0;
  }
  return CheckedStartRecord(record);
}

void CRealPlayHandle::StopAllRecords() {
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) {
    CPlayWndInfo *record = Context()->liveWndInfo(i);
    if (ContentStateOf(record) == 1 && IsRecording(record)) StopRecord(record);
  }
}

bool CRealPlayHandle::AnyWindowRecords() {
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) {
    CPlayWndInfo *record = Context()->liveWndInfo(i);
    if (ContentStateOf(record) == 1 && IsRecording(record)) return true;
  }
  return false;
}

bool CRealPlayHandle::CaptureWindow(int window, const QString &path, int pictureFormat) {
  CPlayWndInfo *record = Context()->liveWndInfo(window);
  if (!record) return false;
  ModuleMessage body = NewBody(BUS_LIVE_SNAPSHOT, MESSAGE_NOTICE);
  {
    CPlayWndInfo::Guard guard(record);
    // Only a playing window can be captured. The return also ends the guard, and nothing has been
    // posted by then.
    if (record->nPlayStatus != 1) return false;
    body.setIntAt(kDeviceIdOffset, record->lDevID);
    body.setIntAt(16, record->nChannel);
    body.setIntAt(24, record->nOpenType);
  }
  body.setIntAt(20, kManualCaptureKind);
  body.setIntAt(44, pictureFormat);
  const QByteArray utf8 = path.toUtf8();
  char *field = reinterpret_cast<char *>(&body) + kPathOffset;
  // The path may fill the body from byte 56 to its end; the size passed is what keeps the copy
  // inside the message.
  ToLocalPath(utf8.constData(), field, size_t(kModuleBodySize - kPathOffset));
  Post(&body);
  return true;
}

// ---- Sound and colour

bool CRealPlayHandle::OpenSound(CPlayWndInfo *record) {
  ModuleMessage body = RecordBody(BUS_LIVE_SOUND_ON, record);
  body.setIntAt(20, record->bSound ? 1 : 0);
  Post(&body);
  return true;
}

bool CRealPlayHandle::CloseSound(CPlayWndInfo *record) {
  ModuleMessage body = RecordBody(BUS_LIVE_SOUND_OFF, record);
  body.setIntAt(20, 1);
  Post(&body);
  return true;
}

bool CRealPlayHandle::SetVolume(CPlayWndInfo *record, int volume) {
  ModuleMessage body = RecordBody(BUS_LIVE_SET_VOLUME, record);
  body.setIntAt(20, volume);
  Post(&body);
  return true;
}

// The volume is not returned here: true only says that the question was posted.
bool CRealPlayHandle::GetVolume(CPlayWndInfo *record) {
  ModuleMessage body = RecordBody(BUS_LIVE_GET_VOLUME, record);
  Post(&body);
  return true;
}

bool CRealPlayHandle::SetColor(int brightness, int contrast, int saturation, int hue) {
  CPlayWndInfo *record = Context()->liveWndInfo(Context()->m_activeLiveWnd);
  if (!record) return false;
  {
    // The guard ends with this block because RecordBody takes it again.
    CPlayWndInfo::Guard guard(record);
    if (record->nPlayStatus == 0) return false;
  }
  ModuleMessage body = RecordBody(BUS_LIVE_SET_COLOR, record);
  body.setIntAt(20, brightness);
  body.setIntAt(24, contrast);
  body.setIntAt(kParkNumberOffset, saturation);
  // This holds only while RecordBody makes the colour code a notice; as a request, the id would
  // not be free to carry a value.
  body.id = hue;  // a notice: the post leaves byte 8 alone
  Post(&body);
  return true;
}

bool CRealPlayHandle::GetColor(CPlayWndInfo *record) {
  if (!record) return false;
  {
    CPlayWndInfo::Guard guard(record);
    if (record->nPlayStatus == 0) return false;
  }
  ModuleMessage body = RecordBody(BUS_LIVE_GET_COLOR, record);
  Post(&body);
  return true;
}
