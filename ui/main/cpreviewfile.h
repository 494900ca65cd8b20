#pragma once
// preview.xml of the user's folder: the live windows the operator had open
// and the monitor plan that ran at the last exit.
#include <QList>
#include <QString>
#include <cstdint>

class CBrokenFileGuard;

struct PreviewWindow {
  int WndNo = -1;
  int RealPlayType = 0;
  uint32_t DevID = 0;
  int ChannelNo = 0;
  int PlayStatus = 0;
  uint32_t NerverFocus = 0;
  // Read: all five required attributes present, PlayStatus 1 and a live
  // window number (0-74). The device's existence is the caller's check.
  bool restorable = false;
};

struct PreviewState {
  int ScreenNumber = 0;
  bool planRunning = false;  // bProj
  QString planName;          // ProjName
  QList<PreviewWindow> windows;
};

// Writes the file atomically (aside, then renamed). False when it could
// not be written; an existing file is then left as it was.
[[nodiscard]] bool SavePreviewFile(const QString &path, const PreviewState &state);

// False when the file cannot be loaded or lacks preview, monitor or
// ScreenNumber; `broken` (when given) is then marked unless the file is
// missing. Only the first ScreenNumber Wnd elements are read. A plan name
// longer than 255 bytes is refused (the plan flag is cleared).
bool LoadPreviewFile(const QString &path, PreviewState *state,
                     CBrokenFileGuard *broken = nullptr);
