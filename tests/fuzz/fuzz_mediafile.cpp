// libFuzzer target: the player's media-file reader opens a hostile file
// (raw H.264 with or without its header, or AVI) and every unit is read.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cmediafile.h"

namespace {
volatile uint32_t g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  if (!dir.isValid()) return 0;
  const QString path = dir.filePath(QStringLiteral("input.264"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
  }
  player::CMediaFile media;
  if (!media.open(path) || !media.index()) return 0;
  uint32_t sum = static_cast<uint32_t>(media.fps());
  for (int i = 0; i < media.unitCount(); ++i) {
    size_t length = 0;
    const uint8_t *unit = media.unitData(i, &length);
    if (unit && length) sum += unit[0] + unit[length - 1];
    sum += static_cast<uint32_t>(media.isKey(i)) + static_cast<uint32_t>(media.keyBefore(i));
  }
  g_sink = sum;
  return 0;
}
