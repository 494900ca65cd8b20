/*
 * Carries out what the operator picks on a device, channel, video entry or alarm output row:
 * opening and closing video, talk, time sync and output switching. Single opens first look up
 * whether the channel already streams, put the tour and recording questions, then call the live
 * handle. Opens of many channels ask for a larger grid first, then build a PageFill, which hands
 * out windows one by one and gathers what could not be opened for a single prompt at the end.
 */
#include "cdevicetreeactions.h"

#include "cappcontext.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cdecodechannelpool.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "devicetexts.h"
#include "devicetreerules.h"
#include "livelog.h"
#include "modulemessage.h"
#include "tipsdlg.h"
#include "tree_item_node.h"

namespace {

constexpr int kOpenedByOperator = 1;
constexpr int kOpenedByPlan = 3;
constexpr int kTalkFormat = 2;
constexpr int kAlarmOutputKind = 1;
constexpr int kSyncTimeCode = 277;
// Window indexes run from 0 to 74; kLastWindow in the header is this count less one, so the two
// must change together.
constexpr int kWndCount = 75;
// Positions in ChannelStateValues::Values, not values: a channel streams when Values[kRunning] is
// 1.
constexpr int kRunning = 0;     // channel state: stream running
constexpr int kStreamType = 1;  // channel state: its stream
constexpr int kNamesTold = 16;
constexpr const char *kNoWindowKey =
    "Tip.No window of the page was left for these channels; they were not opened:";
constexpr const char *kOfflineKey =
    "Tip.The devices of these channels are offline; they were not opened:";

// One part of the prompt: its words, then the entries, a long list cut
// after its first names.
QString PromptPart(const char *key, const QStringList &entries) {
  // With 20 entries the prompt shows 16 names and the ellipsis; with exactly 16 it shows them all
  // without one.
  QStringList shown = entries.mid(0, kNamesTold);
  if (entries.size() > kNamesTold) shown << QStringLiteral("…");
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key)) + QLatin1Char('\n') +
         shown.join(QStringLiteral(", "));
}

// A device record held for the length of a scope.
class DeviceRef {
 public:
  // The id may name no device, so test get() before using the arrow operator.
  DeviceRef(CDataManager *dm, int id) : m_device(dm->getDevice(id)) {}
  ~DeviceRef() {
    if (m_device) ReleaseDevice(m_device);
  }
  // A copy would hold the same pointer and release the record a second time.
  DeviceRef(const DeviceRef &) = delete;
  DeviceRef &operator=(const DeviceRef &) = delete;
  DEVICE_INFO *get() const { return m_device; }
  DEVICE_INFO *operator->() const { return m_device; }

 private:
  DEVICE_INFO *m_device;
};

CRealPlayHandle *Live() { return CRealPlayHandle::GetInstance(); }

}  // namespace

CDeviceTreeActions::CDeviceTreeActions(CAppContext *context, CDataManager *dataManager,
                                       ChangeWndNum changeWndNum)
    : m_context(context), m_dm(dataManager), m_changeWndNum(std::move(changeWndNum)) {}

bool CDeviceTreeActions::Ask(const char *textKey) {
  CInitLanguage *language = CInitLanguage::GetInstance();
  TipsDlg tips;
  return tips.ShowTips(language->GetString(QLatin1String(textKey)),
                       language->GetString(QStringLiteral("System.Prompt")), false, 0) == 1;
}

// True without a question when no tour runs, when the active window is out of range, or when the
// plan did not open its picture.
bool CDeviceTreeActions::AskTourQuestion() {
  const int active = m_context->m_activeLiveWnd;
  if (m_context->m_runState.tourRunning != 1 || active < 0 || active >= kWndCount) return true;
  CPlayWndInfo *record = m_context->liveWndInfo(active);
  int openKind;
  {
    // The kind is copied out in this short scope so that the guard is gone before the dialog opens
    // and waits for the operator.
    CPlayWndInfo::Guard guard(record);
    openKind = record->nOpenType;
  }
  if (openKind != kOpenedByPlan) return true;
  return Ask(
      "Tip.The window is polling now,the operation will stop polling until you close the window "
      "again,continue or not?");
}

bool CDeviceTreeActions::AskRecordQuestion() {
  return Ask("Tip.This operation will stop local record,continue or not?");
}

// A channel without stored state counts as not streaming and leaves *stream untouched. With stored
// state *stream is filled even when the result is false, so read it only after a true result.
bool CDeviceTreeActions::ChannelStreams(int device, int channel, int *stream) {
  ChannelStateValues state;
  if (!m_dm->getChannelState(CDataManager::channelKey(device, channel), state)) return false;
  if (stream) *stream = state.Values[kStreamType];
  return state.Values[kRunning] == 1;
}

bool CDeviceTreeActions::ChannelRecords(int device, int channel) {
  return m_dm->getRecordingFlag(CDataManager::channelKey(device, channel)) != 0;
}

bool CDeviceTreeActions::ActiveWindowRecords() {
  const int active = m_context->m_activeLiveWnd;
  if (active < 0 || active >= kWndCount) return false;
  CPlayWndInfo *record = m_context->liveWndInfo(active);
  CPlayWndInfo::Guard guard(record);
  return record->bRecord;
}

// Makes no range check of its own: both callers test the active window against kWndCount before
// they get here.
void CDeviceTreeActions::OpenInActive(int device, int channel, int stream, int follow) {
  OpenInto(device, channel, stream, m_context->m_activeLiveWnd, follow);
}

void CDeviceTreeActions::OpenInto(int device, int channel, int stream, int window, int follow) {
  qCInfo(lcLiveTree) << "open device" << device << "channel" << channel << "stream" << stream
                     << "into window" << window;
  Live()->OpenVideo(device, channel, stream, window, kOpenedByOperator, 1, 0, 0, 0, follow);
}

// The window is taken before anything is closed, so a channel that finds no room keeps the
// pictures it has. The close must precede the open: it names just device and channel and could not
// spare the new picture.
void CDeviceTreeActions::FillNext(PageFill *fill, const DEVICE_INFO &device, int channel,
                                  int stream, int follow) {
  int window;
  if (!fill->Take(&window)) {
    fill->Unopened(VideoEntryText(device, channel));
    return;
  }
  Live()->CloseCameraVideos(device.ID, channel);
  OpenInto(device.ID, channel, stream, window, follow);
}

// The member order in the header matters, since m_windows is computed from the two values before
// it. An active window of -1 becomes 0 and a page size of 0 becomes 1.
CDeviceTreeActions::PageFill::PageFill(const CDeviceTreeActions *actions)
    : m_active(qBound(0, actions->m_context->m_activeLiveWnd.load(), kLastWindow)),
      m_perPage(qMax(1, actions->m_context->m_liveWndsPerPage)),
      m_windows(PageFillWindows(m_active, m_perPage, kWndCount)) {}

// m_next is both the position of the next free window and the number handed out, which Filled()
// returns. Once the list is used up, *window stays unwritten.
bool CDeviceTreeActions::PageFill::Take(int *window) {
  if (m_next >= m_windows.size()) return false;
  *window = m_windows[m_next++];
  return true;
}

int CDeviceTreeActions::PageFill::AfterLast() const {
  if (m_next == 0) return m_active;
  return NextPageWindow(m_windows[m_next - 1], PageStartOf(m_active, m_perPage), m_perPage);
}

void CDeviceTreeActions::PageFill::Tell() const {
  QStringList parts;
  if (!m_offline.isEmpty()) {
    qCInfo(lcLiveTree).noquote() << "device offline, not opened:" << m_offline.join(", ");
    parts << PromptPart(kOfflineKey, m_offline);
  }
  if (!m_unopened.isEmpty()) {
    qCInfo(lcLiveTree).noquote() << "no window left on the page for" << m_unopened.join(", ");
    parts << PromptPart(kNoWindowKey, m_unopened);
  }
  if (parts.isEmpty()) return;
  TipsDlg tips;
  tips.ShowTips(parts.join(QStringLiteral("\n\n")),
                CInitLanguage::GetInstance()->GetString(QStringLiteral("System.Prompt")), true, 0);
}

bool CDeviceTreeActions::LoggedIn(const DEVICE_INFO &device) const {
  return OpensChannels(device, m_dm->getLoginState(device.ID));
}

bool CDeviceTreeActions::TellOffline(const DEVICE_INFO &device) {
  if (LoggedIn(device)) return false;
  // This fill serves only for its offline list and prompt; no window is taken from it.
  PageFill fill(this);
  for (int channel = 0; channel < device.TotalChannel; ++channel)
    fill.Offline(VideoEntryText(device, channel));
  fill.Tell();
  return true;
}

// The grid is only asked to grow: with 16 windows per page a count of 9 changes nothing, while 20
// calls the callback with 20.
void CDeviceTreeActions::AskForWindows(int count) {
  if (m_context->m_liveWndsPerPage < count && m_changeWndNum) m_changeWndNum(count);
}

// A double click closes a streaming channel and opens an idle one in the active window. A camera's
// device row stands for its channel 0; another device's row only starts a login, and just when its
// login state is 0. An alarm output is switched without needing the device record.
void CDeviceTreeActions::DoubleClick(const Tree_Item_Node &node) {
  DeviceRef device(m_dm, node.ID);
  switch (node.NodeType) {
    case NODE_DEVICE:
      if (!device.get()) return;
      if (!IsIpCamera(*device.get())) {
        if (m_dm->getLoginState(node.ID) == 0) Live()->LoginDevice(node.ID);
        return;
      }
      break;
    case NODE_CHANNEL:
    case NODE_VIDEO_ENTRY:
      if (!device.get()) return;
      break;
    case NODE_ALARM_OUT:
      SwitchAlarmOutput(node);
      return;
    default:
      return;
  }
  const int channel = node.NodeType == NODE_DEVICE ? 0 : node.Channel;
  if (ChannelStreams(node.ID, channel, nullptr)) {
    if (ChannelRecords(node.ID, channel) && !AskRecordQuestion()) return;
    Live()->CloseCameraVideos(node.ID, channel);
    return;
  }
  const int active = m_context->m_activeLiveWnd;
  if (active < 0 || active >= kWndCount) return;
  if (!AskTourQuestion()) return;
  // One question covers both recordings at stake, the channel's own and the active window's. It
  // comes before the open, so a refusal leaves the pictures as they are.
  if ((ChannelRecords(node.ID, channel) || ActiveWindowRecords()) && !AskRecordQuestion()) return;
  const StreamChoice choice =
      ChooseOpenStream(m_context->m_liveShowMode, node.NodeType, *device.get(), channel);
  OpenInActive(node.ID, channel, choice.stream, choice.follow);
  // The next window takes the next double click; the last one stays.
  if (active < kLastWindow)
    if (CHandleHost *host = Live()->Host()) host->EmitSetActiveWnd(active + 1);
}

// Three cases: the channel already shows the chosen stream and is closed; it shows the other one,
// say 1 when 2 is chosen, and is closed and reopened; or it is idle and is opened.
void CDeviceTreeActions::OpenWithStream(const Tree_Item_Node &node, int stream) {
  DeviceRef device(m_dm, node.ID);
  if (!device.get()) return;
  const int channel = node.NodeType == NODE_DEVICE ? 0 : node.Channel;
  int running = 0;
  const bool streams = ChannelStreams(node.ID, channel, &running);
  const int active = m_context->m_activeLiveWnd;
  const bool hasActive = active >= 0 && active < kWndCount;
  if (streams && running == stream) {
    // Choosing the stream the channel shows closes it.
    if (ChannelRecords(node.ID, channel) && !AskRecordQuestion()) return;
    Live()->CloseCameraVideos(node.ID, channel);
    return;
  }
  if (streams) {
    if (!AskTourQuestion()) return;
    if ((ChannelRecords(node.ID, channel) || ActiveWindowRecords()) && !AskRecordQuestion()) return;
    Live()->CloseCameraVideos(node.ID, channel);
    // The picture reopens in the active window, which need not be the one just closed; with no
    // valid active window the channel stays closed.
    if (hasActive) OpenInActive(node.ID, channel, stream, 0);
    return;
  }
  if (!hasActive) return;
  if (!AskTourQuestion()) return;
  if (ActiveWindowRecords() && !AskRecordQuestion()) return;
  OpenInActive(node.ID, channel, stream, 0);
}

void CDeviceTreeActions::OpenAllChannels(int deviceId) {
  DeviceRef device(m_dm, deviceId);
  if (!device.get() || TellOffline(*device.get())) return;
  const int channels = device->TotalChannel;
  // Must come before the PageFill below, which reads the page size once, when it is built.
  AskForWindows(channels);
  const int mode = m_context->m_liveShowMode;
  // Layout modes 1 and 2 give stream 1, other modes stream 2; connection kinds from kConnectCloud1
  // up get stream 2 without follow in every mode.
  int stream = (mode == 1 || mode == 2) ? 1 : 2;
  int follow = 1;
  if (device->bIp >= kConnectCloud1) {
    stream = 2;
    follow = 0;
  }
  PageFill fill(this);
  for (int channel = 0; channel < channels; ++channel)
    FillNext(&fill, *device.get(), channel, stream, follow);
  fill.Tell();
  if (CHandleHost *host = Live()->Host()) host->EmitSetActiveWnd(fill.AfterLast());
}

// The chosen stream goes to each channel as it is: neither the layout mode nor the connection kind
// changes it.
void CDeviceTreeActions::OpenAllWithStream(int deviceId, int stream) {
  DeviceRef device(m_dm, deviceId);
  if (!device.get() || TellOffline(*device.get())) return;
  const int channels = device->TotalChannel;
  AskForWindows(channels);
  PageFill fill(this);
  for (int channel = 0; channel < channels; ++channel)
    FillNext(&fill, *device.get(), channel, stream, 0);
  fill.Tell();
  // The sub stream leaves the active window where it is.
  if (stream == 1 && fill.Filled() > 0)
    if (CHandleHost *host = Live()->Host()) host->EmitSetActiveWnd(fill.AfterLast());
}

void CDeviceTreeActions::CloseAllChannels(int deviceId) {
  DeviceRef device(m_dm, deviceId);
  if (!device.get()) return;
  for (int channel = 0; channel < device->TotalChannel; ++channel)
    Live()->CloseCameraVideos(deviceId, channel);
}

// Entries may belong to different devices, so each gets its own record and login check. One whose
// device is unknown is skipped and does not appear in the prompt, though it counts in the grid
// size asked for.
void CDeviceTreeActions::OpenGroupEntries(const QList<Video_Channel> &entries) {
  AskForWindows(entries.size());
  const int mode = m_context->m_liveShowMode;
  int stream = (mode == 1 || mode == 2) ? 1 : 2;
  int follow = 1;
  PageFill fill(this);
  for (const Video_Channel &entry : entries) {
    DeviceRef device(m_dm, entry.DevID);
    if (!device.get()) continue;
    if (!LoggedIn(*device.get())) {  // uses no window, and is told
      fill.Offline(VideoEntryText(*device.get(), entry.Channel));
      continue;
    }
    // These settings stay for the later entries.
    if (device->bIp >= kConnectCloud1) {
      stream = 2;
      follow = 0;
    }
    // Tested after the connection kind, so stream 1 wins for a device that meets both conditions.
    if (device->DevFac == 4) {
      stream = 1;
      follow = 0;
    }
    FillNext(&fill, *device.get(), entry.Channel, stream, follow);
  }
  fill.Tell();
}

void CDeviceTreeActions::OpenGroupEntriesWithStream(const QList<Video_Channel> &entries,
                                                    int stream) {
  AskForWindows(entries.size());
  PageFill fill(this);
  for (const Video_Channel &entry : entries) {
    DeviceRef device(m_dm, entry.DevID);
    if (!device.get()) continue;
    if (!LoggedIn(*device.get())) {
      fill.Offline(VideoEntryText(*device.get(), entry.Channel));
      continue;
    }
    if (device->bIp >= kConnectCloud1) stream = 2;  // for this entry and every later one
    FillNext(&fill, *device.get(), entry.Channel, stream, 0);
  }
  fill.Tell();
}

void CDeviceTreeActions::SyncTime(int device) {
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = kSyncTimeCode;
  body.kind = MESSAGE_NOTICE;
  body.setIntAt(kDeviceIdOffset, device);
  if (CHandleHost *host = Live()->Host()) host->PostModuleMessage(&body);
}

// A talk device of 0 means none. With device 5 talking, a click on 5 just stops it; a click on 7
// stops all sound, ends the talk with 5 and then starts 7.
void CDeviceTreeActions::ToggleTalk(int device) {
  const int talking = m_context->m_talkDevice;
  CDecodeChannelPool *pool = CDecodeChannelPool::GetInstance();
  if (talking == device) {
    Live()->StopTalk(device);
    return;
  }
  if (pool) pool->StopAllSound();
  if (talking != 0) Live()->StopTalk(talking);
  Live()->StartTalk(device, kTalkFormat);
}

// Param is read, not updated, here; a value other than 1, such as 0, asks for the output to be
// switched on.
void CDeviceTreeActions::SwitchAlarmOutput(const Tree_Item_Node &node) {
  // Param 1 means the output is on: the click switches it off.
  CConfigureHandle::GetInstance()->SetAlarmOutput(node.ID, node.Channel, kAlarmOutputKind,
                                                  node.Param != 1);
}
