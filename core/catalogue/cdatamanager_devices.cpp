// Device table of the data manager: look-ups, add, modify, compare, delete.
#include <QSet>
#include <cstring>

#include "cdatamanager.h"
#include "devicestoreresult.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"
#include "zsync.h"

namespace {

// Keys of the serial and cloud-id look-ups: only the first 32 bytes count.
const size_t kShortKeyBytes = 32;

QByteArray addressKey(const DEVICE_INFO &d) {
  return QByteArray(d.Adress, int(strnlen(d.Adress, sizeof d.Adress))) + ':' +
         QByteArray::number(d.Port);
}

bool matchAddress(const DEVICE_INFO &d, const QByteArray &key) { return addressKey(d) == key; }

bool matchSerial(const DEVICE_INFO &d, const QByteArray &key) {
  return d.bIp == kConnectSerial && std::strncmp(d.MAC, key.constData(), kShortKeyBytes) == 0;
}

bool sameCloudId(const DEVICE_INFO &d, const QByteArray &key) {
  return std::strncmp(d.Adress, key.constData(), kShortKeyBytes) == 0;
}

bool matchCloudId(const DEVICE_INFO &d, const QByteArray &key) {
  return d.bIp == kConnectCloud1 && sameCloudId(d, key);
}

bool matchAnyCloudId(const DEVICE_INFO &d, const QByteArray &key) {
  return IsCloudMode(d.bIp) && sameCloudId(d, key);
}

bool sameText(const char *a, const char *b, size_t width) { return std::strncmp(a, b, width) == 0; }

// Modes whose Adress is a host: an IPv4 address or a domain name.
bool isHostMode(int mode) { return mode == kConnectIp || mode == kConnectDomain; }

// Host names ignore case ("LocalHost" and "localhost" are one machine); no
// other equivalence (a name and its address) is assumed.
bool sameHost(const DEVICE_INFO &a, const DEVICE_INFO &b) {
  return a.Port == b.Port &&
         FieldText(a.Adress, sizeof a.Adress)
                 .compare(FieldText(b.Adress, sizeof b.Adress), Qt::CaseInsensitive) == 0;
}

// Whether an edited record still reaches the device it was: the same
// connect mode, host (without regard to case in the modes that name one),
// port, serial or cloud id.
bool sameReach(const DEVICE_INFO &stored, const DEVICE_INFO &edited) {
  if (stored.bIp != edited.bIp || stored.Port != edited.Port ||
      !sameText(stored.MAC, edited.MAC, sizeof stored.MAC))
    return false;
  return isHostMode(edited.bIp) ? sameHost(stored, edited)
                                : sameText(stored.Adress, edited.Adress, sizeof stored.Adress);
}

}  // namespace

DEVICE_INFO *CDataManager::findDeviceLocked(bool (*match)(const DEVICE_INFO &, const QByteArray &),
                                            const QByteArray &key) {
  ZRecursiveLocker locker(&m_deviceLock);
  for (DEVICE_INFO *device : qAsConst(m_devices)) {
    if (match(*device, key)) {
      RetainDevice(device);
      return device;
    }
  }
  return nullptr;
}

bool CDataManager::hostInUse(const DEVICE_INFO &record, int exceptId) {
  ZRecursiveLocker locker(&m_deviceLock);
  for (const DEVICE_INFO *device : qAsConst(m_devices)) {
    if (device->ID != exceptId && isHostMode(device->bIp) && sameHost(*device, record)) return true;
  }
  return false;
}

DEVICE_INFO *CDataManager::getDevice(int id) {
  ZRecursiveLocker locker(&m_deviceLock);
  DEVICE_INFO *device = m_devices.value(id, nullptr);
  if (device) RetainDevice(device);
  return device;
}

DEVICE_INFO *CDataManager::getDeviceByAddress(const QString &addressAndPort) {
  return findDeviceLocked(matchAddress, addressAndPort.toUtf8());
}

DEVICE_INFO *CDataManager::getDeviceByLoginHandle(int handle, int fac) {
  ZRecursiveLocker locker(&m_deviceLock);
  for (DEVICE_INFO *device : qAsConst(m_devices)) {
    if (device->LoginHandle == handle && (fac < 0 || device->DevFac == fac)) {
      RetainDevice(device);
      return device;
    }
  }
  return nullptr;
}

DEVICE_INFO *CDataManager::getDeviceBySecondHandle(int handle, int fac) {
  ZRecursiveLocker locker(&m_deviceLock);
  for (DEVICE_INFO *device : qAsConst(m_devices)) {
    if (device->SecondHandle == handle && (fac < 0 || device->DevFac == fac)) {
      RetainDevice(device);
      return device;
    }
  }
  return nullptr;
}

DEVICE_INFO *CDataManager::getDeviceByP2PId(const QString &serial) {
  return findDeviceLocked(matchSerial, serial.toUtf8().left(int(kShortKeyBytes)));
}

DEVICE_INFO *CDataManager::getDeviceByDomain(const QString &cloudId) {
  return findDeviceLocked(matchCloudId, cloudId.toUtf8().left(int(kShortKeyBytes)));
}

DEVICE_INFO *CDataManager::firstDevice() {
  ZRecursiveLocker locker(&m_deviceLock);
  m_deviceCursorValid = !m_devices.isEmpty();
  if (!m_deviceCursorValid) return nullptr;
  m_deviceCursor = m_devices.firstKey();
  DEVICE_INFO *device = m_devices.first();
  RetainDevice(device);
  return device;
}

DEVICE_INFO *CDataManager::nextDevice() {
  ZRecursiveLocker locker(&m_deviceLock);
  if (!m_deviceCursorValid) return nullptr;
  // The cursor is the last id handed out, so a delete under it does no harm.
  auto it = m_devices.upperBound(m_deviceCursor);
  if (it == m_devices.end()) {
    m_deviceCursorValid = false;
    return nullptr;
  }
  m_deviceCursor = it.key();
  RetainDevice(it.value());
  return it.value();
}

int CDataManager::addDevice(DEVICE_INFO *record) {
  const int id = addDeviceRecord(record);
  if (id > 0) m_deviceStore->SaveSoon();
  return id;
}

QList<int> CDataManager::addDevicesStored(QList<DEVICE_INFO> &records) {
  QList<int> results;
  QList<int> added;
  for (DEVICE_INFO &record : records) {
    const int id = addDeviceRecord(&record);
    results << id;
    if (id > 0) added << id;
  }
  if (added.isEmpty() || m_deviceStore->SaveFile() == 0) return results;
  for (int id : qAsConst(added)) {
    m_deviceStore->DeleteDevice(id);
    ZRecursiveLocker locker(&m_deviceLock);
    dropDeviceLocked(id);
  }
  for (int &result : results)
    if (result > 0) result = kAddDeviceNotWritten;
  return results;
}

int CDataManager::addDeviceRecord(DEVICE_INFO *record) {
  if (!record) return kAddDeviceNoGroup;
  {
    ZRecursiveLocker locker(&m_deviceLock);
    if (!m_groups.contains(record->OrgID)) return kAddDeviceNoGroup;
  }
  if (record->bIp == kConnectSerial) {
    if (m_deviceStore->HasMAC(record->MAC)) return kAddDeviceInUse;
  } else if (m_deviceStore->HasAddress(record->Adress, record->Port) ||
             (isHostMode(record->bIp) && hostInUse(*record, 0))) {
    return kAddDeviceInUse;
  }
  if (record->MAC[0] != 0 && m_deviceStore->HasMAC(record->MAC)) return kAddDeviceInUse;

  DEVICE_INFO copy;
  copy.assign(*record);
  if (!m_deviceStore->AddDevice(copy)) return kAddDeviceNotStored;
  record->ID = copy.ID;
  {
    ZRecursiveLocker locker(&m_deviceLock);
    dropDeviceLocked(copy.ID);
    m_devices.insert(copy.ID, newTableRecord(copy));
  }
  return copy.ID;
}

int CDataManager::modifyDevice(int id, DEVICE_INFO *record) {
  if (!record) return -1;
  DEVICE_INFO *other = nullptr;
  bool clash = false;
  switch (record->bIp) {
    case kConnectIp:
    case kConnectDomain:
      clash = hostInUse(*record, id);
      break;
    case kConnectSerial:
      other = getDeviceByP2PId(FieldText(record->MAC, sizeof record->MAC));
      clash = other && other->ID != id;
      break;
    case kConnectCloud1:
      other = getDeviceByDomain(FieldText(record->Adress, sizeof record->Adress));
      clash = other && other->ID != id;
      break;
    default:
      break;
  }
  ReleaseDevice(other);
  if (clash) return -1;

  DEVICE_INFO copy(*record);
  copy.ID = id;  // the record being edited keeps its id
  DEVICE_INFO before;
  bool known = false;
  bool reachedOtherwise = false;
  {
    ZRecursiveLocker locker(&m_deviceLock);
    if (DEVICE_INFO *stored = m_devices.value(id, nullptr)) {
      known = true;
      before.assign(*stored);
      reachedOtherwise = !sameReach(*stored, copy);
      // A serial-number device's address is where the look-up of its old
      // serial found it; the next login looks the new one up.
      if (reachedOtherwise && copy.bIp == kConnectSerial && stored->bIp == kConnectSerial &&
          sameText(copy.Adress, stored->Adress, sizeof copy.Adress))
        std::memset(copy.Adress, 0, sizeof copy.Adress);
      stored->assign(copy);
    }
  }
  const int saved = m_deviceStore->UpdateDeviceStored(id, copy);
  // An edit that data.xml did not take is undone: the pages show what is
  // stored, and no later save writes it unseen.
  if (saved != 0 && saved != -1) {
    if (known) {
      ZRecursiveLocker locker(&m_deviceLock);
      if (DEVICE_INFO *stored = m_devices.value(id, nullptr)) stored->assign(before);
    }
    return kDeviceNotStored;
  }
  // Where the device was reached and what it reported are another device's
  // now: a device found there later is not this one.
  if (reachedOtherwise) {
    ZMutexLocker reported(&m_reportedLock);
    m_reported.remove(id);
  }
  return 0;
}

int CDataManager::compareDevice(DEVICE_INFO edited, DEVICE_INFO stored) {
  int result = 0;
  if (edited.bIp != stored.bIp) result = 1;
  switch (edited.bIp) {
    case kConnectIp:
    case kConnectDomain:
      if (!sameText(edited.Adress, stored.Adress, sizeof edited.Adress) ||
          edited.Port != stored.Port)
        result = 1;
      break;
    case kConnectSerial:
      if (!sameText(edited.MAC, stored.MAC, sizeof edited.MAC)) result = 1;
      break;
    case kConnectCloud1:
      if (!sameText(edited.Adress, stored.Adress, sizeof edited.Adress)) result = 1;
      break;
    default:
      break;
  }
  if (!sameText(edited.UserName, stored.UserName, sizeof edited.UserName) ||
      !sameText(edited.PassWord, stored.PassWord, sizeof edited.PassWord))
    result = 1;
  if (edited.DevFac != stored.DevFac) result = 2;
  return result;
}

void CDataManager::dropDeviceLocked(int id) {
  auto it = m_devices.find(id);
  if (it == m_devices.end()) return;
  DEVICE_INFO *device = it.value();
  device->TreeItem = nullptr;
  m_devices.erase(it);
  ReleaseDevice(device);
}

int CDataManager::deleteDevice(int id) {
  // Written at once: a device deleted moments before a crash or a power cut
  // must not come back at the next start. A delete data.xml did not take
  // leaves the device as it was, listed and stored.
  const int result = m_deviceStore->DeleteDeviceStored(id);
  if (result != 0 && result != -1) return kDeviceNotStored;
  {
    ZRecursiveLocker locker(&m_deviceLock);
    dropDeviceLocked(id);
  }
  removeDeviceEntries(id);
  return result;
}

void CDataManager::saveDevice(int id) {
  DEVICE_INFO *device = getDevice(id);
  if (!device) return;
  m_deviceStore->UpdateDevice(id, *device);
  ReleaseDevice(device);
}

void CDataManager::setDeviceTreeItem(int id, void *item) {
  ZRecursiveLocker locker(&m_deviceLock);
  auto it = m_devices.find(id);
  if (it != m_devices.end()) it.value()->TreeItem = item;
}

void *CDataManager::deviceTreeItem(int id) {
  ZRecursiveLocker locker(&m_deviceLock);
  auto it = m_devices.find(id);
  return it == m_devices.end() ? nullptr : it.value()->TreeItem;
}

int CDataManager::findManagedDevice(const QString &address, int port, const QString &serial,
                                    ManagedMatch *how, int exceptId) {
  const QString key = QStringLiteral("%1:%2").arg(address).arg(port);
  // The device lock, then the run-time table's lock: the documented order.
  ZRecursiveLocker locker(&m_deviceLock);
  for (const DEVICE_INFO *device : qAsConst(m_devices)) {
    if (device->ID == exceptId) continue;
    ManagedMatch match = kNotManaged;
    // Any mode: a serial-number device's login also fills in the address
    // and port its look-up found.
    if (!address.isEmpty() && device->Port == port &&
        FieldText(device->Adress, sizeof device->Adress).compare(address, Qt::CaseInsensitive) == 0)
      match = kSameAddress;
    else if (!serial.isEmpty() && FieldText(device->MAC, sizeof device->MAC) == serial)
      match = kSameSerial;
    if (match == kNotManaged) {
      ZMutexLocker reported(&m_reportedLock);
      const auto it = m_reported.constFind(device->ID);
      if (it != m_reported.constEnd() &&
          ((!it->reachedAt.isEmpty() && it->reachedAt.compare(key, Qt::CaseInsensitive) == 0) ||
           (!serial.isEmpty() && it->serial == serial)))
        match = kSameReported;
    }
    if (match == kNotManaged) continue;
    if (how) *how = match;
    return device->ID;
  }
  if (how) *how = kNotManaged;
  return 0;
}

int CDataManager::findCloudDevice(const QString &cloudId, int exceptId) {
  if (cloudId.isEmpty()) return 0;
  const QByteArray key = cloudId.toUtf8().left(int(kShortKeyBytes));
  ZRecursiveLocker locker(&m_deviceLock);
  for (const DEVICE_INFO *device : qAsConst(m_devices))
    if (device->ID != exceptId && matchAnyCloudId(*device, key)) return device->ID;
  return 0;
}

int CDataManager::getGroupDevices(int groupId, QList<int> &ids) {
  ZRecursiveLocker locker(&m_deviceLock);
  bool found = false;
  for (const DEVICE_INFO *device : qAsConst(m_devices)) {
    if (device->OrgID == groupId) {
      ids.append(device->ID);
      found = true;
    }
  }
  return found ? 0 : -1;
}

int CDataManager::getGroupDeviceTree(int groupId, QList<GroupTreeDevice> &out) {
  ZRecursiveLocker locker(&m_deviceLock);
  if (!m_groups.contains(groupId)) return -1;
  QList<int> pending{groupId};
  QSet<int> visited;
  // Depth first in the order of ChildIDs, without visiting a group twice.
  while (!pending.isEmpty()) {
    const int current = pending.takeFirst();
    if (visited.contains(current) || !m_groups.contains(current)) continue;
    visited.insert(current);
    for (const DEVICE_INFO *device : qAsConst(m_devices)) {
      if (device->OrgID != current) continue;
      GroupTreeDevice entry;
      entry.DevID = device->ID;
      entry.GroupID = current;
      entry.LoginHandle = device->LoginHandle;
      entry.DevFac = device->DevFac;
      entry.LoginState = getLoginState(device->ID);
      out.append(entry);
    }
    const QList<int32_t> children = m_groups.value(current).ChildIDs;
    for (int i = children.size() - 1; i >= 0; --i) pending.prepend(children.at(i));
  }
  return 0;
}

int CDataManager::getOnlineDeviceValue(int deviceId) {
  return getLoginState(deviceId) == 2 ? getScreenDivision(deviceId) : 0;
}
