// Run-time device tables: what the engine learns about devices while the
// program runs. Nothing here is stored in a file.

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "devicetitle.h"
#include "textconvert.h"
#include "zsync.h"

namespace {

// The prefix must end with the colon: "1:" matches "1:0" but not "12:0", while a bare "1" would
// match both and touch another device's channels.
bool keyOfDevice(const QString &key, const QString &devicePrefix) {
  return key.startsWith(devicePrefix);
}

// Turns the reported count into a loop bound that fits the array: -3 and 0 give 0, 5 stays 5, and
// anything above kMaxTalkFormats is cut to it.
int usedTalkFormats(const TALK_FORMAT_BLOCK &block) {
  if (block.Count <= 0) return 0;
  return block.Count > kMaxTalkFormats ? kMaxTalkFormats : block.Count;
}

}  // namespace

// Device 7, channel 0 gives "7:0". The device number has to stay in front with the colon behind
// it, because setDeviceChannelStates and removeDeviceEntries find a device's channels by that
// prefix.
QString CDataManager::channelKey(int device, int channel) {
  return QStringLiteral("%1:%2").arg(device).arg(channel);
}

// A device without an entry reads as 0, the same as a stored 0. getGroupDeviceTree calls this with
// the device lock held, so code holding m_loginStateLock must not go on to take the device lock,
// or two threads could block each other.
int CDataManager::getLoginState(int device) {
  ZMutexLocker locker(&m_loginStateLock);
  return m_loginStates.value(device, 0);
}

void CDataManager::setLoginState(int device, int state) {
  ZMutexLocker locker(&m_loginStateLock);
  m_loginStates.insert(device, state);
}

void CDataManager::removeLoginState(int device) {
  ZMutexLocker locker(&m_loginStateLock);
  m_loginStates.remove(device);
}

// When the key is unknown, out is left untouched, so the caller must test the result before
// reading it.
bool CDataManager::getChannelState(const QString &key, ChannelStateValues &out) {
  ZMutexLocker locker(&m_channelStateLock);
  auto it = m_channelStates.constFind(key);
  if (it == m_channelStates.constEnd()) return false;
  out = it.value();
  return true;
}

void CDataManager::setChannelState(const QString &key, const ChannelStateValues &values) {
  ZMutexLocker locker(&m_channelStateLock);
  m_channelStates.insert(key, values);
}

// Overwrites only channels that already have an entry. A channel that setChannelState never
// recorded gets none here, and getChannelState goes on returning false for it.
void CDataManager::setDeviceChannelStates(int device, const ChannelStateValues &values) {
  const QString prefix = QString::number(device) + QLatin1Char(':');
  ZMutexLocker locker(&m_channelStateLock);
  for (auto it = m_channelStates.begin(); it != m_channelStates.end(); ++it) {
    if (keyOfDevice(it.key(), prefix)) it.value() = values;
  }
}

// The block is kept as received, with its count unchecked. findChannelEntry limits the count when
// it reads, but getDeviceChannelBlock hands it out raw, so its callers must limit it themselves
// before looping over Formats.
int CDataManager::setDeviceChannelBlock(int device, const TALK_FORMAT_BLOCK &block) {
  ZMutexLocker locker(&m_talkFormatLock);
  m_talkFormats.insert(device, block);
  return 0;
}

int CDataManager::getDeviceChannelBlock(int device, TALK_FORMAT_BLOCK &out) {
  ZMutexLocker locker(&m_talkFormatLock);
  auto it = m_talkFormats.constFind(device);
  if (it == m_talkFormats.constEnd()) return -1;
  out = it.value();
  return 0;
}

int CDataManager::findChannelEntry(int device, int formatCode, TalkAudioFormat &out) {
  ZMutexLocker locker(&m_talkFormatLock);
  auto it = m_talkFormats.constFind(device);
  if (it == m_talkFormats.constEnd()) return -1;
  // The count comes from the device: never look past the 68 entries.
  const int count = usedTalkFormats(it.value());
  // Without this return, an empty block would reach the fallback below and hand out a first entry
  // that the count does not cover.
  if (count == 0) return -1;
  for (int i = 0; i < count; ++i) {
    if (it->Formats[i].format == formatCode) {
      out = it->Formats[i];
      return 0;
    }
  }
  // No entry has the wanted code, so the device's first format is offered instead, still with
  // result 0. With formats 1 and 7 stored, asking for 9 yields format 1; the caller must therefore
  // use out.format rather than the code it asked for.
  out = it->Formats[0];
  return 0;
}

int CDataManager::getChannelNames(int device, QD_CHANNELNAME_CFG &out) {
  ZMutexLocker locker(&m_channelNameLock);
  auto it = m_channelNames.constFind(device);
  if (it == m_channelNames.constEnd()) return -1;
  out = it.value();
  return 0;
}

int CDataManager::setChannelNames(int device, const QD_CHANNELNAME_CFG &names) {
  ZMutexLocker locker(&m_channelNameLock);
  m_channelNames.insert(device, names);
  return 0;
}

// Prefers the name stored for the device and otherwise builds a numbered one. The inner scope
// releases the name lock before the language table is asked, so the two are not held together.
QString CDataManager::channelName(int device, int channel) {
  {
    ZMutexLocker locker(&m_channelNameLock);
    auto it = m_channelNames.constFind(device);
    // Channels beyond the 32 entries of the block have no stored name.
    if (it != m_channelNames.constEnd() && channel >= 0 && channel < kChannelNameEntries) {
      const QD_CHANNELNAME_ENTRY &entry = it->entries[channel];
      const QString name = FieldText(entry.name, sizeof entry.name);
      if (!name.isEmpty()) return name;
    }
  }
  // Channels count from 0 in the tables but from 1 on screen: channel 0 becomes the translated
  // word followed by 1.
  return QStringLiteral("%1%2")
      .arg(CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel")))
      .arg(channel + 1);
}

QString CDataManager::channelTitle(int device, int channel) {
  DEVICE_INFO *record = getDevice(device);
  if (!record) return QString();
  const QString name = DeviceTitle(record);
  ReleaseDevice(record);
  // The two-argument form of arg puts both texts in at once. Chained calls would search the device
  // title as well, and a title containing "%2" would swallow the channel name.
  return QStringLiteral("%1:%2").arg(name, channelName(device, channel));
}

// False can mean a different count or an unknown device; the result does not tell them apart.
bool CDataManager::checkChannelCount(int device, int count) {
  DEVICE_INFO *record = getDevice(device);
  if (!record) return false;
  // Compared before ReleaseDevice, because the record must not be touched once this reference has
  // been given back.
  const bool same = record->TotalChannel == count;
  ReleaseDevice(record);
  return same;
}

uint8_t CDataManager::getRecordingFlag(const QString &key) {
  ZMutexLocker locker(&m_recordingFlagLock);
  return m_recordingFlags.value(key, 0);
}

// Storing 0 keeps the entry: getRecordingFlag cannot tell it from a missing one, but the
// first/next walk still visits it.
int CDataManager::setRecordingFlag(const QString &key, uint8_t flag) {
  ZMutexLocker locker(&m_recordingFlagLock);
  m_recordingFlags.insert(key, flag);
  return 0;
}

int CDataManager::firstRecordingFlag(uint8_t &flag, QString &key) {
  ZMutexLocker locker(&m_recordingFlagLock);
  m_recordingFlagCursorValid = !m_recordingFlags.isEmpty();
  if (!m_recordingFlagCursorValid) return -1;
  m_recordingFlagCursor = m_recordingFlags.firstKey();
  key = m_recordingFlagCursor;
  flag = m_recordingFlags.first();
  return 0;
}

// Continues at the first key after the last one handed out, so entries may come or go between
// calls. There is one cursor for all callers, and a second walk started meanwhile moves the first
// one too.
int CDataManager::nextRecordingFlag(uint8_t &flag, QString &key) {
  ZMutexLocker locker(&m_recordingFlagLock);
  if (!m_recordingFlagCursorValid) return -1;
  auto it = m_recordingFlags.upperBound(m_recordingFlagCursor);
  if (it == m_recordingFlags.end()) {
    m_recordingFlagCursorValid = false;
    return -1;
  }
  m_recordingFlagCursor = it.key();
  key = it.key();
  flag = it.value();
  return 0;
}

void CDataManager::setChannelRecord(int device, int channel, const CHANNEL_RECORD &record) {
  ZMutexLocker locker(&m_channelRecordLock);
  m_channelRecords.insert(channelKey(device, channel), record);
}

int CDataManager::getChannelRecord(int device, int channel, CHANNEL_RECORD &out) {
  ZMutexLocker locker(&m_channelRecordLock);
  auto it = m_channelRecords.constFind(channelKey(device, channel));
  if (it == m_channelRecords.constEnd()) return -1;
  out = it.value();
  return 0;
}

void CDataManager::setDeviceType(int devFac, const DEVICE_TYPE_INFO &record) {
  ZMutexLocker locker(&m_deviceTypeLock);
  m_deviceTypes.insert(devFac, record);
}

int CDataManager::getDeviceType(int devFac, DEVICE_TYPE_INFO &out) {
  ZMutexLocker locker(&m_deviceTypeLock);
  auto it = m_deviceTypes.constFind(devFac);
  if (it == m_deviceTypes.constEnd()) return -1;
  out = it.value();
  return 0;
}

int CDataManager::firstDeviceType(DEVICE_TYPE_INFO &out) {
  ZMutexLocker locker(&m_deviceTypeLock);
  m_deviceTypeCursorValid = !m_deviceTypes.isEmpty();
  if (!m_deviceTypeCursorValid) return -1;
  m_deviceTypeCursor = m_deviceTypes.firstKey();
  out = m_deviceTypes.first();
  return 0;
}

int CDataManager::nextDeviceType(DEVICE_TYPE_INFO &out) {
  ZMutexLocker locker(&m_deviceTypeLock);
  if (!m_deviceTypeCursorValid) return -1;
  auto it = m_deviceTypes.upperBound(m_deviceTypeCursor);
  if (it == m_deviceTypes.end()) {
    m_deviceTypeCursorValid = false;
    return -1;
  }
  m_deviceTypeCursor = it.key();
  out = it.value();
  return 0;
}

void CDataManager::setScreenDivision(int device, int screens) {
  ZMutexLocker locker(&m_screenDivisionLock);
  m_screenDivisions.insert(device, screens);
}

int CDataManager::getScreenDivision(int device) {
  ZMutexLocker locker(&m_screenDivisionLock);
  return m_screenDivisions.value(device, 0);
}

// Replaces both values together, so an empty text wipes what was known before. findManagedDevice
// compares reachedAt with "address:port", so it must be given in that form; empty values match
// nothing there.
void CDataManager::setReportedIdentity(int device, const QString &reachedAt,
                                       const QString &serial) {
  ZMutexLocker locker(&m_reportedLock);
  m_reported.insert(device, {reachedAt, serial});
}

// Runs after dropDeviceLocked when a device or its group is deleted, in the group case with the
// device lock held. Each table's lock is released before the next is taken, so no order among them
// has to be kept.
void CDataManager::removeDeviceEntries(int device) {
  removeLoginState(device);
  {
    ZMutexLocker locker(&m_reportedLock);
    m_reported.remove(device);
  }
  {
    ZMutexLocker locker(&m_talkFormatLock);
    m_talkFormats.remove(device);
  }
  {
    ZMutexLocker locker(&m_channelNameLock);
    m_channelNames.remove(device);
  }
  const QString prefix = QString::number(device) + QLatin1Char(':');
  ZMutexLocker locker(&m_channelStateLock);
  // The loop header does not advance: erase already returns the following entry, and stepping
  // again would skip one.
  for (auto it = m_channelStates.begin(); it != m_channelStates.end();) {
    if (keyOfDevice(it.key(), prefix))
      it = m_channelStates.erase(it);
    else
      ++it;
  }
}
