/*
 * Shows the managed devices in an upper table and the devices found on the network in a lower one,
 * with buttons to add, modify and delete. Rows are built from the data manager's records, and
 * column 0 carries the device ID, through which editing and deleting fetch the record again
 * instead of trusting the cell texts. After a change the upper table is rebuilt as a whole,
 * limited to the subtree of m_selectedGroup unless that is 0. Records fetched from the manager are
 * handed back with ReleaseDevice once they are no longer used.
 */
#include "cdeviceaddpage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cpicturebutton.h"
#include "deviceinfopage.h"
#include "devicelog.h"
#include "devicepagerules.h"
#include "devicestoreresult.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

// Sizes the width, stretch and header arrays as well as the texts in AddDeviceRow. They all share
// one column order, so a new or moved column has to be changed in each of them.
constexpr int kColumns = 7;
// These widths last only for the columns that do not stretch: 100 + 100 + 75 = 275 pixels. The
// four stretching columns share the rest equally, so a table 700 pixels wide gives each about 106.
constexpr int kColumnWidths[kColumns] = {120, 100, 100, 160, 75, 150, 115};
// Texts of any length (names, addresses, serials, groups) share what is left, so
// the table fits the page at the main window's smallest size without a scroll bar.
constexpr bool kColumnStretches[kColumns] = {true, false, false, true, false, true, true};
const char *const kHeaderKeys[kColumns] = {
    "Dev.Device Name", "Dev.Device Model",     "Dev.Device Type", "Dev.Device Domain/IP/CloudID",
    "Dev.Device Port", "Dev.Device MACSerial", "Dev.Group Name"};
// The item role that holds the device ID in column 0. AddDeviceRow writes it and the edit and
// delete slots read it; being a role of its own, it does not alter the text shown in the cell.
constexpr int kKeyRole = Qt::WhatsThisRole;
constexpr int kSearchTimerMs = 1000;

CPictureButton *NewButton(QWidget *parent, const char *name, const char *key) {
  auto *button = new CPictureButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFixedSize(100, 24);
  button->setText(DevText(key));
  return button;
}

// The object name matters beyond debugging: the style sheets set in ApplyStyle pick their widget
// by it.
QWidget *NewWidget(QWidget *parent, const char *name) {
  auto *w = new QWidget(parent);
  w->setObjectName(QLatin1String(name));
  // Plain widgets paint their style-sheet background and border only so.
  w->setAttribute(Qt::WA_StyledBackground);
  return w;
}

}  // namespace

CDeviceAddPage::CDeviceAddPage(QWidget *parent) : QWidget(parent) {
  // Has to come first, because the steps after it work on the tables, buttons and labels created
  // here.
  BuildForm();
  SetupTable(m_tableWidget);
  SetupTable(m_searchtableWidget);
  InitManufacturerRadios();
  ApplyStyle();
  CheckFirstChoice();
  widget_radio->show();

  // The timer is only prepared here, not started; while it runs, slot_CheckSearchTimeout is called
  // once a second.
  m_searchTimer = new QTimer(this);
  m_searchTimer->setInterval(kSearchTimerMs);
  connect(m_searchTimer, &QTimer::timeout, this, &CDeviceAddPage::slot_CheckSearchTimeout);

  connect(m_btnadd_all, &QToolButton::clicked, this, &CDeviceAddPage::slot_OnaddSelected);
  connect(m_btnAdd, &QToolButton::clicked, this, &CDeviceAddPage::slot_Onaddnew);
  connect(m_btnDel, &QToolButton::clicked, this, &CDeviceAddPage::slot_Ondel);
  connect(m_btnEdit, &QToolButton::clicked, this, &CDeviceAddPage::slot_Onedit);
  connect(m_btnsearch, &QToolButton::clicked, this, &CDeviceAddPage::slot_Onsearch);
  connect(m_btnchgDevNet, &QToolButton::clicked, this, &CDeviceAddPage::slot_ChangeDevNetInfo);
  connect(m_tableWidget, &QTableWidget::cellClicked, this, &CDeviceAddPage::slot_OnListSelected);
  connect(m_searchtableWidget, &QTableWidget::cellClicked, this,
          &CDeviceAddPage::slot_OnSearchItemSel);
  // clicked is emitted for the user's click but not for setChecked, so slot_OnListSelected can
  // change this box without setting off slot_SelectAll.
  connect(m_ckAll, &QCheckBox::clicked, this, &CDeviceAddPage::slot_SelectAll);
  connect(m_searchtableWidget, &QTableWidget::itemDoubleClicked, this,
          &CDeviceAddPage::slot_SearchItemDbClicked);
  connect(m_tableWidget, &QTableWidget::itemDoubleClicked, this,
          &CDeviceAddPage::slot_ItemDbClicked);
  // Registered so that signals can carry these structs between threads: a queued delivery copies
  // its arguments by their meta type.
  qRegisterMetaType<LOGININFO>("LOGININFO");
  qRegisterMetaType<QD_NET_CONFIGURE>("QD_NET_CONFIGURE");
  connect(this, &CDeviceAddPage::sig_ChangeDevInfoResult, this,
          &CDeviceAddPage::slot_ChangeDevInfoResult);
  // A radio button set from code with setChecked does not emit buttonClicked, so slot_tabChange
  // answers to clicks only. The signal is overloaded, hence QOverload to choose the version that
  // passes the button.
  connect(m_facGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
          &CDeviceAddPage::slot_tabChange);
}

// The widgets and the timer are created with parents inside the page, so Qt deletes them along
// with it.
CDeviceAddPage::~CDeviceAddPage() = default;

// Stacks the managed part, a thin gap and the search part. Their minimum heights, 340 + 5 + 200 =
// 545, fit into the initial height of 572.
void CDeviceAddPage::BuildForm() {
  setObjectName(QStringLiteral("CDeviceAddPage"));
  resize(799, 572);
  auto *verticalLayout = new QVBoxLayout(this);
  verticalLayout->setSpacing(0);
  verticalLayout->setContentsMargins(5, 0, 0, 0);

  widget_2 = NewWidget(this, "widget_2");
  widget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  widget_2->setMinimumHeight(340);
  auto *verticalLayout_2 = new QVBoxLayout(widget_2);
  verticalLayout_2->setSpacing(1);
  verticalLayout_2->setContentsMargins(0, 0, 0, 0);
  labelup = new QLabel(DevText("Dev.Managed devices"), widget_2);
  labelup->setObjectName(QStringLiteral("labelup"));
  labelup->setMinimumHeight(20);
  labelup->setIndent(5);
  widget_3 = NewWidget(widget_2, "widget_3");
  widget_3->setMinimumHeight(30);
  auto *horizontalLayout_2 = new QHBoxLayout(widget_3);
  horizontalLayout_2->setSpacing(12);
  horizontalLayout_2->setContentsMargins(4, 0, 0, 0);
  m_btnAdd = NewButton(widget_3, "m_btnAdd", "Dev.Add");
  m_btnEdit = NewButton(widget_3, "m_btnEdit", "Dev.Modify");
  m_btnDel = NewButton(widget_3, "m_btnDel", "Dev.Delete");
  horizontalLayout_2->addWidget(m_btnAdd);
  horizontalLayout_2->addWidget(m_btnEdit);
  horizontalLayout_2->addWidget(m_btnDel);
  horizontalLayout_2->addStretch(1);
  m_tableWidget = new QTableWidget(widget_2);
  m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
  verticalLayout_2->addWidget(labelup);
  verticalLayout_2->addWidget(widget_3);
  verticalLayout_2->addWidget(m_tableWidget);

  widget_6 = NewWidget(this, "widget_6");
  widget_6->setFixedHeight(5);

  m_btnWidget = NewWidget(this, "m_btnWidget");
  m_btnWidget->setMinimumHeight(200);
  // With the search part capped at 300, further height of a taller page goes to the managed-device
  // table, whose part is set to expand.
  m_btnWidget->setMaximumHeight(300);
  auto *verticalLayout_4 = new QVBoxLayout(m_btnWidget);
  verticalLayout_4->setSpacing(0);
  verticalLayout_4->setContentsMargins(0, 0, 0, 0);
  labdown = new QLabel(DevText("Dev.Devices in the net"), m_btnWidget);
  labdown->setObjectName(QStringLiteral("labdown"));
  labdown->setMinimumHeight(20);
  labdown->setIndent(5);
  widget_4 = NewWidget(m_btnWidget, "widget_4");
  auto *gridLayout_3 = new QGridLayout(widget_4);
  gridLayout_3->setSpacing(0);
  gridLayout_3->setContentsMargins(0, 0, 0, 0);
  widget = NewWidget(widget_4, "widget");
  auto *verticalLayout_3 = new QVBoxLayout(widget);
  verticalLayout_3->setSpacing(0);
  verticalLayout_3->setContentsMargins(0, 0, 0, 0);
  widget_5 = NewWidget(widget, "widget_5");
  widget_5->setMinimumHeight(30);
  auto *horizontalLayout = new QHBoxLayout(widget_5);
  horizontalLayout->setSpacing(12);
  horizontalLayout->setContentsMargins(4, 0, 0, 0);
  m_btnsearch = NewButton(widget_5, "m_btnsearch", "Dev.AutoSearch");
  m_btnadd_all = NewButton(widget_5, "m_btnadd_all", "Dev.Add");
  m_btnchgDevNet = NewButton(widget_5, "m_btnchgDevNet", "Dev.Modify");
  horizontalLayout->addWidget(m_btnsearch);
  horizontalLayout->addWidget(m_btnadd_all);
  horizontalLayout->addWidget(m_btnchgDevNet);
  // The stretch keeps the buttons on the left and pushes the select-all box, added after it, to
  // the right edge.
  horizontalLayout->addStretch(1);
  widget_7 = NewWidget(widget_5, "widget_7");
  widget_7->setMinimumHeight(33);
  auto *horizontalLayout_3 = new QHBoxLayout(widget_7);
  horizontalLayout_3->setSpacing(1);
  horizontalLayout_3->setContentsMargins(0, 0, 8, 0);
  m_ckAll = new QCheckBox(DevText("Dev.SelAll"), widget_7);
  m_ckAll->setObjectName(QStringLiteral("m_ckAll"));
  horizontalLayout_3->addWidget(m_ckAll);
  horizontalLayout->addWidget(widget_7);
  // The radio strip gets no buttons here; its layout is kept in a member so that they can be added
  // once the form stands.
  widget_radio = NewWidget(widget, "widget_radio");
  m_radioLayout = new QGridLayout(widget_radio);
  m_radioLayout->setContentsMargins(4, 0, 4, 0);
  verticalLayout_3->addWidget(widget_5);
  verticalLayout_3->addWidget(widget_radio);
  m_searchtableWidget = new QTableWidget(widget_4);
  m_searchtableWidget->setObjectName(QStringLiteral("m_searchtableWidget"));
  gridLayout_3->addWidget(widget, 0, 0);
  gridLayout_3->addWidget(m_searchtableWidget, 1, 0);
  verticalLayout_4->addWidget(labdown);
  verticalLayout_4->addWidget(widget_4);

  verticalLayout->addWidget(widget_2);
  verticalLayout->addWidget(widget_6);
  verticalLayout->addWidget(m_btnWidget);
}

// Used for both tables, which therefore have the same columns and behaviour. The column count is
// set first because header labels and widths apply only to columns that exist.
void CDeviceAddPage::SetupTable(QTableWidget *table) {
  table->setColumnCount(kColumns);
  QStringList headers;
  for (const char *key : kHeaderKeys) headers << DevText(key);
  table->setHorizontalHeaderLabels(headers);
  for (int c = 0; c < kColumns; ++c) table->setColumnWidth(c, kColumnWidths[c]);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // One row at a time, since editing and deleting act on the current row alone.
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  // With no edit triggers a double click opens no cell editor and is free to open the device
  // dialog.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setFocusPolicy(Qt::NoFocus);
  table->setAlternatingRowColors(true);
  QHeaderView *h = table->horizontalHeader();
  h->setHighlightSections(false);
  h->setMinimumSectionSize(27);
  for (int c = 0; c < kColumns; ++c)
    h->setSectionResizeMode(c,
                            kColumnStretches[c] ? QHeaderView::Stretch : QHeaderView::Interactive);
  QHeaderView *v = table->verticalHeader();
  v->setDefaultSectionSize(25);
  v->setHighlightSections(false);
}

void CDeviceAddPage::ApplyStyle() {
  CAppContext *context = CAppContext::instance();
  const QString border = context->m_borderColorText;
  const QString sub = context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"),
                                         QStringLiteral("OEMStyle.conf"));
  // The #name selector confines border and background to this one widget; a bare rule would pass
  // to the widgets inside it too. Both markers are filled by a single arg call, so a percent sign
  // in the skin text is not taken for another marker.
  m_btnWidget->setStyleSheet(
      QStringLiteral("QWidget#m_btnWidget{border:1px solid %1;border-radius:3px;%2}")
          .arg(border, sub));
  widget_2->setStyleSheet(
      QStringLiteral("QWidget#widget_2{border:1px solid %1;border-radius:3px;%2}")
          .arg(border, sub));
  const QString title = context->skinValue(QStringLiteral("/RarizIzid/TITLE_POPBKGround"),
                                           QStringLiteral("OEMStyle.conf"));
  labelup->setStyleSheet(title);
  labdown->setStyleSheet(title);
  for (CPictureButton *b :
       {m_btnAdd, m_btnDel, m_btnEdit, m_btnsearch, m_btnadd_all, m_btnchgDevNet})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
}

// Turns a negative root ID into 0, so the device dialogs are not given a negative group.
int CDeviceAddPage::RootGroup() const {
  const int root = CDataManager::instance()->rootGroupId();
  return root < 0 ? 0 : root;
}

// ---- The managed-device table ---------------------------------------------

void CDeviceAddPage::ShowPage(int index) {
  // Only index 0 refreshes the page; any other index leaves both tables as they are.
  if (index != 0) return;
  FillDeviceTable();
  ShowSearchResults(-1);
  // A search may still be running when the page is shown again, and its controls must then stay
  // disabled.
  SetSearchControlsEnabled(!searching());
}

// Group 0 means no restriction: FillDeviceTable then walks all devices instead of one subtree.
void CDeviceAddPage::slot_selOrg(ulong group) {
  m_selectedGroup = int(group);
  FillDeviceTable();
}

// Copies everything it shows into the items, so the caller may release the record straight
// afterwards. The texts must stand in the order of kHeaderKeys.
void CDeviceAddPage::AddDeviceRow(int row, const DEVICE_INFO &d, const QString &groupName) {
  m_tableWidget->insertRow(row);
  const QString address = FieldText(d.Adress, sizeof d.Adress);
  const QString texts[kColumns] = {RowNameText(FieldText(d.DevName, sizeof d.DevName), address),
                                   ModelText(d.DevFac),
                                   DeviceTypeText(d.DevType),
                                   address,
                                   QString::number(uint32_t(d.Port)),
                                   FieldText(d.MAC, sizeof d.MAC),
                                   groupName};
  for (int c = 0; c < kColumns; ++c) {
    auto *item = new QTableWidgetItem(texts[c]);
    if (c == 0) item->setData(kKeyRole, qlonglong(d.ID));
    // The table takes ownership of the item and deletes it when the contents are cleared.
    m_tableWidget->setItem(row, c, item);
  }
}

// Lists a group's own devices before those of its child groups. The row counter is shared through
// the pointer, so numbering runs on across the recursion: two devices in the group take rows 0 and
// 1, and three in its child take 2 to 4. An unknown group adds no rows and its children are not
// visited.
void CDeviceAddPage::FillGroupSubtree(int groupId, int *row) {
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO group;
  if (dm->getGroup(groupId, group) != 0) return;
  const QString name = FieldText(group.OrgName, sizeof group.OrgName);
  QList<int> ids;
  dm->getGroupDevices(groupId, ids);
  for (int id : qAsConst(ids)) {
    DEVICE_INFO *device = dm->getDevice(id);
    // An ID whose record can't be fetched is passed over before the counter moves, so no empty row
    // is left.
    if (!device) continue;
    AddDeviceRow((*row)++, *device, name);
    ReleaseDevice(device);
  }
  // A group naming itself as its child would otherwise recurse without end.
  for (int child : qAsConst(group.ChildIDs))
    if (child != groupId) FillGroupSubtree(child, row);
}

// Rebuilds the table from nothing, which also drops the current row; slot_Ondel therefore sets its
// selection again afterwards.
void CDeviceAddPage::FillDeviceTable() {
  if (m_tableWidget->rowCount() > 0) {
    m_tableWidget->clearContents();
    m_tableWidget->setRowCount(0);
  }
  int row = 0;
  if (m_selectedGroup != 0) {
    FillGroupSubtree(m_selectedGroup, &row);
  } else {
    CDataManager *dm = CDataManager::instance();
    for (DEVICE_INFO *device = dm->firstDevice(); device; device = dm->nextDevice()) {
      GROUP_INFO group;
      // In the view of all devices, one whose group can't be found gets no row. Its record is
      // still released below, since that call stands outside the condition.
      if (dm->getGroup(device->OrgID, group) == 0)
        AddDeviceRow(row++, *device, FieldText(group.OrgName, sizeof group.OrgName));
      ReleaseDevice(device);
    }
  }
  qCInfo(lcDevicePage) << "managed devices:" << row << "rows";
}

void CDeviceAddPage::slot_Onaddnew() {
  DeviceInfoPage dialog;
  dialog.setRelays(m_relays);
  // The null record asks the dialog for a new device, where slot_Onedit passes an existing one.
  dialog.SetDeviceInfo(RootGroup(), nullptr, false);
  if (dialog.exec() != QDialog::Accepted) return;
  // The dialog has stored the device, or told why not and stayed.
  FillDeviceTable();
  // The tip relay is optional and is skipped when unset.
  if (m_relays.showTip) m_relays.showTip(AddedDevicesNotice(1, {}));
}

void CDeviceAddPage::slot_Onedit() {
  // With no current row, currentRow gives -1 and item returns null, so this one test covers both
  // an empty table and a missing selection.
  QTableWidgetItem *item = m_tableWidget->item(m_tableWidget->currentRow(), 0);
  if (!item) {
    TipsDlg tips;
    tips.ShowTips(DevText("Tip.Please select a device!"), DevText("System.Prompt"), true, 0);
    return;
  }
  DEVICE_INFO *device = CDataManager::instance()->getDevice(int(item->data(kKeyRole).toLongLong()));
  // The row may outlive its device; if the ID no longer yields a record, nothing is opened.
  if (!device) return;
  DeviceInfoPage dialog;
  dialog.setRelays(m_relays);
  dialog.SetDeviceInfo(RootGroup(), device, false);
  if (dialog.exec() == QDialog::Accepted) FillDeviceTable();
  // The dialog was given this pointer, so the record is released only after exec, whether accepted
  // or cancelled.
  ReleaseDevice(device);
}

// The double click has already made its row current, which is what slot_Onedit goes by, so the
// item passed in is not needed.
void CDeviceAddPage::slot_ItemDbClicked(QTableWidgetItem *) { slot_Onedit(); }

// Asks first and deletes only when the answer is 1. The table is refilled either way, so it also
// picks up changes made elsewhere.
void CDeviceAddPage::slot_Ondel() {
  const int row = m_tableWidget->currentRow();
  QTableWidgetItem *item = m_tableWidget->item(row, 0);
  if (!item) return;
  TipsDlg tips;
  if (tips.ShowTips(DevText("Tip.Are you sure to delete the device?"), DevText("System.Prompt"),
                    false, 0) == 1) {
    DEVICE_INFO *device =
        CDataManager::instance()->getDevice(int(item->data(kKeyRole).toLongLong()));
    if (device) {
      // The file's failure is named in this page's own message.
      CSaveFailureCollector failures;
      // The record is used by the deletion and again for the log text, so it must stay held until
      // both are done.
      if (m_relays.DelDevice(*device) == kDeviceNotStored)
        tips.ShowTips(SaveFailedMessage(DevText("Tip.The device could not be deleted from the "
                                                "device list; it is kept as it was."),
                                        failures.take()),
                      DevText("System.Prompt"), true, 0);
      else
        PostDeviceLog(DeleteLogText(*device));
      ReleaseDevice(device);
    }
  }
  FillDeviceTable();
  // The same row number is selected again, so the next device moves under the selection. After
  // deleting row 2 of 5, row 2 is the former row 3; after deleting row 4 only rows 0 to 3 remain,
  // and the selection is cleared.
  if (row < m_tableWidget->rowCount()) {
    m_tableWidget->selectRow(row);
    m_tableWidget->setCurrentCell(row, 0);
  } else {
    m_tableWidget->clearSelection();
    // Leaves no current row, so a following edit or delete finds no item instead of acting on
    // another device.
    m_tableWidget->setCurrentCell(-1, -1);
  }
  // Selecting from code emits no cellClicked, so the slot is called by hand. If the row is gone,
  // it finds no item and returns.
  slot_OnListSelected(row, 0);
}

// The cells of the device table carry no check box: a click in column 0
// unticks the search area's select-all box.
void CDeviceAddPage::slot_OnListSelected(int row, int column) {
  if (column != 0) return;
  QTableWidgetItem *item = m_tableWidget->item(row, 0);
  if (!item || item->flags() == Qt::NoItemFlags) return;
  // An item that was given no check state reports Unchecked, which is why the plain cells made by
  // AddDeviceRow take this branch.
  if (item->checkState() == Qt::Unchecked) {
    m_ckAll->setChecked(false);
    return;
  }
  int ticked = 0;
  for (int r = 0; r < m_tableWidget->rowCount(); ++r) {
    QTableWidgetItem *cell = m_tableWidget->item(r, 0);
    if (cell && (cell->flags() == Qt::NoItemFlags || cell->checkState() == Qt::Checked)) ++ticked;
  }
  if (ticked == m_tableWidget->rowCount()) m_ckAll->setChecked(true);
}
