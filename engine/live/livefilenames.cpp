/*
 * Builds the names of recordings and snapshots from device, channel and local time, and maps a
 * capture kind to the language key of its label.
 */
#include "livefilenames.h"

#include "safefilename.h"

namespace {
constexpr int kOperatorCapture = 14;
}

QString RecordFileName(int fac, const QString &deviceName, int channel, const QDateTime &when,
                       int recordKind) {
  // Two digits is the least width: 3 gives "03", while 120 keeps all three.
  return JoinedFileName(
      {QStringLiteral("%1").arg(fac, 2, 10, QLatin1Char('0')), deviceName,
       QString::number(channel + 1), when.toString(QStringLiteral("yyyyMMdd_HHmmss"))},
      recordKind == 1 ? QStringLiteral(".avi") : QStringLiteral(".h264"));
}

QString SnapshotFileName(const QString &label, const QString &name, int channel,
                         const QDateTime &when, int pictureFormat) {
  // Time counts whole seconds, so two snapshots of one channel within a second get equal names;
  // the caller must pick an unused path.
  return SafeFileComponent(label) + QLatin1Char('[') + SafeFileComponent(name) + QLatin1Char('_') +
         QString::number(channel + 1) + QLatin1Char(']') +
         when.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
         (pictureFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
}

QString CaptureLabelKey(int captureKind) {
  switch (captureKind) {
    case kOperatorCapture:
      return QString();
    case 2:
    case 12:
      return QStringLiteral("Alarm.Motion");
    case 16:
      return QStringLiteral("Alarm.Shelter");
    case 15:
      return QStringLiteral("Alarm.Lost");
    default:
      // Unlisted kinds land here too, so only kind 14 yields an empty key.
      return QStringLiteral("Alarm.AlarmSensor");
  }
}
