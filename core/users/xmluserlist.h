#pragma once
// The user list "userlist.xml" of the administrator's folder: every user's
// id and name and the id the next added user gets.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "idsinremains.h"
#include "userinfo.h"

class XMLUserList {
 public:
  XMLUserList();
  XMLUserList(const XMLUserList &) = delete;
  XMLUserList &operator=(const XMLUserList &) = delete;
  virtual ~XMLUserList() = default;

  int Load(const char *path);
  [[nodiscard]] int Save(const char *path);
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() { return m_broken.keepAside(); }
  // The last load could not read the file in full (or repaired it): the
  // next save keeps it aside first.
  bool IsBroken() const { return m_broken.isBroken(); }
  // The errno of the read the disk kept failing at the last load; 0 when
  // it read. Such a list is left as it is, never saved over.
  int ReadError() const { return m_broken.readError(); }
  bool HasUser(const char *name) const;
  int AddUser(UserListItem *item);
  // Lists a user found by his own record (a list rebuilt from the users'
  // folders): under the record's id when it is in range and no entry has
  // it, else under a free one. The id given; -1 when the name is listed
  // already (ignoring case) or no id is left.
  int AddFoundUser(const UserListItem &item);
  // A user's record holds `id`: the next added user gets a higher one.
  void ReserveId(int32_t id);
  // An id read from an unreadable file: kept as above, and when the file's
  // end cut it, no id its digits begin is given either.
  void ReserveId(const RemainingId &id);
  int RemoveUser(int id);
  int RemoveUserByName(const char *name);
  int GetUser(int id, UserListItem *out) const;
  int First(UserListItem *out);
  int Next(UserListItem *out, bool removeCurrent);
  void Clear();
  int CopyFrom(const XMLUserList *other);
  XMLUserList *Clone() const;

  // The ids the last load gave to entries whose own id was out of range or
  // taken: their users' records still hold the old id.
  const std::vector<int32_t> &RenumberedIds() const { return m_renumbered; }

  int32_t GetGlobalID() const { return m_GlobalID; }
  int Count() const { return static_cast<int>(m_users.size()); }

 private:
  // An id no entry has: the counter or above, else the lowest free one.
  int freeId() const;
  // The first id from `id` on that no entry has and no cut number may
  // begin; INT_MAX when there is none below it.
  int32_t firstFreeFrom(int64_t id) const;
  // `id`, or the first id above it that the cut numbers do not begin.
  int64_t pastHeldBack(int64_t id) const;
  // A file that did not load: the counter and the user ids still written
  // in it are kept, so that no id the list gave is given again.
  void reserveIdsOfRemains(const char *path);

  std::map<int32_t, UserListItem> m_users;
  int32_t m_GlobalID = 1;
  std::map<int32_t, UserListItem>::iterator m_cursor;
  CBrokenFileGuard m_broken;
  std::vector<int32_t> m_renumbered;
  // The digits of numbers an unreadable file's end cut.
  std::vector<int32_t> m_heldBack;
};
