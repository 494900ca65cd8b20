/*
 * Converts decoder tours between the engine's DigiChTour and a vendor block made of one head
 * followed by fixed-size entries. DecoderTourLayout picks the command, sizes and entry count for a
 * firmware generation, and that same layout must go with the block into TourFromVendor or
 * TourToVendor, since it also selects the field offsets. Both directions share the offset tables,
 * so one loop body serves both entry structures. TourToVendor edits a block already read from the
 * device, which keeps whatever it does not overwrite.
 */
#include "configdecoder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vendrilconfig.h"

namespace netbridge {

namespace {

constexpr int32_t kHeadBytes = int32_t(sizeof(VendrilTourHead));

// Where each field of a remote entry sits in a vendor entry.
struct EntryOffsets {
  int used, user, password, address, name, value644, port, remoteChannel, deviceType, stream,
      preset, presetEnable, transport;
};
// Both entry structures must have all these fields under the same names; only their positions may
// differ. The order here has to match the members of EntryOffsets, as the initialisation is
// positional.
template <typename Entry>
constexpr EntryOffsets OffsetsIn() {
  return {int(offsetof(Entry, used)),       int(offsetof(Entry, user)),
          int(offsetof(Entry, password)),   int(offsetof(Entry, address)),
          int(offsetof(Entry, name)),       int(offsetof(Entry, value644)),
          int(offsetof(Entry, port)),       int(offsetof(Entry, remoteChannel)),
          int(offsetof(Entry, deviceType)), int(offsetof(Entry, stream)),
          int(offsetof(Entry, preset)),     int(offsetof(Entry, presetEnable)),
          int(offsetof(Entry, transport))};
}
constexpr EntryOffsets kNewer = OffsetsIn<VendrilTourRemote>();
constexpr EntryOffsets kOlder = OffsetsIn<VendrilTourRemoteOld>();

const EntryOffsets &OffsetsOf(const TourLayout &layout) {
  // The command tells the layouts apart; anything but the newer command is read with the older
  // offsets.
  return layout.command == kCmdDecoderTourNew ? kNewer : kOlder;
}

// Goes through memcpy because an entry field in a byte buffer need not be aligned for an int32_t.
int32_t GetInt(const uint8_t *p) {
  int32_t v;
  memcpy(&v, p, sizeof v);
  return v;
}

void PutInt(uint8_t *p, int32_t v) { memcpy(p, &v, sizeof v); }

// Not a plain copy: vendor 0, 1, 2 become engine 2, 1, 5. Other values become 0, which
// VendorDeviceType turns into -1, so an unknown type does not survive a round trip.
int32_t EngineDeviceType(int32_t vendor) {
  switch (vendor) {
    case 0:
      return 2;
    case 1:
      return 1;
    case 2:
      return 5;
    default:
      return 0;
  }
}

int32_t VendorDeviceType(int32_t engine) {
  switch (engine) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 5:
      return 2;
    default:
      return -1;
  }
}

constexpr int32_t kLongestStay = 0xFFFFFF;  // the head's 24 bits

int32_t Clamped(int32_t v, int32_t low, int32_t high) {
  return v < low ? low : v > high ? high : v;
}

// Low byte first: 300 seconds is stored as 0x2C, 0x01, 0x00 and read back as 44 + 256.
int32_t StayTimeOf(const VendrilTourHead &head) {
  return head.stayTime[0] | head.stayTime[1] << 8 | head.stayTime[2] << 16;
}

void PutStayTime(VendrilTourHead *head, int32_t seconds) {
  // Without the clamp, a longer time would lose its high bits and a negative one would turn into a
  // large positive one.
  const int32_t s = Clamped(seconds, 0, kLongestStay);
  head->stayTime[0] = uint8_t(s);
  head->stayTime[1] = uint8_t(s >> 8);
  head->stayTime[2] = uint8_t(s >> 16);
}

int32_t DecodePolicyOf(uint8_t packed) {
  const int32_t low = packed & 0x0F;
  // The low four bits are a signed number from -8 to 7: 0x0E is 14, hence 14 - 16 = -2.
  return low >= 8 ? low - 16 : low;
}

uint8_t PackPolicyAndMedia(int32_t policy, int32_t media) {
  // Policy -2 with media 3 gives 0x0E | 0x30 = 0x3E. Clamping keeps either value from spilling
  // into the other's half of the byte.
  return uint8_t((Clamped(policy, -8, 7) & 0x0F) | Clamped(media, 0, 15) << 4);
}

// Texts are copied with their fields' widths; a device text without its
// terminator is cut, never read past.
void CopyField(char *dst, size_t dstSize, const uint8_t *src, size_t srcSize) {
  const size_t n = srcSize < dstSize ? srcSize : dstSize;
  // Zeroing the whole target first removes the rest of a longer old text. When the source fills
  // the target, the last byte gives way to the terminator, so a 32-byte field holds at most 31
  // bytes of text.
  memset(dst, 0, dstSize);
  memcpy(dst, src, n);
  dst[dstSize - 1] = '\0';
}

}  // namespace

TourLayout DecoderTourLayout(bool newer) {
  constexpr int32_t kNewerEntries = 4, kOlderEntries = 8;
  if (newer)
    return {kCmdDecoderTourNew, kHeadBytes + kNewerEntries * int32_t(sizeof(VendrilTourRemote)),
            int32_t(sizeof(VendrilTourRemote)), kNewerEntries};
  return {kCmdDecoderTourOld, kHeadBytes + kOlderEntries * int32_t(sizeof(VendrilTourRemoteOld)),
          int32_t(sizeof(VendrilTourRemoteOld)), kOlderEntries};
}

bool IsNewerTourFirmware(int32_t year, int32_t month, int32_t day) {
  char text[32];
  // Zero padding gives four-digit years a fixed width, so text order equals date order: 2016-12-9
  // becomes "20161209", which sorts before "20161221".
  snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return std::string(text) >= "20161221";
}

void TourFromVendor(const TourLayout &layout, const uint8_t *vendor, const uint8_t *buildTime,
                    DigiChTour *tour) {
  VendrilTourHead head;
  // The caller must supply at least layout.channelBytes readable bytes; no length is checked here.
  memcpy(&head, vendor, sizeof head);
  tour->value0 = head.enable;
  tour->value8 = head.linkMode;
  tour->stayTime = StayTimeOf(head);
  tour->decodePolicy = DecodePolicyOf(head.policyAndMedia);
  tour->audioVideo = head.policyAndMedia >> 4;
  tour->value16 = head.entryShown;
  tour->value20 = head.value16;
  tour->remoteCount = head.entryCount;
  memcpy(tour->buildTime, buildTime, sizeof tour->buildTime);
  // The device's count is bounded by the entries its layout can hold.
  int32_t n = head.entryCount;
  if (n < 0) n = 0;
  if (n > layout.entries) n = layout.entries;
  const EntryOffsets &o = OffsetsOf(layout);
  // Entries of the tour from n on are left as the caller passed them.
  for (int32_t j = 0; j < n; ++j) {
    const uint8_t *e = vendor + kHeadBytes + j * layout.entryBytes;
    DigiChRemoteChannel &r = tour->remote[j];
    r.used = e[o.used];
    CopyField(r.name, sizeof r.name, e + o.name, 32);
    CopyField(r.address, 64, e + o.address, 64);
    CopyField(r.user, sizeof r.user, e + o.user, 32);
    CopyField(r.password, sizeof r.password, e + o.password, 32);
    r.port = GetInt(e + o.port);
    r.value640 = GetInt(e + o.value644);
    r.deviceType = EngineDeviceType(GetInt(e + o.deviceType));
    r.remoteChannel = GetInt(e + o.remoteChannel);
    r.stream = GetInt(e + o.stream);
    r.preset = GetInt(e + o.preset);
    r.presetEnable = GetInt(e + o.presetEnable);
    r.transport = GetInt(e + o.transport);
  }
}

void TourToVendor(const TourLayout &layout, const DigiChTour &tour, uint8_t *vendor) {
  VendrilTourHead head;
  // Starting from the device's own head preserves the fields not set below.
  memcpy(&head, vendor, sizeof head);
  head.enable = tour.value0;
  head.linkMode = tour.value8;
  PutStayTime(&head, tour.stayTime);
  head.policyAndMedia = PackPolicyAndMedia(tour.decodePolicy, tour.audioVideo);
  head.entryShown = tour.value16;
  head.value16 = tour.value20;
  int32_t n = tour.remoteCount;
  if (n < 0) n = 0;
  if (n > layout.entries) n = layout.entries;
  // The device is told the bounded count, which matches the entries written: 6 remotes in the
  // newer layout are sent as 4.
  head.entryCount = n;
  memcpy(vendor, &head, sizeof head);
  const EntryOffsets &o = OffsetsOf(layout);
  // Vendor entries from n on keep their old bytes; the lowered entryCount is what leaves them out.
  for (int32_t j = 0; j < n; ++j) {
    uint8_t *e = vendor + kHeadBytes + j * layout.entryBytes;
    const DigiChRemoteChannel &r = tour.remote[j];
    e[o.used] = static_cast<uint8_t>(r.used);
    CopyField(reinterpret_cast<char *>(e + o.name), 32, reinterpret_cast<const uint8_t *>(r.name),
              sizeof r.name);
    CopyField(reinterpret_cast<char *>(e + o.address), 64,
              reinterpret_cast<const uint8_t *>(r.address), 64);
    CopyField(reinterpret_cast<char *>(e + o.user), 32, reinterpret_cast<const uint8_t *>(r.user),
              sizeof r.user);
    CopyField(reinterpret_cast<char *>(e + o.password), 32,
              reinterpret_cast<const uint8_t *>(r.password), sizeof r.password);
    PutInt(e + o.port, r.port);
    PutInt(e + o.value644, 1);
    PutInt(e + o.deviceType, VendorDeviceType(r.deviceType));
    PutInt(e + o.remoteChannel, r.remoteChannel);
    PutInt(e + o.stream, r.stream);
    PutInt(e + o.preset, r.preset);
    PutInt(e + o.presetEnable, r.presetEnable);
    PutInt(e + o.transport, r.transport);
  }
}

}  // namespace netbridge
