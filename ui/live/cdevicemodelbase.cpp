/*
 * Keeps a one-column tree of groups, devices and the rows below devices, in which each item made
 * by newItem owns a heap-allocated Tree_Item_Node reached through kTreeNodeRole. groupChain adds a
 * group along with its missing parents and enters it in m_groupItems, through which findDeviceItem
 * later reaches a device. The slots answer signals by reading the data manager again and changing
 * the affected rows in place. Rows must leave through removeItem, which frees the nodes before Qt
 * deletes the items.
 */
#include "cdevicemodelbase.h"

#include <QPointer>
#include <functional>

#include "cappcontext.h"
#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "devicetexts.h"
#include "livelog.h"
#include "treenodemime.h"

namespace {
constexpr int kIconGroup = 0;
// Turns null by itself when the source is destroyed, so connectDeviceSignals then simply connects
// nothing.
QPointer<QObject> g_deviceSignalSource;
}  // namespace

// Must be called before connectDeviceSignals; models that connected earlier are not moved to the
// new source.
void SetDeviceSignalSource(QObject *source) { g_deviceSignalSource = source; }
QObject *DeviceSignalSource() { return g_deviceSignalSource.data(); }

CDeviceModelBase::CDeviceModelBase(QObject *parent) : QStandardItemModel(0, 1, parent) {
  // Names read from a device, or a device that finished its login; both
  // arrive on the dispatch thread and are queued here.
  CConfigureHandle *names = CConfigureHandle::GetInstance();
  connect(names, &CConfigureHandle::sig_RefreshChannelName, this,
          &CDeviceModelBase::slot_RefreshChannelName);
  connect(names, &CConfigureHandle::sig_deviceLogined, this,
          &CDeviceModelBase::slot_RefreshChannelName);
}

Qt::DropActions CDeviceModelBase::supportedDragActions() const { return Qt::CopyAction; }

CDeviceModelBase::~CDeviceModelBase() {
  // Qt deletes the items with the model but not the nodes they point to, so these are freed here
  // first.
  if (m_root) removeItem(m_root, true);
}

void CDeviceModelBase::connectDeviceSignals(bool withGroups) {
  QObject *source = DeviceSignalSource();
  if (!source) return;
  // The source is known only as a QObject, so signals and slots are matched by their text at run
  // time. A changed name or parameter type still compiles but leaves the slot unconnected.
  connect(source, SIGNAL(sig_AddDevice(long)), this, SLOT(slot_AddDevice(long)));
  connect(source, SIGNAL(sig_DelDevice(long, long)), this, SLOT(slot_DelDevice(long, long)));
  connect(source, SIGNAL(sig_UpdateDevice(long)), this, SLOT(slot_UpDateDevice(long)));
  if (!withGroups) return;
  connect(source, SIGNAL(sig_DelGroupOrg(long)), this, SLOT(slot_DelGroup(long)));
  connect(source, SIGNAL(sig_EditGroupOrg(long)), this, SLOT(slot_UpDateGroup(long)));
}

// Claims success and removes nothing, so a view cannot take rows out and leave their nodes behind.
// removeItem calls the base class where the root row must go.
bool CDeviceModelBase::removeRows(int, int, const QModelIndex &) { return true; }

QStringList CDeviceModelBase::mimeTypes() const { return {QLatin1String(kTreeNodeMimeType)}; }

QMimeData *CDeviceModelBase::mimeData(const QModelIndexList &indexes) const {
  QList<Tree_Item_Node> nodes;
  QStringList texts;
  for (const QModelIndex &index : indexes) {
    if (const Tree_Item_Node *node = nodeOf(itemFromIndex(index))) {
      Tree_Item_Node value = *node;
      // The item pointer means nothing outside this model, so the dragged copy goes without it.
      value.Item = nullptr;
      nodes.append(value);
      texts.append(index.data().toString());
    }
  }
  // Qt starts no drag when it gets null here.
  return nodes.isEmpty() ? nullptr : EncodeTreeNodes(nodes, texts);
}

Tree_Item_Node *CDeviceModelBase::nodeOf(const QStandardItem *item) {
  return item ? TreeNodeFrom(item->data(kTreeNodeRole)) : nullptr;
}

QStandardItem *CDeviceModelBase::newItem(const QString &text, const Tree_Item_Node &values,
                                         int iconKind, int iconState, Qt::ItemFlags flags) {
  auto *item = new QStandardItem(text);
  // The copy belongs to the item until forgetItem deletes it.
  item->setData(TreeNodeData(new Tree_Item_Node(values)), kTreeNodeRole);
  if (const QIcon *icon = CAppContext::instance()->stateIcon(iconKind, iconState))
    item->setIcon(*icon);
  // Kind and state share one number, kind 2 with state 1 giving 21; the two stay separable as long
  // as states are below 10.
  item->setData(iconKind * 10 + iconState, kStateIconRole);
  item->setFlags(flags);
  return item;
}

QStandardItem *CDeviceModelBase::findGroupItem(int groupId) const {
  return m_groupItems.value(groupId, nullptr);
}

QStandardItem *CDeviceModelBase::findDeviceItem(int device, int group) const {
  DEVICE_INFO *record = CDataManager::instance()->getDevice(device);
  // The record's own group wins over the argument, which matters only once the data manager no
  // longer has the device, as after a deletion.
  if (record) {
    group = record->OrgID;
    ReleaseDevice(record);
  }
  QStandardItem *groupItem = findGroupItem(group);
  if (!groupItem) return nullptr;
  for (int row = 0; row < groupItem->rowCount(); ++row) {
    const Tree_Item_Node *node = nodeOf(groupItem->child(row));
    // The type is compared as well, since a subgroup in the same list may have the same number as
    // a device.
    if (node && node->NodeType == NODE_DEVICE && node->ID == device) return groupItem->child(row);
  }
  return nullptr;
}

QStandardItem *CDeviceModelBase::groupChain(const GROUP_INFO &group) {
  QSet<int> visiting;
  return groupChainStep(group, visiting);
}

// Climbs to the first ancestor already in the tree, then adds rows on the way back. For group 7
// under 3 under a known root 1, it finds 1, appends 3 to it and then 7 to 3. Items are made only
// after the parent is there, so a broken chain adds nothing.
QStandardItem *CDeviceModelBase::groupChainStep(const GROUP_INFO &group, QSet<int> &visiting) {
  if (QStandardItem *known = findGroupItem(group.ID)) return known;
  // A catalogue whose parents loop has no way up to the root.
  if (visiting.contains(group.ID)) {
    qCWarning(lcLiveTree) << "group parents loop at group" << group.ID;
    return nullptr;
  }
  visiting.insert(group.ID);
  QStandardItem *parentItem = nullptr;
  if (!IsRootGroup(group)) {
    GROUP_INFO parent;
    if (CDataManager::instance()->getGroup(group.OrgID, parent) != 0) {
      qCWarning(lcLiveTree) << "group" << group.ID << "has no parent group" << group.OrgID;
      return nullptr;
    }
    parentItem = groupChainStep(parent, visiting);
    if (!parentItem) return nullptr;
  } else if (m_root) {
    // One root only: a second group that names itself its parent is not one.
    return nullptr;
  }
  Tree_Item_Node node;
  node.NodeType = NODE_GROUP;
  node.ID = group.ID;
  QStandardItem *item = newItem(GroupText(group), node, kIconGroup, 0, Qt::ItemIsEnabled);
  item->setData(QStringLiteral("R"), kRowKindRole);
  if (parentItem) {
    parentItem->appendRow(item);
  } else {
    appendRow(item);
    m_root = item;
  }
  m_groupItems.insert(group.ID, item);
  return item;
}

void CDeviceModelBase::forgetItem(QStandardItem *item) {
  Tree_Item_Node *node = nodeOf(item);
  // The entry is dropped only if it still points to this item, so another item registered for the
  // same group keeps its place.
  if (node && node->NodeType == NODE_GROUP && m_groupItems.value(node->ID) == item)
    m_groupItems.remove(node->ID);
  // Cleared before the delete because setData notifies listeners, and the item must not lead them
  // to a freed node.
  item->setData(QVariant(), kTreeNodeRole);
  delete node;
}

// With withItself false, the item stays and only what is below it goes, which is how a device is
// refilled and the root kept.
void CDeviceModelBase::removeItem(QStandardItem *item, bool withItself) {
  if (!item) return;
  // Records first, then the rows in one go.
  std::function<void(QStandardItem *)> forgetBelow = [&](QStandardItem *parent) {
    for (int row = 0; row < parent->rowCount(); ++row) {
      QStandardItem *child = parent->child(row);
      forgetBelow(child);
      forgetItem(child);
    }
  };
  forgetBelow(item);
  if (item->rowCount() > 0) item->removeRows(0, item->rowCount());
  if (!withItself) return;
  forgetItem(item);
  if (item == m_root) {
    m_root = nullptr;
    // The base version is named on purpose: this class's own removeRows would leave the row
    // standing.
    QStandardItemModel::removeRows(item->row(), 1);
  } else if (QStandardItem *parent = item->parent()) {
    parent->removeRow(item->row());
  }
}

// Finds the topmost group that would be left empty without the item. For root > A > B > device
// with single children it is A; if A has a second child it is B; if B has one, null. The root is
// not a candidate.
QStandardItem *CDeviceModelBase::highestEmptiedGroup(QStandardItem *item) const {
  QStandardItem *found = nullptr;
  for (QStandardItem *parent = item->parent(); parent && parent != m_root;
       parent = parent->parent()) {
    const Tree_Item_Node *node = nodeOf(parent);
    if (!node || node->NodeType != NODE_GROUP || parent->rowCount() != 1) break;
    found = parent;
  }
  return found;
}

void CDeviceModelBase::slot_DelDevice(long device, long group) {
  QStandardItem *item = findDeviceItem(int(device), int(group));
  if (!item) return;
  QStandardItem *emptied = highestEmptiedGroup(item);
  removeItem(emptied ? emptied : item, true);
}

void CDeviceModelBase::slot_DelGroup(long group) {
  QStandardItem *item = findGroupItem(int(group));
  if (!item) return;
  QStandardItem *emptied = highestEmptiedGroup(item);
  if (emptied)
    removeItem(emptied, true);
  else
    removeItem(item, item != m_root);
}

void CDeviceModelBase::slot_UpDateGroup(long group) {
  QStandardItem *item = findGroupItem(int(group));
  GROUP_INFO record;
  if (!item || CDataManager::instance()->getGroup(int(group), record) != 0) return;
  item->setText(GroupText(record));
}

void CDeviceModelBase::slot_UpDateDevice(long id) {
  DEVICE_INFO *device = CDataManager::instance()->getDevice(int(id));
  if (!device) return;
  if (QStandardItem *item = findDeviceItem(int(id), device->OrgID)) {
    // Rows are rebuilt only when their number differs, say 4 shown and 8 wanted; otherwise they
    // stay, and a view keeps its selection on them.
    if (item->rowCount() != rowsBelow(*device)) {
      removeItem(item, false);
      addRowsBelow(item, *device);
    }
    const QString text = DeviceText(*device);
    if (item->text() != text) item->setText(text);
  }
  ReleaseDevice(device);
}

void CDeviceModelBase::slot_RefreshChannelName(long id) {
  CDataManager *dm = CDataManager::instance();
  if (!dm->deviceTreeItem(int(id))) return;
  // Group 0 is only a filler: the lookup takes the group from the device's record.
  QStandardItem *item = findDeviceItem(int(id), 0);
  if (!item) return;
  QD_CHANNELNAME_CFG names{};
  const bool haveNames = dm->getChannelNames(int(id), names) == 0;
  for (int i = 0; i < item->rowCount(); ++i) {
    const Tree_Item_Node *node = nodeOf(item->child(i));
    // Other rows below the device keep their text; when the names could not be read, video
    // channels get a text based on the fallback key.
    if (node && isVideoChannelRow(*node))
      item->child(i)->setText(
          ChannelText(haveNames, names, node->Channel, channelFallbackKey()));
  }
}

QString CDeviceModelBase::dump() const {
  QString out;
  std::function<void(const QStandardItem *, int)> walk = [&](const QStandardItem *item, int depth) {
    out += DumpLine(item->text(), nodeOf(item), item->data(kStateIconRole).toInt(), depth);
    for (int row = 0; row < item->rowCount(); ++row) walk(item->child(row), depth + 1);
  };
  for (int row = 0; row < rowCount(); ++row) walk(item(row), 0);
  return out;
}
