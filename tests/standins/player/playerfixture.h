#pragma once
// What the player tests share: the loaded player, a generated framed stream
// and a collector of the callbacks.
#include <QImage>
#include <QMutex>
#include <QString>
#include <QVector>
#include <atomic>
#include <vector>

#include "playapibinding.h"
#include "testmedia.h"
#include "zframe.h"

namespace playertest {

// The player stand-in as the engine finds it.
playapi::Binding &sdk();

// The clip's access units in the frame framing, with an audio unit after
// every video unit.
std::vector<uint8_t> framedStream(const std::vector<testmedia::Packet> &packets, int width,
                                  int height, int fps = 25);

struct Collector {
  QMutex lock;
  QVector<uint64_t> checksums;
  QVector<int> sizes;
  int width = 0, height = 0;
  std::atomic<long> type{0};  // of the last picture
  std::atomic<int> pictures{0};
  std::atomic<int> fileEnds{0};
  std::atomic<int> fileRefs{0};
  // File-ref callbacks come before the first picture, -1 before it.
  std::atomic<int> refsAtFirstPicture{-1};
  std::atomic<bool> inCallback{false};
  // Pictures shown on a thread without an alternate signal stack.
  std::atomic<int> withoutSignalStack{0};
  // Run inside the display callback when set (one shot).
  std::atomic<int> stopOnPicture{-1};
  std::atomic<bool> stopCalled{false};
  // The file-end callback closes the file itself.
  bool closeOnFileEnd = false;
  int port = 0;
  int delayMs = 0;
};

// Paints picture `index` as noise (a ClipParams::draw), which compresses
// badly: a 1080p one at the encoder's quality is a picture of some MB.
void noisePicture(int index, uint8_t *const planes[3], const int strides[3], int width,
                  int height);

// FFmpeg's own conversion of a tight I420 picture to RGB, reading its
// samples with the given range and matrix.
QImage ffmpegRgb(const std::vector<uint8_t> &i420, int width, int height, bool fullRange,
                 bool bt709);

void displayCallback(LONG port, const char *data, LONG size, LONG width, LONG height, LONG stamp,
                     LONG type, void *user);
void fileEndCallback(LONG port, void *user);
void fileRefCallback(DWORD port, void *user);

}  // namespace playertest
