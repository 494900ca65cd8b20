#pragma once
// The catalogue the alarm widgets' tests start from: the live tests'
// data.xml fixture in a throw-away User tree, loaded into a fresh data
// manager whose log database lies in that tree; the alarm-entry pool and
// the alarm windows of the context cleared.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "calarmlinkconfig.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "clogdatabase.h"

namespace alarmtest {

class World {
 public:
  explicit World(const QString &user = QStringLiteral("admin")) {
    const QString folder = m_dir.path() + QStringLiteral("/User/") + user;
    QDir().mkpath(folder);
    QDir().mkpath(m_dir.path() + QStringLiteral("/bin"));
    const QString data = folder + QStringLiteral("/data.xml");
    QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/live/tree_data.xml"), data);
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setClock(&m_clock);
    dm->setProgramDir(m_dir.path() + QStringLiteral("/bin"));
    dm->setUserName(user);
    dm->setUserFolder(folder);
    InstallAlarmLinkConfig(dm);
    dm->loadAll();
    dm->logDatabase()->stopPurger();
    for (int pane = 0; pane < CAppContext::kAlarmWnds; ++pane)
      CAppContext::instance()->alarmWndInfo(pane)->reset();
  }
  ~World() { CDataManager::destroyInstance(); }

  QString root() const { return m_dir.path(); }

  // Sets fields the login fills in on the table's record.
  template <typename Edit>
  static void editDevice(int id, Edit edit) {
    DEVICE_INFO *device = CDataManager::instance()->getDevice(id);
    if (!device) return;
    edit(*device);
    ReleaseDevice(device);
  }

  // A new live entry of the context, as the main window's dispatch makes it.
  static int newEntry(int device, int channel, int type, int64_t time, uint32_t *serial = nullptr) {
    ALARM_INFO entry{};
    entry.devID = device;
    entry.channel = uint8_t(channel);
    entry.type = uint8_t(type);
    entry.alarmFlag = type == kOperationLogType ? 0 : 1;
    entry.time = time;
    return CAppContext::instance()->addAlarmRecord(entry, serial);
  }

 private:
  QTemporaryDir m_dir;
  CManualClock m_clock;
};

}  // namespace alarmtest
