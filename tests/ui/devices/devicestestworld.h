#pragma once
// The device pages' tests: a throw-away User tree with the administrator's
// catalogue from a fixture, the adapters' device-type records, relays that
// reach the data manager as the main window's do, the operator log taken
// from the inbox, and the message box's test seam.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "devicepagerules.h"
#include "devicerelays.h"
#include "modulemessage.h"
#include "runtimetables.h"
#include "textconvert.h"
#include "tipsdlg.h"
#include "userstestworld.h"

namespace devicestest {

class World {
 public:
  explicit World(const char *fixture = "devices_data.xml") {
    QDir().mkpath(folder());
    QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/devices/") + QLatin1String(fixture), data());
    QFile::setPermissions(data(), QFile::ReadOwner | QFile::WriteOwner);
    load();
    addType(0, "Dev.Netbridge");
    addType(4, "Dev.Hcbridge");
    addType(13, "Dev.Modelbridge");
  }
  ~World() { CDataManager::destroyInstance(); }

  QString folder() const { return m_dir.path() + QStringLiteral("/User/admin"); }
  QString data() const { return folder() + QStringLiteral("/data.xml"); }
  CDataManager *dm() const { return CDataManager::instance(); }

  // A fresh data manager over the same files (what was saved is re-read).
  void load() {
    CDataManager::destroyInstance();
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(m_dir.path() + QStringLiteral("/bin"));
    dm->setClock(&m_clock);
    dm->setUserName(QStringLiteral("admin"));
    dm->setUserFolder(folder());
    dm->loadAll();
  }
  static void addType(int fac, const char *info) {
    DEVICE_TYPE_INFO record{};
    record.Valid = 1;
    record.DevFac = fac;
    qstrncpy(record.Text, info, sizeof record.Text);
    CDataManager::instance()->setDeviceType(fac, record);
  }

  // The main window's relays, as far as the catalogue goes.
  static CDeviceRelays relays() {
    CDeviceRelays r;
    r.addDevices = [](QList<DEVICE_INFO> devices) {
      QList<int> results;
      for (int id : CDataManager::instance()->addDevicesStored(devices))
        results << DeviceAddResultOf(id);
      return results;
    };
    r.updateDevice = [](DEVICE_INFO d) { return CDataManager::instance()->modifyDevice(d.ID, &d); };
    r.delDevice = [](DEVICE_INFO d) { return CDataManager::instance()->deleteDevice(d.ID); };
    return r;
  }

 private:
  QTemporaryDir m_dir;
  CManualClock m_clock;
};

// The operator-log texts waiting in the inbox, oldest first.
inline QStringList takeOperatorLog() {
  QStringList texts;
  ModuleMessage body;
  while (CAppContext::instance()->takeFirstRecord(&body) == 0) {
    if (body.code != UI_INFO_NOTICE || body.kind != MESSAGE_NOTICE ||
        ModuleMessageInt(&body, 20) != 10)
      continue;
    const char *text = reinterpret_cast<const char *>(&body) + 56;
    texts << QString::fromUtf8(text, int(qstrnlen(text, 572 - 56)));
  }
  return texts;
}

// A search result stored as an adapter's search thread stores it.
inline void addResult(int fac, const char *address, int port, const char *serial,
                      const char *name = "") {
  SearchDeviceInfo r;
  std::memset(&r, 0, sizeof r);
  CopyText(r.displayText, sizeof r.displayText, name);
  CopyText(r.address, sizeof r.address, address);
  CopyText(r.user, sizeof r.user, "admin");
  CopyText(r.serial, sizeof r.serial, serial);
  r.port = port;
  r.deviceKind = 2;
  r.sdkId = fac;
  CDataManager::instance()->addSearchResult(r);
}

// The message boxes shown while it lives, answered as asked.
using Tips = userstest::Tips;

}  // namespace devicestest
