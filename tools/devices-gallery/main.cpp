// devices-gallery [--screenshot-dir DIR]
// Shows the device page with a fixture catalogue and LAN-search results,
// the device dialog, the network dialog and the settings page, for review
// by eye and for the screenshot test.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "cchangedevicenetwidget.h"
#include "cdatamanager.h"
#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cinitlanguage.h"
#include "cstylesheet.h"
#include "csystemmanagepage.h"
#include "deviceinfopage.h"
#include "gallerysupport.h"
#include "runtimetables.h"
#include "textconvert.h"

namespace {
// Loads a fixture catalogue from a temporary user tree, adds device types and LAN-search results
// straight to the data manager singleton, and then shows the device page on them. A run without a
// screenshot folder stops there in the event loop. Otherwise one window is driven step by step:
// each picture depends on the state left by the steps before it, and the settings page later takes
// the device page's place in the same layout. Failures are gathered in one flag that becomes the
// exit code.
bool save(QWidget *widget, const QString &dir, const char *name) {
  return SaveSettled(widget, dir, name, "devices-gallery");
}

// The record starts zeroed and qstrncpy cuts long text and terminates it, so `info` may be of any
// length.
void addType(int fac, const char *info) {
  DEVICE_TYPE_INFO record{};
  record.Valid = 1;
  record.DevFac = fac;
  qstrncpy(record.Text, info, sizeof record.Text);
  CDataManager::instance()->setDeviceType(fac, record);
}

void addResult(int fac, const char *name, const char *address, int port, const char *serial,
               int kind) {
  SearchDeviceInfo r;
  // Clears the whole record, so that fields not set below, such as the rest of `vendor`, hold
  // zeros and not stack contents.
  std::memset(&r, 0, sizeof r);
  CopyText(r.displayText, sizeof r.displayText, name);
  CopyText(r.address, sizeof r.address, address);
  CopyText(r.user, sizeof r.user, "admin");
  CopyText(r.serial, sizeof r.serial, serial);
  r.port = port;
  r.deviceKind = kind;
  r.sdkId = fac;
  // One byte for each part of the address. The mask goes to bytes 68 to 71 of `vendor` and the
  // gateway to bytes 72 to 75.
  const unsigned char mask[4] = {255, 255, 255, 0}, gateway[4] = {127, 0, 9, 254};
  std::memcpy(r.vendor + 68, mask, 4);
  std::memcpy(r.vendor + 72, gateway, 4);
  CDataManager::instance()->addSearchResult(r);
}
}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot-dir"),
                    QStringLiteral("save the pictures there and exit"), QStringLiteral("dir")});
  parser.process(app);

  const QString appDir = QCoreApplication::applicationDirPath();
  CInitLanguage *language = CInitLanguage::GetInstance();
  language->Init(appDir);
  language->LoadLanguage(appDir + QStringLiteral("/../User/Config.ini"));
  app.setStyleSheet(LoadGlobalStyleSheet(appDir));

  QTemporaryDir tree;
  const QString admin = tree.path() + QStringLiteral("/User/admin");
  QDir().mkpath(admin);
  QDir().mkpath(tree.path() + QStringLiteral("/bin"));
  if (!QFile::copy(QStringLiteral(ZORV_FIXTURE_DIR "/ui/devices/devices_data.xml"),
                   admin + QStringLiteral("/data.xml"))) {
    std::fprintf(stderr, "devices-gallery: cannot write the User tree\n");
    return 1;
  }
  // QFile::copy takes over the permissions of its source, so a read-only fixture would give a
  // data.xml that cannot be saved to.
  QFile::setPermissions(admin + QStringLiteral("/data.xml"), QFile::ReadOwner | QFile::WriteOwner);
  CDataManager *dm = CDataManager::instance();
  dm->setProgramDir(tree.path() + QStringLiteral("/bin"));
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(admin);
  dm->loadAll();
  addType(0, "Dev.Netbridge");
  addType(4, "Dev.Hcbridge");
  addType(13, "Dev.Modelbridge");
  // The first number of each result is one of the three type numbers registered above: two results
  // use 0, one uses 4 and one uses 13.
  addResult(0, "Yard", "127.0.9.1", 6001, "NB-0001", 1);
  addResult(0, "Lobby", "127.0.9.31", 6002, "NB-0031", 2);
  addResult(4, "127.0.9.32", "127.0.9.32", 8000, "HC-0032", 4);
  addResult(13, "Car park", "127.0.9.33", 37777, "MB-0033", 2);

  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);
  bool ok = true;

  QWidget window;
  window.setObjectName(QStringLiteral("CMainWidget"));
  window.setWindowTitle(QStringLiteral("Zorv3 device page"));
  window.resize(1180, 760);
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *page = new CDeviceManagePage(&window);
  layout->addWidget(page);
  window.show();
  page->addPage()->deviceTable()->selectRow(1);
  // The interactive run ends here, with the device page the single thing on show.
  if (!shoot) return app.exec();

  ok = save(&window, dir, "devices-page.png") && ok;
  page->addPage()->slot_selOrg(2);
  // Row 1 is the second row, and item() gives null for a missing one, so the search table must
  // have at least two rows by now. The row is both ticked and selected, to show the two states
  // together.
  page->addPage()->searchTable()->item(1, 0)->setCheckState(Qt::Checked);
  page->addPage()->searchTable()->selectRow(1);
  ok = save(&window, dir, "devices-search.png") && ok;

  DeviceInfoPage add;
  // A null record opens the form without a device; the edit form below gets the stored record
  // instead.
  add.SetDeviceInfo(dm->rootGroupId(), nullptr, false);
  add.show();
  ok = save(&add, dir, "devices-add.png") && ok;
  add.hide();
  // Device 14 must be in the fixture catalogue. The pointer is given back as soon as the form has
  // been filled and is not used after that.
  DEVICE_INFO *edited = dm->getDevice(14);
  DeviceInfoPage edit;
  edit.SetDeviceInfo(dm->rootGroupId(), edited, false);
  ReleaseDevice(edited);
  edit.show();
  ok = save(&edit, dir, "devices-edit.png") && ok;
  edit.hide();

  SearchDeviceInfo found;
  std::memset(&found, 0, sizeof found);
  CopyText(found.address, sizeof found.address, "127.0.9.31");
  dm->findSearchResultByAddress(found);
  CChangeDeviceNetWidget net;
  net.setSearchRecord(found);
  net.show();
  ok = save(&net, dir, "devices-network.png") && ok;
  net.hide();

  // A hidden widget takes no room in a layout, so the settings page added below gets the whole
  // window.
  page->hide();
  auto *settings = new CSystemManagePage(&window);
  // Reports 931 for whatever path is asked, so the picture does not depend on the disks of the
  // machine. Set before the page is shown.
  settings->setDiskTotal([](const QString &, unsigned *gib) {
    *gib = 931;
    return true;
  });
  layout->addWidget(settings);
  settings->show();
  window.resize(1180, 1000);
  ok = save(&window, dir, "settings-page.png") && ok;
  const char *sections[] = {"baseConf", "alarmConf", "timeCheckConf", "recordConf", "otherConf"};
  for (const char *section : sections) {
    // Sections are found by object name. A missing one gives null, which the test below counts as
    // a failure without calling save, and the loop goes on.
    QWidget *w = settings->findChild<QWidget *>(QLatin1String(section));
    const QString name = QStringLiteral("settings-%1.png").arg(QLatin1String(section));
    // The temporary from toLatin1 lives until the end of this statement, so the pointer stays
    // valid during save.
    ok = w && save(w, dir, name.toLatin1().constData()) && ok;
  }
  return ok ? 0 : 1;
}
