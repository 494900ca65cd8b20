#pragma once
// The storage (backup) plan of a user: "backup.xml" holds the plan values,
// the disks and the channels to back up. The outside backup program reads
// the file, so its element and attribute names and nesting never change.
#include <string>

#include "zownedlist.h"
#include "zxmlfile.h"

class CXmlBackupChannel {
 public:
  CXmlBackupChannel(int devId, int channelNo, const char *name, int channelType);
  virtual ~CXmlBackupChannel() = default;

  int GetChannelType() const { return m_channeltype; }
  int GetDevID() const { return m_DevID; }
  int GetChannelNo() const { return m_ChannelNo; }
  const char *GetName() const { return m_Name; }

 private:
  int m_channeltype;
  int m_DevID;
  int m_ChannelNo;
  char m_Name[36];
};

class CXmlBackupDisk {
 public:
  explicit CXmlBackupDisk(int diskId) : m_Diskid(diskId) {}
  virtual ~CXmlBackupDisk() = default;
  int GetDiskId() const { return m_Diskid; }

 private:
  int m_Diskid;
};

class CXmlBackUpManager {
 public:
  CXmlBackUpManager();
  virtual ~CXmlBackUpManager() = default;

  int Load(const char *path);
  [[nodiscard]] int Save();
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken() { return m_broken.keepAside(); }

  void ClearChannels();
  CXmlBackupChannel *AddChannel(int devId, int channelNo, const char *name, int channelType);
  bool HasChannel(int devId, int channelNo) const;
  CXmlBackupChannel *FirstChannel() { return m_channels.first(); }
  CXmlBackupChannel *NextChannel() { return m_channels.next(); }

  void ClearDisks();
  CXmlBackupDisk *AddDisk(int diskId);
  bool HasDisk(int diskId) const;
  void RemoveDisk(int diskId);
  CXmlBackupDisk *FirstDisk() { return m_disks.first(); }
  CXmlBackupDisk *NextDisk() { return m_disks.next(); }

  void SetPacketTime(int value) { m_PacketTime = value; }
  int GetPacketTime() const { return m_PacketTime; }
  void SetCover(bool value) { m_Cover = value; }
  bool GetCover() const { return m_Cover; }
  void SetLinkPacketTime(int value) { m_Linkpackettime = value; }
  int GetLinkPacketTime() const { return m_Linkpackettime; }
  // Kept from the file and written back; no page changes them.
  int GetReservetime() const { return m_Reservetime; }
  const char *GetName() const { return m_Name; }

 private:
  COwnedList<CXmlBackupChannel> m_channels;
  std::string m_path;  // the whole path: a cut one would save elsewhere
  int m_PacketTime = 15;
  bool m_Cover = false;
  int m_Linkpackettime = 1;
  int m_Reservetime = 5;
  char m_Name[256] = {};
  COwnedList<CXmlBackupDisk> m_disks;
  CBrokenFileGuard m_broken;
};
