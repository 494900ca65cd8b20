/*
 * Brings a typed group name to one line, fits it to the record's field, checks it against the
 * catalogue and words a refusal. PutGroupName comes first and fills the field; CheckGroupName then
 * works from that field, not from the typed text. Their result codes select the refusal's language
 * key.
 */
#include "groupnames.h"

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "textconvert.h"

const char kGroupNameInUseKey[] = "Tip.The group name is already used!";

int PutGroupName(GROUP_INFO *group, const QString &typed, int *fitting) {
  const QString name = OneLineText(typed);
  char field[sizeof group->OrgName];
  // A name cut to the field would read as another one, or clash with a
  // group whose name starts alike: it is taken whole or refused.
  if (size_t(name.toUtf8().size()) < sizeof field) {
    CopyText(group->OrgName, sizeof group->OrgName, name);
    return kGroupChanged;
  }
  CopyText(field, sizeof field, name);
  // Counted as UCS-4, so a character that takes two QChars counts once.
  if (fitting) *fitting = FieldText(field, sizeof field).toUcs4().size();
  return kGroupNameTooLong;
}

int CheckGroupName(GROUP_INFO *group, int exceptId) {
  const QString name = OneLineText(FieldText(group->OrgName, sizeof group->OrgName));
  // Written back before the checks, so a refused group holds the one-line name too.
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
    case kGroupNameTooLong:
      return "Tip.The group name is too long: only its first %1 characters fit.";
    default:
      return otherKey;
  }
}

QString GroupRefusalText(int result, const char *otherKey, int fitting) {
  const char *key = GroupRefusalKey(result, otherKey);
  // A null otherKey gives an empty text instead of a lookup.
  if (!key) return QString();
  const QString text = CInitLanguage::GetInstance()->GetString(QLatin1String(key));
  return result == kGroupNameTooLong ? text.arg(fitting) : text;
}

bool IsGroupNameRefusal(int result) {
  return result == kGroupNameBlank || result == kGroupNameInUse || result == kGroupNameTooLong;
}
