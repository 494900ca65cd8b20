#pragma once
// A user's monitor (tour) plans, "MonitorScheme.xml": tasks (named layouts
// of windows, each touring a list of channels) and projects (named lists of
// tasks with begin and end times). Used on the GUI thread only; the runner
// works on its own copy of a task (XMLTask::Clone).
#include <memory>
#include <string>

#include "zownedlist.h"
#include "zxmlfile.h"

constexpr int kMaxTaskWindows = 64;

class XMLChannel {
 public:
  XMLChannel() = default;
  XMLChannel(int id, int no, int subStream, int timeSpan, int presetPos)
      : m_id(id), m_no(no), m_subStream(subStream), m_timeSpan(timeSpan), m_presetPos(presetPos) {}
  virtual ~XMLChannel() = default;
  XMLChannel *Clone() const { return new XMLChannel(*this); }

  int GetId() const { return m_id; }
  int GetNo() const { return m_no; }
  int GetSubStream() const { return m_subStream; }
  int GetTimeSpan() const { return m_timeSpan; }
  int GetPresetPos() const { return m_presetPos; }

 private:
  int m_id = 0;          // device id
  int m_no = -1;         // channel of the device, from 0
  int m_subStream = 0;   // the live view's stream type: 1 main, 2 sub
  int m_timeSpan = 0;    // seconds the channel stays in the window
  int m_presetPos = -1;  // PTZ preset to call
};

class XMLWindow {
 public:
  explicit XMLWindow(int number) : m_wndNo(number) {}
  virtual ~XMLWindow() = default;

  int GetWndNo() const { return m_wndNo; }
  XMLChannel *AddChannel(int id, int no, int subStream, int timeSpan, int presetPos);
  int AddChannel(XMLChannel *channel);
  int RemoveChannel(int id, int no);
  void ClearChannels() { m_channels.clear(); }
  XMLChannel *FirstChannel() { return m_channels.first(kReadCursor); }
  XMLChannel *NextChannel() { return m_channels.next(kReadCursor); }
  XMLChannel *NextTourChannel(bool advance);
  void ResetCursors() { m_channels.endWalk(); }
  XMLWindow *Clone() const;
  int ChannelCount() const { return m_channels.size(); }
  template <class F>
  void forEachChannel(F f) const {
    m_channels.forEach(f);
  }

 private:
  static constexpr int kReadCursor = 0;
  static constexpr int kTourCursor = 1;
  int m_wndNo;
  COwnedList<XMLChannel, 2> m_channels;
};

class XMLTask {
 public:
  XMLTask(int id, const char *name, int windowCount);
  virtual ~XMLTask() = default;

  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  const char *GetName() const { return m_name; }
  void SetName(const char *name);
  int GetWindowCount() const { return m_windowCount; }
  XMLWindow *GetWindow(int index) const;
  int InitWindows(int n);
  int SetWindowCount(int n);
  int AddWindow(XMLWindow *window);
  void ClearWindows();
  int CopyFrom(const XMLTask *other);
  XMLTask *Clone() const;

 private:
  char m_name[64] = {};
  int m_windowCount = 0;
  int m_id = 0;
  std::unique_ptr<XMLWindow> m_windows[kMaxTaskWindows];
};

class XMLItemTask {
 public:
  XMLItemTask() = default;
  XMLItemTask(int id, int beginTime, int endTime)
      : m_id(id), m_beginTime(beginTime), m_endTime(endTime) {}
  virtual ~XMLItemTask() = default;
  XMLItemTask *Clone() const { return new XMLItemTask(*this); }

  int GetId() const { return m_id; }
  int GetBeginTime() const { return m_beginTime; }  // minutes since midnight
  int GetEndTime() const { return m_endTime; }

 private:
  int m_id = 0;
  int m_beginTime = 0;
  int m_endTime = 0;
};

class XMLProject {
 public:
  explicit XMLProject(const char *name);
  virtual ~XMLProject() = default;

  const char *GetName() const { return m_name; }
  XMLItemTask *AddItemTask(int id, int beginTime, int endTime);
  XMLItemTask *FindItemTask(int id, int beginTime) const;
  bool HasItemTask(int id, int beginTime) const { return FindItemTask(id, beginTime) != nullptr; }
  int RemoveItemTask(int id, int beginTime);
  int RemoveItemTasksOfTask(int id);
  void ClearItemTasks() { m_items.clear(); }
  XMLItemTask *FirstItemTask() { return m_items.first(); }
  XMLItemTask *NextItemTask() { return m_items.next(); }
  int CopyFrom(const XMLProject *other);
  XMLProject *Clone() const;
  template <class F>
  void forEachItemTask(F f) const {
    m_items.forEach(f);
  }

 private:
  char m_name[64] = {};
  COwnedList<XMLItemTask> m_items;
};

class XMLMonitorScheme {
 public:
  XMLMonitorScheme() = default;
  virtual ~XMLMonitorScheme() = default;

  int Load(const char *path);
  [[nodiscard]] int Save();
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() { return m_broken.keepAside(); }
  // The text of the last failure; a success does not clear it.
  const char *GetError() const { return m_error; }

  int AddTask(XMLTask *task);
  XMLTask *AddTask(const char *name, int windows);
  int NextId();  // -1 when the id range is used up
  XMLTask *FindTask(int id) const;
  XMLTask *FindTaskByName(const char *name) const;
  bool HasTaskName(const char *name) const;
  int RemoveTask(int id);
  // An operator's delete: the file is written without the task first, and
  // only then is the task removed as RemoveTask does. 0 when written; else
  // the save's code (-1 for no such task) with the scheme as it was.
  [[nodiscard]] int RemoveTaskStored(int id);
  int RemoveTaskByName(const char *name);
  void RemoveItemTasksOfTask(int id);
  void ClearTasks();
  XMLTask *FirstTask() { return m_tasks.first(); }
  XMLTask *NextTask() { return m_tasks.next(); }

  XMLProject *AddProject(const char *name);
  int AddProject(XMLProject *project);
  XMLProject *FindProjectByName(const char *name) const;
  bool HasProjectName(const char *name) const { return FindProjectByName(name) != nullptr; }
  int RemoveProjectByName(const char *name);
  void ClearProjects() { m_projects.clear(); }
  XMLProject *FirstProject() { return m_projects.first(); }
  XMLProject *NextProject() { return m_projects.next(); }

 private:
  void setError(const char *text);
  // Writes the scheme, the task `skip` (one of its own, or null) and the
  // project items of its id left out.
  int saveWithout(const XMLTask *skip);
  int loadTasks(class TiXmlElement *tasks);
  int loadProjects(class TiXmlElement *projects);
  int missingAttribute(const char *name);

  std::string m_path;
  COwnedList<XMLProject> m_projects;
  COwnedList<XMLTask> m_tasks;
  int m_idCreator = 0;
  char m_error[1024] = {};
  CBrokenFileGuard m_broken;
};
