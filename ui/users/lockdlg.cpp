/*
 * Asks for the logged-in user's password and stays up until it matches. The OK button and Return
 * in the field both lead to onOkClicked, which checks the typed text against the record held by
 * CDataManager. A match sets m_unlocked and accepts the dialog; until then the key and close
 * handlers turn away the other ways out.
 */
#include "lockdlg.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "userprompts.h"

namespace {
// The field takes no more characters than this, so a password has to fit in it to be typed here.
constexpr int kMaxPasswordChars = 32;
}

LockDlg::LockDlg(QWidget *parent) : CTitleDialog(parent) {
  setObjectName(QStringLiteral("LockDlg"));
  resize(430, 148);
  setMinimumSize(425, 148);
  setMaximumSize(525, 148);
  m_widget = new QWidget(this);
  m_widget->setObjectName(QStringLiteral("widget"));
  m_widget->setFixedSize(425, 125);

  auto *layoutWidget = new QWidget(m_widget);
  layoutWidget->setGeometry(30, 20, 371, 31);
  auto *grid = new QGridLayout(layoutWidget);
  grid->setSpacing(6);
  grid->setContentsMargins(0, 0, 0, 0);
  Text_Tips = new QLabel(layoutWidget);
  Text_Tips->setObjectName(QStringLiteral("Text_Tips"));
  Text_Tips->setMinimumSize(100, 20);
  Text_Tips->setMaximumSize(150, 20);
  Edit_Input = new QLineEdit(layoutWidget);
  Edit_Input->setObjectName(QStringLiteral("Edit_Input"));
  Edit_Input->setEchoMode(QLineEdit::Password);
  Edit_Input->setMaxLength(kMaxPasswordChars);
  Edit_Input->setFixedWidth(151);
  grid->addWidget(Text_Tips, 0, 0);
  grid->addWidget(Edit_Input, 0, 1);

  AddDialogButtons(m_widget, QRect(30, 70, 371, 36), &m_OKBtn, &m_CancelBtn);

  Text_Tips->setText(UserText("LockScreen"));
  setTitle(UserText("System.LockScreen"));
  setCloseBtnVisible(false);
  // AddDialogButtons makes both buttons; with this one hidden, the row's leading stretch leaves OK
  // at the right edge.
  m_CancelBtn->hide();

  m_contentLayout->addWidget(m_widget);
  m_widget->setStyleSheet(
      QStringLiteral("QWidget#widget{border:1px;\tborder-top:1px solid rgb(176, 176, 176);%1}")
          .arg(CAppContext::instance()->skinValue(QStringLiteral("/RarizIzid/POP_BKGround"),
                                                  QStringLiteral("OEMStyle.conf"))));

  connect(m_OKBtn, &QToolButton::clicked, this, &LockDlg::onOkClicked);
  connect(Edit_Input, &QLineEdit::returnPressed, this, &LockDlg::onOkClicked);
  connect(m_CancelBtn, &QToolButton::clicked, this, &LockDlg::onCancelClicked);
  Edit_Input->setFocus();
}

void LockDlg::onOkClicked() {
  // The check has already told the operator why it refused, so the prompt just stays open for
  // another try.
  if (!CheckUserPassword(CDataManager::instance()->userInfo(), Edit_Input->text())) return;
  // Set before accept(), so that a close event arriving from then on passes closeEvent.
  m_unlocked = true;
  accept();
}

// Cancel is hidden; the slot is there for the form's connection.
void LockDlg::onCancelClicked() {}

void LockDlg::keyPressEvent(QKeyEvent *event) {
  // QDialog answers Escape with reject(), which would end the prompt while m_unlocked is still
  // false.
  if (event->key() == Qt::Key_Escape) return;
  CTitleDialog::keyPressEvent(event);
}

void LockDlg::closeEvent(QCloseEvent *event) {
  if (!m_unlocked) {
    event->ignore();
    return;
  }
  CTitleDialog::closeEvent(event);
}
