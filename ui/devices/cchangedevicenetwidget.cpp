/*
 * Fills one modal form from a search result or a stored device record, and on OK copies the fields
 * back into the public fixed-size buffers. A set call belongs between construction and exec:
 * either record setter loads buffers and fields together, while setGroupMode turns the same
 * widgets into the group question. m_groupMode then decides whether OK runs the network check and
 * whether an empty gateway is replaced. A refused check leaves the dialog open and the buffers
 * untouched.
 */
#include "cchangedevicenetwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cpicturebutton.h"
#include "devicepagerules.h"
#include "kvarrecords.h"
#include "runtimetables.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

// Byte offsets into the vendor block of a search entry, from which setSearchRecord has the mask
// and the gateway turned into text. They lie four bytes apart, the size of one IPv4 address.
constexpr int kNetMaskOffset = 68;
constexpr int kNetGatewayOffset = 72;

// Constructing the layout on the box installs it there, so the box owns the returned grid and
// callers only add widgets to it.
QGridLayout *NewGrid(QGroupBox *box) {
  auto *grid = new QGridLayout(box);
  grid->setHorizontalSpacing(60);
  grid->setVerticalSpacing(15);
  grid->setContentsMargins(30, 12, 30, 12);
  return grid;
}

// Hands the widget back under its own type, so creating, naming and storing it fit in one
// expression.
template <typename T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

}  // namespace

CChangeDeviceNetWidget::CChangeDeviceNetWidget(QWidget *parent) : CTitleDialog(parent) {
  // The three public records have no initialisers in the class. Zeroing them makes their texts
  // read as empty until a set call or OK fills them.
  std::memset(&m_netCfg, 0, sizeof m_netCfg);
  std::memset(m_loginUser, 0, sizeof m_loginUser);
  std::memset(m_loginPassword, 0, sizeof m_loginPassword);
  auto *form = Named(new QWidget(this), "CChangeDeviceNetWidget");
  form->setFixedWidth(400);
  auto *layout = new QVBoxLayout(form);

  groupBox_3 = Named(new QGroupBox(form), "groupBox_3");
  QGridLayout *g3 = NewGrid(groupBox_3);
  m_lbMAC = Named(new QLabel(groupBox_3), "m_lbMAC");
  m_lbMACinfo = Named(new QLabel(groupBox_3), "m_lbMACinfo");
  m_lbFAC = Named(new QLabel(groupBox_3), "m_lbFAC");
  m_lbFACinfo = Named(new QLabel(QStringLiteral("FACinfo"), groupBox_3), "m_lbFACinfo");
  g3->addWidget(m_lbMAC, 0, 0);
  g3->addWidget(m_lbMACinfo, 0, 1);
  g3->addWidget(m_lbFAC, 1, 0);
  g3->addWidget(m_lbFACinfo, 1, 1);

  groupBox = Named(new QGroupBox(form), "groupBox");
  QGridLayout *g1 = NewGrid(groupBox);
  m_lbUserName = Named(new QLabel(groupBox), "m_lbUserName");
  m_edUserName = Named(new QLineEdit(groupBox), "m_edUserName");
  m_edUserName->setMaxLength(64);
  m_lbPassword = Named(new QLabel(groupBox), "m_lbPassword");
  m_edPassWord = Named(new QLineEdit(groupBox), "m_edPassWord");
  m_edPassWord->setMaxLength(64);
  m_edPassWord->setEchoMode(QLineEdit::Password);
  // Password echo hides the characters; without the context menu the field also offers no
  // right-click editing actions, while typing works as usual.
  m_edPassWord->setContextMenuPolicy(Qt::NoContextMenu);
  g1->addWidget(m_lbUserName, 0, 0);
  g1->addWidget(m_edUserName, 0, 1);
  g1->addWidget(m_lbPassword, 2, 0);
  g1->addWidget(m_edPassWord, 2, 1);

  groupBox_2 = Named(new QGroupBox(form), "groupBox_2");
  QGridLayout *g2 = NewGrid(groupBox_2);
  m_lbIpAddr = Named(new QLabel(groupBox_2), "m_lbIpAddr");
  m_edIp = Named(new QLineEdit(groupBox_2), "m_edIp");
  m_lbSubMask = Named(new QLabel(groupBox_2), "m_lbSubMask");
  m_edSubMask = Named(new QLineEdit(groupBox_2), "m_edSubMask");
  m_lbGateWay = Named(new QLabel(groupBox_2), "m_lbGateWay");
  m_edGateWay = Named(new QLineEdit(groupBox_2), "m_edGateWay");
  for (QLineEdit *e : {m_edIp, m_edSubMask, m_edGateWay}) e->setMaxLength(20);
  m_lbGroup = Named(new QLabel(groupBox_2), "m_lbGroup");
  comboBox_group = Named(new QComboBox(groupBox_2), "comboBox_group");
  m_lbTcpPort = Named(new QLabel(groupBox_2), "m_lbTcpPort");
  m_edTCP = Named(new QLineEdit(groupBox_2), "m_edTCP");
  g2->addWidget(m_lbIpAddr, 0, 0);
  g2->addWidget(m_edIp, 0, 1);
  g2->addWidget(m_lbSubMask, 1, 0);
  g2->addWidget(m_edSubMask, 1, 1);
  g2->addWidget(m_lbGateWay, 2, 0);
  g2->addWidget(m_edGateWay, 2, 1);
  g2->addWidget(m_lbGroup, 3, 0);
  g2->addWidget(comboBox_group, 3, 1);
  g2->addWidget(m_lbTcpPort, 4, 0);
  g2->addWidget(m_edTCP, 4, 1);

  auto *buttons = Named(new QWidget(form), "widget_2");
  buttons->setFixedHeight(30);
  auto *row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  m_btnOk = Named(new CPictureButton(buttons), "m_btnOk");
  m_btnCancel = Named(new CPictureButton(buttons), "m_btnCancel");
  CAppContext *context = CAppContext::instance();
  for (CPictureButton *b : {m_btnOk, m_btnCancel}) {
    b->setMinimumSize(76, 20);
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));
    row->addWidget(b);
  }
  layout->addWidget(groupBox_3);
  layout->addWidget(groupBox);
  layout->addWidget(groupBox_2);
  layout->addWidget(buttons);
  m_contentLayout->addWidget(form);

  // Runs only after every widget exists, because it dereferences all the boxes, labels and buttons
  // it words.
  initLanguage();
  // The new flags are added to those the base dialog has set. Changing window flags hides a
  // visible widget, so this is done before the first show.
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint);
  // The group row is built for setGroupMode but hidden until then. Outside that mode the user name
  // is shown for information and only the password can be edited.
  m_lbGroup->hide();
  comboBox_group->hide();
  m_edUserName->setEnabled(false);
  connect(m_btnOk, &QToolButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnOk);
  connect(m_btnCancel, &QToolButton::clicked, this, &CChangeDeviceNetWidget::slot_onbtnCancel);
}

// Sets the wording for a single device. setGroupMode replaces the dialog title and the title of
// groupBox_2 afterwards and words m_lbGroup itself, so calling this after it would bring the
// single-device titles back.
void CChangeDeviceNetWidget::initLanguage() {
  setTitle(DevText("Dev.change Net information of device"));
  groupBox_3->setTitle(DevText("Dev.Device info"));
  groupBox->setTitle(DevText("Dev.Login Info"));
  groupBox_2->setTitle(DevText("Dev.Net Info"));
  m_lbMAC->setText(DevText("Dev.Device MAC:"));
  m_lbFAC->setText(DevText("Dev.Model:"));
  m_lbUserName->setText(DevText("Dev.User name:"));
  m_lbPassword->setText(DevText("Dev.PassWord:"));
  m_lbIpAddr->setText(DevText("Dev.IP:"));
  m_lbSubMask->setText(DevText("Dev.SubMask:"));
  m_lbGateWay->setText(DevText("Dev.GateWay:"));
  m_lbTcpPort->setText(DevText("Dev.Device port:"));
  m_btnOk->setText(DevText("OK"));
  m_btnCancel->setText(DevText("Cancel"));
}

// A model number for which the data manager knows no type leaves the label as it was, which in a
// new dialog is the text "FACinfo".
void CChangeDeviceNetWidget::showModel(int fac) {
  DEVICE_TYPE_INFO type{};
  if (CDataManager::instance()->getDeviceType(fac, type) == 0) m_lbFACinfo->setText(ModelText(fac));
}

// Copies what it needs, so the entry need not outlive the call. Address, port and login go to the
// buffers as well as the fields.
void CChangeDeviceNetWidget::setSearchRecord(const SearchDeviceInfo &entry) {
  CopyText(m_netCfg.address, sizeof m_netCfg.address,
           FieldText(entry.address, sizeof entry.address));
  m_netCfg.port = entry.port;
  CopyText(m_loginUser, sizeof m_loginUser, FieldText(entry.user, sizeof entry.user));
  CopyText(m_loginPassword, sizeof m_loginPassword,
           FieldText(entry.password, sizeof entry.password));
  // The login fields are filled from the copies rather than from the entry, so they show exactly
  // what the buffers hold.
  m_edUserName->setText(QString::fromUtf8(m_loginUser));
  m_edPassWord->setText(QString::fromUtf8(m_loginPassword));
  m_lbMACinfo->setText(FieldText(entry.serial, sizeof entry.serial));
  showModel(entry.sdkId);
  m_edIp->setText(FieldText(entry.address, sizeof entry.address));
  m_edTCP->setText(QString::number(entry.port));
  // Mask and gateway go to the edit fields only; m_netCfg receives them when OK is pressed.
  m_edSubMask->setText(DottedQuad(entry.vendor + kNetMaskOffset));
  m_edGateWay->setText(DottedQuad(entry.vendor + kNetGatewayOffset));
}

// Works like setSearchRecord, except that mask and gateway are not filled in: those two fields
// keep their content, empty in a new dialog, for the user to enter.
void CChangeDeviceNetWidget::setDeviceRecord(const DEVICE_INFO &device) {
  CopyText(m_netCfg.address, sizeof m_netCfg.address,
           FieldText(device.Adress, sizeof device.Adress));
  m_netCfg.port = device.Port;
  CopyText(m_loginUser, sizeof m_loginUser, FieldText(device.UserName, sizeof device.UserName));
  CopyText(m_loginPassword, sizeof m_loginPassword,
           FieldText(device.PassWord, sizeof device.PassWord));
  m_edIp->setText(QString::fromUtf8(m_netCfg.address));
  m_edTCP->setText(QString::number(device.Port));
  m_edUserName->setText(QString::fromUtf8(m_loginUser));
  m_edPassWord->setText(QString::fromUtf8(m_loginPassword));
  m_lbMACinfo->setText(FieldText(device.MAC, sizeof device.MAC));
  showModel(device.DevFac);
}

// Switches the dialog over for good, as nothing sets m_groupMode back. The login box stays
// visible, and its user name becomes editable because it now has to be entered.
void CChangeDeviceNetWidget::setGroupMode(int topGroupId) {
  m_groupMode = true;
  groupBox_2->setTitle(DevText("Dev.Device Group"));
  m_lbGroup->setText(DevText("Dev.Group Name:"));
  // The casts give the mixed label, edit and box pointers the one type that a braced list in a
  // range-for needs.
  for (QWidget *w : {static_cast<QWidget *>(m_lbIpAddr), static_cast<QWidget *>(m_edIp),
                     static_cast<QWidget *>(m_lbSubMask), static_cast<QWidget *>(m_edSubMask),
                     static_cast<QWidget *>(m_lbGateWay), static_cast<QWidget *>(m_edGateWay),
                     static_cast<QWidget *>(m_lbTcpPort), static_cast<QWidget *>(m_edTCP),
                     static_cast<QWidget *>(groupBox_3)})
    w->hide();
  m_lbGroup->show();
  comboBox_group->show();
  m_edUserName->setEnabled(true);
  fillGroupCombo(topGroupId, comboBox_group, true);
  setTitle(DevText("Dev.add new device"));
  // Shrinks the dialog to the rows still visible, so it has to follow the hiding and showing
  // above.
  adjustSize();
}

// Adds the group and then its descendants depth first, so a parent stands before its children. If
// group 1 has children 2 and 3, and 2 has child 4, the order is 1, 2, 4, 3. An unknown group adds
// nothing, nor does anything below it.
void CChangeDeviceNetWidget::fillGroupCombo(int groupId, QComboBox *combo, bool clear) {
  if (clear) combo->clear();
  GROUP_INFO group;
  if (CDataManager::instance()->getGroup(groupId, group) != 0) return;
  combo->addItem(FieldText(group.OrgName, sizeof group.OrgName), qlonglong(group.ID));
  // A group that lists itself as a child is skipped, or the recursion would not end. Passing false
  // keeps the entries added so far.
  for (int child : qAsConst(group.ChildIDs))
    if (child != groupId) fillGroupCombo(child, combo, false);
}

void CChangeDeviceNetWidget::slot_onbtnOk() {
  // In group mode the address fields are hidden, so there is nothing the user could correct and
  // the check is left out.
  if (!m_groupMode) {
    // Nothing reaches a device before its new set-up makes sense.
    const QString fault = CheckNetworkSetup(m_edIp->text(), m_edSubMask->text(),
                                            m_edGateWay->text(), m_edTCP->text());
    if (!fault.isEmpty()) {
      TipsDlg tips;
      tips.ShowTips(DevText(fault.toLatin1().constData()), DevText("System.Prompt"), true, 0);
      return;
    }
  }
  // The login texts are copied as typed, since a blank may belong to a password; the network texts
  // below are trimmed.
  CopyText(m_loginUser, sizeof m_loginUser, m_edUserName->text());
  CopyText(m_loginPassword, sizeof m_loginPassword, m_edPassWord->text());
  CopyText(m_netCfg.address, sizeof m_netCfg.address, m_edIp->text().trimmed());
  CopyText(m_netCfg.mask, sizeof m_netCfg.mask, m_edSubMask->text().trimmed());
  // No gateway goes to the device as 0.0.0.0, a text every adapter reads.
  const QString gateway = m_edGateWay->text().trimmed();
  CopyText(m_netCfg.gateway, sizeof m_netCfg.gateway,
           gateway.isEmpty() && !m_groupMode ? QStringLiteral("0.0.0.0") : gateway);
  // An empty combo box, as in single-device mode, has index -1 and gives group 0. Otherwise the
  // low 32 bits of the stored number are the ID: 5 stays 5, and -1 becomes 4294967295 and then -1
  // again.
  m_groupId = comboBox_group->currentIndex() < 0
                  ? 0
                  : int32_t(comboBox_group->currentData().toLongLong() & 0xffffffff);
  bool ok = false;
  const int port = m_edTCP->text().trimmed().toInt(&ok);
  // Text that is no number, such as the empty hidden field in group mode, gives port 0.
  m_netCfg.port = ok ? port : 0;
  // Comes last, because it ends exec and the caller then reads the buffers.
  accept();
}

// Cancelling copies nothing, so the buffers still hold what a set call loaded.
void CChangeDeviceNetWidget::slot_onbtnCancel() { reject(); }
