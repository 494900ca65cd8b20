/*
 * Sets a single word-wrapped label on a panel of fixed size inside the title dialog's content
 * area; setText replaces its text.
 */
#include "cmessagedialog.h"

#include <QLabel>
#include <QVBoxLayout>

CMessageDialog::CMessageDialog(QWidget *parent) : CTitleDialog(parent) {
  auto *form = new QWidget(this);
  form->setObjectName(QStringLiteral("CMessageDialog"));
  form->setFixedSize(370, 92);
  // The placeholder text stays visible until setText is called.
  m_labelText = new QLabel(QStringLiteral("TextLabel"), form);
  m_labelText->setObjectName(QStringLiteral("m_labelText"));
  m_labelText->setGeometry(70, 10, 251, 71);
  m_labelText->setWordWrap(true);
  m_contentLayout->addWidget(form);
  setWindowTitle(QStringLiteral("Dialog"));
}

void CMessageDialog::setText(const QString &text) { m_labelText->setText(text); }
