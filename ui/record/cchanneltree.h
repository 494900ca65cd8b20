#pragma once
// The tree of groups, devices and channels that both record searches show.
// It follows the devices as they come and go: a device is filed under its
// group, made with the groups above it, and a group left with nothing in it
// goes with its last device (the root group stays). What is a page's own
// (the check boxes of the device search) is added through the hooks.
//
// GUI thread only; the tree widget owns the items.
#include <QTreeWidgetItem>
#include <functional>

class QTreeWidget;
struct DEVICE_INFO;
struct GROUP_INFO;

class CChannelTree {
 public:
  static constexpr int kIdRole = Qt::UserRole + 1;      // group id, device id or channel
  static constexpr int kDeviceRole = Qt::UserRole + 2;  // device id of a channel
  static constexpr int kKindRole = Qt::UserRole + 3;    // NodeKind
  enum NodeKind { kGroupNode = 0, kDeviceNode = 1, kChannelNode = 2 };
  // Item types: channel items have their own, the click handlers tell them by it.
  enum ItemType { kNodeItem = 0, kChannelItem = 1 };

  struct Hooks {
    // A channel item was made; it is in the tree already.
    std::function<void(QTreeWidgetItem *channel)> channelMade;
    // A channel item is about to be deleted.
    std::function<void(QTreeWidgetItem *channel)> channelGone;
  };

  explicit CChannelTree(QTreeWidget *tree, Hooks hooks = Hooks());
  CChannelTree(const CChannelTree &) = delete;
  CChannelTree &operator=(const CChannelTree &) = delete;

  // Every device of the data manager, in its order.
  void LoadDevices();
  // Shows a device with its channels and the groups above it, unless it is
  // shown already.
  void AddDevice(int device);
  // Removes a device's item with the groups above it that hold nothing
  // else; `group` serves when the device is no longer in the data manager.
  void RemoveDevice(int device, int group);
  void RenameGroup(int group);
  // Renews a device item's text and channels after its record changed.
  void RefreshDevice(int device);
  // Gives a device item one channel item per channel of the device: kept
  // items get their new texts, missing ones are made, extra ones deleted.
  void RefreshChannels(QTreeWidgetItem *deviceItem);
  // Empties the tree, the root item included (the owner's destruction).
  void Clear();

  QTreeWidgetItem *RootItem() const { return m_rootItem; }
  QTreeWidgetItem *FindGroupItem(QTreeWidgetItem *start, int group) const;
  QTreeWidgetItem *FindDeviceItem(int device, int group) const;
  QTreeWidgetItem *ChannelItem(int device, int channel) const;
  bool IsDeviceInGroup(int device, int group) const;

  static int KindOf(const QTreeWidgetItem *item) { return item->data(0, kKindRole).toInt(); }
  static int IdOf(const QTreeWidgetItem *item) { return item->data(0, kIdRole).toInt(); }

 private:
  QTreeWidgetItem *EnsureGroupItem(const GROUP_INFO &group, int depth = 0);
  void AddDeviceItem(QTreeWidgetItem *groupItem, const DEVICE_INFO *device);
  void RemoveItem(QTreeWidgetItem *item, bool removeSelf);

  QTreeWidget *m_tree;
  Hooks m_hooks;
  QTreeWidgetItem *m_rootItem = nullptr;
};
