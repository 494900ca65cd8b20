#include "cmonitortasklist.h"

#include "cdatamanager.h"
#include "cmylistitem.h"
#include "planlog.h"
#include "plantexts.h"
#include "runningtask.h"
#include "savefailure.h"
#include "userprompts.h"
#include "xmlmonitorscheme.h"

namespace {
constexpr int kTaskRole = Qt::UserRole + 7;  // the row's working copy
constexpr int kNewTaskId = -1;
constexpr int kNameBytes = 64;
}  // namespace

CMonitorTaskList::CMonitorTaskList(QWidget *parent) : CListManageBase(parent) {
  setObjectName(QStringLiteral("CMonitorTaskList"));
  loadTasks();
}

CMonitorTaskList::~CMonitorTaskList() {
  // The rows go first: nothing may reach a copy that is gone.
  CMyCtrlList::clear();
}

XMLTask *CMonitorTaskList::taskOf(const CMyListItem *row) {
  if (!row) return nullptr;
  return reinterpret_cast<XMLTask *>(quintptr(row->itemData(kTaskRole).toULongLong()));
}

CMyListItem *CMonitorTaskList::createItem(const QString &text) {
  CMyListItem *row = CListManageBase::createItem(text);
  auto task =
      std::make_unique<XMLTask>(kNewTaskId, PlanText("Monitor.New Task").toUtf8().constData(), 0);
  task->SetWindowCount(1);  // one empty window
  row->setItemData(kTaskRole, qulonglong(quintptr(task.get())));
  m_tasks[row] = std::move(task);
  return row;
}

void CMonitorTaskList::loadTasks() {
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (!scheme) return;
  for (XMLTask *stored = scheme->FirstTask(); stored; stored = scheme->NextTask()) {
    auto copy = std::make_unique<XMLTask>(0, "", 0);
    copy->CopyFrom(stored);
    CMyListItem *row = createItem(QString::fromUtf8(copy->GetName()));
    row->setItemData(kTaskRole, qulonglong(quintptr(copy.get())));
    m_tasks[row] = std::move(copy);
  }
}

void CMonitorTaskList::setCurrentItemText(const QString &text) {
  if (CMyListItem *row = currentItem()) row->setTitle(text);
}

void CMonitorTaskList::removeAt(int index) {
  CMyListItem *row = item(index);
  if (!row) return;
  XMLTask *task = taskOf(row);
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (task && scheme && task->GetId() != kNewTaskId) {
    if (IsRunningTask(task)) {
      ShowPlanTip("Tip.Please first stop the task!");
      return;
    }
    const QString name = QString::fromUtf8(task->GetName());
    // The file's failure is named in this page's own message.
    CSaveFailureCollector failures;
    const int result = scheme->RemoveTaskStored(task->GetId());
    // A delete the file did not take leaves the task listed and stored.
    if (result != 0 && result != -1) {
      qCInfo(lcPlans).noquote() << "monitor task not removed:" << name << "result" << result;
      return ShowPlanSaveFailed(
          "Tip.The task could not be deleted from the plan; it is kept as it was.",
          failures.take());
    }
    PostOperatorLog(PlanText("Tip.Del monitor task") + QStringLiteral("[%1]").arg(name));
    qCInfo(lcPlans).noquote() << "monitor task removed:" << name;
  }
  CListManageBase::removeAt(index);
  m_tasks.erase(row);
}

bool CMonitorTaskList::saveTasks() {
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  if (!scheme) return false;
  int added = 0, updated = 0;
  for (int i = 0; i < count(); ++i) {
    XMLTask *copy = taskOf(item(i));
    // The running tour's task is not changed behind the operator's back.
    if (!copy || IsRunningTask(copy)) continue;
    if (copy->GetId() != kNewTaskId) {
      if (XMLTask *stored = scheme->FindTask(copy->GetId())) {
        stored->CopyFrom(copy);
        ++updated;
      }
      continue;
    }
    const QByteArray name(copy->GetName());
    if (name.isEmpty() || name.size() >= kNameBytes || scheme->HasTaskName(name.constData()))
      continue;  // stays a new row until it is saved under a name of its own
    auto stored = std::make_unique<XMLTask>(0, "", 0);
    stored->CopyFrom(copy);
    if (scheme->AddTask(stored.get()) != 0) continue;
    copy->SetId(stored.release()->GetId());
    ++added;
  }
  // The file's failure is named in this page's own message.
  CSaveFailureCollector failures;
  const int result = scheme->Save();
  qCInfo(lcPlans) << "monitor tasks saved:" << updated << "updated," << added << "added, result"
                  << result;
  if (result != 0) ShowPlanSaveFailed("Tip.Save the plan failed!", failures.take());
  return result == 0;
}

void CMonitorTaskList::onSaveTasks() {
  // A failed save is told by saveTasks itself; the button has nothing to add.
  static_cast<void>(saveTasks());
}
