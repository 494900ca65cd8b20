#pragma once
// The tree of groups, devices and channels that both record searches show.
// It follows the devices as they come and go: a device is filed under its
// group, made with the groups above it, and a group left with nothing in it
// goes with its last device (the root group stays, shown from the start).
// Rows stand in the catalogue's order, whatever order devices come in. A
// device that drops (it leaves while still catalogued) comes back as it
// went: its rows open or closed as they were, and the current row, when it
// was one of them and nothing else was chosen meanwhile. What is a page's
// own (the check boxes of the device search) is added through the hooks.
//
// GUI thread only; the tree widget owns the items.
#include <QHash>
#include <QMetaObject>
#include <QPair>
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
  static constexpr int kOrderRole = Qt::UserRole + 4;   // place among siblings
  enum NodeKind { kGroupNode = 0, kDeviceNode = 1, kChannelNode = 2 };
  // Item types: channel items have their own, the click handlers tell them by it.
  enum ItemType { kNodeItem = 0, kChannelItem = 1 };

  struct Hooks {
    // A channel item was made; it is in the tree already.
    std::function<void(QTreeWidgetItem *channel)> channelMade;
    // A channel item is about to be deleted; `away` when its device only
    // dropped and is expected back.
    std::function<void(QTreeWidgetItem *channel, bool away)> channelGone;
    // A device that dropped is back, or gone for good: what still waited
    // for it is let go.
    std::function<void(int device)> deviceSettled;
  };

  explicit CChannelTree(QTreeWidget *tree, Hooks hooks = Hooks());
  ~CChannelTree();
  CChannelTree(const CChannelTree &) = delete;
  CChannelTree &operator=(const CChannelTree &) = delete;

  // The root group's row, made even with nothing under it.
  void ShowRoot();
  // The root and every device of the data manager, in its order.
  void LoadDevices();
  // Shows a device with its channels and the groups above it, unless it is
  // shown already.
  void AddDevice(int device);
  // Removes a device's item with the groups above it that hold nothing
  // else; `group` serves when the device is no longer in the data manager.
  // A device still catalogued has dropped: how its rows stood is kept for
  // its return.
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
  void RemoveItem(QTreeWidgetItem *item, bool removeSelf, bool away = false);
  // Puts a new item among its parent's children by its order value.
  void InsertInOrder(QTreeWidgetItem *parent, QTreeWidgetItem *item);
  // How an item made again opens: as it stood when its device dropped,
  // else `byDefault`.
  void Reopen(QTreeWidgetItem *item, bool byDefault);
  // Keeps how the rows of a dropping device's branch stand.
  void KeepBranch(QTreeWidgetItem *branch);
  void RestoreCurrent();

  // A row's key: its kind and id, and for a channel its device.
  struct RowKey {
    int kind = -1;
    int id = 0;
    int device = 0;
    bool OfDevice(int d) const {
      return (kind == kDeviceNode && id == d) || (kind == kChannelNode && device == d);
    }
  };
  static RowKey KeyOf(const QTreeWidgetItem *item);
  QTreeWidgetItem *ItemOf(const RowKey &key) const;

  QTreeWidget *m_tree;
  Hooks m_hooks;
  QTreeWidgetItem *m_rootItem = nullptr;
  // Open or closed, of group and device rows gone with a drop.
  QHash<QPair<int, int>, bool> m_expanded;
  // The current row, when it went with a drop.
  RowKey m_awayCurrent;
  bool m_restoring = false;
  QMetaObject::Connection m_currentWatch;
};
