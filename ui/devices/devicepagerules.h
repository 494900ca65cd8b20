#pragma once
// What the device pages decide without a widget: the texts of a device row,
// the per-model defaults of the device dialog, the login types the settings
// offer, the operator-log texts of an add, edit or delete, and the checks of
// a network set-up before it is sent to a device.
#include <QList>
#include <QPair>
#include <QString>

#include "deviceinfo.h"

struct SearchDeviceInfo;

// The translation of a language key.
QString DevText(const char *key);

// Model text of a manufacturer code: the translated description of its
// device-type record, or of "Dev.Kv" when there is none.
QString ModelText(int fac);
// "Dev.DVR", "Dev.IPC", ... translated; any other type reads as a DVR.
QString DeviceTypeText(int type);
// Column 0 of a row: the name, or the address when the name is empty.
QString RowNameText(const QString &name, const QString &address);

// The port the device dialog starts from ("3333" under the second branded
// skin, else "34567").
QString DefaultDevicePort(int oemType);

// What choosing a model fills in while adding a device. No password is ever
// offered: a built-in device password would be a secret in the clear.
struct ModelDefaults {
  QString port;
  QString user;
  bool selectIpc = false;  // the device type becomes IPC
  bool lockType = false;   // ... and cannot be changed
};
ModelDefaults DefaultsForModel(int fac, int oemType);

// The login types offered (text key, connect mode), in list order.
QList<QPair<QString, int>> OfferedLoginTypes(int p2pFlag, bool disableV1Cloud, bool disableV3Cloud);
// The text key of a connect mode (0 to 5) as the login-type list names it,
// also of the modes it never offers; empty for any other value.
QString LoginTypeKey(int mode);

// Operator-log texts (translated key + value). Modes of the device dialog.
enum DeviceDialogMode { kModeEdit = 0, kModeAddNew = 1, kModeAddSearched = 2 };

// What CMainWidget::AddDevice answers: added, or why not.
enum DeviceAddResult {
  kDeviceAdded = 0,
  kDeviceAddRefused = -1,  // no right, or the catalogue could not store it
  kDeviceAddInUse = -2,    // its address and port, serial or MAC is managed already
  kDeviceAddNoGroup = -3,  // its group does not exist
  kDeviceAddNotStored = -4,  // data.xml could not be written: not added
};
// The answer for a result of CDataManager::addDevice.
DeviceAddResult DeviceAddResultOf(int added);
// The language key that tells the operator why the device dialog's add
// was refused.
const char *AddRefusalKey(int result, int dialogMode);
QString AddEditLogText(int dialogMode, int connectMode, const QString &address,
                       const QString &cloudId);
QString DeleteLogText(const DEVICE_INFO &device);

// A ticked found device that was not added: the row's name and address,
// and why, as a language key with %1 for the managed device's name.
struct RefusedDevice {
  QString name;
  QString address;
  QString reasonKey;
  QString managedName;
};
// Why a found device that matches a managed one (CDataManager::ManagedMatch)
// is not added, as a language key with %1 for the managed device's name.
QString ManagedReasonKey(int match);
// The managed device that a device about to be added (a found one, or one
// typed in by hand) is already, by any identity the client holds
// (CDataManager::findManagedDevice), or 0: its host and port (modes 0 and
// 1), its serial number or MAC; in the cloud modes its cloud id alone
// (CDataManager::findCloudDevice). Fills `refused` (address, reason, the
// managed device's name; not the name) and `groupName` (the managed
// device's group) when found. An edit passes its own device's id as
// `exceptId`, so a device is never taken for its own double.
int FindManagedDevice(const DEVICE_INFO &device, RefusedDevice *refused,
                      QString *groupName = nullptr, int exceptId = 0);
// The translated reason of a refused device, the managed device named.
QString RefusalReasonText(const RefusedDevice &refused);
// The notice after adding ticked found devices: how many were added, and
// each one refused with its reason. Empty when nothing was added or
// refused. `notStored`, the message of the devices the device file could
// not take (not added either), follows the refusals or stands alone.
QString AddedDevicesNotice(int added, const QList<RefusedDevice> &refused,
                           const QString &notStored = QString());

// Posts an operator-log entry (notice 5, entry kind 10, the time, the text)
// to the user-interface inbox, as the user pages do. An empty text is
// posted as it is.
void PostDeviceLog(const QString &text);

// A port typed for a device: a decimal number from 1 to 65535, spaces at
// its ends allowed. The port, or 0 when the text is none.
int PortOfText(const QString &text);

// Network set-up of a found device: dotted IPv4 address, a contiguous mask,
// the gateway inside the address's subnet or none (empty or 0.0.0.0), port
// as PortOfText. The first fault as a language key, or an empty text when all
// is well.
QString CheckNetworkSetup(const QString &address, const QString &mask, const QString &gateway,
                          const QString &port);
// The dotted text of four bytes, first octet first.
QString DottedQuad(const unsigned char bytes[4]);
