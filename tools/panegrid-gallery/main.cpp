// panegrid-gallery --kind live|alarm|playback --split N [--page P] [--screenshot OUT.png]
// Shows one grid of the video-window library filled with test pictures (fed
// through the panes' frame sinks), titles, messages and its bar.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "cpanegrid.h"
#include "gallerysupport.h"
#include "testcard.h"

namespace {
// Builds one pane grid of the chosen kind, sets split, page and active pane in that order, and
// shows it. One timer fills the visible panes after the window has had time to be laid out; a
// second, set only for a screenshot, saves the picture and ends the event loop with the exit code.
// Playback grids also get a recording day, whose array must outlive its use by the grid.
constexpr int kLivePanes = 75;
constexpr int kOtherPanes = 9;
constexpr int kSettleMs = 400;

// A recording day: normal recordings in blue, alarm recordings in red, nothing grey.
std::vector<unsigned int> recordingDay() {
  // One colour for each second of the day, 86400 in all, starting as grey.
  std::vector<unsigned int> day(86400, qRgb(128, 128, 128));
  // The end is not included, and later calls paint over earlier ones. Alarm time 9:40 to 9:55
  // covers seconds 34800 to 35699 on top of the blue morning, so it must be marked after it.
  const auto mark = [&](int fromH, int fromM, int toH, int toM, QRgb colour) {
    for (int s = fromH * 3600 + fromM * 60; s < toH * 3600 + toM * 60; ++s) day[s] = colour;
  };
  mark(0, 0, 6, 30, qRgb(40, 120, 220));
  mark(7, 15, 12, 0, qRgb(40, 120, 220));
  mark(9, 40, 9, 55, qRgb(220, 40, 40));
  mark(13, 0, 18, 45, qRgb(40, 120, 220));
  mark(16, 5, 16, 20, qRgb(220, 40, 40));
  // Ends at 23:59, so the last 60 seconds of the day stay grey.
  mark(20, 0, 23, 59, qRgb(40, 120, 220));
  return day;
}

// Fills just the page on show. With four panes a page, page 1 covers panes 4 to 7: pane 4 is
// titled DVR-2 and Camera 05, and as 4 % 5 is 4 it gets a message in place of a picture.
void fillPanes(CPanegrid &grid, _WND_TYPE kind) {
  const int first = grid.GetCurrentPage() * grid.GetWndsPerPage();
  const int last = first + grid.GetWndsPerPage();
  for (int i = first; i < last; ++i) {
    const QString name = QStringLiteral("Camera %1").arg(i + 1, 2, 10, QLatin1Char('0'));
    grid.SetTitle(i, QStringLiteral("DVR-%1  ·  %2").arg(i / 4 + 1).arg(name));
    // Every fifth pane has no picture yet and shows a message instead.
    if (i % 5 == 4) {
      grid.SetMessage(i, kind == WND_TYPE_PLAYBACK ? QStringLiteral("No recording found")
                                                   : QStringLiteral("Connecting..."));
      continue;
    }
    IFrameSink *sink = grid.GetFrameSink(i);
    const QSize size = sink ? sink->FrameSize() : QSize();
    // A pane without a sink or without a size yet is passed over, so this has to run after the
    // layout.
    if (size.isEmpty()) continue;
    QImage frame = DrawTestCard(
        size, i,
        name + QStringLiteral("  2026-12-13 14:05:%1").arg(i % 60, 2, 10, QLatin1Char('0')));
    sink->SwapFrame(frame);
  }
}
}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("kind"), QStringLiteral("live, alarm or playback"),
                    QStringLiteral("kind"), QStringLiteral("live")});
  parser.addOption({QStringLiteral("split"), QStringLiteral("panes per page"), QStringLiteral("n"),
                    QStringLiteral("4")});
  parser.addOption({QStringLiteral("page"), QStringLiteral("page to show"), QStringLiteral("p"),
                    QStringLiteral("0")});
  parser.addOption({QStringLiteral("screenshot"), QStringLiteral("save the window and exit"),
                    QStringLiteral("file")});
  parser.process(app);

  const QString kindText = parser.value(QStringLiteral("kind"));
  // "live" keeps this default and falls through the tests below; a text that matches no kind ends
  // the run with code 2.
  _WND_TYPE kind = WND_TYPE_MONITOR;
  if (kindText == QLatin1String("alarm")) {
    kind = WND_TYPE_ALARM;
  } else if (kindText == QLatin1String("playback")) {
    kind = WND_TYPE_PLAYBACK;
  } else if (kindText != QLatin1String("live")) {
    std::fprintf(stderr, "panegrid-gallery: unknown kind %s\n", qPrintable(kindText));
    return 2;
  }
  const int split = parser.value(QStringLiteral("split")).toInt();
  // toInt gives 0 for text that is not a number, so such a page means the first one.
  const int page = parser.value(QStringLiteral("page")).toInt();

  // Set before the grid is constructed, so that its texts can come from this file.
  CPanegrid::SetLanguageFile(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../Language/English.ini"));
  CPanegrid grid(nullptr, kind, kind == WND_TYPE_MONITOR ? kLivePanes : kOtherPanes);
  grid.setWindowTitle(QStringLiteral("Panegrid gallery: %1, split %2").arg(kindText).arg(split));
  grid.resize(kind == WND_TYPE_PLAYBACK ? QSize(1100, 820) : QSize(1200, 760));
  // The split comes before the paging, because it decides how many panes a page holds.
  grid.SetShowWndNo(split);
  for (int p = 0; p < page; ++p) grid.OnNextPage();
  // The page is read back from the grid, not taken from the option. Page 2 with nine panes a page
  // makes pane 18 active, the first one on show.
  const int active = grid.GetCurrentPage() * grid.GetWndsPerPage();
  grid.SetActiveWnd(active);
  grid.SetToolBtnEnable(true, true);
  grid.SetWndBtnState(active, BTN_AUDIO, 1);
  grid.SetVoiceValue(active, 6);
  grid.show();

  // Declared outside the block because the grid is given a bare pointer to its data, which must
  // stay valid while the event loop runs.
  std::vector<unsigned int> day;
  if (kind == WND_TYPE_PLAYBACK) {
    day = recordingDay();
    grid.SetTimerPeriod(day.data());
    grid.SetSpeedInfo(active, 2048);
    grid.SetWndBtnState(active, BTN_PLAY_PAUSE, 1);
  }

  const QString screenshot = parser.value(QStringLiteral("screenshot"));
  // Runs 200 ms after the event loop can serve it, which leaves as long again for painting before
  // the screenshot at 400 ms. With the grid as context, the call is dropped if the grid goes
  // first.
  QTimer::singleShot(kSettleMs / 2, &grid, [&grid, kind] {
    fillPanes(grid, kind);
    // The time line lays itself out when first painted; place the time after that.
    short h = 9, m = 47, s = 30;
    if (kind == WND_TYPE_PLAYBACK) grid.SetTimerSliderPose(h, m, s);
  });
  if (!screenshot.isEmpty()) {
    QTimer::singleShot(kSettleMs, &grid, [&grid, screenshot] {
      QDir().mkpath(QFileInfo(screenshot).absolutePath());
      const QString buttons = PictureButtonsDir();
      // The buttons are saved only after the main picture succeeded, and an empty folder name
      // counts as nothing to do.
      const bool saved =
          grid.grab().save(screenshot) &&
          (buttons.isEmpty() ||
           SavePictureButtons(&grid, buttons, QFileInfo(screenshot).completeBaseName()));
      if (!saved)
        std::fprintf(stderr, "panegrid-gallery: cannot write %s\n", qPrintable(screenshot));
      // Ends app.exec, whose result main returns, so a failed picture gives exit code 1.
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
