// Group table of the data manager: iteration, add, modify, delete.
#include <cstring>

#include "cdatamanager.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"
#include "zsync.h"

int CDataManager::firstGroup(GROUP_INFO &out) {
  ZRecursiveLocker locker(&m_deviceLock);
  m_groupCursorValid = !m_groups.isEmpty();
  if (!m_groupCursorValid) return -1;
  m_groupCursor = m_groups.firstKey();
  out = m_groups.first();
  return 0;
}

int CDataManager::nextGroup(GROUP_INFO &out) {
  ZRecursiveLocker locker(&m_deviceLock);
  if (!m_groupCursorValid) return -1;
  auto it = m_groups.upperBound(m_groupCursor);
  if (it == m_groups.end()) {
    m_groupCursorValid = false;
    return -1;
  }
  m_groupCursor = it.key();
  out = it.value();
  return 0;
}

int CDataManager::getGroup(int id, GROUP_INFO &out) {
  ZRecursiveLocker locker(&m_deviceLock);
  auto it = m_groups.constFind(id);
  if (it == m_groups.constEnd()) return -1;
  out = it.value();
  return 0;
}

int CDataManager::rootGroupId() {
  ZRecursiveLocker locker(&m_deviceLock);
  return m_groups.isEmpty() ? -1 : m_groups.firstKey();
}

bool CDataManager::isRootGroup(const GROUP_INFO &group) {
  return group.OrgID == group.ID || group.ID == rootGroupId();
}

int CDataManager::groupNameExists(const QString &name, int exceptId) {
  // Under the lock: the table may change on another thread meanwhile.
  ZRecursiveLocker locker(&m_deviceLock);
  // Names that read the same are the same: spaces at the ends, a line
  // break or a run of spaces inside (older files may hold such names) do
  // not tell them apart.
  const QString wanted = OneLineText(name);
  for (const GROUP_INFO &group : qAsConst(m_groups)) {
    if (group.ID != exceptId &&
        OneLineText(FieldText(group.OrgName, sizeof group.OrgName)) == wanted)
      return 1;
  }
  return 0;
}

int CDataManager::addGroup(GROUP_INFO &record) {
  ZRecursiveLocker locker(&m_deviceLock);
  if (!m_deviceStore->AddOrg(record)) return -1;
  if (record.OrgID != record.ID) {
    auto parent = m_groups.find(record.OrgID);
    if (parent != m_groups.end()) parent->ChildIDs.append(record.ID);
  }
  m_groups.insert(record.ID, record);
  // Group changes are on disk as promptly as device changes: a crash
  // moments later must not undo them.
  m_deviceStore->SaveSoon();
  return record.ID;
}

int CDataManager::modifyGroup(GROUP_INFO record) {
  ZRecursiveLocker locker(&m_deviceLock);
  auto it = m_groups.find(record.ID);
  if (it == m_groups.end()) return 0;
  if (std::strncmp(it->OrgName, record.OrgName, sizeof record.OrgName) != 0) {
    std::memcpy(it->OrgName, record.OrgName, sizeof it->OrgName);
    it->OrgName[sizeof it->OrgName - 1] = 0;
    m_deviceStore->ModifyOrg(record);
    m_deviceStore->SaveSoon();
  }
  it->TreeItem = record.TreeItem;
  return 0;
}

void CDataManager::deleteGroup(int id, bool fromFile) {
  ZRecursiveLocker locker(&m_deviceLock);
  // The root group stays (its element and its record) with nothing below
  // it: without a root no group or device could be added again.
  const auto it = m_groups.constFind(id);
  const bool root = it != m_groups.constEnd() && isRootGroup(*it);
  if (fromFile) {
    m_deviceStore->DeleteOrg(id, !root && id != 0);
    m_deviceStore->SaveSoon();
  }
  dropGroupLocked(id, root);
}

void CDataManager::dropGroupLocked(int id, bool keepItself) {
  auto it = m_groups.find(id);
  if (it != m_groups.end()) {
    const QList<int32_t> children = it->ChildIDs;
    for (int child : children) {
      if (child != id) dropGroupLocked(child, false);
    }
    QList<int> devices;
    for (const DEVICE_INFO *device : qAsConst(m_devices)) {
      if (device->OrgID == id) devices.append(device->ID);
    }
    for (int device : qAsConst(devices)) {
      dropDeviceLocked(device);
      removeDeviceEntries(device);
    }
    if (keepItself)
      m_groups[id].ChildIDs.clear();
    else
      m_groups.remove(id);
  }
  removeGroupChannelsOfGroup(id);
}
