/*
 * Turns a rights mask into display text and builds a mask from button states. The bit number
 * indexes both key tables, so their order is the bit order.
 */
#include "userrights.h"

#include "userprompts.h"

namespace {
struct CardRight {
  const char *key;
  const char *separator;
};
// The card's keys differ from the buttons' for bits 4 to 6.
const CardRight kCardRights[kUserRightBits] = {
    {"User.MonitorPlan", ""}, {"User.Playback", " "},      {"User.PTZCtrl", " "},
    {"User.BackUp", " "},     {"User.Device Manage", ","}, {"User.Decode Manage", " "},
    {"User.Alarm Link", " "}, {"User.E-map", " "},
};
const char *const kButtonKeys[kUserRightBits] = {
    "User.MonitorPlan",  "User.Playback",   "User.PTZCtrl",   "User.BackUp",
    "User.DeviceManage", "User.DecodeCtrl", "User.AlarmLink", "User.E-map",
};
}  // namespace

QString UserRightsText(int32_t mask) {
  QString text;
  // Bits 8 and up of the mask are ignored.
  for (int bit = 0; bit < kUserRightBits; ++bit) {
    if (!((static_cast<uint32_t>(mask) >> bit) & 1u)) continue;
    text += QLatin1String(kCardRights[bit].separator) + UserText(kCardRights[bit].key);
  }
  return text;
}

int32_t UserRightsMask(const bool checked[kUserRightBits]) {
  int32_t mask = 0;
  // Runs from the highest bit down, so that checked[0] lands in bit 0: with only 0 and 2 checked
  // the mask goes 1, 2, 5.
  for (int bit = kUserRightBits - 1; bit >= 0; --bit) mask = (mask << 1) | (checked[bit] ? 1 : 0);
  return mask;
}

const char *UserRightButtonKey(int bit) {
  return bit >= 0 && bit < kUserRightBits ? kButtonKeys[bit] : "";
}
