#pragma once
// Device and group records of the catalogue. A DEVICE_INFO in the data
// manager's table is reference-counted: every getter hands out a reference
// that the caller gives back with ReleaseDevice; a record deleted from the
// table stays readable until its last holder releases it.
#include <QList>
#include <atomic>
#include <cstdint>

// Connect modes (DEVICE_INFO::bIp).
enum DeviceConnectMode {
  kConnectIp = 0,      // Adress is an IPv4 address, with Port
  kConnectDomain = 1,  // Adress is a domain name resolved at login
  kConnectSerial = 2,  // MAC holds the serial number looked up through DDNS
  kConnectCloud1 = 3,  // Adress holds a cloud id (adapter login kind 1)
  kConnectCloud2 = 4,  // login kind 2
  kConnectCloud3 = 5,  // login kind 3
};
// Modes whose Adress is a cloud id.
inline bool IsCloudMode(int mode) { return mode >= kConnectCloud1 && mode <= kConnectCloud3; }

struct DEVICE_INFO {
  int32_t ID;
  char DevName[64];
  char Adress[256];
  char UserName[64];
  char PassWord[64];  // clear in memory; enciphered in data.xml
  char MAC[40];
  int32_t TotalChannel;
  int32_t AlarmChannel;
  int32_t AlarmOutChannel;
  int32_t AudioChannel;
  int32_t DigitChannel;
  int32_t TalkChannel;
  int32_t ExtraChannel;
  int32_t LoginHandle;
  int32_t SecondHandle;
  int32_t Port;
  int32_t OrgID;
  void *TreeItem;  // the device tree's item; never stored
  int32_t DevType;
  int32_t DevFac;
  int32_t bIp;
  uint8_t DevFlag;
  int32_t DevLimit;
  std::atomic<int32_t> RefCount;
  int32_t VideoWidth;
  int32_t VideoHeight;

  DEVICE_INFO() { clear(); }
  // A copy is not counted: its RefCount is 0 and it is never released.
  DEVICE_INFO(const DEVICE_INFO &other) {
    clear();
    assign(other);
  }
  // Copies every field but keeps this record's RefCount.
  DEVICE_INFO &operator=(const DEVICE_INFO &other) {
    assign(other);
    return *this;
  }

  void assign(const DEVICE_INFO &source);
  // Every field zero, RefCount included.
  void clear();
};

// Raises the count by one; the new count.
int RetainDevice(DEVICE_INFO *device);
// Lowers the count by one and frees the record when it reaches 0 or less.
void ReleaseDevice(DEVICE_INFO *device);

enum GroupType { kOrganisationGroup = 0, kVideoGroup = 1 };

struct GROUP_INFO {
  int32_t OrgID = 0;  // parent group; 0 for the root
  int32_t ID = 0;
  void *TreeItem = nullptr;
  char OrgName[64] = {};
  QList<int32_t> ChildIDs;
  int32_t OrgType = kOrganisationGroup;
};

// One channel of a video group.
struct Video_Channel {
  int32_t DevID = 0;
  int32_t GroupID = 0;  // 0 = every group
  int32_t Channel = 0;  // -1 = all channels of the device

  bool operator==(const Video_Channel &o) const {
    return DevID == o.DevID && GroupID == o.GroupID && Channel == o.Channel;
  }
};

// One device of the group-tree walk.
struct GroupTreeDevice {
  int32_t DevID = 0;
  int32_t GroupID = 0;
  int32_t LoginHandle = 0;
  int32_t DevFac = 0;
  int32_t LoginState = 0;
};
