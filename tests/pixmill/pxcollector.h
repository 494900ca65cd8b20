#pragma once
// Gathers the pictures a decoder hands to its frame callback, as tight I420
// copies, so that tests compare them with libavcodec's own output.
#include <cstdint>
#include <vector>

#include "pxapi.h"
#include "testmedia.h"

namespace pxtest {

struct Picture {
  int width = 0;
  int height = 0;
  int64_t stamp = 0;
  int flags = 0;
  int aspectNum = 0, aspectDen = 0;
  bool tight = false;  // handed over as one tight I420 block
  std::vector<uint8_t> i420;
};

// Whether the frame's planes form one tight I420 block.
bool isTightBlock(const PxFrame &frame);
// The frame's picture as tight I420 bytes.
std::vector<uint8_t> tightCopy(const PxFrame &frame);

// The frame callback takes no user pointer, so one collector is current.
std::vector<Picture> &collected();
void frameCallback(PxFrame *frame);

// Feeds every packet through `decoder` (want output set), then flushes.
void decodeAll(IPxDecoder *decoder, const std::vector<testmedia::Packet> &packets,
               bool flush = true);

}  // namespace pxtest
