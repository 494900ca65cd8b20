/*
 * Builds the configuration blocks a simulated decoder starts with and reads back from such raw
 * bytes what its outputs show. A Layout holds the sizes and offsets of one firmware generation, so
 * the same seeding and reading code serves both tour formats. decoderBlocks() fills them in, and
 * decoderOutputs() and decoderScreens() interpret blocks the caller passes in. The caller must
 * pair a tour block with the matching layout flag, since nothing in the bytes is checked to tell
 * the two apart.
 */
#include "decoder.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "vendril.h"

namespace simdev {

namespace {

struct Layout {
  // Size of one output's block, head and entries together; an all-channels block repeats it
  // kDecoderChannels times.
  size_t blockBytes;
  size_t entryBytes;
  int entries;
  // Offsets within an entry.
  size_t used, address, port, remoteChannel, stream, preset, presetEnable, transport;
  // Vendor bytes the client never translates (kept on every write).
  size_t keptFrom, keptTo;
};

// The entries of both layouts as vendril.h lays them out; the kept bytes
// are the entry's reserved run that no client field covers.
template <typename Entry>
constexpr Layout LayoutOf(size_t blockBytes, int entries, size_t keptFrom, size_t keptBytes) {
  return {blockBytes,
          sizeof(Entry),
          entries,
          offsetof(Entry, used),
          offsetof(Entry, address),
          offsetof(Entry, port),
          offsetof(Entry, remoteChannel),
          offsetof(Entry, stream),
          offsetof(Entry, preset),
          offsetof(Entry, presetEnable),
          offsetof(Entry, transport),
          keptFrom,
          keptFrom + keptBytes};
}
constexpr Layout kNewer =
    LayoutOf<VendrilTourRemote>(kDecoderTourBytes, 4, offsetof(VendrilTourRemote, reserved193),
                                sizeof(VendrilTourRemote::reserved193));
constexpr Layout kOlder = LayoutOf<VendrilTourRemoteOld>(
    kDecoderTourOldBytes, 8, offsetof(VendrilTourRemoteOld, reserved196),
    sizeof(VendrilTourRemoteOld::reserved196));
constexpr size_t kHeadBytes = sizeof(VendrilTourHead);
// The code below steps through raw bytes with these sizes, so a struct that changes size or
// padding must stop the build rather than shift the entries.
static_assert(kDecoderTourBytes == kHeadBytes + 4 * sizeof(VendrilTourRemote), "newer tours");
static_assert(kDecoderTourOldBytes == kHeadBytes + 8 * sizeof(VendrilTourRemoteOld), "older tours");
constexpr size_t kHeadEnable = offsetof(VendrilTourHead, enable),
                 kHeadLinkMode = offsetof(VendrilTourHead, linkMode),
                 kHeadStayTime = offsetof(VendrilTourHead, stayTime),
                 kHeadPolicyAndMedia = offsetof(VendrilTourHead, policyAndMedia),
                 kHeadSlot = offsetof(VendrilTourHead, entryShown),
                 kHeadCount = offsetof(VendrilTourHead, entryCount);
// The low four bits hold the policy and the high four the media choice, so this byte is 0x20.
constexpr uint8_t kSeedPolicyAndMedia = 2 << 4;  // policy 0, video and audio
constexpr size_t kDivisionMode = 4, kDivisionMask = 8;

// Reads through memcpy because an offset into the byte vector need not be aligned. A value that
// would run past the end reads as 0, which callers rely on for short blocks.
int32_t getInt(const std::vector<uint8_t> &b, size_t at) {
  int32_t v = 0;
  if (at + sizeof v <= b.size()) std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Unlike getInt() this does not check the size: the caller must have made the vector large enough
// for four bytes at `at`.
void putInt(std::vector<uint8_t> *b, size_t at, int32_t v) {
  std::memcpy(b->data() + at, &v, sizeof v);
}

std::vector<uint8_t> seedTours(const Layout &l) {
  std::vector<uint8_t> all(l.blockBytes * kDecoderChannels, 0);
  for (int ch = 0; ch < kDecoderChannels; ++ch) {
    const size_t base = size_t(ch) * l.blockBytes;
    all[base + kHeadPolicyAndMedia] = kSeedPolicyAndMedia;
    putInt(&all, base + kHeadCount, l.entries);
    for (int e = 0; e < l.entries; ++e) {
      // In the newer layout, entry 2 of output 1 starts at 2952 + 24 + 2 * 732 = 4440.
      const size_t entry = base + kHeadBytes + size_t(e) * l.entryBytes;
      std::memset(all.data() + entry + l.keptFrom, kDecoderKeptByte, l.keptTo - l.keptFrom);
    }
  }
  return all;
}

}  // namespace

bool isDecoderCommand(int command) {
  return command == kDecoderTourCommand || command == kDecoderTourOldCommand ||
         command == kDecoderDivisionCommand;
}

std::map<std::pair<int, int>, std::vector<uint8_t>> decoderBlocks() {
  std::map<std::pair<int, int>, std::vector<uint8_t>> blocks;
  blocks[{kDecoderTourCommand, -1}] = seedTours(kNewer);
  blocks[{kDecoderTourOldCommand, -1}] = seedTours(kOlder);
  std::vector<uint8_t> division(kDecoderDivisionBytes, 0);
  // The mask has one bit per output, so 1 selects the first.
  putInt(&division, kDivisionMask, 1);  // output 0 alone
  blocks[{kDecoderDivisionCommand, -1}] = division;
  return blocks;
}

std::vector<DecoderOutput> decoderOutputs(const std::vector<uint8_t> &tours, bool newer,
                                          int outputs) {
  const Layout &l = newer ? kNewer : kOlder;
  std::vector<DecoderOutput> list;
  // Clamped because a block holds no more than kDecoderChannels outputs; a negative count gives an
  // empty list.
  outputs = std::min(std::max(outputs, 0), kDecoderChannels);
  for (int ch = 0; ch < outputs; ++ch) {
    DecoderOutput o;
    o.output = ch;
    const size_t base = size_t(ch) * l.blockBytes;
    // An output whose block is cut short is still listed, with the defaults of DecoderOutput, so
    // list positions keep matching output numbers.
    if (base + l.blockBytes <= tours.size()) {
      o.enabled = getInt(tours, base + kHeadEnable) != 0;
      o.linkMode = getInt(tours, base + kHeadLinkMode);
      const uint8_t *stay = tours.data() + base + kHeadStayTime;
      // Three bytes, lowest first: 2C 01 00 is 0x2C + 0x100 = 300 seconds.
      o.stayTime = stay[0] | stay[1] << 8 | stay[2] << 16;
      const uint8_t packed = tours[base + kHeadPolicyAndMedia];
      // The low four bits are a signed number: 0xE is 14 and becomes 14 - 16 = -2, while 2 stays
      // 2.
      o.decodePolicy = (packed & 0x0F) >= 8 ? (packed & 0x0F) - 16 : (packed & 0x0F);
      o.audioVideo = packed >> 4;
      const int32_t slot = getInt(tours, base + kHeadSlot);
      // The count comes from the stored block, so it is capped at the layout's entries; with the
      // slot test below this keeps the entry inside the output's block.
      const int32_t count = std::min<int32_t>(getInt(tours, base + kHeadCount), l.entries);
      if (o.enabled && o.linkMode == 0 && slot >= 0 && slot < count) {
        const size_t entry = base + kHeadBytes + size_t(slot) * l.entryBytes;
        if (tours[entry + l.used] != 0) {
          const char *text = reinterpret_cast<const char *>(tours.data() + entry + l.address);
          // The length is bounded because an address that fills its field has no terminating NUL.
          o.address.assign(text, strnlen(text, 64));
          o.port = getInt(tours, entry + l.port);
          o.channel = getInt(tours, entry + l.remoteChannel);
          o.stream = getInt(tours, entry + l.stream);
          o.preset = getInt(tours, entry + l.preset);
          o.presetEnable = getInt(tours, entry + l.presetEnable) != 0;
          o.transport = getInt(tours, entry + l.transport);
          o.showing = true;
        }
      }
    }
    list.push_back(o);
  }
  return list;
}

int decoderScreens(const std::vector<uint8_t> &division) {
  // A block too short to hold the mode reads as 0 and so counts as a single screen.
  return getInt(division, kDivisionMode) == 0 ? 1 : 4;
}

bool newerDecoderFirmware(int64_t buildTime) {
  const time_t t = static_cast<time_t>(buildTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Packs the UTC date into one number that sorts like the date: 21 December 2016 has tm_year 116
  // and tm_mon 11, giving 20161221, the first day of the newer layout.
  const long date = (tm.tm_year + 1900L) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  return date >= 20161221;
}

}  // namespace simdev
