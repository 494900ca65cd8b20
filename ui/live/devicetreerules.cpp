/*
 * Decides what the live tree offers and opens, from a device record, its login state and plain
 * numbers. The menu depends first on the node type, and for a device node then on login,
 * manufacturer code, device type and connection kind. The window functions work together: one
 * finds the page's start, another steps round the page, and the fill repeats that step until it
 * has enough windows or is back where it began.
 */
#include "devicetreerules.h"

#include "deviceinfo.h"
#include "loginstates.h"

namespace {

constexpr int kLoggedOut = 0;
constexpr int kWindowCount = 75;
// Manufacturer codes with rules of their own.
constexpr int kFacSyncOnly = 1;         // IP cameras: time only; others: no menu
constexpr int kFacRemoteCfg = 0;        // the remote configuration library's devices
constexpr int kFacMainOnly = 4;         // no "open all" by layout; main stream only
constexpr int kFacTimeOnly = 10;        // time synchronisation
constexpr int kFacNoStreams = 12;       // no stream entries
constexpr int kFacNoNames[2] = {6, 7};  // channel names cannot be read

void Add(QList<TreeMenuEntry> *entries, const char *key, int id) {
  entries->append(TreeMenuEntry{QLatin1String(key), id});
}

// Takes in every connection kind from kConnectCloud1 upwards, while the menu rules compare with
// that one value alone.
bool IsCloud(const DEVICE_INFO &device) { return device.bIp >= kConnectCloud1; }

// Adds the entries in display order. Codes 0 and 10 exclude each other, so the time entry is added
// at most once.
void LoggedInDeviceEntries(const DEVICE_INFO &d, int talkingDevice, QList<TreeMenuEntry> *entries) {
  const bool ipc = IsIpCamera(d);
  // A kConnectCloud1 device gets these two only when its DevFlag is 1, and a DevLimit other than 0
  // withholds them whatever the connection.
  if (d.DevFac == kFacRemoteCfg && d.DevType != 3 && (d.bIp != kConnectCloud1 || d.DevFlag == 1) &&
      d.DevLimit == 0) {
    Add(entries, "Dev.RemoteConfig", TREE_REMOTE_CONFIG);
    Add(entries, "Dev.Sync time", TREE_SYNC_TIME);
  }
  if (d.DevFac == kFacTimeOnly) Add(entries, "Dev.Sync time", TREE_SYNC_TIME);
  if (d.TalkChannel > 0 && d.DevLimit == 0)
    Add(entries, talkingDevice == d.ID ? "Dev.StopTalk" : "Dev.StartTalk", TREE_TALK);
  if (d.DevFac != kFacNoNames[0] && d.DevFac != kFacNoNames[1] && !ipc && d.bIp != kConnectCloud1)
    Add(entries, "Dev.Refresh ChanName", TREE_REFRESH_NAMES);
  if (ipc && d.DevFac != kFacNoStreams) {
    Add(entries, "Dev.Main Stream", TREE_MAIN_STREAM);
    Add(entries, "Dev.Extern Stream", TREE_SUB_STREAM);
  }
  if (!ipc && d.DevFac != kFacNoStreams) {
    if (d.bIp == kConnectCloud1) {
      Add(entries, "Dev.Open All SubStream", TREE_OPEN_ALL_SUB);
    } else {
      if (d.DevFac != kFacMainOnly) Add(entries, "Dev.Open All Channel", TREE_OPEN_ALL);
      Add(entries, "Dev.Open All MainStream", TREE_OPEN_ALL_MAIN);
      Add(entries, "Dev.Open All SubStream", TREE_OPEN_ALL_SUB);
    }
  }
  if (!ipc) Add(entries, "Dev.Close All Channel", TREE_CLOSE_ALL);
}

}  // namespace

bool IsIpCamera(const DEVICE_INFO &device) { return device.DevType == 2 || device.DevType == 3; }

bool TreeMenuEntries(int nodeType, const DEVICE_INFO *device, int loginState, int talkingDevice,
                     QList<TreeMenuEntry> *entries) {
  // Cleared before anything is decided, so that a false answer leaves the list empty.
  entries->clear();
  switch (nodeType) {
    case 0:  // organisation group
      Add(entries, "Dev.Edit Group", TREE_EDIT_GROUP);
      return true;
    case 4:  // video group
      Add(entries, "Dev.Edit Group", TREE_EDIT_GROUP);
      Add(entries, "Dev.Open All Channel", TREE_GROUP_OPEN_ALL);
      Add(entries, "Dev.Open All MainStream", TREE_GROUP_OPEN_ALL_MAIN);
      Add(entries, "Dev.Open All SubStream", TREE_GROUP_OPEN_ALL_SUB);
      Add(entries, "Dis.DealGroup", TREE_DELETE_GROUP);
      return true;
    case 2:  // channel
      Add(entries, "Dev.Main Stream", TREE_MAIN_STREAM);
      Add(entries, "Dev.Extern Stream", TREE_SUB_STREAM);
      return true;
    case 5:  // video-group entry
      Add(entries, "Dev.Main Stream", TREE_MAIN_STREAM);
      Add(entries, "Dev.Extern Stream", TREE_SUB_STREAM);
      Add(entries, "Dev.Delete", TREE_DELETE_ENTRY);
      return true;
    case 1:
      break;
    default:  // alarm outputs have no menu
      return false;
  }
  if (!device) return false;
  if (loginState == kLoggedOut) {
    // Without a login only an IP camera keeps a menu, its two streams; code 12 has no stream
    // entries and so no menu.
    if (!IsIpCamera(*device) || device->DevFac == kFacNoStreams) return false;
    Add(entries, "Dev.Main Stream", TREE_MAIN_STREAM);
    Add(entries, "Dev.Extern Stream", TREE_SUB_STREAM);
    return true;
  }
  if (loginState != kLoggedIn) return false;
  if (device->DevFac == kFacSyncOnly) {
    if (!IsIpCamera(*device)) return false;
    Add(entries, "Dev.Sync time", TREE_SYNC_TIME);
    return true;
  }
  LoggedInDeviceEntries(*device, talkingDevice, entries);
  return true;
}

StreamChoice ChooseOpenStream(int showMode, int nodeType, const DEVICE_INFO &device, int channel) {
  StreamChoice choice;
  choice.stream = (showMode == 1 || showMode == 2) ? 1 : 2;
  choice.follow = 1;
  if (nodeType == 2 || nodeType == 5) {
    // The last match wins: a cloud device with code 4 opens a channel node with stream 1 here, but
    // an IP camera's device node with stream 2 below, where the order is reversed.
    if (IsCloud(device)) choice = {2, 0};
    if (device.DevFac == kFacMainOnly) choice = {1, 0};
    // The first channel beyond the counted ones is the device's extra one.
    if (channel == device.TotalChannel) choice = {1, 0};
  } else if (nodeType == 1 && IsIpCamera(device)) {
    if (device.DevFac == kFacMainOnly) choice = {1, 0};
    if (IsCloud(device)) choice = {2, 0};
  }
  return choice;
}

int PageStartOf(int window, int perPage) {
  // Integer division drops the remainder: window 7 with 4 per page gives 4.
  if (perPage <= 0) perPage = 1;
  return (window / perPage) * perPage;
}

bool OpensChannels(const DEVICE_INFO &device, int loginState) {
  return device.LoginHandle != 0 && loginState == kLoggedIn;
}

int NextPageWindow(int window, int pageStart, int perPage) {
  if (perPage <= 0) perPage = 1;
  const int next = window + 1;
  // With 9 per page the last page starts at 72 and its end is cut from 81 to 75, so after 74 comes
  // 72 again.
  const int pageEnd = qMin(pageStart + perPage, kWindowCount);
  return next >= pageEnd ? pageStart : next;
}

// For active 6, 4 per page and a count of 9 the list is 6, 7, 4, 5: the next step is 6 again and
// ends the loop, so no window is filled twice.
QList<int> PageFillWindows(int active, int perPage, int count) {
  QList<int> windows;
  if (active < 0 || active >= kWindowCount) return windows;
  const int pageStart = PageStartOf(active, perPage);
  int window = active;
  while (windows.size() < count) {
    windows << window;
    window = NextPageWindow(window, pageStart, perPage);
    if (window == active) break;
  }
  return windows;
}
