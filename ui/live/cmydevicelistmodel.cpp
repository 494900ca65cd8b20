/*
 * Keeps one shared tree of groups, devices and channels, filled from the data manager and then
 * kept current through the device slots. A device is placed by id: its group decides the parent
 * row, groupChain supplies that row, and the channel rows are appended below the device in channel
 * order. That order matters, because a later name refresh takes the row number as the channel
 * number. Devices obtained from the data manager are handed back with ReleaseDevice on every path.
 */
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

// Does nothing if no instance exists. A call to instance() after this builds a new model.
void CMyDeviceListModel::destroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

CMyDeviceListModel::CMyDeviceListModel() : CDeviceModelBase(nullptr) {
  CDataManager *dm = CDataManager::instance();
  QList<int> devices;
  // Only the ids are collected here, so the firstDevice/nextDevice walk is over before
  // slot_AddDevice makes its own data manager calls.
  for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
    devices.append(device->ID);
    ReleaseDevice(device);
  }
  for (int id : qAsConst(devices)) slot_AddDevice(id);
  connectDeviceSignals(true);
}

void CMyDeviceListModel::slot_AddDevice(long id) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(int(id));
  if (!device) return;
  GROUP_INFO group;
  const bool haveGroup = dm->getGroup(device->OrgID, group) == 0;
  ReleaseDevice(device);
  // A device already listed under its group is left alone, so a repeated add makes no second row.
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
  // Set before appendRow, so the row already has its kind when views learn of it.
  item->setData(device->DevType == kDecoderType ? QStringLiteral("D") : QStringLiteral("E"),
                kRowKindRole);
  groupItem->appendRow(item);
  addChannelRows(item, *device);
  ReleaseDevice(device);
}

void CMyDeviceListModel::addChannelRows(QStandardItem *deviceItem, const DEVICE_INFO &device) {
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
  // Appended in one call, so views see one insertion instead of one per channel.
  deviceItem->appendRows(rows);
}

void CMyDeviceListModel::slot_UpDateDevice(long id) {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(int(id));
  if (!device) return;
  if (QStandardItem *item = findDeviceItem(int(id), device->OrgID)) {
    // A changed channel count replaces the whole set of rows: with 4 rows and a TotalChannel of 8,
    // the 4 are removed and channels 0 to 7 added. With an equal count the channel rows and their
    // texts stay as they are.
    if (item->rowCount() != device->TotalChannel) {
      removeItem(item, false);
      addChannelRows(item, *device);
    }
    const QString text = DeviceText(*device);
    if (item->text() != text) item->setText(text);
  }
  ReleaseDevice(device);
}

void CMyDeviceListModel::slot_RefreshChannelName(long id) {
  CDataManager *dm = CDataManager::instance();
  // Only devices the live tree shows (it asks their names at login).
  if (!dm->deviceTreeItem(int(id))) return;
  QStandardItem *item = findDeviceItem(int(id), 0);
  if (!item) return;
  QD_CHANNELNAME_CFG names{};
  const bool haveNames = dm->getChannelNames(int(id), names) == 0;
  for (int i = 0; i < item->rowCount(); ++i)
    item->child(i)->setText(RefreshedChannelName(haveNames, names, i));
}
