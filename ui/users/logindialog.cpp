#include "logindialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "ctitledialog.h"
#include "inisave.h"
#include "passwordcipher.h"
#include "systemconfig.h"
#include "tipsdlg.h"
#include "userfolders.h"
#include "userinfo.h"
#include "userprompts.h"

namespace {
constexpr int kBrandedSkin = 2;
constexpr int kDragBandHeight = 30;
constexpr int kFormInset = 30;

QString tr_(const char *key) { return UserText(key); }
void showTip(const char *key) { ShowUserTip(key); }
}  // namespace

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowFlags(Qt::FramelessWindowHint);
  resize(428, 308);

  const bool branded = CAppContext::instance()->oemType() == kBrandedSkin;
  if (branded) setAttribute(Qt::WA_TranslucentBackground);
  m_lbTitle = new QLabel(branded ? QString() : tr_("Login.Video Surveillance System"), this);
  m_usrCombo = new QComboBox(this);
  m_usrCombo->setEditable(true);
  m_usrCombo->setContextMenuPolicy(Qt::NoContextMenu);
  // User names are ASCII letters and digits: they become folder names.
  m_usrCombo->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9]*")), this));
  m_PswEdit = new QLineEdit(this);
  m_PswEdit->setEchoMode(QLineEdit::Password);
  m_OKBtn = new QToolButton(this);
  m_OKBtn->setText(tr_("Login.OK"));
  m_CancelBtn = new QToolButton(this);
  m_CancelBtn->setText(tr_("Login.Cancel"));
  const QString buttonStyle = branded
                                  ? QStringLiteral(
                                        "QToolButton{border: 0px;background-image:url(%1/buttons/"
                                        "Tavira_login.png);}")
                                        .arg(CAppContext::instance()->resourcesDir())
                                  : CTitleDialog::dialogButtonStyle();
  for (QToolButton *button : {m_OKBtn, m_CancelBtn}) {
    button->setMinimumSize(81, 31);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(buttonStyle);
  }
  m_SaveBtn = new QCheckBox(tr_("Login.Save"), this);
  m_Autobtn = new QCheckBox(tr_("Login.Auto"), this);
  m_SaveBtn->setFocusPolicy(Qt::NoFocus);
  m_Autobtn->setFocusPolicy(Qt::NoFocus);
  m_lbTitle->setObjectName(QStringLiteral("m_lbTitle"));
  m_usrCombo->setObjectName(QStringLiteral("m_usrCombo"));
  m_PswEdit->setObjectName(QStringLiteral("m_PswEdit"));
  m_OKBtn->setObjectName(QStringLiteral("m_OKBtn"));
  m_CancelBtn->setObjectName(QStringLiteral("m_CancelBtn"));
  m_SaveBtn->setObjectName(QStringLiteral("m_SaveBtn"));
  m_Autobtn->setObjectName(QStringLiteral("m_Autobtn"));

  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(tr_("Login.Username:"), this), 0, 0);
  grid->addWidget(m_usrCombo, 0, 1);
  grid->addWidget(new QLabel(tr_("Login.Password:"), this), 1, 0);
  grid->addWidget(m_PswEdit, 1, 1);
  auto *checks = new QHBoxLayout;
  checks->addWidget(m_SaveBtn);
  checks->addWidget(m_Autobtn);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_OKBtn);
  buttons->addWidget(m_CancelBtn);
  buttons->addStretch(1);
  // The form stands inset from the frame, as its background expects.
  auto *form = new QVBoxLayout;
  form->setContentsMargins(kFormInset, 0, kFormInset, 0);
  form->setSpacing(10);
  form->addLayout(grid);
  form->addLayout(checks);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(13, 8, 13, 20);
  layout->addWidget(m_lbTitle);
  layout->addStretch(1);
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addLayout(buttons);

  QDir dir(CDataManager::instance()->programDir());
  if (!dir.cd(QStringLiteral("../User"))) {
    // Nothing to log in to: only Cancel is left. The folder will hold the
    // users' passwords: owner-only.
    m_OKBtn->setEnabled(false);
    if (MakeOwnerOnlyFolder(dir.absoluteFilePath(QStringLiteral("../User"))))
      dir.cd(QStringLiteral("../User"));
  }
  m_userDir = dir.absolutePath();

  // Every secret below and in the stores is deciphered with this key.
  LoadPasswordKey(CDataManager::instance()->programDir());
  QSettings settings(settingsPath(), QSettings::IniFormat);
  setWindowTitle(settings.value(QStringLiteral("Basic/Title")).toString());
  setWindowIcon(QIcon(
      CAppContext::instance()->iconSetting(QStringLiteral("IPC"), QStringLiteral("MainWnd"))));
  m_usrCombo->addItem(settings.value(QStringLiteral("Login/User")).toString());
  m_SaveBtn->setChecked(settings.value(QStringLiteral("Login/RemeberPW"), false).toBool());
  m_Autobtn->setChecked(settings.value(QStringLiteral("Login/AutoLogin"), false).toBool());
  if (m_SaveBtn->isChecked()) {
    QString password;
    // A remembered password that does not decipher is left out.
    if (DecryptPassword(settings.value(QStringLiteral("Login/PW")).toString(), &password))
      m_PswEdit->setText(password);
  }

  connect(m_OKBtn, &QToolButton::clicked, this, &LoginDialog::onOkClicked);
  connect(m_CancelBtn, &QToolButton::clicked, this, &LoginDialog::onCancelClicked);
  connect(m_SaveBtn, &QCheckBox::clicked, this, &LoginDialog::onSaveClicked);
  connect(m_Autobtn, &QCheckBox::clicked, this, &LoginDialog::onAutologinClicked);
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    move(qMax(0, (available.width() - width()) / 2), qMax(0, (available.height() - height()) / 2));
  }
  m_OKBtn->setFocus();
}

QString LoginDialog::settingsPath() const { return m_userDir + QStringLiteral("/Config.ini"); }

int LoginDialog::Exec() {
  if (!m_abandoned && m_Autobtn->isChecked() && check()) return 1;
  // A refused automatic login shows the dialog, unless the client is ending.
  if (m_abandoned) return 0;
  return exec() == QDialog::Accepted ? 1 : 0;
}

void LoginDialog::Abandon() {
  m_abandoned = true;
  reject();
}

bool LoginDialog::check() {
  QDir users(CDataManager::instance()->programDir());
  if (!users.cd(QStringLiteral("../User"))) {
    showTip("Tip.Can't find the user!");
    return false;
  }
  const QString name = m_usrCombo->currentText();
  const QString password = m_PswEdit->text();
  // The name becomes a folder: only a valid name, and the user's existing
  // folder whatever the case typed.
  const QString recordPath = FindUserRecord(users.absolutePath(), name);
  if (recordPath.isEmpty()) {
    showTip("Tip.Can't find the user!");
    return false;
  }
  const QString folder = QFileInfo(recordPath).path();
  // The password is checked against the user's record alone: the stores are
  // loaded once, for the accepted user. A record that cannot be read lets no
  // one in and is left as it is.
  UserInfo record;
  record.LoadFile(recordPath.toUtf8().constData());
  if (!CheckUserPassword(record, password)) return false;
  CDataManager *dm = CDataManager::instance();
  dm->setUserName(name.toLower());
  dm->setUserFolder(folder);
  dm->loadAll();
  // The load's box (the log database) may have been up when the client was
  // told to end.
  if (m_abandoned) return false;

  // The file holds the remembered password: owner-only.
  SaveIniAtomic(settingsPath(), [&](QSettings &settings) {
    settings.setValue(QStringLiteral("Login/User"), name);
    settings.setValue(QStringLiteral("Login/RemeberPW"), m_SaveBtn->isChecked() ? 1 : 0);
    settings.setValue(QStringLiteral("Login/AutoLogin"), m_Autobtn->isChecked());
    if (m_SaveBtn->isChecked()) {
      QString enciphered;
      if (EncryptPassword(password, &enciphered))
        settings.setValue(QStringLiteral("Login/PW"), enciphered);
    }
  });
  return true;
}

void LoginDialog::onOkClicked() {
  if (check()) accept();
}

void LoginDialog::onCancelClicked() { reject(); }

// Automatic login only goes with a remembered password.
void LoginDialog::onSaveClicked(bool checked) {
  if (!checked) m_Autobtn->setChecked(false);
}

void LoginDialog::onAutologinClicked(bool checked) {
  if (checked) m_SaveBtn->setChecked(true);
}

void LoginDialog::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    m_pressWindowPos = pos();
    m_pressGlobalPos = event->globalPos();
    if (event->pos().y() < kDragBandHeight) m_dragging = true;
  }
  QDialog::mousePressEvent(event);
}

void LoginDialog::mouseMoveEvent(QMouseEvent *event) {
  if (m_dragging) move(m_pressWindowPos + (event->globalPos() - m_pressGlobalPos));
  QDialog::mouseMoveEvent(event);
}

void LoginDialog::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) m_dragging = false;
  QDialog::mouseReleaseEvent(event);
}

// Return runs the focused button; no key closes the dialog (the plain
// widget handling, not the dialog's Escape).
void LoginDialog::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (m_OKBtn->hasFocus())
      onOkClicked();
    else if (m_CancelBtn->hasFocus())
      onCancelClicked();
  }
  QWidget::keyPressEvent(event);
}

void LoginDialog::paintEvent(QPaintEvent *event) {
  if (CAppContext::instance()->oemType() == kBrandedSkin) {
    QPainter painter(this);
    painter.drawPixmap(
        0, 0,
        QPixmap(CAppContext::instance()->resourcesDir() + QStringLiteral("/loginDlg_back.png")));
  }
  QDialog::paintEvent(event);
}
