// Adding the ticked rows of the search table to the catalogue: one row
// through the device dialog, several after a select-all of every
// manufacturer straight into the pressed group, otherwise after one group
// and login question for all.
#include <QCheckBox>
#include <QTableWidget>
#include <ctime>

#include "cchangedevicenetwidget.h"
#include "cdatamanager.h"
#include "cdeviceaddpage.h"
#include "deviceinfopage.h"
#include "devicelog.h"
#include "devicepagerules.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "textconvert.h"

namespace {

constexpr int kAddressColumn = 3;
constexpr int kColumns = 7;

// The record of a stored search result with this address, in `group`;
// false when the data manager holds none.
bool RecordOf(const QString &address, int group, DEVICE_INFO *device) {
  device->clear();
  device->OrgID = group;
  CopyText(device->Adress, sizeof device->Adress, address);
  if (CDataManager::instance()->searchResultToDevice(*device) != 0) return false;
  if (device->DevName[0] == 0) CopyText(device->DevName, sizeof device->DevName, address);
  return true;
}

}  // namespace

void CDeviceAddPage::MarkRowAdded(int row) {
  for (int c = 0; c < kColumns; ++c) {
    QTableWidgetItem *cell = m_searchtableWidget->item(row, c);
    if (!cell) continue;
    cell->setForeground(QColor(255, 0, 0));
    cell->setSelected(false);
    if (c == 0) cell->setCheckState(Qt::Unchecked);
    cell->setFlags(Qt::NoItemFlags);
  }
}

void CDeviceAddPage::slot_OnaddSelected() {
  QStringList addresses;
  QList<int> rows;
  for (int r = 0; r < m_searchtableWidget->rowCount() && rows.size() < kMaxTickedRows; ++r) {
    QTableWidgetItem *address = m_searchtableWidget->item(r, kAddressColumn);
    QTableWidgetItem *tick = m_searchtableWidget->item(r, 0);
    if (!address || !tick || tick->checkState() != Qt::Checked) continue;
    addresses << address->text();
    rows << r;
  }
  if (rows.isEmpty()) return;
  int added = 0;
  QList<RefusedDevice> refused;
  QString notStored;  // the message of devices data.xml could not take
  DEVICE_INFO device;
  // A device managed already is not added again (the catalogue knows only
  // some of its identities); its row is marked as managed.
  auto refuseManaged = [&](int i) {
    RefusedDevice r;
    QString groupName;
    QTableWidgetItem *name = m_searchtableWidget->item(rows[i], 0);
    if (FindManagedDevice(device, &r, &groupName) == 0) return false;
    r.name = name ? name->text() : addresses[i];
    refused << r;
    // The row reads as one marked when the table was filled: in red, with
    // the managed device's group.
    if (QTableWidgetItem *group = m_searchtableWidget->item(rows[i], kColumns - 1))
      group->setText(groupName);
    MarkRowAdded(rows[i]);
    qCInfo(lcDevicePage) << "found device" << addresses[i] << "managed already:" << r.reasonKey;
    return true;
  };

  if (rows.size() == 1) {
    if (!RecordOf(addresses.first(), RootGroup(), &device)) return;
    if (refuseManaged(0)) {
      if (m_relays.showTip) m_relays.showTip(AddedDevicesNotice(0, refused));
      return;
    }
    DeviceInfoPage dialog;
    dialog.setRelays(m_relays);
    dialog.SetDeviceInfo(RootGroup(), &device, true);
    // The dialog has stored and logged the add itself, or told why not.
    if (dialog.exec() != QDialog::Accepted) return;
    ++added;
    MarkRowAdded(rows.first());
  } else {
    int groupId = m_selectedGroup != 0 ? m_selectedGroup : RootGroup();
    QString user, password;
    const bool ask = !(m_selectAllFac == kAllAdapters && m_ckAll->isChecked());
    if (ask) {
      int first = 0;
      while (first < addresses.size() && !RecordOf(addresses[first], groupId, &device)) ++first;
      if (first == addresses.size()) return;
      CChangeDeviceNetWidget dialog;
      dialog.setDeviceRecord(device);
      dialog.setGroupMode(RootGroup());
      if (dialog.exec() != QDialog::Accepted) return;
      user = QString::fromUtf8(dialog.m_loginUser);
      password = QString::fromUtf8(dialog.m_loginPassword);
      groupId = dialog.m_groupId;
    }
    QList<DEVICE_INFO> devices;
    QList<int> offered;  // the index of each device offered
    for (int i = 0; i < addresses.size(); ++i) {
      if (!RecordOf(addresses[i], groupId, &device)) continue;
      if (refuseManaged(i)) continue;
      if (ask) {
        CopyText(device.UserName, sizeof device.UserName, user);
        CopyText(device.PassWord, sizeof device.PassWord, password);
      }
      devices << device;
      offered << i;
    }
    // All are stored in one write; the file's failure is named in the
    // add's own notice.
    CSaveFailureCollector failures;
    const QList<int> results = m_relays.AddDevices(devices);
    for (int k = 0; k < offered.size(); ++k) {
      const int i = offered[k];
      const int result = results.value(k, kDeviceAddRefused);
      if (result == kDeviceAddNotStored) continue;
      if (result != kDeviceAdded) {
        QTableWidgetItem *name = m_searchtableWidget->item(rows[i], 0);
        refused << RefusedDevice{name ? name->text() : addresses[i], addresses[i],
                                 ManagedReasonKey(CDataManager::kNotManaged), QString()};
        continue;
      }
      ++added;
      PostDeviceLog(DevText("Tip.Add device,Ip:") + addresses[i]);
      MarkRowAdded(rows[i]);
    }
    if (results.contains(kDeviceAddNotStored))
      notStored = SaveFailedMessage(
          DevText("Tip.The devices could not be stored in the device list; they have not been "
                  "added."),
          failures.take());
  }
  qCInfo(lcDevicePage) << "found devices added:" << added << "of" << rows.size()
                       << "refused:" << refused.size() << "stored:" << notStored.isEmpty();
  if (added > 0) FillDeviceTable();
  const QString notice = AddedDevicesNotice(added, refused, notStored);
  if (!notice.isEmpty() && m_relays.showTip) m_relays.showTip(notice);
}
