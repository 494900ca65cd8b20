/*
 * Lays out the storage plan page: a week table with the list of cameras under it, a device tree at
 * the side and a bar with the save and cancel buttons. A click in the tree stores a copy of the
 * node, and a double click also turns that node into a device and channel and adds it as a camera
 * row. An added camera is recorded in three places, the list widget, m_cameras and m_renameIndex,
 * and adding and deleting must keep these in step. Device renames reach the rows through
 * m_renameIndex. Device records fetched from the data manager are handed back with ReleaseDevice
 * after use.
 */
#include "cstoreplanpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "ccameraitem.h"
#include "cdatamanager.h"
#include "cmydevicelistmodel.h"
#include "cmyfiltertreeview.h"
#include "cpicturebutton.h"
#include "cstoreplantable.h"
#include "planlog.h"
#include "planstores.h"
#include "plantexts.h"

namespace {
constexpr int kRowWidth = 153;
constexpr int kCameraRowHeight = 28;
// For this device type and the one in kIpCameraB, the device node itself can be added and stands
// for channel 0.
constexpr int kIpCameraA = 2;
constexpr int kTreeIndent = 12;  // the column is narrow
constexpr int kIpCameraB = 3;
// Each list item carries its device and channel under these two roles, so deleting and renaming do
// not depend on the row's position.
constexpr int kRoleDevice = Qt::UserRole + 1;
constexpr int kRoleChannel = Qt::UserRole + 2;

// The size starts at 0 by 0, and the button is fixed to it only if the style lookup fills in both
// values; otherwise the layout goes on sizing the button.
void SkinButton(QToolButton *button, const char *section) {
  int w = 0, h = 0;
  button->setStyleSheet(CAppContext::instance()->toolButtonStyle(
      QLatin1String(section), &w, &h, false, false, QStringLiteral("PicSetting.Conf")));
  if (w > 0 && h > 0) button->setFixedSize(w, h);
}
}  // namespace

// The order matters: buildForm creates the widgets the rest works on, the week table is placed
// into that form, and the plan is loaded once the widgets, the table and the connections exist.
CStorePlanPage::CStorePlanPage(QWidget *parent) : QWidget(parent) {
  buildForm();
  m_addCamera->hide();
  m_table = new CStorePlanTable(this);
  // Hidden widgets take no room in their layout, but they still exist, so the validator, the item
  // list and setTexts can go on using their pointers.
  for (QWidget *w :
       {static_cast<QWidget *>(m_lbPackInterval), static_cast<QWidget *>(m_cmbPlanPackettime),
        static_cast<QWidget *>(m_lbAlarmRdTime), static_cast<QWidget *>(m_EditAlarmPacketTime),
        static_cast<QWidget *>(m_ckbOverWrite)})
    w->hide();
  // A validator restrains typing, not setText. While typing, 3 is accepted as an unfinished entry,
  // since 30 could follow, but 1000 is refused. The line edit is the validator's parent and
  // deletes it.
  m_EditAlarmPacketTime->setValidator(new QIntValidator(5, 999, m_EditAlarmPacketTime));
  // Depends on buildForm: the widget must be named "mid" and its layout must be a QGridLayout,
  // because neither the lookup nor the cast is checked. The table goes into row 1 and spans both
  // columns, below the two labels in row 0.
  static_cast<QGridLayout *>(m_center->findChild<QWidget *>(QStringLiteral("mid"))->layout())
      ->addWidget(m_table, 1, 0, 1, 2);
  // The model is a shared instance, and setModel does not take ownership of it. It has to be set
  // before expandAll, which works on the nodes the view already has.
  m_TreeDevice->setModel(CMyDeviceListModel::instance());
  // With the stretch turned off, the column is as wide as its longest visible text, so long names
  // scroll sideways instead of being cut in the narrow side list.
  m_TreeDevice->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_TreeDevice->header()->setStretchLastSection(false);
  m_TreeDevice->setIndentation(kTreeIndent);
  m_TreeDevice->expandAll();
  for (QLabel *label : {m_lbRecordPlanTime, m_lbCamersApply})
    label->setStyleSheet(QStringLiteral("color:rgb(31,42,56);"));
  m_cmbPlanPackettime->addItems(
      {QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("45"), QStringLiteral("60")});
  applySkin();
  connect(m_TreeDevice, &QTreeView::doubleClicked, this, &CStorePlanPage::slot_DbClickDeviceTree);
  connect(m_TreeDevice, &QTreeView::clicked, this, &CStorePlanPage::slot_ClickDeviceTree);
  connect(m_btnSavePlan, &QToolButton::clicked, this, &CStorePlanPage::slot_SaveStoragePlan);
  connect(m_btnCancel, &QToolButton::clicked, this, &CStorePlanPage::slot_CancelStoragePlan);
  connect(m_addCamera, &QToolButton::clicked, this, &CStorePlanPage::on_addCamera_clicked);
  loadStoragePlan();
  setTexts();
}

// The object names given here are more than labels: applySkin's style sheets select "search",
// "center" and "bottom" by name, the list's own style selects "CameraList", and the constructor
// finds "mid" the same way. A rename has to be made in both places.
void CStorePlanPage::buildForm() {
  setObjectName(QStringLiteral("CStorePlanPage"));
  resize(789, 600);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  m_center = new QWidget;
  m_center->setObjectName(QStringLiteral("center"));
  // The week table keeps its drawn width; beside the side list at the main
  // window's default width it scrolls instead of widening the window.
  auto *centerScroll = new QScrollArea(this);
  centerScroll->setObjectName(QStringLiteral("centerScroll"));
  centerScroll->setFrameShape(QFrame::NoFrame);
  // The content grows with the viewport but does not shrink below its minimum size; from that
  // point on the scroll bars appear.
  centerScroll->setWidgetResizable(true);
  centerScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  centerScroll->viewport()->setAutoFillBackground(false);
  centerScroll->setWidget(m_center);
  m_search = new QWidget(this);
  m_search->setObjectName(QStringLiteral("search"));
  m_search->setMinimumWidth(180);
  m_search->setMaximumWidth(200);
  m_bottom = new QWidget(this);
  m_bottom->setObjectName(QStringLiteral("bottom"));
  m_bottom->setFixedHeight(30);
  // A nonzero m_leftRight mirrors the page: the side list takes column 0 and the plan column 1.
  // The bottom bar spans both columns, so it is the same either way.
  const bool swapped = CAppContext::instance()->m_leftRight != 0;
  grid->addWidget(centerScroll, 0, swapped ? 1 : 0, 2, 1);
  grid->addWidget(m_search, 0, swapped ? 0 : 1, 2, 1);
  grid->addWidget(m_bottom, 2, 0, 1, 2);

  auto *searchLayout = new QVBoxLayout(m_search);
  searchLayout->setSpacing(4);
  searchLayout->setContentsMargins(2, 2, 2, 2);
  m_TreeDevice = new CMyFilterTreeView(m_search);
  m_TreeDevice->setObjectName(QStringLiteral("m_TreeDevice"));
  m_addCamera = new QToolButton(m_search);
  m_addCamera->setObjectName(QStringLiteral("addCamera"));
  m_addCamera->setMinimumSize(119, 26);
  searchLayout->addWidget(m_TreeDevice);
  searchLayout->addWidget(m_addCamera, 0, Qt::AlignHCenter);

  auto *bottomLayout = new QHBoxLayout(m_bottom);
  bottomLayout->setContentsMargins(6, 3, 6, 3);
  bottomLayout->addStretch(1);
  m_btnSavePlan = new CPictureButton(m_bottom);
  m_btnSavePlan->setObjectName(QStringLiteral("m_btnSavePlan"));
  m_btnCancel = new CPictureButton(m_bottom);
  m_btnCancel->setObjectName(QStringLiteral("m_btnCancel"));
  for (CPictureButton *b : {m_btnSavePlan, m_btnCancel}) {
    b->setFixedSize(100, 24);
    bottomLayout->addWidget(b);
  }

  auto *centerLayout = new QVBoxLayout(m_center);
  centerLayout->setContentsMargins(8, 4, 8, 4);
  auto *top = new QWidget(m_center);
  top->setObjectName(QStringLiteral("top"));
  auto *topGrid = new QGridLayout(top);
  topGrid->setContentsMargins(0, 0, 0, 0);
  m_lbPackInterval = new QLabel(top);
  m_lbPackInterval->setObjectName(QStringLiteral("m_lbPackInterval"));
  m_cmbPlanPackettime = new QComboBox(top);
  m_cmbPlanPackettime->setObjectName(QStringLiteral("m_cmbPlanPackettime"));
  m_lbAlarmRdTime = new QLabel(top);
  m_lbAlarmRdTime->setObjectName(QStringLiteral("m_lbAlarmRdTime"));
  m_EditAlarmPacketTime = new QLineEdit(top);
  m_EditAlarmPacketTime->setObjectName(QStringLiteral("m_EditAlarmPacketTime"));
  m_EditAlarmPacketTime->setMaximumWidth(100);
  m_ckbOverWrite = new QCheckBox(top);
  m_ckbOverWrite->setObjectName(QStringLiteral("m_ckbOverWrite"));
  topGrid->addWidget(m_lbPackInterval, 0, 0);
  topGrid->addWidget(m_cmbPlanPackettime, 0, 1);
  topGrid->addWidget(m_lbAlarmRdTime, 0, 2);
  topGrid->addWidget(m_EditAlarmPacketTime, 0, 3);
  topGrid->addWidget(m_ckbOverWrite, 0, 4);

  auto *mid = new QWidget(m_center);
  mid->setObjectName(QStringLiteral("mid"));
  mid->setMinimumHeight(305);
  auto *tableLayout = new QGridLayout(mid);
  tableLayout->setObjectName(QStringLiteral("table_layout"));
  tableLayout->setContentsMargins(0, 0, 0, 0);
  m_lbRecordPlanTime = new QLabel(mid);
  m_lbRecordPlanTime->setObjectName(QStringLiteral("m_lbRecordPlanTime"));
  auto *label6 = new QLabel(mid);
  label6->setObjectName(QStringLiteral("label_6"));
  tableLayout->addWidget(m_lbRecordPlanTime, 0, 0);
  tableLayout->addWidget(label6, 0, 1);

  auto *cameras = new QWidget(m_center);
  cameras->setObjectName(QStringLiteral("cameras"));
  auto *cameraLayout = new QVBoxLayout(cameras);
  cameraLayout->setContentsMargins(0, 0, 0, 0);
  m_lbCamersApply = new QLabel(cameras);
  m_lbCamersApply->setObjectName(QStringLiteral("m_lbCamersApply"));
  m_CameraList = new QListWidget(cameras);
  m_CameraList->setObjectName(QStringLiteral("CameraList"));
  m_CameraList->setMinimumHeight(100);
  QFont font = m_CameraList->font();
  font.setPointSize(8);
  m_CameraList->setFont(font);
  m_CameraList->setStyleSheet(
      QStringLiteral("QListWidget#CameraList{background:transparent;}"
                     "QListWidget#CameraList::item{border:1px solid rgb(176,176,176);"
                     "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(252,252,252),"
                     "stop:1 rgb(226,226,226));}"));
  // These settings make the list a grid of fixed cells that cannot be dragged and that is laid out
  // again on each resize. A viewport 480 pixels wide, for example, holds three cells of 153 on a
  // line, and the fourth camera starts the next line.
  m_CameraList->setMovement(QListView::Static);
  m_CameraList->setFlow(QListView::LeftToRight);
  m_CameraList->setWrapping(true);
  m_CameraList->setResizeMode(QListView::Adjust);
  m_CameraList->setSpacing(1);
  m_CameraList->setWordWrap(false);
  cameraLayout->addWidget(m_lbCamersApply);
  cameraLayout->addWidget(m_CameraList);

  centerLayout->addWidget(top);
  centerLayout->addWidget(mid);
  // The stretch factor gives spare height to the camera list rather than to the week table.
  centerLayout->addWidget(cameras, 1);
}

void CStorePlanPage::applySkin() {
  const CAppContext *ctx = CAppContext::instance();
  SkinButton(m_addCamera, "Bus_addCamera");
  // Picture buttons: the skin's pictures are drawn to the button's size,
  // not tiled across it.
  for (CPictureButton *b : {m_btnSavePlan, m_btnCancel})
    ctx->setButtonSkin(b, QStringLiteral("MainWig_Operate_Btn"), QStringLiteral("PicSetting.Conf"));
  const QString oem = QStringLiteral("OEMStyle.conf");
  // The skin value is pasted between the braces, so it must be style declarations and not a bare
  // colour. The name selector keeps the background from spreading to the child widgets.
  m_search->setStyleSheet(
      QStringLiteral("QWidget#search{%1}")
          .arg(ctx->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"), oem)));
  m_center->setStyleSheet(QStringLiteral("QWidget#center{%1}")
                              .arg(ctx->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"), oem)));
  m_bottom->setStyleSheet(
      QStringLiteral("QWidget#bottom{border-top:1px solid rgb(176, 176, 176);%1}")
          .arg(ctx->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"), oem)));
  // Makes Qt paint these plain containers through the style, so that the backgrounds and the
  // bottom bar's top line from their style sheets are drawn.
  for (QWidget *w : {m_search, m_center, m_bottom}) w->setAttribute(Qt::WA_StyledBackground);
}

void CStorePlanPage::setTexts() {
  m_lbAlarmRdTime->setText(PlanText("Storage.AlarmRecordingTime:"));
  m_ckbOverWrite->setText(PlanText("Storage.OverwritedEnable"));
  m_lbRecordPlanTime->setText(PlanText("Storage.TimeApplied"));
  m_lbCamersApply->setText(PlanText("Storage.CamersApplied"));
  m_addCamera->setText(PlanText("Storage.AddCamera"));
  m_btnSavePlan->setText(PlanText("Storage.SavePlan"));
  m_btnCancel->setText(PlanText("Storage.Cancel"));
}

// Returns null for a row outside the list, and also for an item that has no CCameraItem set on it.
CCameraItem *CStorePlanPage::cameraRow(int row) const {
  QListWidgetItem *item = m_CameraList->item(row);
  return item ? qobject_cast<CCameraItem *>(m_CameraList->itemWidget(item)) : nullptr;
}

// Device and channel together identify a camera; the type is not compared. Channels 0 and 1 of one
// device are two different cameras.
bool CStorePlanPage::isCameraAdded(int device, int channel) const {
  for (const StorePlanChannel &c : m_cameras)
    if (c.device == device && c.channel == channel) return true;
  return false;
}

// Keeps a copy of the node, not a pointer into the model. An index without a node clears m_hasNode
// but leaves the old m_node in place, so m_hasNode must be tested before m_node is read.
void CStorePlanPage::slot_ClickDeviceTree(const QModelIndex &index) {
  const Tree_Item_Node *node = TreeNodeOf(index);
  m_hasNode = node != nullptr;
  if (node) m_node = *node;
}

// Stores the double-clicked node first, so that the add does not act on a node from an earlier
// click.
void CStorePlanPage::slot_DbClickDeviceTree(const QModelIndex &index) {
  slot_ClickDeviceTree(index);
  on_addCamera_clicked();
}

// Does not look for duplicates; on_addCamera_clicked does that before it calls here.
void CStorePlanPage::addCameraRow(int device, int channel, int type, const QString &text) {
  auto *item = new QListWidgetItem;
  auto *row = new CCameraItem(m_CameraList, item);
  connect(row, qOverload<QListWidgetItem *>(&CCameraItem::removeItem), this,
          &CStorePlanPage::slot_deleteChannel);
  row->setText(text);
  item->setSizeHint(QSize(kRowWidth, kCameraRowHeight));
  // The item has to be in the list before setItemWidget can attach the row widget to it.
  m_CameraList->addItem(item);
  m_CameraList->setItemWidget(item, row);
  m_cameras.append({device, channel, type});
  item->setData(kRoleDevice, device);
  item->setData(kRoleChannel, channel);
  // One device can have several rows here, one for each of its added channels, all under the same
  // key.
  m_renameIndex.insert(device, row);
}

// Works out which channel the stored node means. A channel node gives its own number, and a device
// node of type 2 or 3 gives channel 0, so device 7 of type 2 is added as device 7, channel 0.
// Other device nodes leave -1 and nothing is added.
void CStorePlanPage::on_addCamera_clicked() {
  if (!m_hasNode || m_node.NodeType == NODE_GROUP) return;
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(m_node.ID);
  // From here on the record is held until ReleaseDevice at the end, so a new early return below
  // must release it too.
  if (!device) return;
  int channel = -1;
  if (m_node.NodeType == NODE_CHANNEL)
    channel = m_node.Channel;
  else if (m_node.NodeType == NODE_DEVICE &&
           (device->DevType == kIpCameraA || device->DevType == kIpCameraB))
    channel = 0;
  if (channel >= 0) {
    if (isCameraAdded(device->ID, channel)) {
      ShowPlanTip("Tip.This channel has been added!", "Prompt");
    } else {
      addCameraRow(device->ID, channel, kStoreChannelVideo, CameraRowText(*device, channel));
      qCInfo(lcPlans) << "storage camera added: device" << device->ID << "channel" << channel;
    }
  }
  ReleaseDevice(device);
}

// Must run while the item is still in the list: its roles tell which camera to drop, and
// itemWidget needs the item to find the row. With a null row the last step would match nothing,
// and the index would keep a pointer to the removed row. The list item itself is not taken out
// here.
void CStorePlanPage::slot_deleteChannel(QListWidgetItem *item) {
  if (!item) return;
  const int device = item->data(kRoleDevice).toInt();
  const int channel = item->data(kRoleChannel).toInt();
  // Searches by device and channel because positions in m_cameras shift with each removal. Leaving
  // the loop right after removeAt means the shifted indexes are not used.
  for (int i = 0; i < m_cameras.size(); ++i) {
    if (m_cameras.at(i).device != device || m_cameras.at(i).channel != channel) continue;
    m_cameras.removeAt(i);
    break;
  }
  // Only the removed row leaves the rename index; the device's other rows
  // keep following its name.
  auto *row = qobject_cast<CCameraItem *>(m_CameraList->itemWidget(item));
  m_renameIndex.remove(device, row);
}

// The index is searched before the record is fetched, so a device without rows costs no fetch. One
// record then serves all its rows: if device 7 has channels 0 and 2 listed, both texts are
// rebuilt, each with the channel kept in its own item.
void CStorePlanPage::slot_UpdateDevice(long device) {
  const int id = static_cast<int>(device);
  const QList<CCameraItem *> rows = m_renameIndex.values(id);
  if (rows.isEmpty()) return;
  DEVICE_INFO *record = CDataManager::instance()->getDevice(id);
  if (!record) return;
  for (CCameraItem *row : rows)
    row->setText(CameraRowText(*record, row->listItem()->data(kRoleChannel).toInt()));
  ReleaseDevice(record);
}

// Runs the same load as the constructor instead of undoing the edits one by one.
void CStorePlanPage::slot_CancelStoragePlan() { loadStoragePlan(); }
