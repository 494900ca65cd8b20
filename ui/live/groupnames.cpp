#include "groupnames.h"

#include "cdatamanager.h"
#include "textconvert.h"

const char kGroupNameInUseKey[] = "Tip.The group name is already used!";

int CheckGroupName(GROUP_INFO *group, int exceptId) {
  // The field holds the name as given, already cut to whole characters
  // (the cut may have left a space at its end).
  const QString name = FieldText(group->OrgName, sizeof group->OrgName).trimmed();
  CopyText(group->OrgName, sizeof group->OrgName, name);
  if (name.isEmpty()) return kGroupNameBlank;
  if (CDataManager::instance()->groupNameExists(name, exceptId)) return kGroupNameInUse;
  return kGroupChanged;
}

const char *GroupRefusalKey(int result, const char *otherKey) {
  switch (result) {
    case kGroupNameBlank:
      return "Tip.Group name should not be empty!";
    case kGroupNameInUse:
      return kGroupNameInUseKey;
    default:
      return otherKey;
  }
}
