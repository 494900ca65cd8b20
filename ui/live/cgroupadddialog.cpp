/*
 * Two dialogs that ask for a group name, one with a plain text field and one with an editable list
 * of the existing video groups. Each constructor makes its field and hands it to a shared form
 * builder, which adds the label and the buttons, then connects OK, Cancel and Return. OK stores
 * the text and offers it to the name taker, if one is set, while the dialog is still open. The
 * dialog closes as accepted only when the taker returns true; otherwise the text stays for another
 * try. Without a taker, any text is accepted, even an empty one.
 */
#include "cgroupadddialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "devicetexts.h"

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
// Room for a group name an operator can read while typing it.
constexpr int kNameFieldWidth = 170;

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

CPictureButton *DialogButton(QWidget *parent, const char *name, const char *textKey) {
  auto *button = new CPictureButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFixedSize(kButtonWidth, kButtonHeight);
  button->setText(Tr(textKey));
  CAppContext::instance()->setButtonSkin(button, QStringLiteral("UIInside_Operate_Chk"),
                                         QStringLiteral("PicSetting.Conf"));
  return button;
}

// The content widget both dialogs place in the title dialog's content area:
// a grid with the label and the field, the buttons below.
QWidget *DialogForm(QLayout *contentLayout, const char *name, int width, int height, QLabel **label,
                    QWidget *field, int buttonSpacing, CPictureButton **ok,
                    CPictureButton **cancel) {
  auto *form = new QWidget;
  form->setObjectName(QLatin1String(name));
  // The selector names this one widget, so the transparent background does not spread to the
  // label, field and buttons inside it.
  form->setStyleSheet(QStringLiteral("#%1{background:rgba(0,0,0,0)}").arg(QLatin1String(name)));
  form->resize(width, height);
  auto *layout = new QVBoxLayout(form);
  layout->setSpacing(6);
  layout->setContentsMargins(11, 11, 11, 11);
  auto *grid = new QGridLayout;
  grid->setSpacing(6);
  *label = new QLabel(Tr("Dev.Group Name"), form);
  (*label)->setObjectName(QStringLiteral("m_lbGroupName"));
  // The constructors create the field without a parent; from here the form owns it and deletes it.
  field->setParent(form);
  field->setMinimumWidth(kNameFieldWidth);
  grid->addWidget(*label, 0, 0);
  grid->addWidget(field, 0, 1);
  layout->addLayout(grid);
  auto *row = new QHBoxLayout;
  row->setSpacing(buttonSpacing);
  *ok = DialogButton(form, "m_btnOK", "OK");
  *cancel = DialogButton(form, "m_btnCancel", "Cancel");
  // Equal stretches before and after the buttons keep them centred in the row.
  row->addStretch();
  row->addWidget(*ok);
  row->addWidget(*cancel);
  row->addStretch();
  layout->addLayout(row);
  contentLayout->addWidget(form);
  // The name is typed at once (not into the title bar's buttons), and
  // Return is OK.
  field->setFocus();
  return form;
}

}  // namespace

CGroupAddDialog::CGroupAddDialog(QWidget *parent) : CTitleDialog(parent) {
  m_edGroupName = new QLineEdit;
  m_edGroupName->setObjectName(QStringLiteral("m_edGroupName"));
  DialogForm(m_contentLayout, "CGroupAddDialog", 331, 202, &m_lbGroupName, m_edGroupName, 0,
             &m_btnOK, &m_btnCancel);
  setTitle(Tr("Dev.Group Name"));
  connect(m_btnOK, &QToolButton::clicked, this, &CGroupAddDialog::slot_btnOk);
  connect(m_btnCancel, &QToolButton::clicked, this, &CGroupAddDialog::slot_btnCancel);
  connect(m_edGroupName, &QLineEdit::returnPressed, this, &CGroupAddDialog::slot_btnOk);
}

// The name works both ways: its text on entry is offered already selected, so typing replaces it,
// and it is overwritten only on acceptance. After Cancel it is unchanged. The pointer must not be
// null.
bool CGroupAddDialog::AskName(QWidget *parent, QString *name, const GroupNameTaker &take) {
  CGroupAddDialog dialog(parent);
  dialog.setNameTaker(take);
  dialog.m_edGroupName->setText(*name);
  dialog.m_edGroupName->selectAll();
  if (dialog.exec() != QDialog::Accepted) return false;
  *name = dialog.name();
  return true;
}

void CGroupAddDialog::slot_btnOk() {
  m_name = m_edGroupName->text();
  // A refused name stays for the operator to mend.
  if (m_take && !m_take(m_name)) {
    m_edGroupName->setFocus();
    return;
  }
  accept();
}

void CGroupAddDialog::slot_btnCancel() { reject(); }

CVideoGroupAddDialog::CVideoGroupAddDialog(QWidget *parent) : CTitleDialog(parent) {
  m_cmb = new QComboBox;
  m_cmb->setObjectName(QStringLiteral("m_cmb"));
  // Lets the operator type a new name as well as pick a listed one.
  m_cmb->setEditable(true);
  DialogForm(m_contentLayout, "CVideoGroupAddDialog", 293, 150, &m_lbGroupName, m_cmb, 6, &m_btnOK,
             &m_btnCancel);
  setTitle(Tr("Dev.Group Name"));
  CDataManager *dm = CDataManager::instance();
  GROUP_INFO group;
  // The walk goes on while the calls return 0, and each step continues from the group read last.
  // The first item added becomes the current one, so pressing OK at once offers that group's name.
  for (int rc = dm->firstGroup(group); rc == 0; rc = dm->nextGroup(group))
    if (group.OrgType == kVideoGroup) m_cmb->addItem(GroupText(group));
  connect(m_btnOK, &QToolButton::clicked, this, &CVideoGroupAddDialog::slot_btnOk);
  connect(m_btnCancel, &QToolButton::clicked, this, &CVideoGroupAddDialog::slot_btnCancel);
  // A combo box has a line edit only when it is editable, so this must come after
  // setEditable(true).
  connect(m_cmb->lineEdit(), &QLineEdit::returnPressed, this, &CVideoGroupAddDialog::slot_btnOk);
}

void CVideoGroupAddDialog::slot_btnOk() {
  // This is the text in the edit field, whether typed or picked, so the taker has to find out
  // whether it names an existing group.
  m_name = m_cmb->currentText();
  if (m_take && !m_take(m_name)) {
    m_cmb->setFocus();
    return;
  }
  // Acceptance means that the taker returned true, not that a group was chosen. The taker in
  // SaveAsVideoGroup also returns true after a failure that a different name would not mend, and
  // therefore checks its own flag afterwards.
  accept();
}

void CVideoGroupAddDialog::slot_btnCancel() { reject(); }
