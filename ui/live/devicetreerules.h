#pragma once
// What the live device tree's actions decide, without a widget: the
// context-menu entries a node gets, the stream a channel is opened with,
// and the windows an "open all" fills.
#include <QList>
#include <QString>

struct DEVICE_INFO;

// Action ids of the tree's context menu.
enum TreeMenuAction {
  TREE_REMOTE_CONFIG = 300,
  TREE_SYNC_TIME = 301,
  TREE_TALK = 302,
  TREE_REFRESH_NAMES = 303,
  TREE_MAIN_STREAM = 305,
  TREE_SUB_STREAM = 306,
  TREE_OPEN_ALL = 307,
  TREE_OPEN_ALL_MAIN = 308,
  TREE_OPEN_ALL_SUB = 309,
  TREE_CLOSE_ALL = 310,
  TREE_GROUP_OPEN_ALL = 313,
  TREE_GROUP_OPEN_ALL_MAIN = 314,
  TREE_GROUP_OPEN_ALL_SUB = 315,
  TREE_DELETE_ENTRY = 318,
  TREE_DELETE_GROUP = 319,
  TREE_EDIT_GROUP = 321,
};

struct TreeMenuEntry {
  QString key;  // language key of the text
  int id;

  bool operator==(const TreeMenuEntry &o) const { return key == o.key && id == o.id; }
};

// The menu of a node. `device` is the node's device for device nodes (null
// when it is missing); `loginState` its login state; `talkingDevice` the
// device that talks (0 none). False when no menu is shown at all.
bool TreeMenuEntries(int nodeType, const DEVICE_INFO *device, int loginState, int talkingDevice,
                     QList<TreeMenuEntry> *entries);

bool IsIpCamera(const DEVICE_INFO &device);

// Whether an "open all" can open the device's channels: its login holds
// (`loginState` is the data manager's). A lost connection keeps its handle
// until the engine logs it out, but its state says at once that it is gone.
bool OpensChannels(const DEVICE_INFO &device, int loginState);

// Stream (1 main, 2 sub) and layout-follow flag of an open into the active
// window.
struct StreamChoice {
  int stream = 2;
  int follow = 1;
};
// `showMode` is the grid's (1 one per page and 2 maximised ask for the main
// stream); `nodeType` the node that was opened; `channel` its channel.
StreamChoice ChooseOpenStream(int showMode, int nodeType, const DEVICE_INFO &device, int channel);

// The next window of a page fill: after the page's last window comes its
// first one; windows beyond the grid's last count as the page's end.
int NextPageWindow(int window, int pageStart, int perPage);
// First window of the page that holds `window`.
int PageStartOf(int window, int perPage);
// The windows an "open all" of `count` entries fills, in order: from
// `active` to the end of its page, then the page's windows before it. An
// entry past the list finds no window.
QList<int> PageFillWindows(int active, int perPage, int count);
