// seed-catalogue WORLD DATA_XML
// Writes DATA_XML (replacing it) with a root group, one group per adapter
// family and one device per world device, in the world's order.
#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <map>

#include "textconvert.h"
#include "world.h"
#include "xmldeviceinfo.h"

namespace {

// Manufacturer codes the adapters register with (SDKInfo.xml).
int FacOf(simdev::Family family) {
  switch (family) {
    case simdev::Family::Netbridge:
      return 0;
    case simdev::Family::Hcbridge:
      return 4;
    case simdev::Family::Modelbridge:
      return 13;
  }
  return 0;
}

constexpr int kIpCameraType = 2;
constexpr int kRecorderType = 0;
constexpr int kDecoderType = 4;

GROUP_INFO Group(int parent, const char *name) {
  GROUP_INFO group;
  group.OrgID = parent;
  CopyText(group.OrgName, sizeof group.OrgName, name);
  group.OrgType = kOrganisationGroup;
  return group;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: seed-catalogue WORLD DATA_XML\n");
    return 2;
  }
  simdev::World world;
  std::string error;
  if (!simdev::loadWorld(argv[1], &world, &error)) {
    std::fprintf(stderr, "seed-catalogue: %s\n", error.c_str());
    return 1;
  }
  QFile::remove(QString::fromLocal8Bit(argv[2]));
  XMLDeviceInfo store;
  store.SetFullRecords(true);
  store.LoadFile(argv[2]);
  GROUP_INFO root = Group(0, "Root");
  if (!store.AddOrg(root)) return 1;
  // The groups first, in the order their families first appear.
  std::map<simdev::Family, int> groups;
  for (const simdev::DeviceDef &def : world.devices) {
    if (groups.count(def.family)) continue;
    GROUP_INFO group = Group(root.ID, simdev::familyName(def.family));
    if (!store.AddOrg(group)) return 1;
    groups[def.family] = group.ID;
  }
  for (const simdev::DeviceDef &def : world.devices) {
    DEVICE_INFO device;
    CopyText(device.DevName, sizeof device.DevName, def.name.c_str());
    // What each connect mode logs in with: the address (or the name
    // "localhost" for a domain), the serial, or the cloud id.
    const char *address = def.address.c_str();
    if (def.connectMode == kConnectDomain) address = "localhost";
    if (def.connectMode >= kConnectCloud1) address = def.p2pId.c_str();
    if (def.connectMode != kConnectSerial) CopyText(device.Adress, sizeof device.Adress, address);
    if (def.connectMode == kConnectSerial)
      CopyText(device.MAC, sizeof device.MAC, def.serial.c_str());
    device.Port = def.port;
    device.bIp = def.connectMode;
    CopyText(device.UserName, sizeof device.UserName, def.user.c_str());
    CopyText(device.PassWord, sizeof device.PassWord, def.password.c_str());
    device.TotalChannel = def.totalChannels();
    device.DigitChannel = def.ipChannels;
    device.AlarmChannel = def.alarmInputs;
    device.DevFac = FacOf(def.family);
    device.DevType = def.type == "IPC" ? kIpCameraType : kRecorderType;
    if (def.decoderOutputs > 0) device.DevType = kDecoderType;
    device.OrgID = groups[def.family];
    if (!store.AddDevice(device)) return 1;
  }
  return store.SaveFile() == 0 ? 0 : 1;
}
