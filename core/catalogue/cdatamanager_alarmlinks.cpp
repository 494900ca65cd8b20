#include <QByteArray>
#include <QLoggingCategory>

#include "cdatamanager.h"
#include "zsync.h"
#include "zxmlfile.h"

namespace {
const char kAlarmLinkFile[] = "/alarmlink.xml";
Q_LOGGING_CATEGORY(lcAlarmLinks, "zorv.core.alarmlinks", QtInfoMsg)
}  // namespace

bool CDataManager::setAlarmLinkStore(std::unique_ptr<IAlarmLinkStore> store) {
  IAlarmLinkStore *expected = nullptr;
  if (!store || !m_alarmLinks.compare_exchange_strong(expected, store.get())) return false;
  store.release();
  return true;
}

IAlarmLinkStore *CDataManager::alarmLinkStore() { return m_alarmLinks.load(); }

void CDataManager::lockAlarmLink() {
  m_alarmLinkLock.lock();
  zsyncAcquired(&m_alarmLinkLock);
}

void CDataManager::unlockAlarmLink() {
  zsyncReleasing(&m_alarmLinkLock);
  m_alarmLinkLock.unlock();
}

int CDataManager::loadAlarmLinks() {
  IAlarmLinkStore *store = m_alarmLinks.load();
  if (!store) {
    qCWarning(lcAlarmLinks) << "no alarm linkage store installed; alarmlink.xml not read";
    return 0;
  }
  // Runs at login, before any thread that reads the store; a missing or
  // broken file leaves what could be read (the store keeps a broken file
  // from being overwritten unseen).
  store->Load((m_userFolder + QLatin1String(kAlarmLinkFile)).toUtf8().constData());
  return 0;
}

// The store's code (0 written): the alarm pages report a failed save.
int CDataManager::saveAlarmLinks() {
  IAlarmLinkStore *store = m_alarmLinks.load();
  if (!store) return -1;
  return store->Save((m_userFolder + QLatin1String(kAlarmLinkFile)).toUtf8().constData());
}

// At the end of the load, before any thread reads the store.
void CDataManager::keepAsideAlarmLinks() {
  IAlarmLinkStore *store = m_alarmLinks.load();
  if (!store) return;
  NoteKeptAside(
      store->KeepAsideIfBroken(), [this] { return saveAlarmLinks(); }, &m_storesKeptAside);
}

// The caller holds the alarm-link lock (the add-source dialog asks while it
// holds it); the lock is not recursive, so taking it here would hang.
bool CDataManager::findAlarmLink(int device, int channel, int channelType) {
  IAlarmLinkStore *store = m_alarmLinks.load();
  return store && store->HasSource(device, channel, channelType);
}
