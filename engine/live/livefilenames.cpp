#include "livefilenames.h"

#include "safefilename.h"

namespace {
constexpr int kOperatorCapture = 14;
}

QString RecordFileName(int fac, const QString &deviceName, int channel, const QDateTime &when,
                       int recordKind) {
  return QStringLiteral("%1_%2_%3_%4%5")
      .arg(fac, 2, 10, QLatin1Char('0'))
      .arg(SafeFileComponent(deviceName))
      .arg(channel + 1)
      .arg(when.toString(QStringLiteral("yyyyMMdd_HHmmss")))
      .arg(recordKind == 1 ? QStringLiteral(".avi") : QStringLiteral(".h264"));
}

QString SnapshotFileName(const QString &label, const QString &name, int channel,
                         const QDateTime &when, int pictureFormat) {
  return QStringLiteral("%1[%2_%3]%4%5")
      .arg(SafeFileComponent(label), SafeFileComponent(name))
      .arg(channel + 1)
      .arg(when.toString(QStringLiteral("yyyyMMdd_HHmmss")))
      .arg(pictureFormat == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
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
      return QStringLiteral("Alarm.AlarmSensor");
  }
}
