/*
 * Builds a device tree whose rows depend on the list mode bits given at construction. isShown
 * decides whether a device appears, addRowsBelow makes its channel and alarm-input rows, and
 * rowsBelow predicts their number so that an update can tell whether they must be rebuilt. These
 * last two have to agree for every mode. Adding, updating and renaming start from a device id and
 * read the current data from the data manager.
 */
#include "cmydevicelistmodemodel.h"

#include "cdatamanager.h"
#include "devicetexts.h"

namespace {
constexpr int kIconRecorder = 1;
constexpr int kIconChannel = 2;
constexpr int kIconAlarmInput = 5;
constexpr int kDecoderType = 4;
constexpr int kVideoChannelType = 1;
constexpr Qt::ItemFlags kRowFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}  // namespace

CMyDeviceListModeModel::CMyDeviceListModeModel(int listMode, QObject *parent)
    : CDeviceModelBase(parent), m_listMode(listMode) {
  connectDeviceSignals(true);
  CDataManager *dm = CDataManager::instance();
  QList<int> devices;
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    devices.append(device->ID);
    ReleaseDevice(device);
  }
  for (int id : qAsConst(devices)) slot_AddDevice(id);
}

// Mode 4 shows non-decoders only, and mode 6 shows decoders as well. The alarm-input bit shows no
// device by itself, so mode 8 alone gives an empty model.
bool CMyDeviceListModeModel::isShown(const DEVICE_INFO &device) const {
  if (device.DevType == kDecoderType) return m_listMode & kDecoders;
  return m_listMode & (kDevices | kChannels);
}

void CMyDeviceListModeModel::slot_AddDevice(long id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(int(id));
  if (!device) return;
  GROUP_INFO group;
  QStandardItem *groupItem = nullptr;
  // The group is read before its ID is used in the duplicate check. If any of the tests fails,
  // groupItem stays null and control still reaches the ReleaseDevice at the end.
  if (isShown(*device) && dm->getGroup(device->OrgID, group) == 0 &&
      !findDeviceItem(int(id), group.ID))
    groupItem = groupChain(group);
  if (groupItem) {
    Tree_Item_Node node;
    node.NodeType = NODE_DEVICE;
    node.ID = int(id);
    // Without channel rows the device itself is what a page drags.
    const Qt::ItemFlags flags =
        (m_listMode & kChannels) ? kRowFlags : kRowFlags | Qt::ItemIsDragEnabled;
    QStandardItem *item = newItem(DeviceText(*device), node, kIconRecorder, 0, flags);
    groupItem->appendRow(item);
    addRowsBelow(item, *device);
  }
  ReleaseDevice(device);
}

// Counts what addRowsBelow would append: 4 channels and 2 alarm inputs give 6 rows in mode 12 and
// 4 in mode 4. Negative counts are taken as 0, as the loops there add nothing for them; otherwise
// 4 and -1 would give 3, never match the 4 real rows and force a rebuild on every update.
int CMyDeviceListModeModel::rowsBelow(const DEVICE_INFO &device) const {
  int rows = 0;
  if (m_listMode & kChannels) rows += qMax(0, device.TotalChannel);
  if (m_listMode & kAlarmInputs) rows += qMax(0, device.AlarmChannel);
  return rows;
}

void CMyDeviceListModeModel::addRowsBelow(QStandardItem *deviceItem, const DEVICE_INFO &device) {
  QList<QStandardItem *> rows;
  if (m_listMode & kChannels) {
    QD_CHANNELNAME_CFG names{};
    const bool haveNames = CDataManager::instance()->getChannelNames(device.ID, names) == 0;
    for (int i = 0; i < device.TotalChannel; ++i) {
      Tree_Item_Node node;
      node.NodeType = NODE_CHANNEL;
      node.ID = device.ID;
      node.Channel = i;
      // Alarm inputs also use NODE_CHANNEL and number from 0, so this field is what tells channel
      // 0 from alarm input 0 of the same device. slot_RefreshChannelName relies on it.
      node.Param = kVideoChannelType;
      rows.append(newItem(ChannelText(haveNames, names, i, "Channel"), node, kIconChannel, 0,
                          kRowFlags | Qt::ItemIsDragEnabled));
    }
  }
  if (m_listMode & kAlarmInputs) {
    for (int i = 0; i < device.AlarmChannel; ++i) {
      Tree_Item_Node node;
      node.NodeType = NODE_CHANNEL;
      node.ID = device.ID;
      node.Channel = i;
      rows.append(newItem(NumberedText("AlarmChannel", i), node, kIconAlarmInput, 0,
                          kRowFlags | Qt::ItemIsDragEnabled));
    }
  }
  deviceItem->appendRows(rows);
}

void CMyDeviceListModeModel::slot_UpDateDevice(long id) {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(int(id));
  if (!device) return;
  if (QStandardItem *item = findDeviceItem(int(id), device->OrgID)) {
    // The comparison is on the total only; when it differs, channel and alarm-input rows are both
    // rebuilt, which keeps the channels first.
    if (item->rowCount() != rowsBelow(*device)) {
      removeItem(item, false);
      addRowsBelow(item, *device);
    }
    const QString text = DeviceText(*device);
    if (item->text() != text) item->setText(text);
  }
  ReleaseDevice(device);
}

void CMyDeviceListModeModel::slot_RefreshChannelName(long id) {
  CDataManager *dm = CDataManager::instance();
  if (!dm->deviceTreeItem(int(id))) return;
  QStandardItem *item = findDeviceItem(int(id), 0);
  if (!item) return;
  QD_CHANNELNAME_CFG names{};
  const bool haveNames = dm->getChannelNames(int(id), names) == 0;
  // The channel number comes from the node and not from the row number, since in a mode without
  // channel rows the first row is an alarm input.
  for (int i = 0; i < item->rowCount(); ++i) {
    const Tree_Item_Node *node = nodeOf(item->child(i));
    // Alarm inputs keep their texts.
    if (node && node->Param == kVideoChannelType)
      item->child(i)->setText(RefreshedChannelName(haveNames, names, node->Channel, "Channel"));
  }
}
