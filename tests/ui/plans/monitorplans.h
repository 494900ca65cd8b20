#pragma once
// The monitor plan's task list and editor wired as the business page wires
// them, and the names the scheme stores, for the plan pages' tests.
#include <QLineEdit>
#include <QStringList>

#include "cdatamanager.h"
#include "cmonitorplanwidget.h"
#include "cmonitortasklist.h"
#include "xmlmonitorscheme.h"

namespace planstest {

struct MonitorPlans {
  CMonitorTaskList list;
  CMonitorPlanWidget editor;
  MonitorPlans() {
    QObject::connect(&list, &CListManageBase::itemCreated, &editor,
                     &CMonitorPlanWidget::newTaskCreated);
    QObject::connect(&list, qOverload<CMyListItem *>(&CMyCtrlList::currentItemChanged), &editor,
                     &CMonitorPlanWidget::changeCurrentTask);
    QObject::connect(&editor, &CMonitorPlanWidget::taskNameChanged, &list,
                     &CMonitorTaskList::setCurrentItemText);
    QObject::connect(&editor, &CMonitorPlanWidget::saveAll, &list, &CMonitorTaskList::onSaveTasks);
  }
  void name(const QString &text) { editor.findChild<QLineEdit *>("TaskNameEdit")->setText(text); }
};

// The names of the scheme's tasks, in stored order.
inline QStringList StoredTaskNames() {
  QStringList names;
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  for (XMLTask *t = scheme->FirstTask(); t; t = scheme->NextTask())
    names << QString::fromUtf8(t->GetName());
  return names;
}

}  // namespace planstest
