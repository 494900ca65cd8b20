#pragma once
// The eight rights bits of a user (UserPower) as the user pages show them.
#include <QString>
#include <cstdint>

constexpr int kUserRightBits = 8;

// The card's rights text: the translation of every set bit's key, each
// preceded by its bit's separator (none for bit 0, "," for bit 4, " " for
// the others), also when nothing stands before it.
QString UserRightsText(int32_t mask);

// The mask from the eight right buttons' states, bit 0 first.
int32_t UserRightsMask(const bool checked[kUserRightBits]);

// The text key of a right button of the user page, bit 0 first.
const char *UserRightButtonKey(int bit);
