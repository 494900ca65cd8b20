// The live handle's reply and notice handling (dispatch thread). Visible
// changes go through the host's notifier functions; records are changed
// under their guard.
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <ctime>

#include "alarmlinkkind.h"
#include "cappcontext.h"
#include "cclock.h"
#include "chandlehost.h"
#include "cpanetokens.h"
#include "crealplayhandle.h"
#include "crecordindextypes.h"
#include "devicetitle.h"
#include "diskhelpers.h"
#include "handleutil.h"
#include "loginstates.h"
#include "writefaulttext.h"

namespace {
// Whether `result` says a file could not be written.
bool IsWriteFaultResult(int32_t result) {
  // Asked before WriteFaultOfResult, whose default answers NotWritable for every result it does
  // not list, success included.
  return result == kResultFileNotCreated || result == kResultDiskFull ||
         result == kResultWriteError;
}

// The cause a result of a file that could not be written carries.
zplatform::WriteFault WriteFaultOfResult(int32_t result) {
  switch (result) {
    case kResultDiskFull:
      return zplatform::WriteFault::NoSpace;
    case kResultWriteError:
      return zplatform::WriteFault::Failed;
    default:
      return zplatform::WriteFault::NotWritable;
  }
}

constexpr int kLoginResultAlready = 1;
constexpr int kDisconnectAlarm = 7;
constexpr int kRelogReason = 15;
// Compared in bytes: a closed recording of 1024 bytes or less is deleted, one of 1025 is kept and
// indexed.
constexpr qint64 kSmallestKeptRecordBytes = 1025;
constexpr int kManualRecordType = 4;
constexpr int kRecordButton = 1;
constexpr int kDiskFullReason = 2;    // why a local recording closed: too little room left
constexpr int kDeviceLostReason = 3;  // why a local recording closed
constexpr int kLostStreamError = -1;  // a stream event's error for a broken link
constexpr int kPathOffset = 56;
constexpr int kFolderOffset = 312;

// Stamps what the logs keep.
int32_t Now() { return int32_t(std::time(nullptr)); }

// A window whose open failed is freed; an alarm pane keeps its stay, so
// that the pop-up closes it, and the text that says why it is empty, then.
void FreeFailedWindow(CPlayWndInfo *record, int device, bool alarm, int32_t now) {
  // An alarm pane is reset outright only when releaseStream reports false for this device; any
  // other pane is reset at once.
  if (!alarm || !record->releaseStream(device, now, nullptr)) record->reset();
}

QString TextAt(const ModuleMessage *body, int offset, int width) {
  // The offset counts bytes from the start of the message. The length is bounded by the field's
  // width, so a text that fills its field without a terminator does not run on into the next one.
  const char *field = reinterpret_cast<const char *>(body) + offset;
  return QString::fromUtf8(field, int(qstrnlen(field, uint(width))));
}

// A local-record index entry of the file `path`.
RecordFileInfo IndexEntry(const DEVICE_INFO *dev, int channel, int start, int end,
                          const QString &path, qint64 size) {
  RecordFileInfo entry;
  // Fields not filled here, such as recordType and pictureFlag, stay 0 until the caller sets them.
  std::memset(&entry, 0, sizeof entry);
  entry.deviceId = dev->ID;
  entry.channel = uint8_t(channel);
  entry.startTime = start;
  entry.endTime = end;
  const QByteArray utf8 = path.toUtf8();
  recordindex::SetEntryPath(entry, utf8.constData(), size_t(utf8.size()));
  // Stored in whole KiB, rounded down: 1025 bytes become 1.
  entry.fileSize = int32_t(size / 1024);
  qstrncpy(entry.address, dev->Adress, sizeof entry.address);
  return entry;
}

}  // namespace

QString CRealPlayHandle::OpenResultText(int result) {
  // The keys double as the fallback text: without a host they are returned untranslated.
  const char *key;
  switch (result) {
    case 0:
      key = "Tip.Success!";
      break;
    case -3:
      key = "Tip.The device is not online!";
      break;
    case -5:
      key = "Tip.Network time out";
      break;
    case -7:
      key = "Tip.Can't find the device!";
      break;
    case -11:
      key = "Tip.Error Happens When Open Channel";
      break;
    case -12:
      key = "Tip.Connect Camera Failed!";
      break;
    case -13:
      key = "Tip.The digi channel has not connected!";
      break;
    case -14:
      key = "Tip.Camera Is Opened";
      break;
    default:
      key = "Tip.Unknown error!";
      break;
  }
  return m_host ? m_host->Translate(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Playing: 0 analog, 2 IP channel; closed: 1 analog, 0 IP channel.
void CRealPlayHandle::SetChannelIcon(int device, int channel, bool playing) {
  DeviceRef dev(device);
  if (!dev || !m_host) return;
  const bool ip = IsIpChannelDevice(dev.get());
  // Worked through: an IP channel gets 2 when playing and 0 when closed, an analog one 0 when
  // playing and 1 when closed. The same 0 therefore means opposite things for the two kinds, and
  // the `ip` flag has to go along with it.
  const int state = playing ? (ip ? 2 : 0) : (ip ? 0 : 1);
  m_host->EmitSetChannelImage(static_cast<QTreeWidgetItem *>(dev->TreeItem), channel, state, ip,
                              false);
}

// Every live, then alarm window showing the channel is cleared and shows
// `text`.
void CRealPlayHandle::ClearChannelWindows(int device, int channel, const QString &text) {
  for (int grid = 0; grid < 2; ++grid) {
    const int count = grid == 0 ? CAppContext::kLiveWnds : CAppContext::kAlarmWnds;
    for (int i = 0; i < count; ++i) {
      CPlayWndInfo *record = grid == 0 ? Context()->liveWndInfo(i) : Context()->alarmWndInfo(i);
      bool match;
      {
        // The match is decided under the guard, which is released before the record is reset and
        // the host is called.
        CPlayWndInfo::Guard guard(record);
        match = record->nState != 0 && record->lDevID == device && record->nChannel == channel;
      }
      if (!match) continue;
      // The pane is reset before its text is set, so that the message lands on the cleared pane.
      if (m_host) m_host->EmitResetWnd(i, grid);
      record->reset();
      if (grid == 0) TellLiveWindowChanged(i);
      if (m_host) m_host->EmitSetWndMessage(i, grid, text);
    }
  }
  // Runs once after both grids, even when no window showed the channel, so the tree icon is put
  // right in any case.
  SetChannelIcon(device, channel, false);
}

// When an alarm pane opened: its stay is a duration, which a step of the
// wall clock must not cut short or draw out.
int32_t CRealPlayHandle::SteadyNow() const {
  // These seconds are comparable only with other steady readings, not with the wall-clock stamps
  // from Now().
  return int32_t((m_clock ? m_clock : CClock::system())->steadySeconds());
}

// The lost device's streams are closed by the engine: its alarm panes are
// freed, so that its next alarm opens them again, and say why they are
// empty under the camera's title, as a lost stream does, until their stay
// is over and the pop-up closes them.
void CRealPlayHandle::ClearLostAlarmWindows(int device) {
  const QString text = StreamEventText(kLostStreamError);
  for (int i = 0; i < CAppContext::kAlarmWnds; ++i) {
    QString title;
    // One step: the pane may take another camera between a look and a reset.
    if (!Context()->alarmWndInfo(i)->releaseStream(device, SteadyNow(), &title)) continue;
    if (!m_host) continue;
    m_host->EmitResetWnd(i, 1);
    if (!title.isEmpty()) m_host->EmitSetWndTitle(i, 1, title);
    m_host->EmitSetWndMessage(i, 1, text);
  }
}

QString CRealPlayHandle::StreamEventText(int error) const {
  const QString key =
      QString::fromLatin1(error == kLostStreamError ? "Tip.Rtsp error!" : "Tip.Unknown error!");
  return m_host ? m_host->Translate(key) : key;
}

void CRealPlayHandle::TellFileNotCreated(const char *key, const QString &path) {
  if (!m_host) return;
  // The message names the folder of the file, not the file itself.
  const QString text = FolderMessage(m_host->Translate(QLatin1String(key)), QFileInfo(path).path());
  qCInfo(lcHandles).noquote() << "file not written, told:" << text;
  m_host->EmitShowTipMessage(text);
}

void CRealPlayHandle::TellRecordStopped(const char *key, const QString &path, int device,
                                        int channel) {
  if (!m_host) return;
  const QString told = FolderMessage(m_host->Translate(QLatin1String(key)), QFileInfo(path).path());
  const QString label = ChannelLabel(device, channel);
  // One stop is told once, however many notices its recording's end brings.
  const QString said = told + QLatin1Char('\n') + QString::number(device) + QLatin1Char(' ') +
                       QString::number(channel);
  // The set is emptied when a recording is started successfully, see OnResponse, so a later stop
  // for the same reason is told again.
  if (m_recordStopTold.contains(said)) return;
  m_recordStopTold.insert(said);
  // Worded as every unwritten file's line, which the checks count.
  qCInfo(lcHandles).noquote() << "file not written, told:" << told << "(the recording of" << label
                              << ")";
  m_host->EmitRecordStopped(told, label);
}

QString CRealPlayHandle::ChannelLabel(int device, int channel) {
  QString title;
  {
    // The device reference is confined to this block, so it is given back before the data manager
    // is asked for the channel name. For an unknown device the label begins with the colon.
    DeviceRef dev(device);
    if (dev) title = DeviceTitle(dev.get());
  }
  return QStringLiteral("%1:%2").arg(title, CDataManager::instance()->channelName(device, channel));
}

void CRealPlayHandle::LogOperation(const QString &text) {
  if (!m_host) return;
  ModuleMessage entry = NewBody(UI_INFO_NOTICE, MESSAGE_NOTICE);
  entry.setIntAt(20, kOperationLogType);
  entry.setIntAt(44, Now());
  // The text gets all the room from the path offset to the end of the body.
  SetModuleMessageText(&entry, kPathOffset, kModuleBodySize - kPathOffset,
                       text.toUtf8().constData());
  m_host->EmitInsertOperateInfo(entry);
}

int CRealPlayHandle::OnResponse(ModuleMessage *request, ModuleMessage *reply) {
  if (!request || !reply) return 0;
  const int device = request->intAt(kDeviceIdOffset);
  switch (request->code) {
    case BUS_LIVE_CLOSE_WINDOW: {
      const int channel = request->intAt(16);
      const int window = request->intAt(20);
      if (DeviceRef(device)) {
        // The result of the lookup is not checked: when it finds nothing, the fresh values decide
        // about the icon.
        ChannelStateValues state = FreshChannelState();
        CDataManager::instance()->getChannelState(CDataManager::channelKey(device, channel), state);
        if (state.Values[kChStatus] == 0) SetChannelIcon(device, channel, false);
        if (!m_host) break;
        // A window that took a newer open since this close was asked keeps
        // what it now shows.
        const bool alarm = request->intAt(28) == kAlarmWnd;
        CPlayWndInfo *record =
            alarm ? Context()->alarmWndInfo(window) : Context()->liveWndInfo(window);
        if (record && ContentStateOf(record) == 0) m_host->EmitResetWnd(window, alarm ? 1 : 0);
      }
      break;
    }
    case BUS_LIVE_CLOSE_DEVICE: {
      if (reply->result != 0) break;
      for (int i = 0; i < CAppContext::kLiveWnds && m_host; ++i)
        if (ContentStateOf(Context()->liveWndInfo(i)) == 0) m_host->EmitResetWnd(i, 0);
      // A nonzero word 16 asks for a logout once the windows are closed. It is posted only after a
      // successful close, and carries over words 44 and 20, which OnDeviceState fills with the
      // login handle and the reason.
      if (request->intAt(16) != 0) {
        ModuleMessage logout = NewBody(206, MESSAGE_NOTICE);
        logout.setIntAt(kDeviceIdOffset, device);
        logout.setIntAt(44, request->intAt(44));
        logout.setIntAt(20, request->intAt(20));
        Post(&logout);
      }
      break;
    }
    case BUS_LIVE_SWAP_WINDOWS: {
      CPlayWndInfo *a = Context()->liveWndInfo(request->intAt(44));
      CPlayWndInfo *b = Context()->liveWndInfo(request->intAt(40));
      if (!a || !b) break;
      // Done before the records are exchanged: what a holds is about to move to b, so an a that is
      // not playing means that b's pane must be cleared, and the other way round.
      if (m_host && PlayStateOf(a) == 0) m_host->EmitResetWnd(b->nWndNo, 0);
      if (m_host && PlayStateOf(b) == 0) m_host->EmitResetWnd(a->nWndNo, 0);
      // A scratch record for a three-step exchange. The titles emitted afterwards are read from
      // the records once they have been swapped.
      CPlayWndInfo temp(-1);
      temp.copyFrom(*a);
      a->copyFrom(*b);
      b->copyFrom(temp);
      if (m_host) {
        m_host->EmitSetActiveWnd(a->nWndNo);
        m_host->EmitSetWndTitle(b->nWndNo, 0, b->title());
        m_host->EmitSetWndTitle(a->nWndNo, 0, a->title());
      }
      TellLiveWindowChanged(a->nWndNo);
      TellLiveWindowChanged(b->nWndNo);
      break;
    }
    case BUS_LIVE_START_RECORD:
    case BUS_LIVE_STOP_RECORD: {
      // A successful start begins a new round of stop messages. This must not happen on a failed
      // start, which would let stops already told be repeated.
      if (request->code == BUS_LIVE_START_RECORD && reply->result == 0) m_recordStopTold.clear();
      if (IsWriteFaultResult(reply->result))
        TellFileNotCreated(WriteFaultKey(WrittenAct::RecordNotStarted, WriteFaultOfResult(reply->result)),
                           TextAt(reply, kPathOffset, kFolderOffset - kPathOffset));
      const int channel = request->intAt(16);
      const int window = request->intAt(kParkNumberOffset);
      // The flag is read back from the data manager, not inferred from the request, so a refused
      // start or stop leaves the button and icon at the stored state.
      const bool recording = CDataManager::instance()->getRecordingFlag(
                                 CDataManager::channelKey(device, channel)) != 0;
      CPlayWndInfo *record = Context()->liveWndInfo(window);
      int icon = 0;
      int recordChannel = channel;
      if (record) {
        CPlayWndInfo::Guard guard(record);
        record->bRecord = recording;
        // The icon is 0 for a window that is not playing, 2 for one that is, and 3 for one that is
        // playing and recording.
        icon = record->nState == 1 ? 2 + (recording ? 1 : 0) : 0;
        recordChannel = record->nChannel;
      }
      DeviceRef dev(device);
      if (dev && m_host) {
        auto *item = static_cast<QTreeWidgetItem *>(dev->TreeItem);
        if (IsIpChannelDevice(dev.get()))
          m_host->EmitSetDevImage(item, icon, true);
        else
          m_host->EmitSetChannelImage(item, recordChannel, icon, false, false);
      }
      if (m_host) m_host->EmitFreshRtMonitor(window);
      break;
    }
    case BUS_LIVE_SWITCH_STREAM: {
      const int channel = request->intAt(16);
      if (reply->result == 0) {
        ChannelStateValues state;
        if (CDataManager::instance()->getChannelState(CDataManager::channelKey(device, channel),
                                                      state)) {
          // Only the window named in the request takes the new stream type, whereas a failed
          // switch clears all windows showing the channel.
          if (CPlayWndInfo *record = Context()->liveWndInfo(request->intAt(20))) {
            CPlayWndInfo::Guard guard(record);
            record->nStreamType = state.Values[kChStreamType];
          }
        }
      } else {
        ClearChannelWindows(device, channel, OpenResultText(reply->result));
      }
      break;
    }
    case BUS_LOGIN_DEVICE:
      OnLoginReply(request, reply);
      break;
    case BUS_TALK_START:
      // The talk did not start, so no device may stay marked as the one being talked to.
      if (reply->result != 0) Context()->m_talkDevice = 0;
      break;
    default:
      break;
  }
  return 0;
}

void CRealPlayHandle::OnLoginReply(ModuleMessage *request, ModuleMessage *reply) {
  const int device = request->intAt(kDeviceIdOffset);
  const int result = reply->result;
  {
    DeviceRef dev(device);
    if (dev) {
      auto tr = [this](const char *key) {
        return m_host ? m_host->Translate(QString::fromLatin1(key)) : QString::fromLatin1(key);
      };
      QString text = tr("Oper.Device") + QStringLiteral("[%1]").arg(DeviceTitle(dev.get()));
      bool log = true;
      if (result == 0) {
        text += tr("Tip.Login success");
        if (m_host) {
          const bool ip = IsIpChannelDevice(dev.get());
          auto *item = static_cast<QTreeWidgetItem *>(dev->TreeItem);
          // The count of alarm outputs is passed on only for a DevFac of 3; the others get 0 and
          // so no output items are asked for.
          m_host->EmitCreateDevChannelItem(item, device, dev->TotalChannel,
                                           dev->DevFac == 3 ? dev->AlarmOutChannel : 0, ip);
          m_host->EmitSetDevImage(item, 0, ip);
          m_host->EmitInsertDeviceToPlaybackDlg(device, 0);
          m_host->NotifyDeviceLogined(device);
        }
      } else if (dev->LoginHandle == 0) {
        text += tr("Tip.Login error");
        // A failed login with word 16 set to 1 is left out of the operation log.
        log = request->intAt(16) != 1;
      } else {
        // A nonzero result while the device holds a login handle means it is logged in already: it
        // is worded as a success, but the tree and playback entries are not created a second time.
        text += tr("Tip.Login success");
      }
      if (log) LogOperation(text);
    }
  }

  ModuleMessage parked;
  // The login may have been made on behalf of an open that had to wait. That request is fetched
  // before the result is looked at, so a failed login drops it here and does not replay it.
  if (TakeOpenRequest(request->intAt(kParkNumberOffset), &parked) != 0) return;
  // Already being logged in is as good as a fresh login for the waiting open.
  if (result != 0 && result != kLoginResultAlready) return;
  if (parked.code != BUS_LIVE_OPEN) return;
  const int kind = parked.intAt(24);
  if (kind == kLiveWnd || kind == kSchemeWnd) {
    // Replays the open with the words it was parked with, now that the device can take it.
    OpenVideo(parked.intAt(kDeviceIdOffset), parked.intAt(16), parked.intAt(20), parked.intAt(48),
              kind, 0, 0, 0, 0, parked.intAt(52));
  } else if (kind == kAlarmWnd && m_host && m_host->HasAlarmVideoDlg()) {
    m_host->OpenLinkVideo(parked.intAt(kDeviceIdOffset), parked.intAt(16), parked.intAt(52),
                          parked.intAt(20), parked.intAt(48), parked.intAt(44) != 0,
                          TextAt(&parked, kPathOffset, kModuleBodySize - kPathOffset),
                          parked.intAt(28));
  }
}

int CRealPlayHandle::OnNotice(ModuleMessage *notice) {
  if (!notice) return 0;
  switch (notice->code) {
    case UI_DEVICE_STATE:
      OnDeviceState(notice);
      break;
    case UI_OPEN_RESULT:
      OnOpenResult(notice);
      break;
    case UI_ALARM_LINKAGE:
      // The one notice whose handler supplies the return value: -1 when the link record could not
      // be taken. The others return 0.
      return OnLinkAction(notice);
    case UI_STREAM_EVENT:
      OnStreamEvent(notice);
      break;
    case UI_RECORD_CLOSED:
      OnRecordClosed(notice);
      break;
    case UI_RECORD_DISK_FULL:
      OnDiskFull(notice);
      break;
    case UI_SNAPSHOT:
      OnSnapshotResult(notice);
      break;
    default:
      break;
  }
  return 0;
}

void CRealPlayHandle::OnDeviceState(ModuleMessage *notice) {
  const int device = notice->intAt(kDeviceIdOffset);
  if (CDataManager::instance()->getLoginState(device) == kLoggedIn) {
    if (m_host) {
      m_host->EmitInsertDeviceToPlaybackDlg(device, 0);
      m_host->EmitUpdateDevice(device);
    }
  } else {
    // Stays -1 when the device is no longer known. Everything up to the final DeviceEvent is then
    // skipped.
    int group = -1;
    {
      DeviceRef dev(device);
      if (dev) group = dev->OrgID;
    }
    if (group != -1) {
      const int handle = notice->intAt(44);
      // Only a device that still had a login handle is treated as lost, with logout, reconnect
      // marks and an alarm. With 0 just the map and the playback list are brought up to date.
      if (handle != 0) {
        ModuleMessage logout = NewBody(206, MESSAGE_NOTICE);
        logout.setIntAt(kDeviceIdOffset, device);
        logout.setIntAt(44, handle);
        logout.setIntAt(20, kRelogReason);
        Post(&logout);
        NotifyDeviceLost(device);
        for (int i = 0; i < CAppContext::kLiveWnds; ++i) {
          CPlayWndInfo *record = Context()->liveWndInfo(i);
          bool mark;
          {
            CPlayWndInfo::Guard guard(record);
            // Only a playing window opened as kLiveWnd is marked to reopen. Scheme windows are
            // not, though they sit in the same grid.
            mark = record->nOpenType == kLiveWnd && record->nState == 1 && record->lDevID == device;
            if (mark) record->bReopen = true;
          }
          // An open of the device that failed before its loss was told
          // waits for the device as well.
          if (!mark && record->retakeFailedOpen(device)) {
            mark = true;
            TellLiveWindowChanged(i);
          }
          if (!mark) continue;
          // A pane whose open was never answered names what it waits for.
          if (record->title().isEmpty())
            record->setTitle(CDataManager::instance()->channelTitle(device, record->nChannel));
          if (!m_host) continue;
          // Asked for once per waiting pane, and not at all when no pane waits.
          m_host->EmitStartReconnectTimer();
          // The pane drops the last picture of the lost stream at once and
          // says that it waits for the device, under the channel's title.
          m_host->EmitResetWnd(i, 0);
          m_host->EmitSetWndTitle(i, 0, record->title());
          m_host->EmitSetWndMessage(i, 0,
                                    m_host->Translate(QStringLiteral("Tip.Connecting device now")));
        }
        ClearLostAlarmWindows(device);
        if (m_host) {
          ModuleMessage alarm = NewBody(UI_INFO_NOTICE, MESSAGE_NOTICE);
          alarm.setIntAt(20, kDisconnectAlarm);
          alarm.setIntAt(kDeviceIdOffset, device);
          alarm.setIntAt(44, Now());
          m_host->EmitInsertAlarmInfo(alarm);
        }
      }
      if (m_host) {
        m_host->EmapAlarmEnd(device);
        m_host->EmitDelGroupDevFromPlaybackDlg(device, group, 1);
      }
    }
  }
  // Runs whatever the login state, and last, so the host handles the event after the panes and
  // lists above were updated.
  if (m_host) m_host->DeviceEvent(notice);
}

void CRealPlayHandle::OnOpenResult(ModuleMessage *notice) {
  const int channel = notice->intAt(16);
  const int result = notice->intAt(20);
  const int window = notice->intAt(28);
  const int device = notice->intAt(kDeviceIdOffset);
  const int kind = notice->intAt(44);
  // Picks the grid: 1 for the alarm panes, 0 for the rest, so a scheme window counts as a live
  // one.
  const int which = kind == kAlarmWnd ? 1 : 0;
  CDataManager *dm = CDataManager::instance();
  const QString key = CDataManager::channelKey(device, channel);
  ChannelStateValues state;
  // Noted before the window is examined, so that a failure, or an answer for a window that has
  // moved on, still counts as an answer.
  if (dm->getChannelState(key, state)) {
    state.Values[kChOpenAnswered] = 1;
    dm->setChannelState(key, state);
  }
  CPlayWndInfo *record = which ? Context()->alarmWndInfo(window) : Context()->liveWndInfo(window);
  if (!record) return;
  // The window took another stream while the open was under way. If the late open succeeded, its
  // stream has no pane and must be closed again, or it would keep running unseen; if it failed
  // there is nothing to undo.
  if (!record->isShowing(device, channel)) {
    qCDebug(lcHandles, "some thing error this should not be happen!");
    if (result == 0) {
      ModuleMessage undo = NewBody(BUS_LIVE_CLOSE_WINDOW, MESSAGE_REQUEST);
      undo.setIntAt(kDeviceIdOffset, device);
      undo.setIntAt(16, channel);
      undo.setIntAt(20, record->nWndNo);
      undo.setIntAt(28, kind);
      // The token identifies the pane widget that owns the record at this moment.
      undo.setIntAt(32, int32_t(PaneWidgetToken(record->pOwner)));
      Post(&undo);
    }
    return;
  }
  if (result != 0) {
    const QString text = OpenResultText(result);
    // The camera is already open. This window gives up its record only if another window of the
    // same grid holds the same stream; if none does, the record stays as it is and just the text
    // is shown.
    if (result == -14) {
      const int count = which ? CAppContext::kAlarmWnds : CAppContext::kLiveWnds;
      for (int i = 0; i < count; ++i) {
        if (i == window) continue;
        CPlayWndInfo *other = which ? Context()->alarmWndInfo(i) : Context()->liveWndInfo(i);
        if (ContentStateOf(other) != 0 && record->sameStream(*other)) {
          FreeFailedWindow(record, device, which, SteadyNow());
          break;
        }
      }
    } else {
      bool reopen;
      {
        // The flag is read under the guard and acted on after it is released, as the calls below
        // work on the same record.
        CPlayWndInfo::Guard guard(record);
        reopen = record->bReopen;
      }
      // A pane waiting for its device goes on waiting. An operator's pane
      // freed remembers the open: its device's loss may be told after it.
      if (!reopen && kind == kLiveWnd)
        record->releaseFailedOpen();
      else if (!reopen)
        FreeFailedWindow(record, device, which, SteadyNow());
    }
    // A live window is announced as changed only if the failure really left it empty; one that
    // goes on waiting is not.
    if (!which && ContentStateOf(record) == 0) TellLiveWindowChanged(window);
    if (m_host) m_host->EmitSetWndMessage(window, which, text);
    return;
  }
  SetChannelIcon(device, channel, true);
  {
    CPlayWndInfo::Guard guard(record);
    // The stream is back, so the wait for the device is over; left set, the flag would make a
    // later failed open look like a pane still waiting.
    record->bReopen = false;
    // An alarm pane's stay is counted from the moment its video opened, in steady seconds, not
    // from the request.
    if (kind == kAlarmWnd) record->tOpenTime = SteadyNow();
  }
  // The buttons belong to the active live window, so an open in another window does not refresh
  // them.
  if (m_host && !which && window == Context()->m_activeLiveWnd)
    m_host->EmitRefreshWndBtnStatus(record);
  const QString title = ChannelLabel(device, channel);
  // The record keeps the title too, because a swap, a reconnect or a lost alarm pane shows it
  // again from there.
  record->setTitle(title);
  if (m_host) m_host->EmitSetWndTitle(window, which, title);
}

int CRealPlayHandle::OnLinkAction(ModuleMessage *notice) {
  ALARM_LINK_RECORD link;
  // From here on this method owns link.policy and must reach the delete at the end. The early
  // return comes before there is anything to free.
  if (Context()->takeLinkRecord(notice->intAt(16), &link) != 0) return -1;
  const bool start = notice->intAt(24) == 1;
  if (m_host && m_host->HasAlarmVideoDlg()) {
    // One copy of the settings serves the whole notice, so both pop-up choices come from the same
    // state.
    const ALARM_CONFIG alarm = CDataManager::instance()->settingsSnapshot().Alarm;
    if (alarm.PopDialog && start) m_host->EmitShowAlarmVideoDlg();
    if (start) m_host->AlarmVideoOnAlarm(&link);
    if (link.policy && link.policy->Emap) {
      if (alarm.PopEmap && start) m_host->EmitShowEmap();
      // The map is told of the start and the end, while the dialogs and the alarm video react to
      // the start only. Every nonzero alarm type is passed on as 1.
      m_host->EmapAlarm(link.devID, link.channel, link.alarmType != 0 ? 1 : 0, start);
    }
  }
  // Must come after the host calls, which are handed the link or read its policy. A null policy is
  // harmless to delete.
  delete link.policy;
  return 0;
}

void CRealPlayHandle::OnStreamEvent(ModuleMessage *notice) {
  // A stream event carries its channel in word 44, not in word 16 as most notices here do.
  ClearChannelWindows(notice->intAt(kDeviceIdOffset), notice->intAt(44),
                      StreamEventText(notice->intAt(20)));
}

void CRealPlayHandle::OnRecordClosed(ModuleMessage *notice) {
  // The recording ended because its next file could not be created: the
  // path is that file's, which was never written, so only the state below
  // follows (the last file came with its own notice).
  const bool notCreated = IsWriteFaultResult(notice->result);
  const int reason = notice->intAt(20);
  // The notice carries the folder and the file name in separate fields, joined here. When the file
  // was not created the path field is used alone for the message below.
  const QString path = TextAt(notice, kFolderOffset, kModuleBodySize - kFolderOffset) +
                       QLatin1Char('/') + TextAt(notice, kPathOffset, kFolderOffset - kPathOffset);
  const int device = notice->intAt(kDeviceIdOffset);
  const int channel = notice->intAt(16);
  if (notCreated)
    TellRecordStopped(WriteFaultKey(WrittenAct::RecordStopped, WriteFaultOfResult(notice->result)),
                      TextAt(notice, kPathOffset, kFolderOffset - kPathOffset), device, channel);
  else if (reason == kDiskFullReason)
    TellRecordStopped(WriteFaultKey(WrittenAct::RecordStopped, zplatform::WriteFault::NoSpace),
                      path, device, channel);
  DeviceRef dev(device);
  // The operator has been told by now. The recording flag, the icons and the index all need a
  // known device.
  if (!dev) return;
  // Only a split at the pack interval goes on recording.
  const bool still = reason != 0 && reason != kDiskFullReason && reason != kDeviceLostReason;
  CDataManager::instance()->setRecordingFlag(CDataManager::channelKey(device, channel),
                                             still ? 1 : 0);
  int icon = 0;
  if (CPlayWndInfo *record = Context()->findLiveWnd(device, channel)) {
    // A window waiting for its lost device keeps its recording flag: the
    // reconnect starts a new file once the video is back.
    bool wanted;
    {
      CPlayWndInfo::Guard guard(record);
      // The window's flag and the true state can differ. With reason 3 and a pane waiting to
      // reopen, `wanted` is true and the button stays pressed, although the data manager's flag is
      // already 0.
      wanted = still || (reason == kDeviceLostReason && record->bReopen);
      record->bRecord = wanted;
      icon = record->nState == 1 ? 2 + (still ? 1 : 0) : 0;
    }
    if (m_host) {
      m_host->EmitSetWndBtnState(record->nWndNo, kRecordButton, wanted ? 1 : 0);
      m_host->EmitFreshRtMonitor(record->nWndNo);
    }
  }
  const QFileInfo file(path);
  // A path that was never written must be neither indexed nor removed, even if a file of that name
  // happens to exist.
  if (!notCreated && file.exists()) {
    if (file.size() < kSmallestKeptRecordBytes) {
      QFile::remove(path);
    } else if (m_host) {
      // Words 44 and 48 are the start and end of the closed file, which may be just one part of a
      // recording that goes on.
      RecordFileInfo entry =
          IndexEntry(dev.get(), channel, notice->intAt(44), notice->intAt(48), path, file.size());
      entry.recordType = kManualRecordType;
      m_host->AddLocalRecord(entry);
    }
  }
  // After a lost device the tree icon is left alone; the file has been indexed by this point.
  if (reason == kDeviceLostReason || !m_host) return;
  auto *item = static_cast<QTreeWidgetItem *>(dev->TreeItem);
  // An IP channel device shows the state on its own tree item, any other on the item of the
  // channel.
  if (IsIpChannelDevice(dev.get()))
    m_host->EmitSetDevImage(item, icon, true);
  else
    m_host->EmitSetChannelImage(item, channel, icon, false, false);
}

void CRealPlayHandle::OnDiskFull(ModuleMessage *) {
  if (m_host) m_host->RequestRecordCleanup(false);
}

void CRealPlayHandle::OnSnapshotResult(ModuleMessage *notice) {
  const QString path = TextAt(notice, kPathOffset, kModuleBodySize - kPathOffset);
  const QString folder = QFileInfo(path).path();
  if (IsWriteFaultResult(notice->result)) {
    // Panes snapped together, or an alarm's pictures, meet the same disk.
    const zplatform::WriteFault fault = WriteFaultOfResult(notice->result);
    // Answers true for the first fault of its kind in a folder, which is then told. Repeats only
    // reach the log.
    if (m_snapshotFaultsTold.Take(WrittenAct::Snapshot, fault, folder))
      TellFileNotCreated(WriteFaultKey(WrittenAct::Snapshot, fault), path);
    else
      qCInfo(lcHandles).noquote() << "snapshot not saved in" << folder << ", told already";
  }
  if (notice->result != 0) return;
  const QFileInfo file(path);
  // A picture that is really there ends the fault for its folder, so the next one is told again.
  // It is noted before the device check, since the disk works whether or not the device is still
  // known.
  if (file.exists()) m_snapshotFaultsTold.Succeeded(folder);
  DeviceRef dev(notice->intAt(kDeviceIdOffset));
  if (!dev || !m_host) return;
  if (!file.exists()) return;
  const int kind = notice->intAt(20);
  const int time = notice->intAt(44);
  // A picture has no length, so the same time serves as start and end.
  RecordFileInfo entry = IndexEntry(dev.get(), notice->intAt(16), time, time, path, file.size());
  entry.pictureFlag = 1;
  // Kinds 15 and 16 are both indexed as type 11; every other kind is kept, narrowed to one byte.
  entry.recordType = uint8_t(kind == 15 || kind == 16 ? 11 : kind);
  m_host->AddLocalRecord(entry);
}
