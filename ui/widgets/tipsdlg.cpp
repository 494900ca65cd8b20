#include "tipsdlg.h"

#include "cinitlanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TipsDlg::TipsDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TipsDlg"));
  m_icon = new QLabel(this);
  m_text = new QLabel(this);
  m_text->setWordWrap(true);
  m_text->setMinimumWidth(260);
  m_okBtn = new QPushButton(CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.OK")), this);
  m_cancelBtn =
      new QPushButton(CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Cancel")), this);
  m_okBtn->setDefault(true);
  connect(m_okBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  auto *top = new QHBoxLayout;
  top->addWidget(m_icon, 0, Qt::AlignTop);
  top->addWidget(m_text, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_okBtn);
  buttons->addWidget(m_cancelBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

int TipsDlg::ShowTips(const QString &text, const QString &title, bool hideCancel, int iconKind) {
  m_text->setText(text);
  const QStyle::StandardPixmap icon =
      iconKind == 0 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
  m_icon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
  m_cancelBtn->setVisible(!hideCancel);
  if (!title.isEmpty())
    setWindowTitle(title);
  m_okBtn->setFocus();
  return exec() == QDialog::Accepted ? 1 : 0;
}
