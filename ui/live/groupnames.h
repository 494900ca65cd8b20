#pragma once
// The one rule for a group's name, whichever path names the group (the
// group editor's add and rename, the live tree's Edit Group, a live
// window's Save as video group): the name is stored as one line (a line
// break or other control character becomes a space, the ends trimmed),
// whole or not at all, is never blank and is no other group's name
// (organisation or video group, compared as one line: case counts).
#include <QString>
#include <functional>

#include "deviceinfo.h"

// What the main window's group relays (AddGroup, EditGroup) and the rule
// answer.
enum GroupChangeResult {
  kGroupChanged = 0,
  kGroupRefused = -1,     // the catalogue did not take it
  kGroupNameInUse = -2,   // another group (of any type) has the name
  kGroupNameBlank = -3,   // nothing but spaces
  kGroupNameTooLong = -4  // more UTF-8 bytes than the name field holds
};
// Run by a group-name dialog's OK with the name as typed: stores the group
// under it and answers true, or tells why not and answers false, and the
// dialog stays open with the name as typed.
using GroupNameTaker = std::function<bool(const QString &typed)>;
// Runs a group-name dialog starting from *name until `take` takes a name or
// the operator cancels: true, and *name the name taken, after OK.
using GroupNameAsker = std::function<bool(QString *name, const GroupNameTaker &take)>;

// The language key of the refusal of a name in use.
extern const char kGroupNameInUseKey[];

// Puts the name the operator gave into the group's name field as one line
// (OneLineText). kGroupChanged when all of it fits; otherwise
// kGroupNameTooLong, the field left as it was and `fitting` the number of
// the name's characters that the field would hold. Every path that names a
// group calls it before the main window's relay.
int PutGroupName(GROUP_INFO *group, const QString &typed, int *fitting = nullptr);

// Puts the group's name back into its field as one line and checks it
// against every group but the one of id `exceptId` (the group being
// renamed; -1 on an add). kGroupChanged when the group may take it, else
// kGroupNameBlank or kGroupNameInUse.
int CheckGroupName(GROUP_INFO *group, int exceptId = -1);

// The language key that tells a refused name (blank, in use or too long);
// `otherKey` for any other refusal.
const char *GroupRefusalKey(int result, const char *otherKey);
// The translated text of GroupRefusalKey; a name too long is told with the
// number of its characters that fit (`fitting`, from PutGroupName).
QString GroupRefusalText(int result, const char *otherKey, int fitting = 0);
// Whether `result` refuses the name itself (blank, in use, too long).
bool IsGroupNameRefusal(int result);
