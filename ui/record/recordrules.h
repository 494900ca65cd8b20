#pragma once
// What the recorded-video page decides without a widget: record type codes,
// the pane layout of a synchronous start, snapshot and clip file names, the
// text of a result row and the view of the pane bar.
#include <QString>

#include "kvarapi.h"

struct DEVICE_INFO;

namespace recordrules {

constexpr int kMaxEntries = 320;
constexpr int kMaxChecked = 9;

// The record type code of a combo index (0 all, 1 normal, 2 manual,
// 3 alarm, 4 motion) in recordings (mode 0) or pictures (mode 1).
int TypeCode(int comboIndex, int mode);
// The code after switching the mode: pictures add 10 once, recordings take
// it off once.
int CodeForMode(int code, int mode);
// Panes per page of a synchronous start of `count` channels.
int SyncLayout(int count);
// Panes per page for a start that asks for `wanted` with pane `active`
// made active, bit i of `inUse` marking pane i as playing: `wanted` when
// the page it shows holds every pane in use, else `current` when that
// does, else nine. No playback goes out of the operator's sight, where the
// bar could no longer reach it.
int SplitKeepingInView(int wanted, int current, int active, unsigned inUse);

struct CaptureName {
  int kind = 1;   // 1 snapshot, 2 clip
  int state = 0;  // the window's state (3 local file)
  int window = 0;
  QString deviceTitle;  // device name or address
  int channel = 0;      // from 0
  bool hasSession = false;
  int playerCode = 0;
  QString timeText;  // "yyyyMMdd_hhmmss"
  int format = 0;    // snapshot: 0 jpg; clip: 1 avi
};
// The file name (without folder), each piece cleaned of separators and
// joined as it stands; empty for an unknown kind.
QString CaptureFileName(const CaptureName &c);

// True when the finished clip at `path` holds a picture: more than the
// "264DV" header of a raw clip (an AVI clip stays empty until its first
// picture).
bool ClipHoldsPicture(const QString &path);

// Where a device picture fetched to be shown is written: "tmp.jpg" in the
// operator's folder, absolute, so the adapter writing it and the viewer
// opening it do not depend on the current directory.
QString ShownPicturePath(const QString &userFolder);

// "hh:mm:ss---hh:mm:ss(size)" of a recording, in local time, both times
// with their date ("MM.dd hh:mm:ss") when they fall on different days; of a
// picture the time it was taken, "hh:mm:ss" (its size says nothing to an
// operator).
QString ResultRowText(const RecordFileInfo &entry);

// The pane bar's view (1 time line, 0 progress slider) and the result
// list's source (0 device, 1 local) for the active window's record.
struct ViewChoice {
  int view = 1;
  int source = 0;
};
ViewChoice ChooseView(bool hasRecord, int state, bool byTime, bool localPageCurrent);

// The bar's play button state for a pane in `state` (0 free) with the play
// flag `playStatus` (1 playing): 1, checked, shows pause while it plays;
// 0 shows play while it is paused or free. Device and local panes alike.
int PlayButtonState(int state, int playStatus);

}  // namespace recordrules
