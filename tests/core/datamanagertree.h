#pragma once
// A throw-away User tree for the data manager tests: the administrator's
// catalogue and a granted user's id-only file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "cclock.h"
#include "cdatamanager.h"

namespace coretest {

inline QString datastoreFixture(const char *name) {
  return QStringLiteral(ZORV_FIXTURE_DIR "/core/datastore/") + QLatin1String(name);
}

class UserTree {
 public:
  UserTree() { QDir().mkpath(userRoot()); }

  QString userRoot() const { return m_dir.path() + QStringLiteral("/User"); }
  QString folder(const QString &user) const { return userRoot() + QLatin1Char('/') + user; }
  QString dataFile(const QString &user) const { return folder(user) + QStringLiteral("/data.xml"); }

  bool put(const QString &user, const char *fixtureName) {
    QDir().mkpath(folder(user));
    QFile::remove(dataFile(user));
    if (!QFile::copy(datastoreFixture(fixtureName), dataFile(user))) return false;
    return QFile::setPermissions(dataFile(user), QFile::ReadOwner | QFile::WriteOwner);
  }

  // Loads `user` into a fresh data manager driven by `clock`.
  CDataManager *login(const QString &user, CClock *clock) {
    CDataManager::destroyInstance();
    CDataManager *manager = CDataManager::instance();
    manager->setClock(clock);
    manager->setUserName(user);
    manager->setUserFolder(folder(user));
    manager->loadAll();
    return manager;
  }

 private:
  QTemporaryDir m_dir;
};

}  // namespace coretest
