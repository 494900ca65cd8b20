/*
 * Turns bus messages about live video into calls on per-channel stream objects, and answers with
 * replies and notices. The handlers find a channel in one map keyed by device and channel number,
 * under a recursive lock that must cover the use of the pointer too, since another thread may
 * delete the object. Stream events from the adapters and snapshots still waiting for a picture go
 * into queues with a lock of their own, which a worker started on demand drains in periodic
 * passes. The stream type and open window kinds of a channel are also kept as a state record in
 * the data manager, updated alongside the map.
 */
#include "crealplaymdl.h"

#include <QFile>
#include <QLoggingCategory>

#include "cclock.h"
#include "cdatamanager.h"
#include "cmythread.h"
#include "cnetsdkinterface.h"
#include "crealplaychannel.h"
#include "csdkmanager.h"
#include "ctokenregistry.h"
#include "deviceinfo.h"
#include "errortexts.h"
#include "loginstates.h"
#include "systemconfig.h"
#include "zsync.h"

// The default threshold is info, so the qCDebug lines below stay silent until a logging rule
// enables debug for this category.
Q_LOGGING_CATEGORY(lcLive, "zorv.engine.live", QtInfoMsg)

namespace {

// Place of the channel number in the requests that name one channel. SwapWindows names two and
// reads a device number from this same place.
constexpr int kChannelOffset = 16;
// Length of the text block that SetDisplayMode copies from offset 56. It ends at 56 + 256 = 312,
// which is where the rectangle requests carry their second corner.
constexpr int kPathBytes = 256;

// Indexes into ChannelStateValues::Values. The records are stored in the data manager by position,
// so a new field belongs at the end: inserting one in the middle would shift the meaning of those
// after it.
enum StateField {
  kStatus = 0,
  kStreamType,
  kWindowKinds,
  kOpenAnswered,
  kAutoStream,
  kSwitchAllowed
};

// State of a channel with no stream. Handlers also use it as the starting value before
// getChannelState, so a field that call leaves alone keeps these defaults.
ChannelStateValues FreshState() {
  ChannelStateValues v;
  v.Values[kOpenAnswered] = 1;
  v.Values[kSwitchAllowed] = 1;
  return v;
}

// Maps window kinds 1, 2 and 3 to bits 1, 2 and 4 of the kWindowKinds mask. Another kind gives 0,
// which sets no bit and so is not remembered as open.
int KindBit(int kind) { return kind >= 1 && kind <= 3 ? 1 << (kind - 1) : 0; }

// Panes travel in the bodies as tokens of the one registry; a pane closed
// meanwhile resolves to null.
QWidget *WidgetAt(const ModuleMessage *m, int offset) {
  return CTokenRegistry::instance()->ResolveAs<QWidget>(uint32_t(m->intAt(size_t(offset))),
                                                        TOKEN_WIDGET);
}

// The window handle travels as its own token, apart from the widget's, and is looked up under a
// different token type.
void *HandleAt(const ModuleMessage *m, int offset) {
  return CTokenRegistry::instance()->Resolve(uint32_t(m->intAt(size_t(offset))),
                                             TOKEN_WINDOW_HANDLE);
}

}  // namespace

CRealPlayMdl::CRealPlayMdl(CProcessBase *parent) : CRealPlayMdl(parent, MediaServices()) {}

// The adapter list is gathered once, here, and RegisterCallbacks walks that same list again on
// teardown. Registration comes last because an adapter may report an event as soon as it has the
// callback.
CRealPlayMdl::CRealPlayMdl(CProcessBase *parent, const MediaServices &services)
    : CProcessBase(parent, false), m_services(services.Resolved()) {
  CSdkManager *sdk = m_services.sdkManager;
  for (CNetSdkInterface *a = sdk->FirstNetSdk(); a; a = sdk->NextNetSdk()) m_adapters.push_back(a);
  RegisterCallbacks(true);
}

// The order matters. Callbacks go first, because a new stream event would start the event worker
// again; the workers go next, because they use the channels; the channels are deleted when nothing
// here can reach them any more.
CRealPlayMdl::~CRealPlayMdl() {
  RegisterCallbacks(false);
  StopDiskWorker();
  StopEventWorker();
  RemoveAllChannels();
}

// The callback passes through a void pointer, so the compiler cannot check its type:
// StreamEventCallback must keep the signature the adapter calls it with. Switching off clears the
// user pointer as well.
void CRealPlayMdl::RegisterCallbacks(bool on) {
  for (CNetSdkInterface *a : m_adapters)
    a->SetMessageCallback(kStreamEventKind,
                          on ? reinterpret_cast<void *>(&StreamEventCallback) : nullptr,
                          on ? this : nullptr);
}

// Device 12, channel 3 gives "12:3". The colon keeps pairs apart that would otherwise run
// together, such as 1 and 23 against 12 and 3. The same text is the key of the state record in the
// data manager.
QByteArray CRealPlayMdl::ChannelKey(int device, int channel) {
  return QByteArray::number(device) + ':' + QByteArray::number(channel);
}

// The message is cleared before anything is set, so words a caller does not fill hold no leftovers
// from the stack.
ModuleMessage CRealPlayMdl::MakeNotice(int code, int device) {
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.code = code;
  notice.kind = MESSAGE_NOTICE;
  notice.source = MODULE_REALPLAY;
  notice.destination = MODULE_UI;
  notice.setIntAt(kDeviceIdOffset, device);
  return notice;
}

// The handlers below call this just before they return 0; on their -1 paths they send no reply
// themselves.
void CRealPlayMdl::Reply(const ModuleMessage *request) {
  ModuleMessage reply;
  MakeReply(request, &reply, 0);
  Send(&reply);
}

void CRealPlayMdl::WriteFreshState(const QByteArray &key) {
  m_services.dataManager->setChannelState(QString::fromLatin1(key), FreshState());
}

// ---- Bus handlers ------------------------------------------------------------

int CRealPlayMdl::OnRequest(ModuleMessage *m) {
  // The handler's own result goes back to the caller, and -1 also stands for a code not handled
  // here.
  switch (m->code) {
    case BUS_LIVE_CLOSE_WINDOW:
      return CloseWindowVideo(m);
    case BUS_LIVE_CLOSE_CAMERA:
      return CloseCameraVideo(m);
    case BUS_LIVE_CLOSE_DEVICE:
      return CloseDeviceVideos(m);
    case BUS_LIVE_SWAP_WINDOWS:
      return SwapWindows(m);
    case BUS_LIVE_START_RECORD:
      return StartRecord(m);
    case BUS_LIVE_STOP_RECORD:
      return StopRecord(m);
    case BUS_LIVE_DISPLAY_MODE:
      return SetDisplayMode(m);
    case BUS_LIVE_SWITCH_STREAM:
      return SwitchStream(m);
    default:
      return -1;
  }
}

int CRealPlayMdl::OnNotice(ModuleMessage *m) {
  // Results are not returned for notices: the handlers that have something to tell, such as
  // OpenVideo or GetColor, send a notice of their own.
  switch (m->code) {
    case BUS_LIVE_OPEN:
      OpenVideo(m);
      break;
    case BUS_LIVE_SNAPSHOT:
      Capture(m);
      break;
    case BUS_LIVE_SOUND_ON:
      OpenSound(m);
      break;
    case BUS_LIVE_SOUND_OFF:
      CloseSound(m);
      break;
    case BUS_LIVE_SET_COLOR:
      SetColor(m);
      break;
    case BUS_LIVE_GET_COLOR:
      GetColor(m);
      break;
    case BUS_LIVE_SET_VOLUME:
      SetVolume(m);
      break;
    case BUS_LIVE_GET_VOLUME:
      GetVolume(m);
      break;
    case BUS_LIVE_DRAW_RECT:
      SetDrawRect(m);
      break;
    case BUS_LIVE_ZOOM_RECT:
      SetZoomRect(m);
      break;
    case BUS_LIVE_DEVICE_LOST:
      CloseLostDevice(m);
      break;
    default:
      break;
  }
  return 0;
}

// ---- Channel map -------------------------------------------------------------

CRealPlayChannel *CRealPlayMdl::FindChannel(const QByteArray &key) {
  // The lock ends with this function but the pointer does not. A caller must already hold
  // m_mapLock, which is recursive for this reason, and keep it for as long as it uses the channel.
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(key);
  return it == m_channels.end() ? nullptr : it->second;
}

// The map is keyed by device and channel, while the adapters report a live handle, so this has to
// scan.
CRealPlayChannel *CRealPlayMdl::FindChannelByHandle(int liveHandle) {
  ZRecursiveLocker lock(&m_mapLock);
  for (const auto &entry : m_channels)
    if (entry.second->LiveHandle() == liveHandle) return entry.second;
  return nullptr;
}

// The map owns its channels. An existing entry would be overwritten without being deleted, so
// callers first check under the same lock that the key is free, as OpenVideo does.
void CRealPlayMdl::AddChannel(const QByteArray &key, CRealPlayChannel *channel) {
  ZRecursiveLocker lock(&m_mapLock);
  m_channels[key] = channel;
}

// Deletes the object too, so a pointer the caller got from FindChannel is dead afterwards. An
// unknown key is ignored.
void CRealPlayMdl::RemoveChannel(const QByteArray &key) {
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(key);
  if (it == m_channels.end()) return;
  delete it->second;
  m_channels.erase(it);
}

void CRealPlayMdl::RemoveAllChannels() {
  ZRecursiveLocker lock(&m_mapLock);
  for (auto &entry : m_channels) delete entry.second;
  m_channels.clear();
}

int CRealPlayMdl::ChannelCount() const {
  ZRecursiveLocker lock(&m_mapLock);
  return int(m_channels.size());
}

// ---- Open and close ------------------------------------------------------------

void CRealPlayMdl::OpenVideo(const ModuleMessage *m) {
  // Each way through ends in one NotifyOpenResult: -7 for a device without a record, -3 for one
  // not logged in, -14 for a window kind already open, otherwise the mapped result of the open.
  const int device = m->intAt(kDeviceIdOffset);
  const int channelNo = m->intAt(kChannelOffset);
  const int streamType = m->intAt(20);
  const int kind = m->intAt(24);
  const int windowIndex = m->intAt(48);
  QWidget *widget = WidgetAt(m, 32);
  void *handle = HandleAt(m, 36);

  DEVICE_INFO *record = m_services.dataManager->getDevice(device);
  if (!record) {
    NotifyOpenResult(device, channelNo, -7, windowIndex, kind);
    return;
  }
  // Just the existence of the record matters here, so it is given back at once. Each record
  // obtained from getDevice needs this release.
  ReleaseDevice(record);
  if (m_services.dataManager->getLoginState(device) != kLoggedIn) {
    NotifyOpenResult(device, channelNo, -3, windowIndex, kind);
    return;
  }

  const QByteArray key = ChannelKey(device, channelNo);
  const QString stateKey = QString::fromLatin1(key);
  ZRecursiveLocker lock(&m_mapLock);  // the channel is ours until the end
  CRealPlayChannel *channel = FindChannel(key);
  if (!channel) {
    channel = new CRealPlayChannel(device, channelNo, m_services);
    AddChannel(key, channel);
  }

  int result = 0;
  // A live handle of 0 means no stream is running, so one is opened. Otherwise the pane joins the
  // running stream, and the stream type asked for is not applied.
  if (channel->LiveHandle() == 0) {
    channel->SetStreamType(streamType);
    const int opened = channel->Open(widget, handle, windowIndex);
    if (opened == 0) {
      // Built from a fresh state, not the stored one, so window kinds left from an earlier stream
      // do not count as open. Kind 0 is taken as kind 1.
      ChannelStateValues state = FreshState();
      state.Values[kStatus] = 1;
      state.Values[kStreamType] = streamType;
      state.Values[kWindowKinds] = KindBit(kind ? kind : 1);
      state.Values[kAutoStream] = m->intAt(52);
      m_services.dataManager->setChannelState(stateKey, state);
    }
    MapOpenVideoError(opened, &result);
  } else {
    qCDebug(lcLive, "the channel is already opened so just copy the video data");
    ChannelStateValues state = FreshState();
    m_services.dataManager->getChannelState(stateKey, state);
    const int bit = KindBit(kind ? kind : 1);
    // One stream takes one window of a kind. With mask 1 stored, a request for kind 2 passes (1 &
    // 2 is 0) and the mask becomes 3; a second request for kind 1 is refused with -14. The kind
    // kMonitorScheme is exempt and may be added repeatedly.
    if ((state.Values[kWindowKinds] & bit) && bit != KindBit(kMonitorScheme)) {
      qCDebug(lcLive, "This type of video is opened");
      result = -14;
    } else {
      state.Values[kWindowKinds] |= bit;
      m_services.dataManager->setChannelState(stateKey, state);
      channel->AddWindow(widget, handle);
    }
  }
  NotifyOpenResult(device, channelNo, result, windowIndex, kind);

  // Word 44 asks for a snapshot along with the open. It ends in one of three ways: the file could
  // not be created, the result is known now, or the picture is not there yet and the snapshot is
  // queued.
  if (result == 0 && m->intAt(44) != 0) {
    unsigned when = 0;
    QString notCreated;
    const QString path = MakeSnapshotPath(device, channelNo, m->intAt(28), &when, -1, &notCreated);
    const QByteArray utf8 = path.toUtf8();
    const bool taken = !path.isEmpty() && channel->Capture(utf8.constData(), StoredPictureFormat());
    if (!notCreated.isEmpty()) {
      NotifySnapshot(device, channelNo, m->intAt(28), notCreated.toUtf8().constData(), when,
                     kResultFileNotCreated);
    } else if (taken || path.isEmpty()) {
      NotifySnapshot(device, channelNo, m->intAt(28), utf8.constData(), when, taken ? 0 : -1);
    } else {
      // A stream just opened has no picture yet: the snapshot is taken as
      // soon as one is shown, not reported failed every time.
      {
        // The queue lock is dropped before the worker is started, since the worker takes it in its
        // passes.
        ZMutexLocker lock(&m_queueLock);
        m_snapshots.push_back({key, device, channelNo, m->intAt(28), utf8, when, kSnapshotPasses});
      }
      StartEventWorker();
    }
  }
}

// Does nothing for a channel that is not recording, so the close paths call it unconditionally. It
// has to run before Close, because StopRecord needs the decoder to finish the file. StopRecord in
// turn comes before the notice, because it sets the end time.
void CRealPlayMdl::EndRecording(CRealPlayChannel *channel, int reason) {
  if (!channel->IsRecording()) return;
  const zplatform::WriteFault fault = channel->StopRecord();
  NotifyRecordClosed(*channel, reason);
  // A file whose last bytes did not go out is not whole: told like a
  // recording ended by a failed write.
  if (fault != zplatform::WriteFault::None) NotifyRecordFailed(*channel, fault);
}

int CRealPlayMdl::CloseWindowVideo(ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset);
  const int channelNo = m->intAt(kChannelOffset);
  const QByteArray key = ChannelKey(device, channelNo);
  ZRecursiveLocker lock(&m_mapLock);  // the channel is ours until the end
  CRealPlayChannel *channel = FindChannel(key);
  if (!channel) return -1;
  QWidget *widget = WidgetAt(m, 32);
  qCDebug(lcLive, "HandleCloseVideoByWndNo %d:%p", channelNo, static_cast<void *>(widget));
  // A pane destroyed meanwhile is no longer attached: its stale token must
  // not read as "no pane", which closes every window of the stream.
  if (!widget && m->intAt(32) != 0) {
    Reply(m);
    return 0;
  }

  // Recording ends when word 24 asks for it or when the closing pane is the last one. With two
  // panes open and word 24 at 0, closing one lets the recording go on.
  bool stopRecording = m->intAt(24) != 0;
  if (!stopRecording) stopRecording = channel->WindowCount() == 1 && channel->HasWindow(widget);
  if (stopRecording) EndRecording(channel, 0);
  const int kind = m->intAt(28) ? m->intAt(28) : 1;
  // Zero windows left means the stream has stopped, so the channel object and its state go as
  // well. Otherwise just the bit of this kind is cleared, so that the kind can be opened again:
  // mask 3 without kind 2 leaves 1.
  const int left = channel->Close(widget, HandleAt(m, 36));
  if (left > 0) {
    ChannelStateValues state = FreshState();
    const QString stateKey = QString::fromLatin1(key);
    m_services.dataManager->getChannelState(stateKey, state);
    state.Values[kWindowKinds] &= ~KindBit(kind);
    m_services.dataManager->setChannelState(stateKey, state);
  } else {
    RemoveChannel(key);
    WriteFreshState(key);
  }
  Reply(m);
  return 0;
}

int CRealPlayMdl::CloseCameraVideo(ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset);
  const int channelNo = m->intAt(kChannelOffset);
  const QByteArray key = ChannelKey(device, channelNo);
  ZRecursiveLocker lock(&m_mapLock);  // the channel is ours until the end
  CRealPlayChannel *channel = FindChannel(key);
  if (!channel) return -1;
  // A negative decode index means no player is bound and there is nothing to close; the request is
  // still answered. The channel object stays in the map, where a later OpenVideo finds it.
  if (channel->DecodeIndex() >= 0) {
    qCDebug(lcLive, "HandleCloseVideoByCamera,%d:%d", device, channelNo);
    EndRecording(channel, 0);
    channel->Close(nullptr, nullptr);
    WriteFreshState(key);
  }
  Reply(m);
  return 0;
}

int CRealPlayMdl::CloseDeviceVideos(ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset);
  // Keys are collected so that the state records can be written after the map lock is released.
  std::vector<QByteArray> closed;
  bool any = false;
  {
    ZRecursiveLocker lock(&m_mapLock);
    // Tells whether the map held a channel at all, of whichever device. The request fails with -1
    // on an empty map, and is answered normally when the channels present belong to other devices.
    any = !m_channels.empty();
    for (auto it = m_channels.begin(); it != m_channels.end();) {
      CRealPlayChannel *channel = it->second;
      if (channel->DeviceId() != device || channel->LiveHandle() == 0) {
        ++it;
        continue;
      }
      EndRecording(channel, 0);
      channel->Close(nullptr, nullptr);
      // The key is copied before the erase destroys it. The loop header has no increment: either
      // the skip branch advances the iterator or erase returns the next one.
      closed.push_back(it->first);
      delete channel;
      it = m_channels.erase(it);
    }
  }
  for (const QByteArray &key : closed) WriteFreshState(key);
  if (!any) return -1;
  Reply(m);
  return 0;
}

void CRealPlayMdl::CloseLostDevice(const ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset);
  ZRecursiveLocker lock(&m_mapLock);
  for (auto it = m_channels.begin(); it != m_channels.end();) {
    CRealPlayChannel *channel = it->second;
    if (channel->DeviceId() != device || channel->LiveHandle() == 0) {
      ++it;
      continue;
    }
    // Reason 3 marks a recording ended by the loss of the device; the closes made on request pass
    // 0.
    EndRecording(channel, 3);
    channel->Close(nullptr, nullptr);
    delete channel;
    it = m_channels.erase(it);
  }
}

int CRealPlayMdl::SwapWindows(ModuleMessage *m) {
  QWidget *a = WidgetAt(m, 32);
  QWidget *b = WidgetAt(m, 36);
  ZRecursiveLocker lock(&m_mapLock);
  // The devices sit at 16 and 20, their channels at 24 and 28. A side without a channel is
  // skipped, so a picture can also be swapped with an empty pane.
  if (CRealPlayChannel *first = FindChannel(ChannelKey(m->intAt(16), m->intAt(24))))
    first->SwapWindow(a, b);
  // The arguments are reversed: the second channel gives up pane b and takes over a.
  if (CRealPlayChannel *second = FindChannel(ChannelKey(m->intAt(20), m->intAt(28))))
    second->SwapWindow(b, a);
  Reply(m);
  return 0;
}

int CRealPlayMdl::SetDisplayMode(ModuleMessage *m) {
  ZRecursiveLocker lock(&m_mapLock);
  CRealPlayChannel *channel =
      FindChannel(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (!channel) return -1;
  char text[kPathBytes];
  std::memcpy(text, reinterpret_cast<const char *>(m) + 56, sizeof text);
  if (!channel->SetDisplayMode(m->intAt(20), text, WidgetAt(m, 32), HandleAt(m, 36))) return -1;
  Reply(m);
  return 0;
}

int CRealPlayMdl::SwitchStream(ModuleMessage *m) {
  const QByteArray key = ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset));
  // Held across the reopen: a record split must not start a recording on a
  // port being closed.
  ZRecursiveLocker lock(&m_mapLock);
  CRealPlayChannel *channel = FindChannel(key);
  if (!channel) return -1;
  // The recording's details are copied before Reopen, so a failure notice names the file that was
  // running before the switch.
  const bool recorded = channel->IsRecording();
  const int start = channel->RecordStart();
  const QByteArray name = channel->RecordFileName().toUtf8();
  const QByteArray folder = channel->RecordFolder().toUtf8();
  const int device = channel->DeviceId(), channelNo = channel->ChannelNo();
  const int result = channel->Reopen();
  if (result != 0) {
    // The end time is read after Reopen, unlike the start, because it is set when a recording
    // stops. This must come before RemoveChannel deletes the object it is read from.
    if (recorded)
      NotifyRecordClosed(device, channelNo, 0, start, channel->RecordEnd(), name.constData(),
                         folder.constData());
    RemoveChannel(key);
    WriteFreshState(key);
    return result;
  }
  ChannelStateValues state = FreshState();
  const QString stateKey = QString::fromLatin1(key);
  // The stored state is read and amended instead of replaced, so the mask of open window kinds
  // survives the switch.
  m_services.dataManager->getChannelState(stateKey, state);
  state.Values[kStreamType] = channel->StreamType();
  state.Values[kSwitchAllowed] = 1;
  m_services.dataManager->setChannelState(stateKey, state);
  Reply(m);
  return 0;
}

// ---- Sound, colour, volume, rectangles ----------------------------------------

void CRealPlayMdl::OpenSound(const ModuleMessage *m) {
  // As in the handlers after it, a channel that is not open is ignored, and the lock is held
  // through the call so that the channel cannot be deleted meanwhile.
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (it != m_channels.end()) it->second->OpenSound(m->intAt(20));
}

void CRealPlayMdl::CloseSound(const ModuleMessage *m) {
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (it != m_channels.end()) it->second->CloseSound();
}

void CRealPlayMdl::SetColor(const ModuleMessage *m) {
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  // Saturation rides in the last word and hue in the id word.
  if (it != m_channels.end())
    it->second->SetColor(m->intAt(20), m->intAt(24), m->intAt(568), m->id);
}

void CRealPlayMdl::GetColor(const ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset), channelNo = m->intAt(kChannelOffset);
  // These middle values are what the notice carries when the channel is not open.
  int b = 64, c = 64, s = 64, h = 64;
  {
    // The lock covers just the query; the notice is sent after it is released.
    ZRecursiveLocker lock(&m_mapLock);
    const auto it = m_channels.find(ChannelKey(device, channelNo));
    if (it != m_channels.end()) it->second->GetColor(&b, &c, &s, &h);
  }
  ModuleMessage notice = MakeNotice(UI_COLOR, device);
  notice.setIntAt(16, channelNo);
  notice.setIntAt(20, b);
  notice.setIntAt(24, c);
  notice.setIntAt(28, s);
  // The answer's layout differs from the SetColor request: saturation is at 28 and hue at 44.
  notice.setIntAt(44, h);
  Send(&notice);
}

void CRealPlayMdl::SetVolume(const ModuleMessage *m) {
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (it != m_channels.end()) it->second->SetVolume(m->intAt(20));
}

void CRealPlayMdl::GetVolume(const ModuleMessage *m) {
  const int device = m->intAt(kDeviceIdOffset), channelNo = m->intAt(kChannelOffset);
  // A channel that is not open is answered with volume 0.
  int volume = 0;
  {
    ZRecursiveLocker lock(&m_mapLock);
    const auto it = m_channels.find(ChannelKey(device, channelNo));
    if (it != m_channels.end()) it->second->GetVolume(&volume);
  }
  ModuleMessage notice = MakeNotice(UI_VOLUME, device);
  notice.setIntAt(16, channelNo);
  notice.setIntAt(20, volume);
  Send(&notice);
}

void CRealPlayMdl::SetDrawRect(const ModuleMessage *m) {
  // The corners are not adjacent in the message: the first is at 56 and 60, the second at 312 and
  // 316. SetZoomRect shares this layout and adds its on/off flag at 24.
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (it != m_channels.end())
    it->second->SetDrawRect(WidgetAt(m, 32), m->intAt(56), m->intAt(60), m->intAt(312),
                            m->intAt(316));
}

void CRealPlayMdl::SetZoomRect(const ModuleMessage *m) {
  ZRecursiveLocker lock(&m_mapLock);
  const auto it = m_channels.find(ChannelKey(m->intAt(kDeviceIdOffset), m->intAt(kChannelOffset)));
  if (it != m_channels.end())
    it->second->SetZoomRect(WidgetAt(m, 32), m->intAt(56), m->intAt(60), m->intAt(312),
                            m->intAt(316), m->intAt(24) != 0);
}

// ---- Notices -------------------------------------------------------------------

void CRealPlayMdl::NotifyOpenResult(int device, int channel, int result, int windowIndex,
                                    int kind) {
  // Window index and kind are echoed from the request, so the receiver can match the result to the
  // pane that asked.
  ModuleMessage notice = MakeNotice(UI_OPEN_RESULT, device);
  notice.setIntAt(16, channel);
  notice.setIntAt(20, result);
  notice.setIntAt(28, windowIndex);
  notice.setIntAt(44, kind);
  Send(&notice);
}

// ---- Stream events -------------------------------------------------------------

void CRealPlayMdl::StreamEventCallback(int liveHandle, int eventCode, void *user) {
  // The user pointer is the module given in RegisterCallbacks. The event is just queued here;
  // closing the channel is left to the event worker, outside the adapter's callback.
  if (user) static_cast<CRealPlayMdl *>(user)->QueueStreamEvent(liveHandle, eventCode);
}

void CRealPlayMdl::QueueStreamEvent(int liveHandle, int eventCode) {
  {
    ZMutexLocker lock(&m_queueLock);
    m_events.push_back({liveHandle, eventCode, 0});
  }
  StartEventWorker();
}

void CRealPlayMdl::ProcessStreamEvent() {
  // Takes one event per call, so three queued events need three passes of EventWorker.
  StreamEvent event;
  {
    ZMutexLocker lock(&m_queueLock);
    if (m_events.empty()) return;
    event = m_events.front();
    m_events.pop_front();
  }
  // Codes 0 to 6 and 8 end the stream. Others, such as 7 or 9, are dropped, having already left
  // the queue.
  if (event.eventCode < 0 || (event.eventCode > 6 && event.eventCode != 8)) return;
  int error = 0;
  MapRecordError(event.eventCode, &error);
  // Copied out because the channel may be deleted as soon as the lock is released, while the state
  // and the notice still need both numbers.
  int device, channelNo;
  {
    // Found and closed under one hold: the module thread may be closing or
    // deleting the same channel.
    ZRecursiveLocker lock(&m_mapLock);
    CRealPlayChannel *channel = FindChannelByHandle(event.liveHandle);
    // No channel has this handle any more, for instance because it was closed while the event
    // waited, so there is nothing to report.
    if (!channel) return;
    device = channel->DeviceId();
    channelNo = channel->ChannelNo();
    channel->Close(nullptr, nullptr);
  }
  WriteFreshState(ChannelKey(device, channelNo));
  ModuleMessage notice = MakeNotice(UI_STREAM_EVENT, device);
  // This notice has its own layout: the channel number is at 44, not at 16 as in the notices
  // above.
  notice.setIntAt(16, 1);
  notice.setIntAt(20, error);
  notice.setIntAt(44, channelNo);
  Send(&notice);
}

void CRealPlayMdl::TakePendingSnapshots() {
  std::vector<PendingSnapshot> pending;
  {
    ZMutexLocker lock(&m_queueLock);
    // The whole list is taken in one swap, so pictures are captured without holding the queue lock
    // and new requests can queue meanwhile.
    pending.swap(m_snapshots);
  }
  if (pending.empty()) return;
  const int format = StoredPictureFormat();
  std::vector<PendingSnapshot> waiting;
  for (PendingSnapshot &s : pending) {
    bool streaming = false;
    // Stays -1 when the stream has gone, which ends the wait and reports the snapshot as failed.
    int32_t result = -1;
    {
      ZRecursiveLocker lock(&m_mapLock);
      const auto it = m_channels.find(s.key);
      streaming = it != m_channels.end() && it->second->LiveHandle() != 0;
      if (streaming) result = TakeSnapshot(*it->second, s.path, format);
    }
    // No picture yet is waited for; a folder that cannot be written is told.
    if (result == -1 && streaming && --s.passesLeft > 0) {
      // The count drops just when there was no picture and the stream still runs. A snapshot
      // queued with 3 passes is tried three times: 3 to 2 and 2 to 1 wait again, 1 to 0 falls
      // through and is reported.
      waiting.push_back(std::move(s));
      continue;
    }
    // A snapshot that failed for good must not leave a file behind at its path.
    if (result != 0) QFile::remove(QString::fromUtf8(s.path));
    NotifySnapshot(s.device, s.channel, s.captureKind, s.path.constData(), s.time, result);
  }
  ZMutexLocker lock(&m_queueLock);
  // Appended, not assigned, because new snapshots may have been queued during this pass.
  m_snapshots.insert(m_snapshots.end(), waiting.begin(), waiting.end());
}

// Snapshots a running pass has taken out are not counted until it puts them back.
int CRealPlayMdl::PendingSnapshotCount() const {
  ZMutexLocker lock(&m_queueLock);
  return int(m_snapshots.size());
}

// ---- Workers -------------------------------------------------------------------

void CRealPlayMdl::WorkerSleep(const std::atomic<bool> &stop, int ms) {
  // The flag is tested under m_sleepLock, the lock StopEventWorker holds to set it and wake the
  // sleepers. A stop therefore cannot slip in between the test and the wait and leave the worker
  // sleeping its full period.
  ZMutexLocker sleep(&m_sleepLock);
  if (stop.load()) return;
  m_services.clock->waitFor(m_sleepWake, m_sleepLock, ms, [&stop] { return stop.load(); });
}

int CRealPlayMdl::EventWorkerBody(void *self) {
  static_cast<CRealPlayMdl *>(self)->EventWorker();
  return 0;
}

void CRealPlayMdl::EventWorker() {
  while (!m_eventStop.load()) {
    ProcessStreamEvent();
    TakePendingSnapshots();
    WorkerSleep(m_eventStop, kEventPeriodMs);
  }
  // Tells StartEventWorker that this thread has finished and its object may be waited for and
  // deleted.
  m_eventRunning.store(false);
}

void CRealPlayMdl::StartEventWorker() {
  ZMutexLocker lock(&m_workerLock);
  // Called for each queued event, so the usual case is that the worker already runs and will find
  // the entry on its next pass.
  if (m_eventRunning.load()) return;
  if (m_eventWorker) {
    m_eventWorker->wait();
    delete m_eventWorker;
  }
  // Both flags are set before the thread starts. A stop flag left over from an earlier run would
  // make the new worker leave its loop at once.
  m_eventStop.store(false);
  m_eventRunning.store(true);
  m_eventWorker = new CMyThread;
  m_eventWorker->SetCallback(&EventWorkerBody, this);
  m_eventWorker->start(QThread::InheritPriority);
}

void CRealPlayMdl::StopEventWorker() {
  ZMutexLocker lock(&m_workerLock);
  {
    // The sleep lock is released before the wait below, because the worker needs it to get out of
    // WorkerSleep.
    ZMutexLocker sleep(&m_sleepLock);
    m_eventStop.store(true);
    m_sleepWake.wakeAll();
  }
  if (m_eventWorker) {
    m_eventWorker->wait();
    delete m_eventWorker;
    m_eventWorker = nullptr;
  }
  m_eventRunning.store(false);
}
