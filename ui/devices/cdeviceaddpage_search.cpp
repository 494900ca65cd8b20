// LAN search of the device page: the manufacturer buttons, the search
// request and its progress notices, the search table and select all.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdeviceaddpage.h"
#include "cpicturebutton.h"
#include "devicelog.h"
#include "devicepagerules.h"
#include "runtimetables.h"
#include "textconvert.h"

namespace {

constexpr int kKeyRole = Qt::WhatsThisRole;
constexpr int kAddressColumn = 3;
constexpr int kMacColumn = 5;
constexpr int kGroupColumn = 6;
// Byte positions of the two integers that slot_Onsearch writes into the search notice.
constexpr int kSearchCodeOffset = 20;
constexpr int kSearchZeroOffset = 16;
// Highest code of a single manufacturer; the next one, 15, is kAllAdapters.
constexpr int kLastCode = 14;

struct RadioDef {
  const char *name;
  int code;
};
// Grid column order of the manufacturer buttons.
constexpr RadioDef kRadios[] = {{"radio_Kv", 0},           {"radio_DH", 3},   {"radio_HIK", 4},
                                {"radio_TEK", 6},          {"radio_XM", 5},   {"radio_GT", 9},
                                {"radio_QD", 2},           {"radio_YOKO", 7}, {"radio_ONVIF", 1},
                                {"radio_KLW", 10},         {"radio_JOV", 12}, {"radio_SK", 11},
                                {"radio_Modelbridge", 13}, {"radio_NVDC", 14}};

}  // namespace

// Creates every button hidden, then shows and groups those whose code the data manager lists as a
// device type. Membership in m_facGroup therefore means "shown", which ChosenCode and
// CheckFirstChoice rely on.
void CDeviceAddPage::InitManufacturerRadios() {
  int column = 0;
  for (const RadioDef &def : kRadios) {
    auto *radio = new QRadioButton(widget_radio);
    radio->setObjectName(QLatin1String(def.name));
    radio->setFixedHeight(16);
    radio->hide();
    // Hidden buttons take a column too, so the order stays fixed: the fourteen use 0 to 13,
    // radio_All gets 14, and the stretch goes to the empty column 15.
    m_radioLayout->addWidget(radio, 0, column++);
    m_radios.append({radio, def.code});
  }
  radio_All = new QRadioButton(QStringLiteral("ALL"), widget_radio);
  radio_All->setObjectName(QStringLiteral("radio_All"));
  radio_All->setFixedHeight(16);
  m_radioLayout->addWidget(radio_All, 0, column++);
  m_radioLayout->setColumnStretch(column, 1);

  m_facGroup = new QButtonGroup(this);
  CDataManager *dm = CDataManager::instance();
  DEVICE_TYPE_INFO type{};
  for (int rc = dm->firstDeviceType(type); rc == 0; rc = dm->nextDeviceType(type)) {
    for (const auto &entry : qAsConst(m_radios)) {
      if (entry.second != type.DevFac) continue;
      entry.first->setText(ModelText(type.DevFac));
      entry.first->show();
      m_facGroup->addButton(entry.first);
    }
  }
  m_facGroup->addButton(radio_All);
}

// Only remembers the code for the next search; rows already in the table keep their ticks.
void CDeviceAddPage::slot_tabChange(QAbstractButton *button) {
  if (button == radio_All) {
    m_searchFac = kAllAdapters;
    return;
  }
  for (const auto &entry : qAsConst(m_radios))
    if (entry.first == button) m_searchFac = entry.second;
}

// Switched off by slot_Onsearch and on again at either end of a search, in slot_searchResult or
// slot_CheckSearchTimeout.
void CDeviceAddPage::SetSearchControlsEnabled(bool enabled) {
  m_btnsearch->setBtnEnabled(enabled);
  widget_radio->setEnabled(enabled);
  m_ckAll->setEnabled(enabled);
}

void CDeviceAddPage::slot_Onsearch() {
  m_expectedJobs = 0;
  m_finishedJobs = 0;
  SetSearchControlsEnabled(false);
  // The old results go before the search is posted: a fast job may store
  // its results before this slot would have cleared them.
  CDataManager::instance()->clearSearchResults();
  ClearSearchTable();
  // AddSearchRows copies this box's state to new rows, so it is cleared for the results to arrive
  // unticked.
  m_ckAll->setChecked(false);
  // Counted as one job until the announcement says how many there are, so
  // that the time-out also covers an announcement that never comes.
  m_expectedJobs = 1;
  // Steady time, so a change of the wall clock does not move the deadline. Started at 5000 ms, the
  // search is given up at the first check from 35000 ms on.
  m_searchDeadline = (m_clock ? m_clock : CClock::system())->steadyMs() + kSearchTimeoutMs;
  m_searchTimer->start();
  ModuleMessage body;
  ClearModuleMessage(&body);
  body.code = 278;
  body.kind = MESSAGE_NOTICE;
  SetModuleMessageInt(&body, kSearchZeroOffset, 0);
  SetModuleMessageInt(&body, kSearchCodeOffset, m_searchFac);
  if (m_relays.post) m_relays.post(&body);
}

void CDeviceAddPage::slot_CheckSearchTimeout() {
  if (!searching()) {
    m_searchTimer->stop();
    return;
  }
  // Returns with the timer still running, so the check depends on the timer repeating.
  if ((m_clock ? m_clock : CClock::system())->steadyMs() < m_searchDeadline) return;
  m_searchTimer->stop();
  // Equal counts make searching() false, so results that still arrive add rows without being
  // counted.
  m_finishedJobs = m_expectedJobs;
  SetSearchControlsEnabled(true);
  qCInfo(lcDevicePage) << "search given up:" << m_searchtableWidget->rowCount() << "rows";
}

// With c == -1 the notice announces b jobs; otherwise one job of code c has ended, and a >= 0
// means its results are to be shown. For b = 3 the counts go to 0 of 3, the first two endings
// return early, and the third runs the closing steps below.
void CDeviceAddPage::slot_searchResult(int a, int b, int c) {
  if (c == -1) {
    if (b > 0) {
      m_expectedJobs = b;
      m_finishedJobs = 0;
      return;
    }
    // An announcement of no jobs ends the search at once.
    m_finishedJobs = m_expectedJobs;
  } else {
    if (a >= 0) ShowSearchResults(c);
    // A late job of a search given up: its rows are shown, nothing more.
    if (!searching()) return;
    ++m_finishedJobs;
    if (m_finishedJobs != m_expectedJobs) return;
  }
  m_searchTimer->stop();
  SetSearchControlsEnabled(true);
  int managed = 0;
  for (int r = 0; r < m_searchtableWidget->rowCount(); ++r) {
    // Cleared item flags are the mark of a managed row, set by AddSearchRows and MarkRowAdded.
    const QTableWidgetItem *cell = m_searchtableWidget->item(r, 0);
    if (cell && cell->flags() == Qt::NoItemFlags) ++managed;
  }
  qCInfo(lcDevicePage).nospace() << "search ended: " << m_searchtableWidget->rowCount() << " rows, "
                                 << managed << " managed";
}

void CDeviceAddPage::ClearSearchTable() {
  if (m_searchtableWidget->rowCount() == 0) return;
  m_searchtableWidget->clearContents();
  m_searchtableWidget->setRowCount(0);
}

// Code -1 rebuilds the table from all stored results, while 0 to 15 appends to the rows already
// there. Other codes are ignored.
void CDeviceAddPage::ShowSearchResults(int code) {
  if (code == -1) {
    ClearSearchTable();
    for (int fac = 0; fac <= kLastCode; ++fac) AddSearchRows(fac);
  } else if (code >= 0 && code <= kAllAdapters) {
    AddSearchRows(code);
  }
}

void CDeviceAddPage::AddSearchRows(int code) {
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO selected;
  const bool hasGroup = dm->getGroup(m_selectedGroup, selected) == 0;
  const QString defaultGroup =
      hasGroup ? FieldText(selected.OrgName, sizeof selected.OrgName) : QString();
  const Qt::CheckState tick = m_ckAll->isChecked() ? Qt::Checked : Qt::Unchecked;
  int row = m_searchtableWidget->rowCount();
  SearchDeviceInfo found;
  for (int rc = dm->firstSearchResult(found, code); rc == 0;
       rc = dm->nextSearchResult(found, code)) {
    const QString mac = FieldText(found.serial, sizeof found.serial);
    bool duplicate = false;
    // The scan also sees rows inserted earlier in this call. A result with an empty serial skips
    // it and is added each time, as there is nothing to compare.
    for (int r = 0; r < m_searchtableWidget->rowCount() && !mac.isEmpty(); ++r) {
      QTableWidgetItem *cell = m_searchtableWidget->item(r, kMacColumn);
      if (cell && cell->text() == mac) duplicate = true;
    }
    if (duplicate) continue;
    m_searchtableWidget->insertRow(row);
    const QString address = FieldText(found.address, sizeof found.address);
    QString groupText = defaultGroup;
    // The selected group is the fallback; it also stays for a managed device whose own group is 0
    // or cannot be found.
    qlonglong groupId = m_selectedGroup;
    bool catalogued = false;
    // Managed by any identity the client holds, not only by address.
    const int managedId = dm->findManagedDevice(address, found.port, mac);
    if (DEVICE_INFO *device = managedId != 0 ? dm->getDevice(managedId) : nullptr) {
      catalogued = true;
      GROUP_INFO group;
      if (device->OrgID != 0 && dm->getGroup(device->OrgID, group) == 0) {
        groupText = FieldText(group.OrgName, sizeof group.OrgName);
        groupId = group.ID;
      }
      // The record from getDevice is handed back here, after its last use.
      ReleaseDevice(device);
    }
    // The order here is the column order. The column constants in this and the other
    // cdeviceaddpage files index into it, so they must change together.
    const QString texts[7] = {
        RowNameText(FieldText(found.displayText, sizeof found.displayText), address),
        ModelText(found.sdkId),
        DeviceTypeText(found.deviceKind),
        address,
        QString::number(found.port),
        mac,
        groupText};
    for (int c = 0; c < 7; ++c) {
      auto *item = new QTableWidgetItem(texts[c]);
      if (c == 0) item->setCheckState(catalogued ? Qt::Unchecked : tick);
      if (c == kGroupColumn) item->setData(kKeyRole, groupId);
      if (catalogued) {
        item->setForeground(QColor(255, 0, 0));
        // Without flags the row can be neither ticked nor selected, and select all passes over it.
        item->setFlags(Qt::NoItemFlags);
      }
      m_searchtableWidget->setItem(row, c, item);
    }
    ++row;
  }
}

void CDeviceAddPage::slot_SelectAll(bool checked) {
  if (!checked) {
    for (int r = 0; r < m_searchtableWidget->rowCount(); ++r) {
      QTableWidgetItem *cell = m_searchtableWidget->item(r, 0);
      // Managed rows are skipped; their tick was cleared when they were marked.
      if (cell && cell->flags() != Qt::NoItemFlags) cell->setCheckState(Qt::Unchecked);
    }
    return;
  }
  // Only the shown choices count: a hidden button stays outside the group
  // and may keep a check that the operator cannot see or clear.
  const int code = ChosenCode();
  if (code >= 0) SelectSearchRowsOfKind(code);
}

// The code comes from the button checked now, not from m_searchFac, which holds the choice for the
// next search.
int CDeviceAddPage::ChosenCode() const {
  QAbstractButton *chosen = m_facGroup->checkedButton();
  if (!chosen) return -1;
  if (chosen == radio_All) return kAllAdapters;
  for (const auto &entry : qAsConst(m_radios))
    if (entry.first == chosen) return entry.second;
  return -1;
}

void CDeviceAddPage::CheckFirstChoice() {
  // Code 0 when its adapter is loaded; otherwise the leftmost shown choice,
  // so that what is checked is what the next search asks for.
  const QList<QAbstractButton *> shown = m_facGroup->buttons();
  // m_radios follows the grid order and starts with code 0, so the first grouped entry is the
  // right one. With only codes 6 and 4 loaded, 4 wins, as its column is 2 and that of 6 is 3.
  for (const auto &entry : qAsConst(m_radios)) {
    if (!shown.contains(entry.first)) continue;
    entry.first->setChecked(true);
    // Set directly, because setChecked() does not make the button group emit buttonClicked.
    m_searchFac = entry.second;
    return;
  }
  // Reached only when no manufacturer button is shown.
  radio_All->setChecked(true);
  m_searchFac = kAllAdapters;
}

void CDeviceAddPage::SelectSearchRowsOfKind(int code) {
  // slot_OnaddSelected reads this: with kAllAdapters and the box still checked, it adds several
  // rows without asking for group and login.
  m_selectAllFac = code;
  CDataManager *dm = CDataManager::instance();
  for (int r = 0; r < m_searchtableWidget->rowCount(); ++r) {
    QTableWidgetItem *cell = m_searchtableWidget->item(r, 0);
    if (!cell || cell->flags() == Qt::NoItemFlags) continue;
    if (code == kAllAdapters) {
      cell->setCheckState(Qt::Checked);
      continue;
    }
    QTableWidgetItem *address = m_searchtableWidget->item(r, kAddressColumn);
    if (!address) continue;
    DEVICE_INFO device;
    CopyText(device.Adress, sizeof device.Adress, address->text());
    // A row without a stored result keeps the tick it had.
    if (dm->searchResultToDevice(device) != 0) continue;
    // Rows of other kinds lose their tick, even one set by hand: with code 4, a row of code 3 ends
    // up unticked.
    cell->setCheckState(device.DevFac == code ? Qt::Checked : Qt::Unchecked);
  }
}

// When the lookup fails, the button keeps its state from the row before; OpenNetworkDialog checks
// the code again itself.
void CDeviceAddPage::slot_OnSearchItemSel(int row, int) {
  QTableWidgetItem *address = m_searchtableWidget->item(row, kAddressColumn);
  if (!address) return;
  DEVICE_INFO device;
  CopyText(device.Adress, sizeof device.Adress, address->text());
  if (CDataManager::instance()->searchResultToDevice(device) != 0) return;
  m_btnchgDevNet->setBtnEnabled(device.DevFac == 0 || device.DevFac == 10);
}
