/*
 * Looks up the plan pages' texts by language key, shows them in modal boxes and builds the device
 * and camera labels.
 */
#include "plantexts.h"

#include "cinitlanguage.h"
#include "deviceinfo.h"
#include "savefailurenotice.h"
#include "tipsdlg.h"

QString PlanText(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

void ShowPlanTip(const char *textKey, const char *titleKey) {
  TipsDlg tips;
  tips.ShowTips(PlanText(textKey), PlanText(titleKey), true, 0);
}

void ShowPlanSaveFailed(const char *textKey, const QList<SaveFailure> &failures,
                        const char *titleKey) {
  TipsDlg tips;
  // The message is already translated and assembled here, so only the title still goes through
  // PlanText.
  tips.ShowTips(SaveFailedMessage(PlanText(textKey), failures), PlanText(titleKey), true, 0);
}

QString DeviceLabel(const DEVICE_INFO &device) {
  // The length is capped at the array's size, so a name that fills the array without a terminator
  // is not read past its end.
  const QString name =
      QString::fromUtf8(device.DevName, int(qstrnlen(device.DevName, sizeof device.DevName)));
  if (!name.isEmpty()) return name;
  return QString::fromUtf8(device.Adress, int(qstrnlen(device.Adress, sizeof device.Adress)));
}

QString CameraRowText(const DEVICE_INFO &device, int channel) {
  return QStringLiteral("%1_%2").arg(DeviceLabel(device)).arg(channel + 1);
}
