#pragma once
// The storage plan handed to the outside backup program: the cameras to
// back up (double-clicked in the device tree), the week schedule and three
// stored settings. Edits stay on the page until Save writes backup.xml and
// backupPeriod.xml; Cancel reloads them. GUI thread only.
#include <QList>
#include <QMultiMap>
#include <QWidget>

#include "tree_item_node.h"

class CCameraItem;
class CMyFilterTreeView;
class CPictureButton;
class CStorePlanTable;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

struct StorePlanChannel {
  int device;
  int channel;  // from 0
  int type;     // 2 video channel, 3 port
};

class CStorePlanPage : public QWidget {
  Q_OBJECT
 public:
  explicit CStorePlanPage(QWidget *parent = nullptr);

  void loadStoragePlan();
  bool isCameraAdded(int device, int channel) const;
  const QList<StorePlanChannel> &cameras() const { return m_cameras; }
  CStorePlanTable *table() const { return m_table; }
  QListWidget *cameraList() const { return m_CameraList; }
  CMyFilterTreeView *deviceTree() const { return m_TreeDevice; }
  // The row widget of camera row i, null past the end.
  CCameraItem *cameraRow(int row) const;

 signals:
  void sig_SendBackUpProgressInfo(int action);

 public slots:
  void on_addCamera_clicked();
  void slot_DbClickDeviceTree(const QModelIndex &index);
  void slot_ClickDeviceTree(const QModelIndex &index);
  void slot_deleteChannel(QListWidgetItem *item);
  void slot_UpdateDevice(long device);
  void slot_SaveStoragePlan();
  void slot_CancelStoragePlan();

 private:
  void buildForm();
  void applySkin();
  void setTexts();
  void addCameraRow(int device, int channel, int type, const QString &text);

  QWidget *m_center = nullptr;
  QWidget *m_search = nullptr;
  QWidget *m_bottom = nullptr;
  QLabel *m_lbPackInterval = nullptr;
  QComboBox *m_cmbPlanPackettime = nullptr;
  QLabel *m_lbAlarmRdTime = nullptr;
  QLineEdit *m_EditAlarmPacketTime = nullptr;
  QCheckBox *m_ckbOverWrite = nullptr;
  QLabel *m_lbRecordPlanTime = nullptr;
  QLabel *m_lbCamersApply = nullptr;
  QListWidget *m_CameraList = nullptr;
  CMyFilterTreeView *m_TreeDevice = nullptr;
  QToolButton *m_addCamera = nullptr;
  CPictureButton *m_btnSavePlan = nullptr;
  CPictureButton *m_btnCancel = nullptr;
  CStorePlanTable *m_table = nullptr;

  // Values of the node last clicked (the model may drop the item itself).
  bool m_hasNode = false;
  Tree_Item_Node m_node;
  QList<StorePlanChannel> m_cameras;
  QMultiMap<int, CCameraItem *> m_renameIndex;
};
