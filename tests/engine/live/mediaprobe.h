#pragma once
// Opens a picture or video file the way a plain FFmpeg reader does and
// decodes every frame of its first video stream.
#include <QString>

struct ProbedMedia {
  bool opened = false;  // the file opened and its decoder started
  bool clean = true;    // no packet was refused by the decoder
  int frames = 0;       // pictures decoded
  int packets = 0;      // packets the file holds
  bool firstIsKey = false;
  int width = 0, height = 0;  // of the last picture
};

// `format` forces a demuxer ("h264" for raw streams); null detects it.
ProbedMedia ProbeMedia(const QString &path, const char *format = nullptr);
