// Video-group channels of the data manager, kept in step with data.xml.

#include "cdatamanager.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"
#include "zsync.h"

// Fills the group table from the store by walking its Video elements with FirstVideo and
// NextVideo. The device lock and the channel lock are taken one after the other, never nested, so
// this walk sets no lock order for other methods.
void CDataManager::loadGroupChannels() {
  {
    // A second load lists every entry once.
    ZMutexLocker locker(&m_groupChannelLock);
    m_groupChannels.clear();
    m_groupChannelCursorValid = false;
  }
  Video_Channel entry;
  for (int r = m_deviceStore->FirstVideo(entry); r == 0; r = m_deviceStore->NextVideo(entry)) {
    bool known = false;
    {
      ZRecursiveLocker locker(&m_deviceLock);
      known = m_groups.contains(entry.GroupID) && m_devices.contains(entry.DevID);
    }
    // An entry of a deleted device or group stays in the file unread.
    if (!known) continue;
    ZMutexLocker locker(&m_groupChannelLock);
    m_groupChannels[entry.GroupID].append(entry);
  }
}

// Answers -1 for an unknown group and for a device, group and channel the store already holds. The
// reference goes to the store alone, where it decides the place in the file.
int CDataManager::addGroupChannelTo(const Video_Channel &entry, const Video_Channel *reference) {
  {
    ZRecursiveLocker locker(&m_deviceLock);
    if (!m_groups.contains(entry.GroupID)) return -1;
  }
  if (m_deviceStore->HasVideo(entry.DevID, entry.GroupID, entry.Channel)) return -1;
  // Without a reference the default entry only fills the parameter: insert is false then and the
  // store does not read it.
  m_deviceStore->AddVideo(entry, reference ? *reference : Video_Channel(), reference != nullptr);
  {
    ZMutexLocker locker(&m_groupChannelLock);
    m_groupChannels[entry.GroupID].append(entry);
  }
  m_deviceStore->SaveSoon();
  return 0;
}

int CDataManager::addGroupChannel(const Video_Channel &entry) {
  return addGroupChannelTo(entry, nullptr);
}

int CDataManager::insertGroupChannel(const Video_Channel &entry, const Video_Channel &reference) {
  return addGroupChannelTo(entry, &reference);
}

// Takes the entry out of the table first, then out of the store, and answers with the store's
// result. A group that loses its last entry keeps its key with an empty list.
int CDataManager::removeGroupChannel(int device, int group, int channel) {
  {
    ZMutexLocker locker(&m_groupChannelLock);
    auto it = m_groupChannels.find(group);
    if (it != m_groupChannels.end()) {
      for (int i = 0; i < it->size(); ++i) {
        const Video_Channel &e = it->at(i);
        if (e.DevID == device && e.GroupID == group && e.Channel == channel) {
          // e refers into the list and is gone after this, so the loop has to end here.
          it->removeAt(i);
          break;
        }
      }
    }
  }
  const int result = m_deviceStore->DeleteVideo(device, group, channel);
  if (result == 0) m_deviceStore->SaveSoon();  // as prompt as an add
  return result;
}

// Copies the matches first, because removeGroupChannel takes the channel lock itself and alters
// the lists walked here.
int CDataManager::removeDeviceGroupChannels(int device) {
  QList<Video_Channel> entries;
  {
    ZMutexLocker locker(&m_groupChannelLock);
    for (const QList<Video_Channel> &list : qAsConst(m_groupChannels)) {
      for (const Video_Channel &e : list) {
        if (e.DevID == device) entries.append(e);
      }
    }
  }
  for (const Video_Channel &e : qAsConst(entries))
    removeGroupChannel(e.DevID, e.GroupID, e.Channel);
  return 0;
}

int CDataManager::removeGroupChannelsOfGroup(int group) {
  QList<Video_Channel> entries;
  {
    ZMutexLocker locker(&m_groupChannelLock);
    // value() gives an empty list for an unknown group, so nothing is removed and the answer is
    // still 0.
    entries = m_groupChannels.value(group);
  }
  for (const Video_Channel &e : qAsConst(entries))
    removeGroupChannel(e.DevID, e.GroupID, e.Channel);
  return 0;
}

// Starts a walk over the groups in ascending id order. The cursor is a key, not an iterator, so
// the table may change between calls.
int CDataManager::getGroupChannels(int &group, QList<Video_Channel> &list) {
  ZMutexLocker locker(&m_groupChannelLock);
  m_groupChannelCursorValid = !m_groupChannels.isEmpty();
  if (!m_groupChannelCursorValid) return -1;
  m_groupChannelCursor = m_groupChannels.firstKey();
  group = m_groupChannelCursor;
  list = m_groupChannels.first();
  return 0;
}

int CDataManager::nextGroupChannels(int &group, QList<Video_Channel> &list) {
  ZMutexLocker locker(&m_groupChannelLock);
  if (!m_groupChannelCursorValid) return -1;
  // With groups 2, 5 and 9 and the cursor at 5 this finds 9, even if 5 has gone. Past 9 the walk
  // ends, and further calls answer -1 until getGroupChannels starts anew.
  auto it = m_groupChannels.upperBound(m_groupChannelCursor);
  if (it == m_groupChannels.end()) {
    m_groupChannelCursorValid = false;
    return -1;
  }
  m_groupChannelCursor = it.key();
  group = it.key();
  list = it.value();
  return 0;
}

// Only the ID of the record is filled in, and only on a match.
bool CDataManager::findVideoGroupByName(GROUP_INFO &record) {
  ZRecursiveLocker locker(&m_deviceLock);
  // Compared as group names are (groupNameExists): a name an older
  // version stored with a space after it is still found by its words.
  const QString name = OneLineText(FieldText(record.OrgName, sizeof record.OrgName));
  for (const GROUP_INFO &group : qAsConst(m_groups)) {
    if (group.OrgType == kVideoGroup &&
        OneLineText(FieldText(group.OrgName, sizeof group.OrgName)) == name) {
      record.ID = group.ID;
      return true;
    }
  }
  return false;
}
