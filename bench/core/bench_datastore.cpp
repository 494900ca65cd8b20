// Loads and saves a data.xml of 1,000 devices, 200 groups and 5,000
// video-group entries, and compares with a plain TinyXML parse and save of
// the same file in the same run.
#include <tinyxml.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cclock.h"
#include "cdatamanager.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

namespace {

// The counts fix the ID ranges that the rest of the code relies on: groups are 1 to 200 and
// devices 201 to 1200, so the two never overlap.
const int kGroups = 200;
const int kDevices = 1000;
const int kVideoEntries = 5000;
// An odd number of runs gives median() one true middle sample: of five sorted times it takes index
// 2.
const int kRuns = 5;

// Builds the catalogue with the store itself: a root, nine branches, the
// rest nested below them; devices spread over the groups; video entries in
// the video groups (every tenth group).
bool writeCatalogue(const QString &path) {
  XMLDeviceInfo store;
  store.SetFullRecords(true);
  store.LoadFile(path.toUtf8().constData());
  for (int g = 1; g <= kGroups; ++g) {
    GROUP_INFO group;
    group.ID = g;
    // Group 1 has parent 0, groups 2 to 10 hang below group 1, and later ones get a parent from 2
    // to 10: group 11 goes below 2 + 11 % 9 = 4. A parent's ID is always smaller than its child's,
    // so each parent is added before its children.
    group.OrgID = g == 1 ? 0 : (g <= 10 ? 1 : 2 + (g % 9));
    group.OrgType = (g % 10 == 0) ? kVideoGroup : kOrganisationGroup;
    CopyText(group.OrgName, sizeof group.OrgName, QStringLiteral("Group %1").arg(g));
    store.AddOrg(group);
  }
  for (int d = 0; d < kDevices; ++d) {
    DEVICE_INFO device;
    device.ID = kGroups + 1 + d;
    device.bIp = d % 4 == 3 ? 3 : 0;
    CopyText(device.DevName, sizeof device.DevName, QStringLiteral("Camera %1").arg(d));
    // The index is spread over the last three octets, so each device gets its own address: device
    // 999 becomes 10.0.3.231.
    CopyText(device.Adress, sizeof device.Adress,
             QStringLiteral("10.%1.%2.%3").arg(d / 65536).arg((d / 256) % 256).arg(d % 256));
    device.Port = 8000 + d % 7;
    CopyText(device.UserName, sizeof device.UserName, "admin");
    CopyText(device.PassWord, sizeof device.PassWord, QStringLiteral("pw%1").arg(d));
    device.TotalChannel = 16;
    device.DevFac = d % 3;
    // Every group receives five devices, the root and the video groups included.
    device.OrgID = 1 + d % kGroups;
    store.AddDevice(device);
  }
  for (int v = 0; v < kVideoEntries; ++v) {
    Video_Channel entry;
    // Entry 1234 refers to device 435, group 150 and channel 1. The 20 video groups divide the
    // 1,000 devices evenly, so a device's five entries share one group and differ only in channel,
    // 0 to 4.
    entry.DevID = kGroups + 1 + v % kDevices;
    entry.GroupID = 10 * (1 + v % (kGroups / 10));
    entry.Channel = v / kDevices;
    store.AddVideo(entry, Video_Channel(), false);
  }
  return store.SaveFile() == 0;
}

// Takes the values by copy, so sorting leaves the caller's order alone. There must be at least one
// value.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Objects that the body creates are also destroyed inside the timed span, so freeing a document or
// a store counts in its time.
template <typename Body>
double timeMs(Body body) {
  std::vector<double> runs;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    body();
    runs.push_back(timer.nsecsElapsed() / 1e6);
  }
  return median(runs);
}

void report(const char *what, double ms, double referenceMs) {
  std::printf("%-44s %9.2f ms   x%.2f of the reference\n", what, ms, ms / referenceMs);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString adminFolder = dir.path() + QStringLiteral("/User/admin");
  QDir().mkpath(adminFolder);
  const QString path = adminFolder + QStringLiteral("/data.xml");
  if (!writeCatalogue(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  // The encoded paths are kept in named variables because the lambdas below pass on their raw
  // pointers.
  const QByteArray file = path.toUtf8();
  const QByteArray plainCopy = (dir.path() + QStringLiteral("/plain.xml")).toUtf8();
  std::printf("data.xml: %d devices, %d groups, %d video entries, %lld bytes\n", kDevices, kGroups,
              kVideoEntries, static_cast<long long>(QFileInfo(path).size()));

  const double parseMs = timeMs([&] {
    TiXmlDocument document;
    document.LoadFile(file.constData());
  });
  // Parsed once outside the timer, so that the plain save figure holds no parsing.
  TiXmlDocument parsed;
  parsed.LoadFile(file.constData());
  const double plainSaveMs = timeMs([&] { parsed.SaveFile(plainCopy.constData()); });
  std::printf("%-44s %9.2f ms   (reference)\n", "plain TinyXML parse", parseMs);

  const double storeLoadMs = timeMs([&] {
    XMLDeviceInfo store;
    store.SetFullRecords(true);
    store.LoadFile(file.constData());
    DEVICE_INFO device;
    // The walk goes on while the call returns 0. The body clears the record before NextDevice()
    // fills it again.
    for (int r = store.FirstDevice(device); r == 0; r = store.NextDevice(device)) device.clear();
    QList<GROUP_INFO> groups;
    store.GetChildOrgs(1, groups, true);
    Video_Channel entry;
    for (int r = store.FirstVideo(entry); r == 0; r = store.NextVideo(entry)) {
    }
  });
  report("store load and read of every record", storeLoadMs, parseMs);

  // Declared outside the lambda because the manager holds a pointer to it between runs. The
  // manager of the last run is destroyed below, before the clock goes.
  CManualClock clock;
  const double managerLoadMs = timeMs([&] {
    // Each run starts without a manager, so loadAll() works on a new instance. From the second run
    // on, the time includes taking down the previous one.
    CDataManager::destroyInstance();
    CDataManager *manager = CDataManager::instance();
    manager->setClock(&clock);
    manager->setUserName(QStringLiteral("admin"));
    manager->setUserFolder(adminFolder);
    manager->loadAll();
  });
  CDataManager::destroyInstance();
  report("data manager load after login (admin)", managerLoadMs, parseMs);

  XMLDeviceInfo store;
  store.SetFullRecords(true);
  store.LoadFile(file.constData());
  bool storeSaved = true;
  const double storeSaveMs = timeMs([&] { storeSaved = store.SaveFile() == 0; });
  if (!storeSaved) std::fprintf(stderr, "the store's save failed: its time means nothing\n");
  // Measured earlier but printed here, next to the store save that is divided by it.
  std::printf("%-44s %9.2f ms   (reference)\n", "plain TinyXML save (in place, not synced)",
              plainSaveMs);
  report("store save (atomic, synced to disk)", storeSaveMs, plainSaveMs);
  return 0;
}
