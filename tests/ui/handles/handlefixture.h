/*
 * Stands in for the outside world of handle code: a recording host takes what a handle posts or
 * announces, and a fixture supplies the data the handle works on. Posted bodies go into one list
 * and notifier calls, flattened to short strings, into another, so a test compares plain values
 * afterwards. The fixture must be started before devices are added or windows reset, because its
 * pointers are null until then. The data manager and application context it exposes are
 * process-wide instances, not its own members.
 */
#pragma once
// What the handle tests share: a data manager on a temporary user folder
// holding a root group, devices filed in it, and a host that keeps every
// posted body and notifier call (requests get ids as the real post gives).
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "chandlehost.h"

// The two lists are separate, so the order of a post relative to a notifier call is not kept.
class RecordingHost : public CHandleHost {
 public:
  int PostModuleMessage(void *body) override {
    auto *m = static_cast<ModuleMessage *>(body);
    // The id is written into the caller's body before the copy is taken, so caller and record
    // agree; the first request gets 1. Other kinds keep the id they came with.
    if (m->kind == MESSAGE_REQUEST) m->id = ++nextId;
    posted << *m;
    return 0;
  }
  void EmitResetWnd(int window, int grid) override {
    calls << QStringLiteral("reset %1 %2").arg(window).arg(grid);
  }
  void EmitSetWndMessage(int window, int grid, const QString &text) override {
    // The text goes in last, so a "%1" inside it stays as it is instead of being taken for a
    // placeholder.
    calls << QStringLiteral("message %1 %2 %3").arg(window).arg(grid).arg(text);
  }
  void EmitSetWndTitle(int window, int grid, const QString &text) override {
    calls << QStringLiteral("title %1 %2 %3").arg(window).arg(grid).arg(text);
  }
  void EmitSetChannelImage(QTreeWidgetItem *, int channel, int state, bool ip, bool out) override {
    // The flags print as 1 or 0: channel 3, state 1, ip true, out false gives "channel 3 1 1 0".
    // The tree item is left out.
    calls << QStringLiteral("channel %1 %2 %3 %4").arg(channel).arg(state).arg(ip).arg(out);
  }
  void EmitInsertOperateInfo(ModuleMessage body) override {
    calls << QStringLiteral("log %1").arg(QString::fromUtf8(reinterpret_cast<char *>(&body) + 56));
  }
  void EmitSetWndBtnState(int window, int button, int state) override {
    calls << QStringLiteral("button %1 %2 %3").arg(window).arg(button).arg(state);
  }
  void EmitChangeWndNum(int count) override { calls << QStringLiteral("windows %1").arg(count); }
  void EmitShowTipMessage(const QString &text) override { calls << QStringLiteral("tip ") + text; }
  void NotifyDeviceLogined(int device) override {
    calls << QStringLiteral("logined %1").arg(device);
  }
  int HasFreeSpace(const QString &, unsigned) override {
    // Answers are used up from the front: with {1, 2} queued, three calls return 1, 2 and 0.
    const int answer = freeSpace.isEmpty() ? 0 : freeSpace.takeFirst();
    return answer;
  }
  void RequestRecordCleanup(bool wait) override { calls << QStringLiteral("cleanup %1").arg(wait); }

  // Bodies of one code, in posting order.
  QList<ModuleMessage> of(int code) const {
    QList<ModuleMessage> out;
    for (const ModuleMessage &m : posted)
      if (m.code == code) out << m;
    return out;
  }

  QList<ModuleMessage> posted;
  QStringList calls;
  QList<int> freeSpace;  // answers of HasFreeSpace, 0 when empty
  int nextId = 0;
};

class HandleFixture {
 public:
  bool start() {
    const QString admin = m_tree.path() + "/User/admin";
    if (!QDir().mkpath(m_tree.path() + "/bin") || !QDir().mkpath(admin)) return false;
    QFile data(admin + "/data.xml");
    if (!data.open(QIODevice::WriteOnly)) return false;
    data.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GlobalID ID=\"1\" />\n<OrgInfo>\n"
        "    <Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\" />\n</OrgInfo>\n"
        "<DeviceInfo />\n");
    // Closing flushes the XML to disk, which has to happen before loadAll below.
    data.close();
    // Drops a manager left by an earlier test, so this one starts on the new folder.
    CDataManager::destroyInstance();
    dm = CDataManager::instance();
    dm->setProgramDir(m_tree.path() + "/bin");
    dm->setUserName("admin");
    dm->setUserFolder(admin);
    dm->loadAll();
    context = CAppContext::instance();
    return true;
  }
  // The body runs before the members are destroyed, so the manager goes while the temporary folder
  // still exists.
  ~HandleFixture() { CDataManager::destroyInstance(); }

  // A device of `channels` channels; `loginHandle` non-zero files it as
  // logged in (login state 2).
  int addDevice(const char *name, int channels, int loginHandle) {
    DEVICE_INFO record;
    record.OrgID = 1;
    std::strncpy(record.DevName, name, sizeof record.DevName - 1);
    std::snprintf(record.Adress, sizeof record.Adress, "127.0.1.%d", ++m_devices);
    record.Port = 9000;
    record.TotalChannel = channels;
    record.AudioChannel = 1;
    const int id = dm->addDevice(&record);
    // A refused device has no record to fetch, so the caller gets the failing id back.
    if (id <= 0) return id;
    DEVICE_INFO *stored = dm->getDevice(id);
    stored->LoginHandle = loginHandle;
    ReleaseDevice(stored);
    dm->setLoginState(id, loginHandle ? 2 : 0);
    return id;
  }

  // Every window record free again.
  void resetWindows() {
    // start() does not recreate the context, so window records filled by one test remain for the
    // next unless reset here.
    for (int i = 0; i < CAppContext::kLiveWnds; ++i) context->liveWndInfo(i)->reset();
    for (int i = 0; i < CAppContext::kAlarmWnds; ++i) context->alarmWndInfo(i)->reset();
  }

  CDataManager *dm = nullptr;
  CAppContext *context = nullptr;

 private:
  QTemporaryDir m_tree;
  int m_devices = 0;
};
