/*
 * Builds the texts of the alarm widgets from alarm entries and language keys. The description
 * functions get the device label from DeviceLabelOf, which borrows a record from the data manager
 * and gives it back, then add the channel and the type. Channels are stored from 0 and shown from
 * 1. The type number drives the lookups, so the key table, the view mapping and the channel rules
 * must change together.
 */
#include "alarmtexts.h"

#include <QDateTime>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "devicetitle.h"
#include "tipsdlg.h"

namespace {
// The position in the table is the alarm type, so the order must not change, and a new entry also
// needs the upper bound in AlarmTypeKey raised.
const char *const kTypeKeys[] = {"Alarm.AlarmSensor", "Alarm.Motion",    "Alarm.Shelter",
                                 "Alarm.Lost",        "Alarm.DiskFul",   "Alarm.DiskError",
                                 "Alarm.SoundDetect", "Alarm.Disconnect"};

QDateTime EntryTime(int64_t time) {
  // The inner cast drops the upper half of the value: 4294967301, which is 2^32 + 5, becomes 5
  // seconds after the epoch.
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(static_cast<uint32_t>(time)));
}
}  // namespace

QString AlarmTr(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

void AlarmTip(QWidget *parent, const char *key) {
  TipsDlg tips(parent);
  tips.ShowTips(AlarmTr(key), AlarmTr("System.Prompt"), true, 0);
}

bool AskBackupRestart(QWidget *parent) {
  // With no backup under way there is no question, and the caller gets the same false as for a
  // refusal.
  if (CAppContext::instance()->m_runState.backupState == 0) return false;
  TipsDlg tips(parent);
  return tips.ShowTips(AlarmTr("Tip.The alarmlink record configure is changed,to restart the "
                               "backup progress to use the new configure?"),
                       AlarmTr("System.Prompt"), false, 0) == 1;
}

const char *AlarmTypeKey(int type) { return type >= 0 && type <= 7 ? kTypeKeys[type] : nullptr; }

QString AlarmTypeText(int type) {
  const char *key = AlarmTypeKey(type);
  return key ? AlarmTr(key) : QString();
}

bool IsDeviceWideAlarm(int type) {
  return type == kAlarmDiskFull || type == kAlarmDiskError || type == kAlarmDisconnect;
}

int AlarmViewOf(int type) {
  // View numbers do not follow type numbers: type 1 goes to view 0 and type 0 to view 1, so a type
  // must not be used as a view index.
  switch (type) {
    case 1:
      return 0;
    case 0:
      return 1;
    case 3:
      return 2;
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
      return 3;
    default:
      return -1;
  }
}

bool DeviceLabelOf(int device, QString *label) {
  label->clear();
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *record = dm->getDevice(device);
  if (!record) return false;
  *label = DeviceTitle(record);
  // The record may be given back only after its title has been read.
  ReleaseDevice(record);
  return true;
}

QString AlarmDescription(const ALARM_INFO &entry) {
  QString device;
  if (!DeviceLabelOf(entry.devID, &device)) return QString();
  QString text = AlarmTr("Alarm.Device") + QStringLiteral("[%1].").arg(device);
  // A stored channel 0 of a type up to 3 shows as [1]; higher types name no channel here.
  if (entry.type <= 3)
    text += AlarmTr("Alarm.Channel") + QStringLiteral("[%1].").arg(int(entry.channel) + 1);
  return text + AlarmTypeText(entry.type);
}

QString AlarmSearchDescription(const QString &device, int channel, int searchedType,
                               const QString &typeText) {
  QString text = AlarmTr("Alarm.Device") + QStringLiteral("[%1].").arg(device);
  if (!IsDeviceWideAlarm(searchedType))
    text += AlarmTr("Alarm.Channel") + QStringLiteral("[%1].").arg(channel + 1);
  return text + typeText;
}

QString TickerAlarmText(const ALARM_INFO &entry) {
  QString type, device, channel;
  // When the device is gone, type, device and channel all stay empty, and the line is just the
  // time between two spaces.
  if (DeviceLabelOf(entry.devID, &device)) {
    if (AlarmTypeKey(entry.type)) type = QStringLiteral("[%1]").arg(AlarmTypeText(entry.type));
    if (entry.type == 0)
      channel = QStringLiteral("_%1%2").arg(AlarmTr("Alarm.Alarm Channel")).arg(entry.channel + 1);
    else if (entry.type >= 1 && entry.type <= 3)
      channel = QStringLiteral("_%1%2").arg(AlarmTr("Alarm.ChannelNo")).arg(entry.channel + 1);
  }
  return type + QLatin1Char(' ') + EntryClockText(entry.time) + QLatin1Char(' ') + device + channel;
}

QString EntryClockText(int64_t time) {
  return EntryTime(time).toString(QStringLiteral("hh:mm:ss"));
}

QString EntryDateTimeText(int64_t time) {
  return EntryTime(time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
