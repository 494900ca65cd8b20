#pragma once
// Enumerations that cross the library boundary: their values are fixed,
// peers store and compare them as plain ints.
#include <QtCore/QMetaType>

// Which pane kind and bar a grid builds.
enum _WND_TYPE {
  WND_TYPE_MONITOR = 0,   // live panes and the monitor bar
  WND_TYPE_ALARM = 1,     // alarm panes, no bar
  WND_TYPE_PLAYBACK = 2,  // playback panes, playback bar and time line
};

enum __WND_SHOW_MODE {
  WND_SHOW_GRID = 0,       // the page's panes in the split layout
  WND_SHOW_ONE = 1,        // split 1: one pane per page
  WND_SHOW_MAXIMIZED = 2,  // one pane of the page over the whole area
};

enum PlaybackViewType {
  PLAYBACK_VIEW_PROGRESS = 0,
  PLAYBACK_VIEW_TIMELINE = 1,
};

enum WndMessage_type {
  WND_MSG_SPEED = 1,
  WND_MSG_TITLE = 3,
  WND_MSG_TITLE2 = 4,
  WND_MSG_TEXT = 5,
};

// Buttons reported by panes and bars; SetWndBtnState takes the same codes.
enum Btn_type_EX {
  BTN_STOP = 0,
  BTN_RECORD = 1,
  BTN_STOP_ALL_RECORD = 2,
  BTN_CAPTURE = 3,
  BTN_AUDIO = 4,
  BTN_PREV_PAGE = 5,
  BTN_NEXT_PAGE = 6,
  BTN_OPEN_FILE = 7,
  BTN_PLAY_PAUSE = 8,
  BTN_FAST = 9,
  BTN_SLOW = 10,
  BTN_CONFIG = 11,
  BTN_SWITCH_BAR = 12,
  BTN_PLAYBACK4 = 13,
  BTN_PLAYBACK8 = 14,
};

Q_DECLARE_METATYPE(Btn_type_EX)
Q_DECLARE_METATYPE(WndMessage_type)
