/*
 * Holds a user's monitor plans in memory and moves them to and from one XML file. Load empties the
 * scheme, remembers the path and fills tasks first, then projects; edits then work on the lists,
 * and Save writes the whole scheme back to that path, so a save without an earlier Load fails.
 * Projects refer to tasks only by id, which is why removing a task also removes its items from the
 * projects. The id counter, the path and the broken-file guard are shared by loading, editing and
 * saving.
 */
#include "xmlmonitorscheme.h"

#include <tinyxml.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "xmlload.h"
#include "xmlprint.h"
#include "xmlsave.h"
#include "ztextfield.h"
#include "zxmlstorecodes.h"

namespace {
// Names are compared as the 63-byte keys they are stored in.
struct NameKey {
  // The searched name goes through the same copy into the same 64 bytes as the names kept by
  // XMLTask and XMLProject, so a name too long to be stored whole still finds its stored form.
  explicit NameKey(const char *name) { CopyTextField(text, sizeof text, name); }
  bool matches(const char *stored) const { return std::strcmp(stored, text) == 0; }
  char text[64];
};
}  // namespace

// ---- XMLWindow -------------------------------------------------------------

XMLChannel *XMLWindow::AddChannel(int id, int no, int subStream, int timeSpan, int presetPos) {
  return m_channels.append(new XMLChannel(id, no, subStream, timeSpan, presetPos));
}

int XMLWindow::AddChannel(XMLChannel *channel) {
  if (!channel) return -1;
  m_channels.append(channel);
  return 0;
}

// Takes out the first match only: when the same channel was added twice, the second entry stays.
// Returns -1 when nothing matched.
int XMLWindow::RemoveChannel(int id, int no) {
  return m_channels.removeFirst(
             [=](const XMLChannel &c) { return c.GetId() == id && c.GetNo() == no; })
             ? 0
             : -1;
}

// Walks the tour on its own cursor, so FirstChannel and NextChannel can read the list without
// moving the tour. With `advance` it steps on and wraps to the first channel after the last: A, B,
// C, then A again. Without it, or when the tour has no current channel, it starts at the first.
// Null only for a window without channels.
XMLChannel *XMLWindow::NextTourChannel(bool advance) {
  if (m_channels.empty()) return nullptr;
  if (advance && m_channels.current(kTourCursor)) {
    if (XMLChannel *next = m_channels.next(kTourCursor)) return next;
  }
  return m_channels.first(kTourCursor);
}

// The copy gets channel objects of its own, so either window can be changed or destroyed without
// touching the other. Cursor positions are not carried over. The caller owns the result.
XMLWindow *XMLWindow::Clone() const {
  auto *copy = new XMLWindow(m_wndNo);
  m_channels.forEach([copy](const XMLChannel &c) { copy->AddChannel(c.Clone()); });
  return copy;
}

// ---- XMLTask ---------------------------------------------------------------

XMLTask::XMLTask(int id, const char *name, int windowCount)
    : m_windowCount(std::clamp(windowCount, 0, kMaxTaskWindows)), m_id(id) {
  CopyTextField(m_name, sizeof m_name, name);
}

void XMLTask::SetName(const char *name) { CopyTextField(m_name, sizeof m_name, name); }

// The limit is the array size, not the window count. A slot that has not been filled gives null
// even below the count, so callers have to check the result.
XMLWindow *XMLTask::GetWindow(int index) const {
  if (index < 0 || index >= kMaxTaskWindows) return nullptr;
  return m_windows[index].get();
}

// Fills empty slots only; windows already there keep their channels. Unlike SetWindowCount, a
// lower count does not destroy the windows above it.
int XMLTask::InitWindows(int n) {
  if (n < 0 || n > kMaxTaskWindows) return -1;
  m_windowCount = n;
  for (int i = 0; i < n; ++i)
    if (!m_windows[i]) m_windows[i].reset(new XMLWindow(i));
  return 0;
}

int XMLTask::SetWindowCount(int n) {
  if (n < 0 || n > kMaxTaskWindows) return -1;
  // Going from 9 windows to 4 destroys slots 4 to 8 with their channels and keeps 0 to 3. This
  // needs the old count, so m_windowCount is set only at the end.
  for (int i = n; i < m_windowCount; ++i) m_windows[i].reset();
  // Every slot below the count, also below the old count: a task added by
  // name has its count but no windows yet.
  for (int i = 0; i < n; ++i)
    if (!m_windows[i]) m_windows[i].reset(new XMLWindow(i));
  m_windowCount = n;
  return 0;
}

// The window's own number picks the slot, and a window already there is destroyed. The task owns
// the window only when 0 is returned; on -1 it remains the caller's. The window count is not
// raised here.
int XMLTask::AddWindow(XMLWindow *window) {
  if (!window) return -1;
  const int slot = window->GetWndNo();
  if (slot < 0 || slot >= kMaxTaskWindows) return -1;
  m_windows[slot].reset(window);
  return 0;
}

void XMLTask::ClearWindows() {
  for (auto &w : m_windows) w.reset();
  m_windowCount = 0;
}

int XMLTask::CopyFrom(const XMLTask *other) {
  if (!other) return -1;
  // Has to come before ClearWindows, which would destroy the very windows to be copied.
  if (other == this) return 0;
  ClearWindows();
  for (int i = 0; i < other->m_windowCount; ++i)
    if (other->m_windows[i]) AddWindow(other->m_windows[i]->Clone());
  m_id = other->m_id;
  std::memcpy(m_name, other->m_name, sizeof m_name);
  // Set after the copying because ClearWindows put it to 0 and AddWindow does not raise it.
  m_windowCount = other->m_windowCount;
  return 0;
}

XMLTask *XMLTask::Clone() const {
  auto *copy = new XMLTask(0, "", 0);
  if (copy->CopyFrom(this) != 0) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// ---- XMLProject ------------------------------------------------------------

XMLProject::XMLProject(const char *name) { CopyTextField(m_name, sizeof m_name, name); }

XMLItemTask *XMLProject::AddItemTask(int id, int beginTime, int endTime) {
  return m_items.append(new XMLItemTask(id, beginTime, endTime));
}

// Id and begin time together name an item: the same task may stand in a project several times, at
// different times.
XMLItemTask *XMLProject::FindItemTask(int id, int beginTime) const {
  return m_items.find(
      [=](const XMLItemTask &t) { return t.GetId() == id && t.GetBeginTime() == beginTime; });
}

int XMLProject::RemoveItemTask(int id, int beginTime) {
  return m_items.removeFirst(
             [=](const XMLItemTask &t) { return t.GetId() == id && t.GetBeginTime() == beginTime; })
             ? 0
             : -1;
}

int XMLProject::RemoveItemTasksOfTask(int id) {
  m_items.removeAll([=](const XMLItemTask &t) { return t.GetId() == id; });
  return 0;
}

int XMLProject::CopyFrom(const XMLProject *other) {
  if (!other) return -1;
  // Without this check the loop below would append to the list it is walking.
  if (other == this) return 0;
  std::memcpy(m_name, other->m_name, sizeof m_name);
  other->m_items.forEach([this](const XMLItemTask &t) { m_items.append(t.Clone()); });
  return 0;
}

XMLProject *XMLProject::Clone() const {
  auto *copy = new XMLProject("");
  if (copy->CopyFrom(this) != 0) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// ---- XMLMonitorScheme: tasks and projects ----------------------------------

int XMLMonitorScheme::NextId() {
  // A file may carry a counter below its own task ids: never hand out an id
  // that a task already has.
  // At the end of the id range adds are refused rather than wrapping.
  do {
    if (m_idCreator == INT_MAX) return -1;
    // With the counter at 3 and tasks 4 and 5 present, the loop passes both and returns 6.
    ++m_idCreator;
  } while (FindTask(m_idCreator));
  return m_idCreator;
}

int XMLMonitorScheme::AddTask(XMLTask *task) {
  if (!task) return -1;
  const int id = NextId();
  if (id < 0) return -1;
  // Replaces whatever id the task came with, so a clone can be added beside its source. The scheme
  // takes ownership only when an id was available; on -1 the task is still the caller's.
  task->SetId(id);
  m_tasks.append(task);
  return 0;
}

// The task gets its window count, clamped to 0 to 64, but no window objects; InitWindows or
// SetWindowCount makes them. A name already in use is not refused, so callers that need unique
// names ask HasTaskName first.
XMLTask *XMLMonitorScheme::AddTask(const char *name, int windows) {
  if (!name) return nullptr;
  const int id = NextId();
  if (id < 0) return nullptr;
  return m_tasks.append(new XMLTask(id, name, windows));
}

XMLTask *XMLMonitorScheme::FindTask(int id) const {
  return m_tasks.find([=](const XMLTask &t) { return t.GetId() == id; });
}

XMLTask *XMLMonitorScheme::FindTaskByName(const char *name) const {
  if (!name) return nullptr;
  const NameKey key(name);
  return m_tasks.find([&](const XMLTask &t) { return key.matches(t.GetName()); });
}

bool XMLMonitorScheme::HasTaskName(const char *name) const {
  return FindTaskByName(name) != nullptr;
}

void XMLMonitorScheme::RemoveItemTasksOfTask(int id) {
  m_projects.forEach([id](XMLProject &p) { p.RemoveItemTasksOfTask(id); });
}

int XMLMonitorScheme::RemoveTask(int id) {
  if (!FindTask(id)) return -1;
  // Items go first, so that no project is left pointing at an id without a task.
  RemoveItemTasksOfTask(id);
  m_tasks.removeFirst([=](const XMLTask &t) { return t.GetId() == id; });
  return 0;
}

// Goes through the id so that the project items are removed too. A null name returns 0, an unknown
// one -1.
int XMLMonitorScheme::RemoveTaskByName(const char *name) {
  if (!name) return 0;
  XMLTask *task = FindTaskByName(name);
  return task ? RemoveTask(task->GetId()) : -1;
}

void XMLMonitorScheme::ClearTasks() {
  m_tasks.clear();
  // Ids start again at 1 after this. Project items are not touched here, so Load clears the
  // projects as well.
  m_idCreator = 0;
}

XMLProject *XMLMonitorScheme::AddProject(const char *name) {
  if (!name) return nullptr;
  return m_projects.append(new XMLProject(name));
}

int XMLMonitorScheme::AddProject(XMLProject *project) {
  if (!project) return -1;
  m_projects.append(project);
  return 0;
}

XMLProject *XMLMonitorScheme::FindProjectByName(const char *name) const {
  if (!name) return nullptr;
  const NameKey key(name);
  return m_projects.find([&](const XMLProject &p) { return key.matches(p.GetName()); });
}

// Returns 0 whether or not a project had the name; only a null name gives -1.
int XMLMonitorScheme::RemoveProjectByName(const char *name) {
  if (!name) return -1;
  const NameKey key(name);
  m_projects.removeFirst([&](const XMLProject &p) { return key.matches(p.GetName()); });
  return 0;
}

// ---- XMLMonitorScheme: file ------------------------------------------------

void XMLMonitorScheme::setError(const char *text) {
  std::snprintf(m_error, sizeof m_error, "%s", text);
}

// Records the error, marks the file as broken and returns the code, so a loader can leave in one
// statement. What was read up to then stays in memory.
int XMLMonitorScheme::missingAttribute(const char *name) {
  std::snprintf(m_error, sizeof m_error, "Not Found Attribute=[%s]", name);
  m_broken.markBroken(m_path.c_str());
  return kXmlNoAttribute;
}

int XMLMonitorScheme::Load(const char *path) {
  if (!path) {
    setError("Invalid Param");
    return kXmlNoPath;
  }
  // Cleared before anything is read: a failed load leaves an empty or partly filled scheme, never
  // the previous one. Only a null path, refused above, leaves the old content.
  ClearProjects();
  ClearTasks();
  m_path = path;
  m_broken.reset();

  TiXmlDocument doc;
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) {
    setError("Load File Failed");
    return rc;
  }
  TiXmlElement *root = doc.FirstChildElement("MonitorScheme");
  if (!root) {
    setError("Not Found Root Node");
    m_broken.markBroken(path);
    return kXmlNoRoot;
  }
  // Both sections are optional, because a save leaves out an empty one. An error in the tasks ends
  // the load before the projects are read.
  if (TiXmlElement *tasks = root->FirstChildElement("Tasks")) {
    const int rc = loadTasks(tasks);
    if (rc != 0) return rc;
  }
  if (TiXmlElement *projects = root->FirstChildElement("Projects")) return loadProjects(projects);
  return 0;
}

int XMLMonitorScheme::loadTasks(TiXmlElement *tasks) {
  const char *idCreator = tasks->Attribute("idCreator");
  if (!idCreator) return missingAttribute("idCreator");
  // Task ids start at 1: a counter below 0 would hand out negative ids.
  m_idCreator = std::max(ReadIntText(idCreator), 0);
  for (TiXmlElement *t = tasks->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
    const char *id = t->Attribute("id");
    if (!id) return missingAttribute("id");
    const char *windows = t->Attribute("windows");
    if (!windows) return missingAttribute("windows");
    const char *name = t->Attribute("name");
    if (!name) return missingAttribute("name");
    // Every user of a task expects at most 64 windows: a larger count is clamped.
    const int count = std::clamp(ReadIntText(windows), 0, kMaxTaskWindows);
    // The list owns the task from here on, so the early returns below leak nothing.
    auto *task = m_tasks.append(new XMLTask(ReadIntText(id), name, count));
    // Makes every slot below the count, so GetWindow below cannot give null for a number that
    // passes the range check.
    task->InitWindows(count);
    // Keep the counter above every stored id, whatever the file says.
    m_idCreator = std::max(m_idCreator, task->GetId());
    for (TiXmlElement *w = t->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
      const char *wndNo = w->Attribute("wndNO");
      if (!wndNo) return missingAttribute("wndNO");
      const int number = ReadIntText(wndNo);
      // The file counts windows from 1, the slots from 0: with a count of 4, numbers 1 to 4 go to
      // slots 0 to 3, while 0 and 5 are skipped.
      if (number < 1 || number > count) continue;  // not a window of this task
      XMLWindow *window = task->GetWindow(number - 1);
      for (TiXmlElement *c = w->FirstChildElement("Channel"); c;
           c = c->NextSiblingElement("Channel")) {
        // The order must match the parameters of AddChannel, since the values are handed over by
        // position. The channel is added only once all five were found.
        static const char *const kChannelAttributes[] = {"id", "no", "subStream", "timeSpan",
                                                         "presetPos"};
        int values[5];
        for (int i = 0; i < 5; ++i) {
          const char *v = c->Attribute(kChannelAttributes[i]);
          if (!v) return missingAttribute(kChannelAttributes[i]);
          values[i] = ReadIntText(v);
        }
        window->AddChannel(values[0], values[1], values[2], values[3], values[4]);
      }
    }
  }
  return 0;
}

int XMLMonitorScheme::loadProjects(TiXmlElement *projects) {
  for (TiXmlElement *p = projects->FirstChildElement("Project"); p;
       p = p->NextSiblingElement("Project")) {
    const char *name = p->Attribute("name");
    if (!name) return missingAttribute("name");
    XMLProject *project = AddProject(name);
    for (TiXmlElement *i = p->FirstChildElement("ITask"); i; i = i->NextSiblingElement("ITask")) {
      const char *id = i->Attribute("id");
      if (!id) return missingAttribute("id");
      const char *begin = i->Attribute("beginTime");
      if (!begin) return missingAttribute("beginTime");
      // An item without an end time reads it as 0 rather than losing the project.
      project->AddItemTask(ReadIntText(id), ReadIntText(begin),
                           ReadIntText(i->Attribute("endTime")));
    }
  }
  return 0;
}

int XMLMonitorScheme::Save() { return saveWithout(nullptr); }

int XMLMonitorScheme::RemoveTaskStored(int id) {
  const XMLTask *task = FindTask(id);
  if (!task) return -1;
  const int result = saveWithout(task);
  if (result != 0) return result;
  // Memory now drops what the file already lacks: the task and the project items with its id.
  return RemoveTask(id);
}

int XMLMonitorScheme::saveWithout(const XMLTask *skip) {
  if (m_path.empty()) {
    setError("Invalid Param");
    return kXmlNoPath;
  }
  // The document owns each element once it is linked in, directly or through its parent, and frees
  // the tree on every return.
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *root = new TiXmlElement("MonitorScheme");
  doc.LinkEndChild(root);
  const int skipId = skip ? skip->GetId() : 0;
  // The skipped task does not count: if it is the only one, 1 > 1 fails and no Tasks element is
  // written. The id counter is then not stored either and is 0 after the next load.
  if (m_tasks.size() > (skip ? 1 : 0)) {
    auto *tasks = new TiXmlElement("Tasks");
    tasks->SetAttribute("idCreator", m_idCreator);
    m_tasks.forEach([tasks, skip](const XMLTask &t) {
      if (&t == skip) return;
      auto *task = new TiXmlElement("Task");
      task->SetAttribute("id", t.GetId());
      task->SetAttribute("name", t.GetName());
      task->SetAttribute("windows", t.GetWindowCount());
      for (int i = 0; i < t.GetWindowCount(); ++i) {
        const XMLWindow *w = t.GetWindow(i);
        // A task added by name may have empty slots. They are left out, but the count is still
        // written, so the next load creates them as windows without channels.
        if (!w) continue;
        auto *window = new TiXmlElement("Window");
        window->SetAttribute("wndNO", w->GetWndNo() + 1);
        w->forEachChannel([window](const XMLChannel &c) {
          auto *channel = new TiXmlElement("Channel");
          channel->SetAttribute("id", c.GetId());
          channel->SetAttribute("no", c.GetNo());
          channel->SetAttribute("subStream", c.GetSubStream());
          channel->SetAttribute("timeSpan", c.GetTimeSpan());
          channel->SetAttribute("presetPos", c.GetPresetPos());
          window->LinkEndChild(channel);
        });
        task->LinkEndChild(window);
      }
      tasks->LinkEndChild(task);
    });
    root->LinkEndChild(tasks);
  }
  if (!m_projects.empty()) {
    auto *projects = new TiXmlElement("Projects");
    m_projects.forEach([projects, skip, skipId](const XMLProject &p) {
      auto *project = new TiXmlElement("Project");
      project->SetAttribute("name", p.GetName());
      p.forEachItemTask([project, skip, skipId](const XMLItemTask &t) {
        // The test of `skip` is needed because skipId is 0 when nothing is skipped, and items with
        // id 0 would otherwise be lost.
        if (skip && t.GetId() == skipId) return;
        auto *item = new TiXmlElement("ITask");
        item->SetAttribute("id", t.GetId());
        // Times are written unsigned, as the file always had them.
        SetAttribute(item, "beginTime", static_cast<uint32_t>(t.GetBeginTime()));
        SetAttribute(item, "endTime", static_cast<uint32_t>(t.GetEndTime()));
        project->LinkEndChild(item);
      });
      projects->LinkEndChild(project);
    });
    root->LinkEndChild(projects);
  }
  // The guard is asked first: if it refuses, the write is not attempted and the file at the path
  // is not replaced.
  if (!m_broken.beforeSave(m_path.c_str()) ||
      !SaveXmlDocumentAtomic(doc, QString::fromStdString(m_path))) {
    setError("Save File Failed");
    return kXmlFileError;
  }
  return 0;
}
