// live-gallery [--screenshot-dir DIR]
// Shows the live side panel with its three sections open and both PTZ
// set-up dialogs, for a camera of manufacturer 2 with named presets and a
// tour, and one of manufacturer 4 with a cruise, for review by eye and for
// the screenshot test.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "celasticwnd.h"
#include "cplaywndinfo.h"
#include "cptzfuncsetwidgetex.h"
#include "cptzfunctionsetwidget.h"
#include "crtmonitoroption.h"
#include "ctoolswidget.h"
#include "gallerysupport.h"
#include "ptzcontralwidget.h"
#include "xmlmonitorscheme.h"

namespace {
// Writes a catalogue with one root group and no devices, loads it, and adds three cameras through
// the data manager. Presets, cruises and window states are then put straight into the caches and
// the application context, so the panel has something to show without a connected device. This
// happens before the panel is built. The screenshot run goes through the panel's tabs and then the
// two set-up dialogs, each pointed at the live window and camera it should describe.
constexpr int kChannel = 0;

// Group 1 is the root, and addCamera files its records under that number, so the two must stay in
// step.
bool writeCatalogue(const QString &folder) {
  if (!QDir().mkpath(folder)) return false;
  QFile data(folder + QStringLiteral("/data.xml"));
  if (!data.open(QIODevice::WriteOnly)) return false;
  data.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GlobalID ID=\"1\" />\n<OrgInfo>\n"
      "    <Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\" />\n</OrgInfo>\n"
      "<DeviceInfo />\n");
  return true;
}

// `address` is the last part of a loopback address: 2 gives 127.0.1.2. The id returned is the one
// the manager chose, and callers must use it, not assume a number.
int addCamera(const char *name, int fac, int address) {
  DEVICE_INFO record;
  record.OrgID = 1;
  std::strncpy(record.DevName, name, sizeof record.DevName - 1);
  std::snprintf(record.Adress, sizeof record.Adress, "127.0.1.%d", address);
  record.Port = 9000;
  record.TotalChannel = 4;
  CDataManager *dm = CDataManager::instance();
  const int id = dm->addDevice(&record);
  // The manufacturer number is set on the stored record after the adding. A null result skips
  // this, and a pointer that was obtained must be given back.
  if (DEVICE_INFO *stored = dm->getDevice(id)) {
    stored->DevFac = fac;
    ReleaseDevice(stored);
  }
  return id;
}

// The numbers are narrowed to one byte each, so they must lie within 0 to 255. The zeroed record
// keeps the last byte of the name at 0, which ends a name that strncpy had to cut.
PTZ_POINT point(int preset, const char *name, int speed, int stay, int index) {
  PTZ_POINT p;
  std::memset(&p, 0, sizeof p);
  p.byPresetNo = uint8_t(preset);
  p.byParam1 = uint8_t(speed);
  p.byParam2 = uint8_t(stay);
  p.byReserved = uint8_t(index);
  std::strncpy(p.szName, name, sizeof p.szName - 1);
  return p;
}

void addCruisePoint(const QString &key, int cruise, const PTZ_POINT &p) {
  PTZ_CRUISE_POINT_REQ req;
  std::memset(&req, 0, sizeof req);
  req.wCruiseNo = uint16_t(cruise);
  req.point = p;
  CDataManager::instance()->addCruisePoint(key, req);
}

void showLive(int window, int device) {
  CPlayWndInfo *w = CAppContext::instance()->liveWndInfo(window);
  // Held until the function returns, so the fields below change together under it.
  CPlayWndInfo::Guard guard(w);
  w->nState = 1;
  w->nPlayStatus = 1;
  w->lDevID = device;
  w->nChannel = kChannel;
}

// Cached presets and a tour for the first camera, a cruise for the second.
void fillCaches(int code2, int code4) {
  CDataManager *dm = CDataManager::instance();
  // Cached data is looked up by a key made of device id and channel, so the same channel number on
  // two cameras does not mix.
  const QString key2 = CDataManager::channelKey(code2, kChannel);
  PTZ_PRESET_LIST list;
  std::memset(&list, 0, sizeof list);
  const char *names[] = {"Gate", "Car park", "Door", ""};
  // For i = 2 this is preset 3, "Door", with speed 5 and stay 12. The fourth preset is given an
  // empty name.
  for (int i = 0; i < 4; ++i) list.points[i] = point(i + 1, names[i], 5, 10 + i, 0);
  list.nCount = 4;
  dm->setPresetList(key2, list);
  // The presets are added as 1, 3, 2, so the tour's order differs from the order of their numbers.
  for (int preset : {1, 3, 2}) addCruisePoint(key2, 1, point(preset, "", 0, 0, 0));
  const QString key4 = CDataManager::channelKey(code4, kChannel);
  // The last round adds preset 3 with speed 4, stay 8 and index 2.
  for (int i = 0; i < 3; ++i) addCruisePoint(key4, 1, point(i + 1, "", 4, 6 + i, i));
  const int32_t scanning[4] = {1, 0x0001, code2, 0};  // scan runs, light on
  dm->setPtzState(key2, scanning);

  XMLMonitorScheme *scheme = dm->GetMonitorScheme();
  for (const char *name : {"Entrances", "Car park at night", "Whole site"}) {
    XMLTask *task = scheme->AddTask(name, 4);
    task->InitWindows(4);
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("screenshot-dir"),
                    QStringLiteral("save the pictures there and exit"), QStringLiteral("dir")});
  parser.process(app);

  LoadGalleryLook(app);

  QTemporaryDir tree;
  const QString folder = tree.path() + QStringLiteral("/User/admin");
  if (!tree.isValid() || !writeCatalogue(folder)) {
    std::fprintf(stderr, "live-gallery: cannot write the catalogue\n");
    return 1;
  }
  CDataManager *dm = CDataManager::instance();
  dm->setProgramDir(tree.path() + QStringLiteral("/bin"));
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(folder);
  dm->loadAll();
  // The cameras are added after loadAll, when the root group they belong to has been read.
  const int code2 = addCamera("dome-2", 2, 1);
  const int code4 = addCamera("dome-4", 4, 2);
  const int code13 = addCamera("dome-13", 13, 3);
  fillCaches(code2, code4);
  // Window 0 plays the first camera and window 1 the second. The dialogs below are given the same
  // pairs.
  showLive(0, code2);
  showLive(1, code4);

  const QString dir = parser.value(QStringLiteral("screenshot-dir"));
  const bool shoot = !dir.isEmpty();
  if (shoot) QDir().mkpath(dir);

  QWidget window;
  // Named as the main window, so the panel gets the application style
  // sheet's main-window rules as it does in the client.
  window.setObjectName(QStringLiteral("CMainWidget"));
  window.setWindowTitle(QStringLiteral("Zorv3 live side panel"));
  auto *layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *panel = new CRTMonitorOption(&window);
  layout->addWidget(panel);
  // The window takes the panel's own width, so the panel is not stretched.
  window.resize(panel->width(), 860);
  panel->toolsSection()->setExpanded(true);
  window.show();
  // The context and the panel are both told that window 0 is active, so what either reports refers
  // to the first camera.
  CAppContext::instance()->m_activeLiveWnd = 0;
  panel->SetActiveWindow(0);
  if (!shoot) return app.exec();

  bool ok = SaveSettled(&window, dir, "live-panel.png", "live-gallery");
  CToolsWidget *tools = panel->toolsWidget();
  tools->planTaskTab()->click();
  ok = SaveSettled(&window, dir, "live-panel-tours.png", "live-gallery") && ok;
  tools->moreTab()->click();
  ok = SaveSettled(&window, dir, "live-panel-more.png", "live-gallery") && ok;

  CPtzFunctionSetWidget *setup2 = panel->ptzPad()->setupDialogOfCode2();
  // The channel is set before the dialog is shown, so the first paint already has this camera's
  // data.
  setup2->SetChannelInfo(0, code2, kChannel);
  setup2->show();
  ok = SaveSettled(setup2, dir, "live-setup-code2.png", "live-gallery") && ok;
  // Calls the slot directly, so the tour view comes up without a click.
  setup2->slot_OnBtnTour();
  ok = SaveSettled(setup2, dir, "live-setup-code2-tour.png", "live-gallery") && ok;
  setup2->hide();

  CPtzFuncSetWidgetEx *setup = panel->ptzPad()->setupDialog();
  setup->SetChannelInfo(1, code4, kChannel);
  setup->show();
  ok = SaveSettled(setup, dir, "live-setup-code4.png", "live-gallery") && ok;
  setup->hide();
  // The same dialog opened next on a camera whose cruise list it hides.
  setup->SetChannelInfo(1, code13, kChannel);
  // The third camera has no cached cruise and no window of its own, so it borrows window 1.
  setup->show();
  ok = SaveSettled(setup, dir, "live-setup-code13.png", "live-gallery") && ok;
  setup->hide();
  return ok ? 0 : 1;
}
