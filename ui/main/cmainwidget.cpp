#include "cmainwidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "csdkmanager.h"
#include "engineappcontext.h"
#include "tipsdlg.h"

CMainWidget *g_pMainWidget = nullptr;

namespace {
QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// The engine reaches the user interface and the data manager through these.
void InstallEngineHooks() {
  InstallEngineRouterHooks(CAppContext::instance());
  CSdkManager *sdk = CSdkManager::GetInstance();
  sdk->SetErrorReporter([](const QString &textKey, const QString &titleKey) {
    CInitLanguage *language = CInitLanguage::GetInstance();
    TipsDlg tips;
    tips.ShowTips(language->GetString(textKey), language->GetString(titleKey), true, 0);
  });
  sdk->SetDeviceTypeSink([](int fac, const DeviceTypeInfo &type) {
    DEVICE_TYPE_INFO record{};
    record.Valid = 1;
    record.DevFac = type.fac;
    qstrncpy(record.Text, type.Info, sizeof record.Text);
    CDataManager::instance()->setDeviceType(fac, record);
  });
  sdk->SetRelaySettingsProvider([] {
    const P2P_SERVER_CONFIG &relay = CDataManager::instance()->systemConfig().Quvio;
    RelayServerSettings settings;
    settings.address = relay.ServerIP.toUtf8();
    settings.port = relay.ServerPort;
    settings.loginName = relay.LoginName.toUtf8();
    settings.password = relay.LoginPwd.toUtf8();
    settings.type = relay.type;
    return settings;
  });
}
}  // namespace

CMainWidget::CMainWidget(QWidget *parent) : QWidget(parent) {
  g_pMainWidget = this;
  setObjectName(QStringLiteral("CMainWidget"));
  setWindowTitle(QCoreApplication::applicationName());
  resize(1024, 700);

  m_logoutBtn = new QPushButton(tr_("System.Log out"), this);
  m_closeBtn = new QPushButton(tr_("System.Exit"), this);
  connect(m_logoutBtn, &QPushButton::clicked, this, [this] { on_closeBtn_clicked(true, false); });
  connect(m_closeBtn, &QPushButton::clicked, this, [this] { on_closeBtn_clicked(false, false); });

  auto *bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QCoreApplication::applicationName(), this), 1);
  bar->addWidget(m_logoutBtn);
  bar->addWidget(m_closeBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addStretch(1);
  m_logoutBtn->setFocus();

  // Before the modules start: the router is built on first use of the bus.
  InstallEngineHooks();
}

CMainWidget::~CMainWidget() {
  if (g_pMainWidget == this) g_pMainWidget = nullptr;
}

void CMainWidget::LoadPreview() {
  // Nothing to reopen until live windows exist.
}

void CMainWidget::on_closeBtn_clicked(bool restart, bool ask) {
  Q_UNUSED(ask);
  close();
  // exit() rather than quit(): the loop must end with the restart code.
  QCoreApplication::exit(restart ? kRestartExitCode : 0);
}
