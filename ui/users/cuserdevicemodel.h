#pragma once
// The logged-in user's organisation groups and devices, each item checkable,
// for the choice of a user's devices. Built once from the data manager and
// kept current by the main window's five device and group signals. A group
// below the top has an item only while a device lies in or below it.
#include <QStandardItemModel>

#include "deviceinfo.h"

class CUserDeviceModel : public QStandardItemModel {
  Q_OBJECT
 public:
  static CUserDeviceModel *instance();
  static void destroyInstance();

  QStandardItem *findDeviceItem(long deviceId, long groupId);
  // Null for a null item or a row not below its row count.
  QStandardItem *childItem(QStandardItem *item, int row);
  void clearChecks();
  QStandardItem *topGroupItem() const { return m_topItem; }

 public slots:
  void slot_AddDevice(long deviceId);
  void slot_DelDevice(long deviceId, long groupId);
  void slot_UpDateDevice(long deviceId);
  void slot_DelGroup(long groupId);
  void slot_UpDateGroup(long groupId);

 private:
  CUserDeviceModel();
  ~CUserDeviceModel() override;

  // 0 with the group's item in *out, -1 when the group or one of its
  // ancestors is unknown.
  int addGroupItem(const GROUP_INFO &group, QStandardItem **out);
  QStandardItem *findGroupItem(QStandardItem *start, int groupId) const;
  QStandardItem *topEmptyAncestor(QStandardItem *item) const;
  void removeItem(QStandardItem *item, bool removeSelf);
  QStandardItem *newItem(int nodeType, int id, const QString &text);
  void addDeviceItem(const DEVICE_INFO &device);

  QStandardItem *m_topItem = nullptr;
  static CUserDeviceModel *s_instance;
};

// The top group: the catalogue's root group (CDataManager::isRootGroup).
bool IsTopGroup(const GROUP_INFO &group);
