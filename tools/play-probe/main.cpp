// play-probe FILE [--frames N] [--snapshot OUT.jpg]
// Opens a local file through the player stand-in the way the engine does,
// prints one line per change of picture size and, last, "frames=<n>". A
// file refused, or one that could not be read to its end, is told on
// standard error with the player's cause, and the exit code is 1.
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QWaitCondition>
#include <cstdio>
#include <cstring>

#include "playapibinding.h"

namespace {

constexpr LONG kPort = 0;

struct Probe {
  playapi::Binding *player = nullptr;
  QMutex lock;
  QWaitCondition done;
  int limit = -1;  // frames to take, -1 for the whole file
  int frames = 0;
  int width = 0, height = 0;
  bool ended = false;
};

void onPicture(LONG, const char *, LONG, LONG width, LONG height, LONG, LONG, void *user) {
  auto *probe = static_cast<Probe *>(user);
  QMutexLocker locker(&probe->lock);
  if (probe->ended) return;
  if (width != probe->width || height != probe->height) {
    probe->width = width;
    probe->height = height;
    printf("size %dx%d at frame %d\n", int(width), int(height), probe->frames);
    fflush(stdout);
  }
  if (++probe->frames == probe->limit) {
    // Stopped from here, the player shows nothing more, so the snapshot is
    // of this picture.
    probe->player->StopPlay(kPort);
    probe->ended = true;
    probe->done.wakeAll();
  }
}

void onFileEnd(LONG, void *user) {
  auto *probe = static_cast<Probe *>(user);
  QMutexLocker locker(&probe->lock);
  probe->ended = true;
  probe->done.wakeAll();
}

void onIndexed(DWORD, void *) {}

// The player's word on why the file was refused or ended early; empty when
// it gives none.
QString fault(playapi::Binding &player) {
  playapi::FileFault fault{playapi::kFileSound, 0};
  LONG size = 0;
  if (!player.QueryInfo(kPort, playapi::kInfoFileFault, reinterpret_cast<char *>(&fault),
                        sizeof fault, &size) ||
      size != LONG(sizeof fault))
    return {};
  switch (fault.cause) {
    case playapi::kFileMissing:
      return QStringLiteral("no such file");
    case playapi::kFileUnreadable:
      return QStringLiteral("could not be read: ") + QString::fromLocal8Bit(strerror(fault.error));
    case playapi::kFileNotRecord:
      return QStringLiteral("not a record file");
    default:
      return {};
  }
}

int usage() {
  fprintf(stderr, "usage: play-probe FILE [--frames N] [--snapshot OUT.jpg]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString file, snapshot;
  Probe probe;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--frames") && i + 1 < args.size()) {
      bool ok = false;
      probe.limit = args[++i].toInt(&ok);
      if (!ok || probe.limit <= 0) return usage();
    } else if (args[i] == QLatin1String("--snapshot") && i + 1 < args.size()) {
      snapshot = args[++i];
    } else if (file.isEmpty() && !args[i].startsWith(QLatin1String("--"))) {
      file = args[i];
    } else {
      return usage();
    }
  }
  if (file.isEmpty()) return usage();

  playapi::Binding player;
  probe.player = &player;
  const QString library = QCoreApplication::applicationDirPath() + "/SDK/Player/libFenwyx.so";
  if (!player.load(library)) {
    fprintf(stderr, "play-probe: cannot load %s\n", qPrintable(library));
    return 1;
  }
  // The engine's order: open, start, then the file-end callback.
  if (!player.OpenFileEx(kPort, file.toUtf8().constData(), onIndexed, onPicture, &probe)) {
    const QString why = fault(player);
    fprintf(stderr, "play-probe: cannot open %s%s\n", qPrintable(file),
            why.isEmpty() ? "" : qPrintable(": " + why));
    return 1;
  }
  // As fast as the player goes: every picture is still decoded and shown.
  for (int i = 0; i < playapi::kMaxSpeedStep; ++i) player.PlayFast(kPort);
  player.StartPlay(kPort, 0);
  player.SetFileEndCallBack(kPort, onFileEnd, &probe);
  {
    QMutexLocker locker(&probe.lock);
    while (!probe.ended) probe.done.wait(&probe.lock);
  }
  player.StopPlay(kPort);
  bool snapshotOk = true;
  if (!snapshot.isEmpty()) {
    const int type =
        snapshot.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? 1 : playapi::kPictureJpeg;
    snapshotOk = player.CatchPic(kPort, snapshot.toUtf8().constData(), type);
    if (!snapshotOk) fprintf(stderr, "play-probe: no snapshot written\n");
  }
  const QString why = fault(player);
  if (!why.isEmpty()) fprintf(stderr, "play-probe: %s %s\n", qPrintable(file), qPrintable(why));
  player.CloseFile(kPort);
  printf("frames=%d\n", probe.frames);
  return snapshotOk && why.isEmpty() ? 0 : 1;
}
