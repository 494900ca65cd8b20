#pragma once
// H.264 clips made at test time with libx264, so that no media is committed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testmedia {

struct Packet {
  std::vector<uint8_t> data;  // one Annex-B access unit
  int64_t pts = 0;
  bool key = false;
};

struct ClipParams {
  int width = 352;
  int height = 288;
  int frames = 10;
  int fps = 25;
  int gop = 12;
  int bFrames = 0;
  bool yuv444 = false;     // a layout the decoder must convert
  bool gray = false;       // 4:0:0, luma only
  bool fullRange = false;  // yuvj420p, as many IP cameras send
  bool bt709 = false;      // signals the HD matrix
  int slices = 0;          // slices per picture (0: the encoder's choice)
  // Paints picture `index` into its planes instead of the moving pattern.
  std::function<void(int index, uint8_t *const planes[3], const int strides[3], int width,
                     int height)>
      draw;
};

// Encodes `clip.frames` pictures of a moving pattern; packets in decode order.
std::vector<Packet> encodeClip(const ClipParams &clip);

// Tight I420 bytes of every picture libavcodec decodes from `packets`.
std::vector<std::vector<uint8_t>> referenceDecode(const std::vector<Packet> &packets);

// Writes the access units one after another (raw .h264), optionally preceded
// by the 5-byte "264DV" header.
bool writeRawFile(const std::string &path, const std::vector<Packet> &packets, bool header);

// Writes the clip into an AVI file through libavformat.
bool writeAviFile(const std::string &path, const std::vector<Packet> &packets, int width,
                  int height, int fps);
// The same through another of libavformat's muxers ("mpegts", "mp4", ...);
// `codecTag` (null: the muxer's choice) names the stream's FourCC, e.g.
// "avc1", and `extradata` (null: none) is the stream header's codec data.
bool writeContainerFile(const std::string &path, const char *muxer,
                        const std::vector<Packet> &packets, int width, int height, int fps,
                        const char *codecTag = nullptr,
                        const std::vector<uint8_t> *extradata = nullptr);

uint64_t checksum(const uint8_t *data, size_t size);

}  // namespace testmedia
