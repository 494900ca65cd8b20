#include "logindialog.h"

#include "cinitlanguage.h"
#include "tipsdlg.h"
#include "zdynlib.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QVBoxLayout>

namespace {
QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

void showTip(const char *key) {
  TipsDlg tips;
  tips.ShowTips(tr_(key), tr_("System.Prompt"), true, 0);
}
}  // namespace

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowFlags(Qt::FramelessWindowHint);
  resize(428, 308);

  m_lbTitle = new QLabel(tr_("Login.Video Surveillance System"), this);
  m_usrCombo = new QComboBox(this);
  m_usrCombo->setEditable(true);
  m_usrCombo->setContextMenuPolicy(Qt::NoContextMenu);
  // User names are ASCII letters and digits: they become folder names.
  m_usrCombo->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), this));
  m_PswEdit = new QLineEdit(this);
  m_PswEdit->setEchoMode(QLineEdit::Password);
  m_OKBtn = new QPushButton(tr_("Login.OK"), this);
  m_CancelBtn = new QPushButton(tr_("Login.Cancel"), this);
  m_OKBtn->setAutoDefault(true);

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(tr_("Login.Username:"), this), 0, 0);
  grid->addWidget(m_usrCombo, 0, 1);
  grid->addWidget(new QLabel(tr_("Login.Password:"), this), 1, 0);
  grid->addWidget(m_PswEdit, 1, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_OKBtn);
  buttons->addWidget(m_CancelBtn);
  buttons->addStretch(1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_lbTitle);
  layout->addStretch(1);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  QDir dir(zplatform::executableDir());
  if (!dir.cd(QStringLiteral("../User"))) {
    // Nothing to log in to: only Cancel is left.
    m_OKBtn->setEnabled(false);
    if (dir.mkpath(QStringLiteral("../User")))
      dir.cd(QStringLiteral("../User"));
  }
  m_userDir = dir.absolutePath();

  QSettings settings(settingsPath(), QSettings::IniFormat);
  setWindowTitle(settings.value(QStringLiteral("Basic/Title")).toString());
  m_usrCombo->addItem(settings.value(QStringLiteral("Login/User")).toString());
  m_autoLogin = settings.value(QStringLiteral("Login/AutoLogin"), false).toBool();

  connect(m_OKBtn, &QPushButton::clicked, this, &LoginDialog::onOkClicked);
  connect(m_CancelBtn, &QPushButton::clicked, this, &LoginDialog::onCancelClicked);
  m_OKBtn->setFocus();
}

QString LoginDialog::settingsPath() const { return m_userDir + QStringLiteral("/Config.ini"); }

int LoginDialog::Exec() {
  if (m_autoLogin && check())
    return 1;
  return exec() == QDialog::Accepted ? 1 : 0;
}

bool LoginDialog::check() {
  QDir users(zplatform::executableDir());
  if (!users.cd(QStringLiteral("../User"))) {
    showTip("Tip.Can't find the user!");
    return false;
  }
  const QString name = m_usrCombo->currentText();
  // The user's stores and the password comparison arrive with the user
  // store; until then a user is known by its folder holding userinfo.xml.
  if (!QFileInfo::exists(users.absoluteFilePath(name + QStringLiteral("/userinfo.xml")))) {
    showTip("Tip.Can't find the user!");
    return false;
  }
  QSettings settings(settingsPath(), QSettings::IniFormat);
  settings.setValue(QStringLiteral("Login/User"), name);
  return true;
}

void LoginDialog::onOkClicked() {
  if (check())
    accept();
}

void LoginDialog::onCancelClicked() { reject(); }
