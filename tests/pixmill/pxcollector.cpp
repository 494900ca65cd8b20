/*
 * Drives a decoder over a list of packets and keeps a copy of each frame it hands back. decodeAll
 * feeds the packets, frameCallback appends to one shared list, and the test reads that list
 * through collected(). Nothing here empties it, so pictures of successive runs pile up until the
 * caller clears them.
 */
#include "pxcollector.h"

#include <cstring>

namespace pxtest {

std::vector<Picture> &collected() {
  static std::vector<Picture> pictures;
  return pictures;
}

// Needs strides without padding and planes that follow each other: for 4x2, U starts at byte 8 and
// V at byte 10.
bool isTightBlock(const PxFrame &frame) {
  const int w = frame.width, h = frame.height;
  return frame.lineSizes[0] == w && frame.lineSizes[1] == w / 2 && frame.lineSizes[2] == w / 2 &&
         frame.planes[1] == frame.planes[0] + static_cast<ptrdiff_t>(w) * h &&
         frame.planes[2] == frame.planes[1] + static_cast<ptrdiff_t>(w / 2) * (h / 2);
}

std::vector<uint8_t> tightCopy(const PxFrame &frame) {
  std::vector<uint8_t> bytes;
  const int w = frame.width, h = frame.height;
  const int widths[3] = {w, w / 2, w / 2};
  const int heights[3] = {h, h / 2, h / 2};
  for (int i = 0; i < 3; ++i)
    for (int y = 0; y < heights[i]; ++y) {
      // Steps by the stride but copies only the visible width, which drops any padding.
      const uint8_t *row = frame.planes[i] + static_cast<ptrdiff_t>(y) * frame.lineSizes[i];
      bytes.insert(bytes.end(), row, row + widths[i]);
    }
  return bytes;
}

void frameCallback(PxFrame *frame) {
  Picture p;
  p.width = frame->width;
  p.height = frame->height;
  p.stamp = pxJoinStamp(frame->stampHigh, frame->stampLow);
  p.flags = frame->flags;
  p.aspectNum = frame->aspectNum;
  p.aspectDen = frame->aspectDen;
  p.tight = isTightBlock(*frame);
  p.i420 = tightCopy(*frame);
  collected().push_back(std::move(p));
}

void decodeAll(IPxDecoder *decoder, const std::vector<testmedia::Packet> &packets, bool flush) {
  PxFrame out{};
  out.wantOutput = 1;
  for (const testmedia::Packet &packet : packets) {
    PxPacket in{};
    in.data = packet.data.data();
    in.size = static_cast<int32_t>(packet.data.size());
    pxSplitStamp(packet.pts, &in.stampHigh, &in.stampLow);
    decoder->Decode(&in, &out);
  }
  if (flush) decoder->Flush(&out);
}

}  // namespace pxtest
