/*
 * Holds constant tables that give, for the configuration codes listed, the vendor command, the
 * block size and, for copied codes, the waits. The two lookups scan these tables and hand out
 * pointers to rows; they do not talk to the device themselves. Codes with texts are kept apart
 * because their strings need converting.
 */
#include "vendrilconfig.h"

namespace netbridge {

namespace {

// In the row of code 44, command 83 moves 60 bytes for one channel or 1920 for 32, and a write
// waits 2000 ms for one channel but 4000 ms for all.
constexpr int32_t W = kDefaultConfigWaitMs;

// code, command, one, all, read wait, write wait, all-channels write wait,
// channel -1 always, channel's place.
constexpr CopiedConfig kCopied[] = {
    // A decoder's screen division travels as the device keeps it.
    {5, kCmdDecoderDivision, 2624, 0, 0, W, W, true, false},
    {7, 92, 520, 0, 3000, -1, -1, false, false},
    {43, 21, 60, 1920, 2000, 2000, 4000, false, true},
    {44, 83, 60, 1920, 2000, 2000, 4000, false, true},
    {45, 11, 3204, 0, 2000, -1, -1, false, false},
    {46, 84, 3204, 0, 2000, -1, -1, false, false},
    {47, kCmdDeviceTime, 192, 0, 0, -1, -1, false, false},
    {50, 19, 396, 12672, 0, W, W, false, true},
    {53, 93, 1028, 0, 0, -1, -1, false, false},
    {54, kCmdFeatures, 252, 0, 3000, -1, -1, false, false},
    {55, 88, 48, 0, 3000, -1, -1, false, false},
    {63, 89, 4220, 0, 1000, W, W, false, false},
    {101, 23, 1360, 87040, 3000, 3000, 3000, false, false},
    {111, 36, 516, 0, 1000, W, W, true, false},
    {112, 15, 324, 0, 1000, -1, -1, true, false},
    {113, 38, 1680, 0, 1000, W, W, true, false},
    {114, 39, 524, 0, 1000, W, W, true, false},
    {115, 57, 1720, 0, 1000, W, W, true, false},
    {116, 65, 16, 0, 1000, W, W, true, false},
    {117, 60, 208, 0, 1000, W, W, true, false},
    {119, 66, 284, 0, 1000, W, W, true, false},
    {120, 67, 1404, 0, 1000, -1, -1, true, false},
    {121, 41, 216, 0, 1000, W, W, true, false},
    {122, 42, 212, 0, 1000, W, W, true, false},
    {123, 40, 208, 0, 1000, W, W, true, false},
    {124, 73, 412, 0, 1000, W, W, true, false},
    {125, 44, 472, 0, 1000, W, W, true, false},
    {126, 69, 1380, 0, 1000, W, W, true, false},
    {127, 74, 68, 0, 1000, W, W, true, false},
    {128, 81, 124, 0, 1000, W, W, true, false},
    {129, 82, 68, 0, 1000, W, W, true, false},
    {137, 8, 100, 0, -1, W, W, false, false},
    {138, 34, 2504, 0, 3000, -1, -1, false, false},
    {141, 115, 324, 0, 0, W, W, false, false},
    {142, 114, 4, 0, 0, W, W, false, false},
    {143, 116, 2052, 0, 0, -1, -1, false, false},
    {145, 111, 288, 0, 0, W, W, false, false},
    {146, VENDRIL_CMD_LIST, VENDRIL_LIST_PAGE_BYTES, 0, -1, W, W, false, false},
};

constexpr TextConfig kTextReads[] = {
    {130, VENDRIL_CMD_SYSTEM, VENDRIL_SYSTEM_BYTES, VENDRIL_SYSTEM_TEXTS},
};

// Commands do not rise with the codes: 131 uses command 4, 133 command 2 and 134 command 7.
constexpr TextConfig kTextWrites[] = {
    {131, 4, 4240, 3}, {132, 3, 4272, 4}, {133, 2, 4240, 3},
    {134, 7, 4164, 2}, {135, 6, 4196, 3}, {136, 5, 4164, 2},
};

}  // namespace

const CopiedConfig *FindCopiedConfig(int32_t code) {
  // The loop goes by reference, so the address returned is that of the table row and stays valid
  // after the call; a copy would leave a dangling pointer.
  for (const CopiedConfig &c : kCopied)
    if (c.code == code) return &c;
  return nullptr;
}

// The direction picks the table, so code 130 for a write, or 131 for a read, gives null.
const TextConfig *FindTextConfig(int32_t code, bool write) {
  if (write) {
    for (const TextConfig &c : kTextWrites)
      if (c.code == code) return &c;
  } else {
    for (const TextConfig &c : kTextReads)
      if (c.code == code) return &c;
  }
  return nullptr;
}

}  // namespace netbridge
