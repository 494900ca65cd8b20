#pragma once
// The monitor (tour) tasks of the user's scheme, one row each, every row
// owning a working copy of its task that the plan editor edits while the
// row is current. New rows come from the "new item" button; a row's close
// box deletes the task (never the running one). GUI thread only.
#include <map>
#include <memory>

#include "clistmanagebase.h"

class XMLTask;

class CMonitorTaskList : public CListManageBase {
  Q_OBJECT
 public:
  explicit CMonitorTaskList(QWidget *parent = nullptr);
  ~CMonitorTaskList() override;

  void loadTasks();
  // Stores every row's working copy: rows of stored tasks by id, new rows
  // added once (under a name that is valid and not taken). False when the
  // file could not be written.
  [[nodiscard]] bool saveTasks();
  CMyListItem *createItem(const QString &text) override;
  void removeAt(int index) override;
  // The working copy a row holds; null for a row of another list.
  static XMLTask *taskOf(const CMyListItem *row);

 public slots:
  void setCurrentItemText(const QString &text);
  void onSaveTasks();

 private:
  std::map<const CMyListItem *, std::unique_ptr<XMLTask>> m_tasks;
};
