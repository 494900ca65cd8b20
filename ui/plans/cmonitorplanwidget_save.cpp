// Saving the task being edited into the user's monitor scheme.
#include <QLineEdit>

#include "cdatamanager.h"
#include "cmonitorplanwidget.h"
#include "planlog.h"
#include "plantexts.h"
#include "runningtask.h"
#include "savefailure.h"
#include "userprompts.h"
#include "xmlmonitorscheme.h"

namespace {
constexpr int kMaxNameChars = 64;
constexpr int kNameBytes = 64;  // the stored name's field, terminator included
}  // namespace

bool CMonitorPlanWidget::saveCurrentTask() {
  if (!m_pTask) return false;
  const QString name = m_TaskNameEdit->text();
  const QByteArray utf8 = name.toUtf8();
  // A name whose UTF-8 form does not fit the stored field would be cut.
  if (name.isEmpty() || name.size() >= kMaxNameChars || utf8.size() >= kNameBytes) {
    ShowPlanTip("Tip.Task name is empty or longer than 64!");
    return false;
  }
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (!scheme) return false;
  if (m_bNewTask && scheme->HasTaskName(utf8.constData())) {
    ShowPlanTip("Tip.This task has exits!");
    return false;
  }
  emit taskNameChanged(name);
  m_pTask->SetName(utf8.constData());
  if (IsRunningTask(m_pTask)) {
    ShowPlanTip("Tip.Please first stop the task!");
    return false;
  }
  const bool added = m_bNewTask;
  if (added) {
    auto *stored = new XMLTask(0, "", 0);
    stored->CopyFrom(m_pTask);
    if (scheme->AddTask(stored) != 0) {
      delete stored;
      ShowPlanTip("Tip.Create task failed!");
      return false;
    }
    m_pTask->SetId(stored->GetId());
    m_bNewTask = false;
  } else if (XMLTask *stored = scheme->FindTask(m_pTask->GetId())) {
    stored->CopyFrom(m_pTask);
  }
  // The file's failure is named in this page's own message.
  CSaveFailureCollector failures;
  const int result = scheme->Save();
  qCInfo(lcPlans).noquote() << "monitor task saved:" << name << "id" << m_pTask->GetId()
                            << "windows" << m_pTask->GetWindowCount() << "result" << result;
  if (result != 0) {
    ShowPlanSaveFailed("Tip.Save the plan failed!", failures.take());
    return false;
  }
  PostOperatorLog(PlanText(added ? "Tip.Add new monitor task" : "Tip.Edit monitor task") +
                  QStringLiteral("[%1]").arg(name));
  return true;
}

void CMonitorPlanWidget::on_OKBtn_clicked() {
  // A failed save is told by saveCurrentTask itself; the button adds nothing.
  static_cast<void>(saveCurrentTask());
}

void CMonitorPlanWidget::on_saveAllBtn_clicked() {
  if (saveCurrentTask()) emit saveAll();
}
