// Network change of a found device: the dialog from the search table, the
// request to the configuration module and its reply.
#include <QTableWidget>
#include <cstring>

#include "cchangedevicenetwidget.h"
#include "cdatamanager.h"
#include "cdeviceaddpage.h"
#include "devicelog.h"
#include "devicepagerules.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

constexpr int kAddressColumn = 3;
constexpr int kPortColumn = 4;
// Byte positions of the two records inside the reply; OnChangeNetReply copies each one out from
// here.
constexpr int kNetRecordOffset = 56;
constexpr int kLoginInfoOffset = 312;
// Position inside login.head where the table row rides along with the request; it is written and
// read back as a raw int.
constexpr int kRowOffset = 4;

// slot_OnSearchItemSel enables the button for the same two codes, so a change here belongs there
// too.
bool CanChangeNetwork(int fac) { return fac == 0 || fac == 10; }

}  // namespace

void CDeviceAddPage::slot_SearchItemDbClicked(QTableWidgetItem *item) {
  if (item) OpenNetworkDialog(item->row());
}

void CDeviceAddPage::slot_ChangeDevNetInfo() {
  const int row = m_searchtableWidget->currentRow();
  // With no current row, currentRow() is -1 and item() returns null, so this test also covers an
  // empty table.
  if (!m_searchtableWidget->item(row, kAddressColumn) || !m_searchtableWidget->item(row, 0)) {
    TipsDlg tips;
    tips.ShowTips(DevText("Tip.Please select a device!"), DevText("System.Prompt"), true, 0);
    return;
  }
  OpenNetworkDialog(row);
}

// The cell supplies only the address; port, code and the rest come from the stored search result.
// A row whose result is gone, or whose code does not allow the change, opens no dialog.
void CDeviceAddPage::OpenNetworkDialog(int row) {
  QTableWidgetItem *cell = m_searchtableWidget->item(row, kAddressColumn);
  if (!cell) return;
  SearchDeviceInfo entry;
  std::memset(&entry, 0, sizeof entry);
  CopyText(entry.address, sizeof entry.address, cell->text());
  if (CDataManager::instance()->findSearchResultByAddress(entry) != 0) return;
  if (!CanChangeNetwork(entry.sdkId)) return;
  CChangeDeviceNetWidget dialog;
  dialog.setSearchRecord(entry);
  if (dialog.exec() != QDialog::Accepted) return;
  LOGININFO login;
  std::memset(&login, 0, sizeof login);
  CopyText(login.user, sizeof login.user, dialog.m_loginUser);
  CopyText(login.password, sizeof login.password, dialog.m_loginPassword);
  CopyText(login.address, sizeof login.address, entry.address);
  login.port = entry.port;
  // The row is only a hint for the answer. slot_ChangeDevInfoResult must read it at the same
  // offset and check it against the address.
  std::memcpy(login.head + kRowOffset, &row, sizeof row);
  login.fac = entry.sdkId;
  if (m_relays.modifyNetwork) m_relays.modifyNetwork(dialog.m_netCfg, login);
}

// Dispatch thread: copies the records and hands them to the GUI thread.
void CDeviceAddPage::OnChangeNetReply(const ModuleMessage *, const ModuleMessage *reply) {
  if (!reply) return;
  QD_NET_CONFIGURE net;
  LOGININFO login;
  const char *body = reinterpret_cast<const char *>(reply);
  // Copied by value, so the signal carries its own records and no pointer into the reply reaches
  // the GUI thread.
  std::memcpy(&net, body + kNetRecordOffset, sizeof net);
  std::memcpy(&login, body + kLoginInfoOffset, sizeof login);
  emit sig_ChangeDevInfoResult(reply->result, login, net);
}

void CDeviceAddPage::slot_ChangeDevInfoResult(int result, LOGININFO login, QD_NET_CONFIGURE net) {
  qCInfo(lcDevicePage).noquote() << "network change of"
                                 << FieldText(login.address, sizeof login.address) << "to"
                                 << FieldText(net.address, sizeof net.address) << "gateway"
                                 << FieldText(net.gateway, sizeof net.gateway) << "result"
                                 << result;
  // A refused change leaves both the stored result and the table row as they were.
  if (result != 0) {
    TipsDlg tips;
    tips.ShowTips(DevText("Tip.Change device net info error!"), DevText("System.Prompt"), true, 0);
    return;
  }
  const QString oldAddress = FieldText(login.address, sizeof login.address);
  // The store is changed along with the table, because later lookups start from the address shown
  // in the row. It is found by the old address, which login still carries.
  CDataManager::instance()->updateSearchResultNet(login.address, net);
  const QString newAddress = FieldText(net.address, sizeof net.address);
  // The row travels in the request, but a search may have refilled the
  // table since: the row is the one that still shows the old address.
  int row = -1;
  int hinted = 0;
  std::memcpy(&hinted, login.head + kRowOffset, sizeof hinted);
  // A hinted row beyond the end of a shorter table gives null and falls through to the scan. Sent
  // from row 4 and now shown in row 2, the device fails the hint and is found at r = 2.
  QTableWidgetItem *hint = m_searchtableWidget->item(hinted, kAddressColumn);
  if (hint && hint->text() == oldAddress) row = hinted;
  for (int r = 0; r < m_searchtableWidget->rowCount() && row < 0; ++r) {
    QTableWidgetItem *cell = m_searchtableWidget->item(r, kAddressColumn);
    if (cell && cell->text() == oldAddress) row = r;
  }
  if (row >= 0) {
    m_searchtableWidget->item(row, kAddressColumn)->setText(newAddress);
    if (QTableWidgetItem *port = m_searchtableWidget->item(row, kPortColumn))
      port->setText(QString::number(net.port));
    if (QTableWidgetItem *name = m_searchtableWidget->item(row, 0)) name->setText(newAddress);
  }
  if (m_relays.showTip)
    m_relays.showTip(
        DevText("Tip.The Net information of selected device has been changed successfully"));
}
