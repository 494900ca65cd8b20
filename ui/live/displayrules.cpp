/*
 * Answers from the arguments alone what a window's menu holds, which code a command sends, how
 * many windows a page gets, whether two panes may swap and what a snapshot is called. The facts
 * must therefore be gathered before the call. The menu and the swap share one test of manufacturer
 * codes, so a change to that pair alters both.
 */
#include "displayrules.h"

#include "safefilename.h"

namespace {

// Manufacturer codes without a feature of the window menu or the swap.
constexpr int kFacNoPtzSimulation = 12;
constexpr int kFacNoRegion[2] = {4, 9};

bool NoRegionZoom(int fac) { return fac == kFacNoRegion[0] || fac == kFacNoRegion[1]; }

}  // namespace

QList<WindowMenuEntry> WindowMenuEntries(const WindowMenuFacts &facts) {
  QList<WindowMenuEntry> entries;
  if (facts.live && !facts.deviceExists) return entries;
  entries << WindowMenuEntry{WND_MENU_TITLE, QStringLiteral("Monitor.Window")};
  // A window that is not live skips this block and gets just the title and the close-all entry.
  if (facts.live) {
    if (facts.fac != kFacNoPtzSimulation)
      entries << WindowMenuEntry{WND_MENU_PTZ, QStringLiteral("Dis.Ptz simulate")};
    if (!NoRegionZoom(facts.fac))
      entries << WindowMenuEntry{WND_MENU_ZOOM, QStringLiteral("Dis.Region enlarge")};
    entries << WindowMenuEntry{WND_MENU_RECORD, facts.recording
                                                    ? QStringLiteral("Dis.Stop Record")
                                                    : QStringLiteral("Dis.Start Record")};
    entries << WindowMenuEntry{WND_MENU_SEPARATOR, QString()};
    entries << WindowMenuEntry{WND_MENU_CLOSE, QStringLiteral("Dis.Close Video")};
  }
  entries << WindowMenuEntry{WND_MENU_CLOSE_ALL, QStringLiteral("Dis.Close All Video")};
  if (facts.live && facts.videoGroupSetting)
    entries << WindowMenuEntry{WND_MENU_VIDEO_GROUP, QStringLiteral("Dis.Save as VideoGroup")};
  return entries;
}

// No fixed offset would do for the diagonals: command 6 gives 34 but 7 gives 33.
int PtzCodeOfPaneCommand(int command) {
  switch (command) {
    case 1:
      return 0;  // up
    case 2:
      return 1;  // down
    case 3:
      return 2;  // left
    case 4:
      return 3;  // right
    case 5:
      return 32;  // left-up
    case 6:
      return 34;  // left-down
    case 7:
      return 33;  // right-up
    case 8:
      return 35;  // right-down
    case 9:
      return 4;  // zoom in
    case 10:
      return 5;  // zoom out
    default:
      return -1;
  }
}

int RegionZoomFlag(const QPoint &p1, const QPoint &p2) {
  if (p1.isNull() && p2.isNull()) return 0;
  // Only x decides: a drag from 10 to 50 gives 1, from 50 to 10 gives 0, and equal positions give
  // 1.
  return p1.x() > qMax(p2.x(), 0) ? 0 : 1;
}

// Counts up to the first split that is listed or a perfect square: 5 gives 6, 11 gives 13, 21
// gives 25 and 50 gives 64. Zero or less is taken as 1.
int WholeSplitFor(int count) {
  constexpr int kLargestWholeSplit = 64;
  for (int n = qMax(count, 1); n < kLargestWholeSplit; ++n) {
    // The splits with a layout of their own, and the square grids.
    if (n == 6 || n == 7 || n == 8 || n == 10 || n == 13 || n == 19 || n == 20) return n;
    int side = 1;
    while ((side + 1) * (side + 1) <= n) ++side;
    if (side * side == n) return n;
  }
  return kLargestWholeSplit;
}

bool MaySwapWindows(const SwapSide &from, const SwapSide &to) {
  if (!from.hasRecord || !to.hasRecord) return false;
  // One live side is enough, as long as both have a record.
  if (!from.live && !to.live) return false;
  // Alarm windows never swap.
  if (from.kind > 1 || to.kind > 1) return false;
  for (const SwapSide *side : {&from, &to}) {
    if (!side->deviceExists) continue;  // an empty window
    // A side whose device exists must also have a stream running.
    if (NoRegionZoom(side->fac) || side->runningStream == 0) return false;
  }
  return true;
}

QString LiveSnapshotName(const QString &folder, const QString &deviceName,
                         const QString &deviceAddress, const QString &channelWord, int channel,
                         const QDateTime &when, int pictureFormat) {
  const QString device = SafeFileComponent(deviceName.isEmpty() ? deviceAddress : deviceName);
  // Tested on the cleaned text, not the raw one; the address stands in only for a name that was
  // empty before cleaning.
  if (device.isEmpty()) return QString();
  const QString channelText =
      QStringLiteral("%1_%2").arg(SafeFileComponent(channelWord)).arg(channel + 1);
  const QString extension = pictureFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
  return folder + QLatin1Char('/') + device + QLatin1Char('_') + channelText + QLatin1Char('-') +
         when.toString(QStringLiteral("yyyyMMdd_hhmmss")) + extension;
}
