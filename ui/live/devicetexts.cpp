/*
 * Turns catalogue records into the strings that rows show, and a row into one line of a text dump.
 * A channel's text is found in two steps: the stored name block is tried first, and a numbered
 * language text stands in when it gives nothing. Device ids are gathered in a walk that hands back
 * each record before it moves on.
 */
#include "devicetexts.h"

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "devicetitle.h"
#include "textconvert.h"

QString DeviceText(const DEVICE_INFO &device) { return DeviceTitle(&device); }

QString GroupText(const GROUP_INFO &group) {
  return FieldText(group.OrgName, sizeof group.OrgName);
}

QString VideoEntryText(const DEVICE_INFO &device, int channel) {
  // Both values go into one arg call, so a device name that itself holds %2 is not filled in
  // again.
  return QStringLiteral("%1:%2").arg(DeviceText(device),
                                     CDataManager::instance()->channelName(device.ID, channel));
}

QString NumberedText(const char *key, int number) {
  return QStringLiteral("%1%2")
      .arg(CInitLanguage::GetInstance()->GetString(QLatin1String(key)))
      .arg(number + 1);
}

QString StoredChannelName(const QD_CHANNELNAME_CFG &names, int channel) {
  if (channel < 0 || channel >= kChannelNameEntries) return QString();
  const QD_CHANNELNAME_ENTRY &entry = names.entries[channel];
  return FieldText(entry.name, sizeof entry.name);
}

QString ChannelText(bool haveNames, const QD_CHANNELNAME_CFG &names, int channel,
                    const char *fallbackKey) {
  const QString stored = haveNames ? StoredChannelName(names, channel) : QString();
  return stored.isEmpty() ? NumberedText(fallbackKey, channel) : stored;
}

// A missing node prints -1 in all four fields; state icon 12 prints as 1.2.
QString DumpLine(const QString &text, const Tree_Item_Node *node, int stateIcon, int depth) {
  return QStringLiteral("%1%2 [%3:%4:%5:%6] icon=%7.%8\n")
      .arg(QString(depth * 2, QLatin1Char(' ')), text)
      .arg(node ? node->NodeType : -1)
      .arg(node ? node->ID : -1)
      .arg(node ? node->Channel : -1)
      .arg(node ? node->Param : -1)
      .arg(stateIcon / 10)
      .arg(stateIcon % 10);
}

bool IsRootGroup(const GROUP_INFO &group) { return CDataManager::instance()->isRootGroup(group); }

QList<int> CatalogueDeviceIds() {
  CDataManager *dm = CDataManager::instance();
  QList<int> ids;
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    // The id is copied out first, since the record is not to be used once released.
    ids.append(device->ID);
    ReleaseDevice(device);
  }
  return ids;
}
