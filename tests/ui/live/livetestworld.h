#pragma once
// The catalogue the live page's tests start from: the administrator's
// data.xml copied from a fixture into a throw-away User tree and loaded
// into a fresh data manager.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cclock.h"
#include "cdatamanager.h"

namespace livetest {

class World {
 public:
  // `fixture` is a file of tests/fixtures/<fixtureFolder>.
  explicit World(const char *fixture = "tree_data.xml", const char *fixtureFolder = "ui/live") {
    const QString folder = m_dir.path() + QStringLiteral("/User/admin");
    QDir().mkpath(folder);
    const QString data = folder + QStringLiteral("/data.xml");
    QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/%1/%2")
                    .arg(QLatin1String(fixtureFolder), QLatin1String(fixture)),
                data);
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner);
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setClock(&m_clock);
    dm->setUserName(QStringLiteral("admin"));
    dm->setUserFolder(folder);
    dm->loadAll();
  }
  ~World() { CDataManager::destroyInstance(); }

  // Sets fields the login fills in on the table's record.
  template <typename Edit>
  static void editDevice(int id, Edit edit) {
    DEVICE_INFO *device = CDataManager::instance()->getDevice(id);
    if (!device) return;
    edit(*device);
    ReleaseDevice(device);
  }

 private:
  QTemporaryDir m_dir;
  CManualClock m_clock;
};

}  // namespace livetest
