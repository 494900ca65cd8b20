/*
 * Draws one row and takes it off the list when its close button is clicked. The row works with a
 * list and an item that are handed in, and announces the removal through two signals before it
 * deletes the item.
 */
#include "ccameraitem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "cappcontext.h"

CCameraItem::CCameraItem(QListWidget *list, QListWidgetItem *item, QWidget *parent)
    : QWidget(parent), m_list(list), m_item(item) {
  setObjectName(QStringLiteral("CCameraItem"));
  resize(158, 28);
  const CAppContext *ctx = CAppContext::instance();
  const QString group = QStringLiteral("MainWnd");
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(4);
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("label"));
  m_label->setMinimumWidth(16);
  m_label->setPixmap(QPixmap(ctx->iconSetting(QStringLiteral("camera_gray"), group)));
  m_name = new QLabel(this);
  m_name->setObjectName(QStringLiteral("name"));
  m_name->setFont(QFont(QStringLiteral("Arial"), 8));
  m_name->setStyleSheet(QStringLiteral("color:rgb(90,90,90);"));
  m_closeBtn = new QPushButton(this);
  m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
  m_closeBtn->setMaximumSize(16, 16);
  m_closeBtn->setIcon(QIcon(ctx->iconSetting(QStringLiteral("close_gray"), group)));
  m_closeBtn->setStyleSheet(
      QStringLiteral("QPushButton{border:0px;}\n\nQPushButton:pressed{border:1px inset "
                     "rgb(176,176,176);}"));
  layout->addWidget(m_label);
  layout->addWidget(m_name, 1);
  layout->addWidget(m_closeBtn);
  connect(m_closeBtn, &QPushButton::clicked, this, &CCameraItem::on_closeBtn_clicked);
}

void CCameraItem::setText(const QString &text) {
  m_name->setText(text);
  // The full name as a tip, in case the narrow row cuts it off.
  setToolTip(text);
}

QString CCameraItem::text() const { return m_name->text(); }

void CCameraItem::on_closeBtn_clicked() {
  // Both signals go out while the item still exists, so directly connected receivers may use it;
  // afterwards listItem() must not be used. Deleting the item also takes its row out of the list.
  emit removeItem(m_item);
  emit removeItem(this);
  // The list frees this widget later; the item goes now.
  m_list->removeItemWidget(m_item);
  delete m_item;
}
