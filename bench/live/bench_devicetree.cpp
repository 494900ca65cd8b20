// Builds the live device tree for 5,000 logged-in devices of 16 channels in
// 50 groups, then types one character into its filter; the same shape in a
// plain QStandardItemModel behind a QSortFilterProxyModel is the reference.
// Goals: build under 2 s, keystroke under 300 ms.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <cstdlib>

#include "cclock.h"
#include "cdatamanager.h"
#include "cdevicetreewidget.h"
#include "cmyfiltertreeview.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

namespace {

// Groups get IDs 2 to 51 below root 1, and devices 100 to 5099. With 16 channels each, that makes
// 80,000 channel rows.
constexpr int kGroups = 50;
constexpr int kDevices = 5000;
constexpr int kChannels = 16;
constexpr double kBuildGoalMs = 2000;
constexpr double kKeystrokeGoalMs = 300;

void writeCatalogue(const QString &path) {
  XMLDeviceInfo store;
  store.SetFullRecords(true);
  store.LoadFile(path.toUtf8().constData());
  GROUP_INFO root;
  root.ID = 1;
  CopyText(root.OrgName, sizeof root.OrgName, "Root");
  store.AddOrg(root);
  for (int g = 2; g <= kGroups + 1; ++g) {
    GROUP_INFO group;
    group.ID = g;
    group.OrgID = 1;
    CopyText(group.OrgName, sizeof group.OrgName, QStringLiteral("Site %1").arg(g));
    store.AddOrg(group);
  }
  for (int d = 0; d < kDevices; ++d) {
    DEVICE_INFO device;
    // main() finds the tree items by the same 100 + d, so both places must change together.
    // Starting at 100 keeps device IDs clear of the group IDs, which end at 51.
    device.ID = 100 + d;
    CopyText(device.DevName, sizeof device.DevName, QStringLiteral("Recorder %1").arg(d));
    CopyText(device.Adress, sizeof device.Adress,
             QStringLiteral("10.1.%1.%2").arg(d / 256).arg(d % 256));
    device.Port = 8000;
    device.TotalChannel = kChannels;
    device.OrgID = 2 + d % kGroups;
    store.AddDevice(device);
  }
  // The function has no return value, so a failed save ends the whole program with code 1.
  if (store.SaveFile() != 0) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

double referenceBuildMs(QStandardItemModel *model) {
  QElapsedTimer timer;
  timer.start();
  auto *root = new QStandardItem(QStringLiteral("Root"));
  // The root joins the model before it has children, so every later append passes through the
  // model's row insertion. The model owns the items from then on.
  model->appendRow(root);
  QList<QStandardItem *> groups;
  for (int g = 0; g < kGroups; ++g) {
    // The + 2 yields the catalogue's own names, Site 2 to Site 51. Device d then lands in the same
    // site on both sides: device 53 goes to Site 5.
    groups << new QStandardItem(QStringLiteral("Site %1").arg(g + 2));
    root->appendRow(groups.last());
  }
  for (int d = 0; d < kDevices; ++d) {
    auto *device = new QStandardItem(QStringLiteral("Recorder %1").arg(d));
    groups[d % kGroups]->appendRow(device);
    QList<QStandardItem *> channels;
    for (int c = 0; c < kChannels; ++c)
      channels << new QStandardItem(QStringLiteral("Channel%1").arg(c + 1));
    // Appends all 16 channels in one call, so the model announces one insertion for each device
    // instead of sixteen.
    device->appendRows(channels);
  }
  return timer.nsecsElapsed() / 1e6;
}

// Only the time itself is held against the goal, and it must be strictly below. The ratio is for
// information, and a missed goal doesn't change the exit code.
void report(const char *what, double ms, double referenceMs, double goalMs) {
  std::printf("%-34s %9.1f ms  x%.2f of the plain model  goal < %.0f ms: %s\n", what, ms,
              referenceMs > 0 ? ms / referenceMs : 0.0, goalMs, ms < goalMs ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char **argv) {
  // Has to come before QApplication, which picks its platform plugin when constructed. A platform
  // already chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/User/admin");
  QDir().mkpath(folder);
  writeCatalogue(folder + QStringLiteral("/data.xml"));
  CManualClock clock;
  CDataManager *dm = CDataManager::instance();
  dm->setClock(&clock);
  dm->setUserName(QStringLiteral("admin"));
  dm->setUserFolder(folder);
  // Runs before either build timer starts, so reading the XML file is not part of the measured
  // build.
  dm->loadAll();

  // The reference: the same rows in a plain model behind a plain filter.
  QStandardItemModel plain;
  // Filled before a filter or view is attached, so the time is that of the bare model.
  const double plainBuildMs = referenceBuildMs(&plain);
  QSortFilterProxyModel plainFilter;
  plainFilter.setSourceModel(&plain);
  QTreeView plainView;
  plainView.setModel(&plainFilter);
  plainView.resize(240, 700);
  plainView.expandAll();
  plainView.show();
  // Handles the events of the first display now, so that they don't fall into the keystroke time.
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  plainFilter.setFilterFixedString(QStringLiteral("7"));
  // Inside the timed span, so that view updates which the filter change only queued are counted
  // too.
  QCoreApplication::processEvents();
  const double plainKeyMs = timer.nsecsElapsed() / 1e6;

  // The tree: built from the catalogue, every device logged in.
  timer.restart();
  CDeviceTreeWidget tree;
  for (int d = 0; d < kDevices; ++d) {
    // The item arrives through a cast that checks nothing, so the ID must belong to a device of
    // the catalogue. The widget is created first, since the manager is asked here for the items of
    // its tree.
    auto *item = static_cast<QTreeWidgetItem *>(dm->deviceTreeItem(100 + d));
    tree.slot_CreateDevChannelItem(item, 100 + d, kChannels, 0, false);
    tree.slot_SetDevImage(item, 0, false);
  }
  // Taken before the widget is shown, so layout and painting are left out, as they are in the
  // reference build.
  const double buildMs = timer.nsecsElapsed() / 1e6;
  tree.resize(240, 700);
  tree.show();
  QCoreApplication::processEvents();

  timer.restart();
  // Goes through the search field as typing would, whereas the reference sets its filter directly.
  tree.treeView()->searchField()->setText(QStringLiteral("7"));
  QCoreApplication::processEvents();
  const double keyMs = timer.nsecsElapsed() / 1e6;

  int items = 0;
  if (!dm->deviceTreeItem(100)) {
    std::fprintf(stderr, "the catalogue did not load\n");
    return 1;
  }
  // Without flags the iterator visits hidden items as well, so the filter just applied doesn't
  // lower the count. Root, groups, devices and channels alone come to 1 + 50 + 5,000 + 80,000 =
  // 85,051.
  for (QTreeWidgetItemIterator it(tree.treeWidget()); *it; ++it) ++items;
  std::printf("live device tree: %d devices x %d channels in %d groups: %d items\n", kDevices,
              kChannels, kGroups, items);
  report("build (catalogue + logins)", buildMs, plainBuildMs, kBuildGoalMs);
  report("filter keystroke \"7\"", keyMs, plainKeyMs, kKeystrokeGoalMs);
  // The manager was given a pointer to the local clock, so it has to go before main() returns.
  CDataManager::destroyInstance();
  return 0;
}
