#include "recordrules.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "deviceinfo.h"
#include "recordlog.h"
#include "safefilename.h"

Q_LOGGING_CATEGORY(lcRecord, "zorv.ui.record", QtInfoMsg)

namespace recordrules {

namespace {
constexpr int kPictureOffset = 10;
constexpr int kRecordCodes[] = {0, 3, 4, 1, 2};
}  // namespace

int TypeCode(int comboIndex, int mode) {
  const int code = comboIndex >= 0 && comboIndex < 5 ? kRecordCodes[comboIndex] : 0;
  return mode != 0 ? code + kPictureOffset : code;
}

int CodeForMode(int code, int mode) {
  if (mode != 0 && code < kPictureOffset) return code + kPictureOffset;
  if (mode == 0 && code >= kPictureOffset) return code - kPictureOffset;
  return code;
}

int SyncLayout(int count) {
  if (count < 4) return 4;
  if (count == 5) return 6;
  return count;
}

// The grid shows only full pages, and the page that holds the active pane
// (the first page when no full page holds it).
static bool ShowsAllInUse(int split, int active, unsigned inUse) {
  constexpr int kPanes = 9;
  if (split < 1 || split > kPanes) return false;
  int page = active >= 0 ? active / split : 0;
  if (page >= kPanes / split) page = 0;
  for (int i = 0; i < kPanes; ++i)
    if ((inUse >> i & 1u) != 0 && i / split != page) return false;
  return true;
}

int SplitKeepingInView(int wanted, int current, int active, unsigned inUse) {
  if (ShowsAllInUse(wanted, active, inUse)) return wanted;
  if (ShowsAllInUse(current, active, inUse)) return current;
  return 9;
}

QString CaptureFileName(const CaptureName &c) {
  const bool local = c.state == 3;
  const QString window = QString::number(c.window);
  const QString channel = QString::number(c.channel + 1);
  if (c.kind == 1) {
    const QString ext = c.format == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
    const QString capTime = window + QStringLiteral("CapTime");
    if (local) return JoinedFileName({QStringLiteral("WndNo"), capTime, c.timeText}, ext);
    return JoinedFileName({c.deviceTitle, channel, capTime, c.timeText}, ext);
  }
  if (c.kind != 2) return QString();
  const QString ext = c.format == 1 ? QStringLiteral(".avi") : QStringLiteral(".h264");
  QStringList pieces;
  if (c.hasSession) pieces << QString::number(c.playerCode);
  if (local)
    pieces << QStringLiteral("Local") << QStringLiteral("WndNo") << window;
  else
    pieces << QStringLiteral("Net") << c.deviceTitle << channel << window;
  pieces << QStringLiteral("StartTime") << c.timeText;
  return JoinedFileName(pieces, ext);
}

bool ClipHoldsPicture(const QString &path) {
  // A raw clip is its header at once, pictures follow; an AVI clip is
  // written from its first picture on.
  constexpr qint64 kRawHeaderBytes = 5;  // "264DV"
  return QFileInfo(path).size() > kRawHeaderBytes;
}

QString ShownPicturePath(const QString &userFolder) {
  return QDir(userFolder).absoluteFilePath(QStringLiteral("tmp.jpg"));
}

QString ResultRowText(const RecordFileInfo &entry) {
  const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.startTime);
  if (entry.pictureFlag != 0) return start.toString(QStringLiteral("hh:mm:ss"));
  const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.endTime);
  // Times alone would make a recording across midnight seem to end before
  // it starts. The year is left to the query condition above the rows, so
  // that the row still fits its column.
  const QString format =
      start.date() == end.date() ? QStringLiteral("hh:mm:ss") : QStringLiteral("MM.dd hh:mm:ss");
  return QStringLiteral("%1---%2(%3)")
      .arg(start.toString(format), end.toString(format))
      .arg(entry.fileSize);
}

ViewChoice ChooseView(bool hasRecord, int state, bool byTime, bool localPageCurrent) {
  ViewChoice v;
  if (!hasRecord) return v;
  if (state == 2) {
    v.view = byTime ? 1 : 0;
  } else if (state == 3) {
    v.view = 0;
  } else if (localPageCurrent) {
    v.view = 0;
    v.source = 1;
  }
  return v;
}

int PlayButtonState(int state, int playStatus) {
  constexpr int kPlayingFlag = 1;
  return state != 0 && playStatus == kPlayingFlag ? 1 : 0;
}

}  // namespace recordrules
