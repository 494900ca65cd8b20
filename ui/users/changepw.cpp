/*
 * Builds the password dialog and carries out the change when OK is clicked. The original password
 * is checked first, then the two new entries are compared, and only then is the new one enciphered
 * and put into the data manager's user record. That record is changed before saving, and put back
 * if the save fails. Each refusal returns early and leaves the dialog open for another try.
 */
#include "changepw.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "cdatamanager.h"
#include "userprompts.h"

namespace {
// The line edits apply this limit while typing, counted in characters rather than UTF-8 bytes.
constexpr int kMaxPasswordChars = 32;
}

ChangePW::ChangePW(QWidget *parent) : CTitleDialog(parent) {
  setObjectName(QStringLiteral("ChangePW"));
  setFixedSize(525, 355);
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_widget->setFixedWidth(525);
  m_widget->setMinimumHeight(335 - 23);
  m_widget->setMaximumHeight(355);

  auto *layoutWidget = new QWidget(m_widget);
  layoutWidget->setGeometry(20, 70, 488, 126);
  auto *grid = new QGridLayout(layoutWidget);
  grid->setSpacing(6);
  grid->setContentsMargins(0, 0, 0, 0);
  struct Row {
    const char *label;
    const char *labelKey;
    const char *field;
    QLineEdit **edit;
  };
  // Each row carries the address of a member pointer, so the loop can store the edit it creates
  // there. onOkClicked relies on all three being set.
  const Row rows[] = {{"lab_originPW", "Chang.originPW:", "m_originPW", &m_originPW},
                      {"lab_newPW", "Chang.Password:", "m_newPW", &m_newPW},
                      {"lab_newPW2", "User.Password Check", "m_newPW2", &m_newPW2}};
  int row = 0;
  for (const Row &r : rows) {
    auto *label = new QLabel(UserText(r.labelKey), layoutWidget);
    label->setObjectName(QLatin1String(r.label));
    label->setMinimumSize(100, 20);
    label->setMaximumSize(150, 20);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *edit = new QLineEdit(layoutWidget);
    edit->setObjectName(QLatin1String(r.field));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordChars);
    edit->setFixedWidth(151);
    // Turns off the line edit's own right-click menu.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    *r.edit = edit;
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1, Qt::AlignLeft);
    ++row;
  }

  AddDialogButtons(m_widget, QRect(10, 260, 441, 36), &m_OKBtn, &m_CancelBtn);
  setTitle(UserText("System.ChangePassWord"));
  m_contentLayout->addWidget(m_widget);
  connect(m_OKBtn, &QToolButton::clicked, this, &ChangePW::onOkClicked);
  connect(m_CancelBtn, &QToolButton::clicked, this, &ChangePW::onCancelClicked);
}

void ChangePW::onOkClicked() {
  CDataManager *dm = CDataManager::instance();
  UserInfo &user = dm->userInfo();
  if (!CheckUserPassword(user, m_originPW->text())) return;
  // The comparison is on the plain texts, before enciphering, and is exact, including letter case.
  if (m_newPW->text() != m_newPW2->text()) {
    ShowUserTip("Tip.Please make sure the input password is right!");
    return;
  }
  QByteArray text;
  if (!EncipherUserPassword(m_newPW->text(), &text)) {
    ShowUserTip("Tip.Please make sure the input password is right!");
    return;
  }
  // The lock screen checks against the record in memory: it takes the new
  // password only when the file took it too.
  const QByteArray previous(user.UserPassword);
  // The old value was copied into its own byte array beforehand, so overwriting the record here
  // does not affect it.
  user.SetUserPassword(text.constData());
  // Any result other than 0 counts as a failed save.
  if (dm->changePassword() != 0) {
    user.SetUserPassword(previous.constData());
    ShowUserTip("Tip.Save the user failed!");
    return;
  }
  accept();
}

void ChangePW::onCancelClicked() { reject(); }
