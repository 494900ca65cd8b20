/*
 * Copies and empties device records and keeps their reference counts. A copy leaves the count
 * alone, since it belongs to the holders of one object and not to the data. Each retain needs one
 * release, and the last release deletes the record, so a counted record must come from new.
 */
#include "deviceinfo.h"

#include <cstring>

void DEVICE_INFO::assign(const DEVICE_INFO &source) {
  // memcpy must not be given overlapping buffers, which a self-assignment would do.
  if (this == &source) return;
  ID = source.ID;
  std::memcpy(DevName, source.DevName, sizeof DevName);
  std::memcpy(Adress, source.Adress, sizeof Adress);
  std::memcpy(UserName, source.UserName, sizeof UserName);
  std::memcpy(PassWord, source.PassWord, sizeof PassWord);
  std::memcpy(MAC, source.MAC, sizeof MAC);
  TotalChannel = source.TotalChannel;
  AlarmChannel = source.AlarmChannel;
  AlarmOutChannel = source.AlarmOutChannel;
  AudioChannel = source.AudioChannel;
  DigitChannel = source.DigitChannel;
  TalkChannel = source.TalkChannel;
  ExtraChannel = source.ExtraChannel;
  LoginHandle = source.LoginHandle;
  SecondHandle = source.SecondHandle;
  Port = source.Port;
  OrgID = source.OrgID;
  TreeItem = source.TreeItem;
  DevType = source.DevType;
  DevFac = source.DevFac;
  bIp = source.bIp;
  DevFlag = source.DevFlag;
  DevLimit = source.DevLimit;
  VideoWidth = source.VideoWidth;
  VideoHeight = source.VideoHeight;
}

// Not for a record others hold: with RefCount back at 0 the next release would free it under them.
void DEVICE_INFO::clear() {
  ID = 0;
  std::memset(DevName, 0, sizeof DevName);
  std::memset(Adress, 0, sizeof Adress);
  std::memset(UserName, 0, sizeof UserName);
  std::memset(PassWord, 0, sizeof PassWord);
  std::memset(MAC, 0, sizeof MAC);
  TotalChannel = AlarmChannel = AlarmOutChannel = AudioChannel = 0;
  DigitChannel = TalkChannel = ExtraChannel = 0;
  LoginHandle = SecondHandle = Port = OrgID = 0;
  TreeItem = nullptr;
  DevType = DevFac = bIp = 0;
  DevFlag = 0;
  DevLimit = 0;
  RefCount.store(0, std::memory_order_relaxed);
  VideoWidth = VideoHeight = 0;
}

int RetainDevice(DEVICE_INFO *device) {
  if (!device) return 0;
  // fetch_add gives the value before the addition, so a count of 1 answers 2.
  return device->RefCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

void ReleaseDevice(DEVICE_INFO *device) {
  if (!device) return;
  // acq_rel: the last holder must see every write of the others before freeing.
  if (device->RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0) delete device;
}
