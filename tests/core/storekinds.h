#pragma once
// Every XML store of the core behind one shape: load a file, then save it
// back, so that hostile-input tests and the fuzz target walk all of them.
#include <QByteArray>
#include <functional>
#include <vector>

#include "cxmlbackupmanager.h"
#include "cxmlbackupperiodtimemanager.h"
#include "cxmldrivelist.h"
#include "userinfo.h"
#include "xmldeviceinfo.h"
#include "xmlmonitorscheme.h"
#include "xmluserlist.h"

namespace coretest {

struct StoreKind {
  const char *file;     // the store's own file name
  const char *fixture;  // a good file of the kind, below the core fixtures
  // Loads `path`, then saves it back there; the load's result, and the
  // save's in *saveRc.
  std::function<int(const QByteArray &path, int *saveRc)> loadAndSave;
};

inline const std::vector<StoreKind> &storeKinds() {
  static const std::vector<StoreKind> kinds = {
      {"data.xml", "datastore/user_data.xml",
       [](const QByteArray &path, int *saveRc) {
         XMLDeviceInfo store;
         const int rc = store.LoadFile(path.constData());
         store.ReadGlobalID(nullptr);
         *saveRc = store.SaveFile();
         return rc;
       }},
      {"userlist.xml", "users/userlist_good.xml",
       [](const QByteArray &path, int *saveRc) {
         XMLUserList store;
         const int rc = store.Load(path.constData());
         *saveRc = store.Save(path.constData());
         return rc;
       }},
      {"userinfo.xml", "users/userinfo_good.xml",
       [](const QByteArray &path, int *saveRc) {
         UserInfo store;
         const int rc = store.LoadFile(path.constData());
         *saveRc = store.SaveFile(path.constData());
         return rc;
       }},
      {"MonitorScheme.xml", "monitorscheme/good.xml",
       [](const QByteArray &path, int *saveRc) {
         XMLMonitorScheme store;
         const int rc = store.Load(path.constData());
         *saveRc = store.Save();
         return rc;
       }},
      {"backup.xml", "backup/good_backup.xml",
       [](const QByteArray &path, int *saveRc) {
         CXmlBackUpManager store;
         const int rc = store.Load(path.constData());
         *saveRc = store.Save();
         return rc;
       }},
      {"backupPeriod.xml", "backup/good_backupPeriod.xml",
       [](const QByteArray &path, int *saveRc) {
         CXmlBackupPeriodTimeManager store;
         const int rc = store.Load(path.constData());
         *saveRc = store.Save();
         return rc;
       }},
      {"drives.xml", "drives/good_drives.xml",
       [](const QByteArray &path, int *saveRc) {
         CXmlDriveList store;
         const int rc = store.Load(path.constData());
         *saveRc = store.Save(path.constData());
         return rc;
       }},
  };
  return kinds;
}

}  // namespace coretest
