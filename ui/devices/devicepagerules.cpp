/*
 * Turns device records, result codes and typed text into the wording, defaults and verdicts the
 * device pages use. The functions keep no state of their own: they consult the data manager and
 * the language table as needed and return translated text, or a key for the caller to translate.
 * For an add or edit, FindManagedDevice looks for a double and fills a RefusedDevice, which
 * RefusalReasonText then puts into words.
 */
#include "devicepagerules.h"

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "runtimetables.h"
#include "textconvert.h"
#include "userprompts.h"

namespace {

constexpr int kSecondBrandedSkin = 2;

bool ParseIpv4(const QString &text, quint32 *out) {
  // Four dotted decimal parts and nothing else ("1.2.3" and "010.1.1.1"
  // are refused).
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  quint32 value = 0;
  for (const QString &part : parts) {
    if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
      return false;
    bool ok = false;
    const uint octet = part.toUInt(&ok);
    if (!ok || octet > 255) return false;
    value = (value << 8) | octet;
  }
  *out = value;
  return true;
}

}  // namespace

QString DevText(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

// The type's text serves as a language key; qstrnlen bounds the read in case the array is full and
// has no terminator. A fac the table does not know gets the fallback text.
QString ModelText(int fac) {
  DEVICE_TYPE_INFO type{};
  if (CDataManager::instance()->getDeviceType(fac, type) == 0)
    return CInitLanguage::GetInstance()->GetString(
        QString::fromUtf8(type.Text, int(qstrnlen(type.Text, sizeof type.Text))));
  return DevText("Dev.Kv");
}

QString DeviceTypeText(int type) {
  switch (type) {
    case 2:
      return DevText("Dev.IPC");
    case 3:
      return DevText("Dev.IPC4810");
    case 4:
      return DevText("Dev.ZUD");
    case 5:
      return DevText("Dev.HVR");
    default:
      return DevText("Dev.DVR");
  }
}

QString RowNameText(const QString &name, const QString &address) {
  return name.isEmpty() ? address : name;
}

QString DefaultDevicePort(int oemType) {
  return oemType == kSecondBrandedSkin ? QStringLiteral("3333") : QStringLiteral("34567");
}

// Starts from the skin's port and the user admin, and a case overrides only what differs: under
// oemType 2, fac 8 keeps 3333 while fac 3 gets 37777.
ModelDefaults DefaultsForModel(int fac, int oemType) {
  ModelDefaults d;
  d.port = DefaultDevicePort(oemType);
  d.user = QStringLiteral("admin");
  switch (fac) {
    case 1:
      d.selectIpc = d.lockType = true;
      break;
    case 3:
      d.port = QStringLiteral("37777");
      break;
    case 4:
      d.port = QStringLiteral("8000");
      break;
    case 5:
      // Not redundant: the starting port is 3333 under the second skin, and this model would
      // otherwise inherit it.
      d.port = QStringLiteral("34567");
      break;
    case 6:
      d.selectIpc = true;
      d.port = QStringLiteral("6666");
      break;
    case 7:
      d.port = QStringLiteral("554");
      break;
    case 9:
      d.port = QStringLiteral("80");
      break;
    case 14:
      d.port = QStringLiteral("30001");
      break;
    default:
      break;
  }
  return d;
}

// IP must stay first, as the dialog preselects index 0. A cloud kind needs its flag bit set and
// its disable switch off: p2pFlag 3 with disableV3Cloud leaves IP, domain and cloud 1.
QList<QPair<QString, int>> OfferedLoginTypes(int p2pFlag, bool disableV1Cloud,
                                             bool disableV3Cloud) {
  QList<QPair<QString, int>> types{{LoginTypeKey(kConnectIp), kConnectIp},
                                   {LoginTypeKey(kConnectDomain), kConnectDomain}};
  if ((p2pFlag & 1) && !disableV1Cloud)
    types.append({LoginTypeKey(kConnectCloud1), kConnectCloud1});
  if ((p2pFlag & 2) && !disableV3Cloud)
    types.append({LoginTypeKey(kConnectCloud3), kConnectCloud3});
  return types;
}

QString LoginTypeKey(int mode) {
  switch (mode) {
    case kConnectIp:
      return QStringLiteral("Dev.IP");
    case kConnectDomain:
      return QStringLiteral("Dev.Domain");
    case kConnectSerial:
      return QStringLiteral("Dev.Serial number");
    case kConnectCloud1:
      return QStringLiteral("Dev.P2P_V1");
    case kConnectCloud2:
      return QStringLiteral("Dev.P2P_V2");
    case kConnectCloud3:
      return QStringLiteral("Dev.P2P_V3");
    default:
      return QString();
  }
}

DeviceAddResult DeviceAddResultOf(int added) {
  // A positive value is success, so the failure codes are looked at only for zero and below; an
  // unlisted one counts as refused.
  if (added > 0) return kDeviceAdded;
  switch (added) {
    case CDataManager::kAddDeviceInUse:
      return kDeviceAddInUse;
    case CDataManager::kAddDeviceNoGroup:
      return kDeviceAddNoGroup;
    case CDataManager::kAddDeviceNotWritten:
      return kDeviceAddNotStored;
    default:
      return kDeviceAddRefused;
  }
}

const char *AddRefusalKey(int result, int dialogMode) {
  switch (result) {
    case kDeviceAddInUse:
      // A found device is added by its address and port; a new one may
      // also clash by its MAC.
      return dialogMode == kModeAddNew
                 ? "Tip.The device name or the devIp or the devmac has already exist!"
                 : "Tip.The device name or the devIp has already exist!";
    case kDeviceAddNoGroup:
      return "Tip.The group of the device does not exist!";
    default:
      return "Tip.Add device error!";
  }
}

QString AddEditLogText(int dialogMode, int connectMode, const QString &address,
                       const QString &cloudId) {
  // Tested first, so a device found by the search is logged by its address whatever its connect
  // mode; after that a domain gives an empty text.
  if (dialogMode == kModeAddSearched) return DevText("Tip.Add device,Ip:") + address;
  if (connectMode == kConnectDomain) return QString();
  const bool edit = dialogMode == kModeEdit;
  if (IsCloudMode(connectMode))
    return DevText(edit ? "Tip.Edit device,CloudID:" : "Tip.Add device,CloudID:") + cloudId;
  return DevText(edit ? "Tip.Edit device,Ip:" : "Tip.Add device,Ip:") + address;
}

QString DeleteLogText(const DEVICE_INFO &device) {
  const QString address =
      QString::fromUtf8(device.Adress, int(qstrnlen(device.Adress, sizeof device.Adress)));
  const QString mac = QString::fromUtf8(device.MAC, int(qstrnlen(device.MAC, sizeof device.MAC)));
  if (device.bIp < kConnectDomain) return DevText("Tip.Del device,Ip:") + address;
  if (device.bIp == kConnectSerial) return DevText("Tip.Del device,Serial:") + mac;
  if (IsCloudMode(device.bIp)) return DevText("Tip.Del device,CloudID:") + mac;
  return QString();
}

QString ManagedReasonKey(int match) {
  switch (match) {
    case CDataManager::kSameAddress:
      return QStringLiteral("Tip.It has the address and port of the managed device %1.");
    case CDataManager::kSameSerial:
      return QStringLiteral("Tip.It has the serial number of the managed device %1.");
    case CDataManager::kSameReported:
      return QStringLiteral("Tip.It is the managed device %1.");
    case CDataManager::kSameCloudId:
      return QStringLiteral("Tip.It has the cloud ID of the managed device %1.");
    default:
      return QStringLiteral("Tip.The device list refused it.");
  }
}

// Returns the id of the managed device that this one would duplicate, or 0, in which case refused
// is left untouched. exceptId lets an edit pass over its own record; the dialog sends 0 for a new
// device. refused must not be null, groupName may be.
int FindManagedDevice(const DEVICE_INFO &device, RefusedDevice *refused, QString *groupName,
                      int exceptId) {
  CDataManager *dm = CDataManager::instance();
  CDataManager::ManagedMatch how = CDataManager::kNotManaged;
  int id = 0;
  if (IsCloudMode(device.bIp)) {
    // A cloud id names its device alone: the dialog stores no port with it,
    // an older file may hold one.
    id = dm->findCloudDevice(FieldText(device.Adress, sizeof device.Adress), exceptId);
    how = CDataManager::kSameCloudId;
  } else {
    // A serial-number device goes on with an empty address and port 0, leaving its MAC field,
    // where the dialog stores the serial number, to identify it.
    QString address;
    int port = 0;
    if (device.bIp == kConnectIp || device.bIp == kConnectDomain) {
      address = FieldText(device.Adress, sizeof device.Adress);
      port = device.Port;
    } else if (device.bIp != kConnectSerial) {
      return 0;
    }
    id = dm->findManagedDevice(address, port, FieldText(device.MAC, sizeof device.MAC), &how,
                               exceptId);
  }
  if (id == 0) return 0;
  refused->address = FieldText(device.Adress, sizeof device.Adress);
  refused->reasonKey = ManagedReasonKey(how);
  // If no record comes back, the id is still returned and managedName is not filled in. A record
  // obtained here must be handed to ReleaseDevice.
  if (DEVICE_INFO *managed = dm->getDevice(id)) {
    refused->managedName = RowNameText(FieldText(managed->DevName, sizeof managed->DevName),
                                       FieldText(managed->Adress, sizeof managed->Adress));
    GROUP_INFO group;
    if (groupName && dm->getGroup(managed->OrgID, group) == 0)
      *groupName = FieldText(group.OrgName, sizeof group.OrgName);
    ReleaseDevice(managed);
  }
  return id;
}

QString RefusalReasonText(const RefusedDevice &refused) {
  QString why = CInitLanguage::GetInstance()->GetString(refused.reasonKey);
  // QString::arg warns when there is no marker to fill, and the default reason has none.
  if (why.contains(QLatin1String("%1"))) why = why.arg(refused.managedName);
  return why;
}

QString AddedDevicesNotice(int added, const QList<RefusedDevice> &refused,
                           const QString &notStored) {
  if (refused.isEmpty() && !notStored.isEmpty()) return notStored;
  if (refused.isEmpty())
    return added > 0 ? DevText("Tip.The selected devices have been added successfully") : QString();
  QString text = added > 0 ? DevText("Tip.%1 of the ticked devices have been added.").arg(added)
                           : DevText("Tip.None of the ticked devices has been added.");
  text += QLatin1Char('\n') + DevText("Tip.Not added:");
  for (const RefusedDevice &r : refused) {
    // The two-argument arg fills both markers in one pass, so a %2 inside a device name stays as
    // typed.
    const QString who =
        r.name == r.address ? r.address : QStringLiteral("%1 (%2)").arg(r.name, r.address);
    text += QLatin1Char('\n') + who + QStringLiteral(": ") + RefusalReasonText(r);
  }
  if (!notStored.isEmpty()) text += QLatin1Char('\n') + notStored;
  return text;
}

void PostDeviceLog(const QString &text) { PostOperatorLog(text); }

// 0 stands for an unusable port: " 80 " gives 80, while "65536", "0" and "abc" give 0.
int PortOfText(const QString &text) {
  constexpr int kHighestPort = 65535;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok && value >= 1 && value <= kHighestPort ? value : 0;
}

QString CheckNetworkSetup(const QString &address, const QString &mask, const QString &gateway,
                          const QString &port) {
  quint32 ip = 0, netmask = 0, gw = 0;
  if (!ParseIpv4(address.trimmed(), &ip) || ip == 0 || ip == 0xffffffffu)
    return QStringLiteral("Tip.The IP address is not valid!");
  // A mask is ones followed by zeros.
  if (!ParseIpv4(mask.trimmed(), &netmask) || netmask == 0 || ((~netmask + 1) & ~netmask) != 0)
    return QStringLiteral("Tip.The subnet mask is not valid!");
  // A LAN without a router has no gateway: empty or 0.0.0.0.
  const QString gatewayText = gateway.trimmed();
  if (!gatewayText.isEmpty() &&
      (!ParseIpv4(gatewayText, &gw) || (gw != 0 && (gw & netmask) != (ip & netmask))))
    return QStringLiteral("Tip.The gateway is not in the subnet!");
  if (PortOfText(port) == 0) return QStringLiteral("Tip.The port is not valid!");
  return QString();
}

// bytes is really a pointer, so the caller must supply four readable bytes; the first becomes the
// leftmost number.
QString DottedQuad(const unsigned char bytes[4]) {
  return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}
