#include "cmainwidget.h"

#include "cinitlanguage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CMainWidget *g_pMainWidget = nullptr;

namespace {
QString tr_(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }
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
}

CMainWidget::~CMainWidget() {
  if (g_pMainWidget == this)
    g_pMainWidget = nullptr;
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
