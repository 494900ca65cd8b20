#pragma once
// What the live display area decides, without a widget: the window menu's
// entries, the PTZ code of a pane direction, the zoom flag of a selected
// region, whether two panes may swap, and a snapshot's file name.
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QString>

// Values of the window context menu's actions.
enum WindowMenuValue {
  WND_MENU_TITLE = 0,  // the menu's title line: no action
  WND_MENU_PTZ = 2,
  WND_MENU_ZOOM = 3,
  WND_MENU_CLOSE = 4,
  WND_MENU_CLOSE_ALL = 5,
  WND_MENU_RECORD = 6,
  WND_MENU_VIDEO_GROUP = 7,
  WND_MENU_SEPARATOR = -1,
};

// Pane mouse modes.
enum PaneMouseMode {
  MOUSE_MODE_RESET = -1,
  MOUSE_MODE_NORMAL = 0,
  MOUSE_MODE_PTZ = 1,
  MOUSE_MODE_ZOOM = 2,
};

struct WindowMenuFacts {
  bool live = false;               // the window shows live video
  bool deviceExists = false;       // its device is still in the catalogue
  int fac = 0;                     // the device's manufacturer code
  bool recording = false;          // the channel records locally
  bool videoGroupSetting = false;  // Login/videogroup
};

struct WindowMenuEntry {
  int value;    // WindowMenuValue
  QString key;  // language key; empty for the title and separators

  bool operator==(const WindowMenuEntry &o) const { return value == o.value && key == o.key; }
};

// Entries in menu order; empty when no menu is shown (a live window whose
// device is gone).
QList<WindowMenuEntry> WindowMenuEntries(const WindowMenuFacts &facts);

// The adapter PTZ code of a pane direction (1 up ... 10 zoom out); -1 for
// the centre and anything else.
int PtzCodeOfPaneCommand(int command);

// 1 zooms into the region, 0 goes back to the whole picture: a region drawn
// from right to left, or two zero corners.
int RegionZoomFlag(const QPoint &p1, const QPoint &p2);

// The windows per page to show when `count` are asked for: the grid lays out
// any count but its listed splits as floor(sqrt(count)) squared cells, which
// would put the last windows below the grid, out of sight; such a count is
// raised to the next split laid out whole. More than 64 gives 64.
int WholeSplitFor(int count);

// One side of a pane swap.
struct SwapSide {
  bool hasRecord = false;
  bool live = false;
  int kind = 0;  // window kind: 1 live grid, 2 alarm pop-up
  bool deviceExists = false;
  int fac = 0;
  int runningStream = 0;  // first value of the channel state record
};
bool MaySwapWindows(const SwapSide &from, const SwapSide &to);

// "<folder>/<device>_<channel word>_<channel + 1>-<yyyyMMdd_hhmmss>.jpg|.bmp";
// the device text (name, else address) and channel word are cleaned into
// one file-name component each. Empty when there is no device text.
QString LiveSnapshotName(const QString &folder, const QString &deviceName,
                         const QString &deviceAddress, const QString &channelWord, int channel,
                         const QDateTime &when, int pictureFormat);
