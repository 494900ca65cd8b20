#include "cmydevicelistmodel.h"

#include "cdatamanager.h"
#include "devicetexts.h"

namespace {
constexpr int kIconRecorder = 1;
constexpr int kIconChannel = 2;
constexpr int kDecoderType = 4;
}  // namespace

CMyDeviceListModel *CMyDeviceListModel::s_instance = nullptr;

CMyDeviceListModel *CMyDeviceListModel::instance() {
  if (!s_instance) s_instance = new CMyDeviceListModel;
  return s_instance;
}

void CMyDeviceListModel::destroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

CMyDeviceListModel::CMyDeviceListModel() : CDeviceModelBase(nullptr) {
  for (int id : CatalogueDeviceIds()) slot_AddDevice(id);
  connectDeviceSignals(true);
}

void CMyDeviceListModel::slot_AddDevice(long id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(int(id));
  if (!device) return;
  GROUP_INFO group;
  const bool haveGroup = dm->getGroup(device->OrgID, group) == 0;
  ReleaseDevice(device);
  if (!haveGroup || findDeviceItem(int(id), group.ID)) return;
  QStandardItem *groupItem = groupChain(group);
  if (!groupItem) return;
  addDeviceRows(groupItem, int(id));
}

void CMyDeviceListModel::addDeviceRows(QStandardItem *groupItem, int id) {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(id);
  if (!device) return;
  Tree_Item_Node node;
  node.NodeType = NODE_DEVICE;
  node.ID = id;
  QStandardItem *item = newItem(DeviceText(*device), node, kIconRecorder, 0,
                                Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
  item->setData(device->DevType == kDecoderType ? QStringLiteral("D") : QStringLiteral("E"),
                kRowKindRole);
  groupItem->appendRow(item);
  addRowsBelow(item, *device);
  ReleaseDevice(device);
}

void CMyDeviceListModel::addRowsBelow(QStandardItem *deviceItem, const DEVICE_INFO &device) {
  QD_CHANNELNAME_CFG names{};
  const bool haveNames = CDataManager::instance()->getChannelNames(device.ID, names) == 0;
  QList<QStandardItem *> rows;
  for (int i = 0; i < device.TotalChannel; ++i) {
    Tree_Item_Node node;
    node.NodeType = NODE_CHANNEL;
    node.ID = device.ID;
    node.Channel = i;
    QStandardItem *row = newItem(ChannelText(haveNames, names, i, "Channel"), node, kIconChannel, 0,
                                 Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    row->setData(QStringLiteral("C"), kRowKindRole);
    rows.append(row);
  }
  deviceItem->appendRows(rows);
}
