#pragma once
// The one rule for a group's name, whichever path names the group (the
// group editor's add and rename, the live tree's Edit Group, a live
// window's Save as video group): the name is stored trimmed, is never
// blank and is no other group's name (organisation or video group,
// compared exactly: case counts).
#include "deviceinfo.h"

// What the main window's group relays (AddGroup, EditGroup) and the rule
// answer.
enum GroupChangeResult {
  kGroupChanged = 0,
  kGroupRefused = -1,    // the catalogue did not take it
  kGroupNameInUse = -2,  // another group (of any type) has the name
  kGroupNameBlank = -3,  // nothing but spaces
};
// The language key of the refusal of a name in use.
extern const char kGroupNameInUseKey[];

// Puts the group's name back into its field as the record holds it (ends
// trimmed, whole characters) and checks it against every group but the
// one of id `exceptId` (the group being renamed; -1 on an add).
// kGroupChanged when the group may take it, else kGroupNameBlank or
// kGroupNameInUse.
int CheckGroupName(GROUP_INFO *group, int exceptId = -1);

// The language key that tells a refused name (blank or in use); `otherKey`
// for any other refusal.
const char *GroupRefusalKey(int result, const char *otherKey);
