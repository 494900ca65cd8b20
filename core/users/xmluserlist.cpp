#include "xmluserlist.h"

#include <tinyxml.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "corelog.h"
#include "idsinremains.h"
#include "xmlload.h"
#include "xmlprint.h"
#include "xmlsave.h"
#include "ztextfield.h"
#include "zxmlstorecodes.h"

XMLUserList::XMLUserList() : m_cursor(m_users.end()) {}

void XMLUserList::Clear() {
  m_users.clear();
  m_cursor = m_users.end();
}

int XMLUserList::Load(const char *path) {
  if (!path) return kXmlNoPath;
  Clear();
  m_broken.reset();
  m_renumbered.clear();
  TiXmlDocument doc;
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) {
    if (m_broken.isBroken()) reserveIdsOfRemains(path);
    return rc;
  }
  auto fail = [&](int code) {
    m_broken.markBroken(path);
    reserveIdsOfRemains(path);
    return code;
  };
  TiXmlElement *root = doc.FirstChildElement("Userinfo");
  if (!root) return fail(kXmlNoRoot);
  bool repaired = false;
  if (TiXmlElement *global = root->FirstChildElement("GlobalID")) {
    const char *id = global->Attribute("ID");
    if (!id) return fail(kXmlNoNumber);
    // A counter outside the id range (a negative one written unsigned comes
    // back above INT_MAX) would pin every later add: the listed ids decide.
    int counter = 0;
    if (ReadIdText(id, &counter))
      m_GlobalID = counter;
    else
      repaired = true;
  }
  // Entries whose id is out of range or already taken are kept too, under a
  // fresh id once every good id is known, so no user is dropped.
  std::vector<UserListItem> renumbered;
  for (TiXmlElement *u = root->FirstChildElement("User"); u; u = u->NextSiblingElement("User")) {
    const char *id = u->Attribute("UserID");
    if (!id) return fail(kXmlNoNumber);
    const char *name = u->Attribute("UserName");
    if (!name) return fail(kXmlNoText);
    UserListItem item;
    CopyTextField(item.UserName, sizeof item.UserName, name);
    const bool inRange = ReadIdText(id, &item.UserID);
    const auto same = inRange ? m_users.find(item.UserID) : m_users.end();
    if (same != m_users.end() && std::strcmp(same->second.UserName, item.UserName) == 0) {
      // The same user listed twice: one entry loses nobody.
      qCWarning(lcCore, "userlist.xml: user id %d listed twice", item.UserID);
      repaired = true;
      continue;
    }
    if (!inRange || same != m_users.end()) {
      qCWarning(lcCore, "userlist.xml: user id %.32s out of range or repeated, given a new id", id);
      renumbered.push_back(item);
      continue;
    }
    m_users[item.UserID] = item;
    // A counter at or below a listed id would give a second user that id
    // and overwrite the first one's entry.
    ReserveId(item.UserID);
  }
  for (UserListItem &item : renumbered) {
    item.UserID = freeId();
    m_users[item.UserID] = item;
    m_renumbered.push_back(item.UserID);
    ReserveId(item.UserID);
  }
  // The next save keeps the file as it was read beside the repaired one.
  if (repaired || !renumbered.empty()) m_broken.markBroken(path);
  return 0;
}

void XMLUserList::reserveIdsOfRemains(const char *path) {
  const QString file = QString::fromUtf8(path);
  // The counter is the id the next user was to get.
  for (const RemainingId &next : IdsInRemains(file, "ID")) {
    if (next.id > 1) ReserveId(next.id - 1);
    if (next.cut) ReserveId(next);
  }
  for (const RemainingId &id : IdsInRemains(file, "UserID")) ReserveId(id);
}

int64_t XMLUserList::pastHeldBack(int64_t id) const {
  for (bool moved = true; moved && id < INT_MAX;) {
    moved = false;
    for (const int32_t digits : m_heldBack) {
      // `id` begins with `digits` when cutting its last places leaves them:
      // the next id that does not is the one after that run ("1" holds
      // back 10..19, then 100..199: from 150 the next is 200).
      int64_t scale = 1;
      while (id / scale > digits) scale *= 10;
      if (id / scale != digits) continue;
      id = (int64_t(digits) + 1) * scale;
      moved = true;
    }
  }
  return id;
}

int32_t XMLUserList::firstFreeFrom(int64_t id) const {
  for (;;) {
    id = pastHeldBack(id);
    if (id >= INT_MAX) return INT_MAX;
    if (!m_users.count(int32_t(id))) return int32_t(id);
    ++id;
  }
}

int XMLUserList::freeId() const {
  const int32_t id = firstFreeFrom(m_GlobalID);
  if (id < INT_MAX || !m_users.count(id)) return id;
  // The top of the range is taken: the lowest id no entry has.
  return firstFreeFrom(1);
}

int XMLUserList::Save(const char *path) {
  if (!path) return kXmlNoPath;
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *root = new TiXmlElement("Userinfo");
  auto *global = new TiXmlElement("GlobalID");
  SetAttribute(global, "ID", static_cast<uint32_t>(m_GlobalID));
  root->LinkEndChild(global);
  for (const auto &entry : m_users) {
    auto *user = new TiXmlElement("User");
    SetAttribute(user, "UserID", static_cast<uint32_t>(entry.second.UserID));
    user->SetAttribute("UserName", entry.second.UserName);
    root->LinkEndChild(user);
  }
  doc.LinkEndChild(root);
  const QString target = QString::fromUtf8(path);
  if (!m_broken.beforeSave(target)) return kXmlFileError;
  return SaveXmlDocumentAtomic(doc, target) ? 0 : kXmlFileError;
}

bool XMLUserList::HasUser(const char *name) const {
  if (!name) return false;
  const QString wanted = QString::fromUtf8(name);
  return std::any_of(m_users.begin(), m_users.end(), [&](const auto &entry) {
    return QString::fromUtf8(entry.second.UserName).compare(wanted, Qt::CaseInsensitive) == 0;
  });
}

int XMLUserList::AddUser(UserListItem *item) {
  if (!item || HasUser(item->UserName)) return -1;
  m_GlobalID = firstFreeFrom(m_GlobalID);  // never reuse an id
  // At the end of the id range adds are refused rather than wrapping.
  if (m_GlobalID == INT_MAX) return -1;
  item->UserID = m_GlobalID;
  m_users[m_GlobalID] = *item;
  return m_GlobalID++;
}

int XMLUserList::AddFoundUser(const UserListItem &item) {
  if (HasUser(item.UserName)) return -1;
  UserListItem entry = item;
  if (entry.UserID < 1 || m_users.count(entry.UserID)) entry.UserID = freeId();
  if (m_users.count(entry.UserID)) return -1;
  m_users[entry.UserID] = entry;
  ReserveId(entry.UserID);
  return entry.UserID;
}

void XMLUserList::ReserveId(int32_t id) {
  if (id >= m_GlobalID) m_GlobalID = id < INT_MAX ? id + 1 : INT_MAX;
}

void XMLUserList::ReserveId(const RemainingId &id) {
  ReserveId(id.id);
  if (id.cut && id.id >= 1 &&
      std::find(m_heldBack.begin(), m_heldBack.end(), id.id) == m_heldBack.end())
    m_heldBack.push_back(id.id);
}

int XMLUserList::RemoveUser(int id) {
  auto it = m_users.find(id);
  if (it == m_users.end()) return -1;
  if (it == m_cursor) m_cursor = m_users.end();
  m_users.erase(it);
  return 0;
}

int XMLUserList::RemoveUserByName(const char *name) {
  if (!name) return -1;
  for (auto it = m_users.begin(); it != m_users.end(); ++it) {
    if (std::strcmp(it->second.UserName, name) == 0) return RemoveUser(it->first);
  }
  return -1;
}

int XMLUserList::GetUser(int id, UserListItem *out) const {
  auto it = m_users.find(id);
  if (it == m_users.end()) return -1;
  if (out) *out = it->second;
  return 0;
}

int XMLUserList::First(UserListItem *out) {
  m_cursor = m_users.begin();
  if (m_cursor == m_users.end()) return -1;
  if (out) *out = m_cursor->second;
  return 0;
}

int XMLUserList::Next(UserListItem *out, bool removeCurrent) {
  if (m_cursor == m_users.end()) return -1;
  if (removeCurrent)
    m_cursor = m_users.erase(m_cursor);
  else
    ++m_cursor;
  if (m_cursor == m_users.end()) return -1;
  if (out) *out = m_cursor->second;
  return 0;
}

int XMLUserList::CopyFrom(const XMLUserList *other) {
  if (!other) return -1;
  if (other == this) return 0;
  Clear();
  m_users = other->m_users;
  m_GlobalID = other->m_GlobalID;
  m_heldBack = other->m_heldBack;
  return 0;
}

XMLUserList *XMLUserList::Clone() const {
  auto *copy = new XMLUserList;
  copy->CopyFrom(this);
  return copy;
}
