#pragma once
// A TV-wall decoder's configuration as the simulated device keeps it: the
// tour block of every output in the two firmware layouts Netbridge devices
// use, the screen-division block, and what each output shows as a result.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace simdev {

constexpr int kDecoderTourCommand = 106;       // firmware built on or after 2016-12-21
constexpr int kDecoderTourOldCommand = 79;     // older firmware
constexpr int kDecoderDivisionCommand = 107;   // screen division, 2624 bytes
constexpr size_t kDecoderTourBytes = 2952;     // a 24-byte head, 4 entries of 732 bytes
constexpr size_t kDecoderTourOldBytes = 2296;  // a 24-byte head, 8 entries of 284 bytes
constexpr size_t kDecoderDivisionBytes = 2624;
constexpr int kDecoderChannels = 32;  // outputs every block holds
// The byte every vendor field the client does not translate is seeded with,
// so that a write that keeps them can be told from one that clears them.
constexpr uint8_t kDecoderKeptByte = 0xA5;

bool isDecoderCommand(int command);

// The all-channels blocks a decoder starts with, keyed (command, -1):
// tours enabled nowhere, every entry unused, division one screen.
std::map<std::pair<int, int>, std::vector<uint8_t>> decoderBlocks();

struct DecoderOutput {
  int output = 0;
  bool enabled = false;
  int linkMode = 0;      // 0 one camera, 1 several in turn
  int stayTime = 0;      // seconds, several in turn
  int decodePolicy = 0;  // -2 to 2
  int audioVideo = 0;    // 0 video, 1 audio, 2 both
  bool showing = false;  // a camera is shown (single mode, used entry)
  std::string address;
  int port = 0;
  int channel = 0;  // 0-based
  int stream = 0;   // 0 main, 1 sub
  int preset = 0;
  bool presetEnable = false;
  int transport = 0;  // 0 TCP, 1 UDP
};

// What each of the first `outputs` outputs shows, from an all-channels tour
// block of the layout (`newer`).
std::vector<DecoderOutput> decoderOutputs(const std::vector<uint8_t> &tours, bool newer,
                                          int outputs);

// Screens the division block shows: 1 for the single mode, else 4.
int decoderScreens(const std::vector<uint8_t> &division);

// Whether a build time (seconds since 1970, UTC) selects the newer layout.
bool newerDecoderFirmware(int64_t buildTime);

}  // namespace simdev
