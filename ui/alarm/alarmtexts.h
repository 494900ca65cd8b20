#pragma once
// The texts the alarm widgets show for an alarm entry: type names, device
// labels, the notice dialog's description and the ticker's line. Every
// visible text is a language key looked up in the chosen language.
#include <QString>

#include "calarminfo.h"

QString AlarmTr(const char *key);
class QWidget;
// The message box with the prompt title and OK only.
void AlarmTip(QWidget *parent, const char *key);
// While the backup program runs (or is paused), asks whether to restart it
// for a changed linkage; true when the operator agreed.
bool AskBackupRestart(QWidget *parent);
// The language key of an alarm type 0..7; null for any other type.
const char *AlarmTypeKey(int type);
// The translated type text; empty for a type without a key.
QString AlarmTypeText(int type);
// Disk full, disk error and disconnect concern the whole device.
bool IsDeviceWideAlarm(int type);
// The view of the notice dialog that lists an alarm type (0 motion, 1 alarm
// input, 2 video loss, 3 the others); -1 for a type no view shows.
int AlarmViewOf(int type);
// The device's name, or its address when the name is empty; false (and an
// empty label) when the data manager has no such device.
bool DeviceLabelOf(int device, QString *label);
// The notice dialog's description of an alarm; empty when the device is gone.
QString AlarmDescription(const ALARM_INFO &entry);
// The search results' description: device, the channel unless the searched
// type is device-wide, then the type text as the type combo shows it.
QString AlarmSearchDescription(const QString &device, int channel, int searchedType,
                               const QString &typeText);
// The ticker's line of an alarm (type, time, device, channel).
QString TickerAlarmText(const ALARM_INFO &entry);
// "hh:mm:ss" and "yyyy-MM-dd hh:mm:ss" of an entry's time (its low 32 bits,
// local time).
QString EntryClockText(int64_t time);
QString EntryDateTimeText(int64_t time);
