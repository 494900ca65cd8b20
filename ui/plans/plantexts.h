#pragma once
// What the plan pages share: translated texts, the OK-only message box (also
// for a failed save) and how a device's channel is named in their lists.
#include <QList>
#include <QString>

struct DEVICE_INFO;
struct SaveFailure;

// The translation of a language key.
QString PlanText(const char *key);
// The modal message box with OK only, both texts translated.
void ShowPlanTip(const char *textKey, const char *titleKey = "System.Prompt");
// The same box for a plan's save that did not reach the disk: the
// headline, then the files and why (those `failures` collected).
void ShowPlanSaveFailed(const char *textKey, const QList<SaveFailure> &failures,
                        const char *titleKey = "System.Prompt");
// The device's name, or its address text when the name is empty.
QString DeviceLabel(const DEVICE_INFO &device);
// "<device>_<channel + 1>".
QString CameraRowText(const DEVICE_INFO &device, int channel);
