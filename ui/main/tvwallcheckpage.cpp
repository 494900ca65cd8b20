/*
 * Puts the TV-wall option panel and the wall page side by side when ZORV_CHECK_TVWALL is set, even
 * to an empty value.
 */
#include "tvwallcheckpage.h"

#include <QHBoxLayout>

#include "ctvwalloption.h"
#include "ctvwallpage.h"

QWidget *CreateTvWallCheckPage(QWidget *parent) {
  if (!qEnvironmentVariableIsSet("ZORV_CHECK_TVWALL")) return nullptr;
  auto *page = new QWidget(parent);
  // Carries the business page's object name, so style rules and lookups by that name match here
  // too.
  page->setObjectName(QStringLiteral("CBusManagePage"));
  page->setAttribute(Qt::WA_StyledBackground);
  auto *row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto *option = new CTVWallOption(page);
  option->setFixedWidth(200);
  auto *wall = new CTVWallPage(page);
  row->addWidget(option);
  row->addWidget(wall, 1);
  QObject::connect(option, &CTVWallOption::editModeChanged, wall, &CTVWallPage::changeEditMode);
  return page;
}
