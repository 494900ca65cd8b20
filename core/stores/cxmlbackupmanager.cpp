/*
 * Holds one backup plan in memory and moves it to and from XML: a few plan values, a list of disks
 * and a list of channels. Load replaces the lists and remembers the path, and Save writes back to
 * that path, so a Load has to come first. They share a guard that records an incomplete read,
 * which Save consults before writing. The other methods change or search the lists in memory only.
 */
#include "cxmlbackupmanager.h"

#include <tinyxml.h>

#include <QFile>

#include "xmlload.h"
#include "xmlsave.h"
#include "ztextfield.h"
#include "zxmlstorecodes.h"

CXmlBackupChannel::CXmlBackupChannel(int devId, int channelNo, const char *name, int channelType)
    : m_channeltype(channelType), m_DevID(devId), m_ChannelNo(channelNo) {
  CopyTextField(m_Name, sizeof m_Name, name);
}

CXmlBackUpManager::CXmlBackUpManager() = default;

// The lists are emptied and the path is taken over before parsing, so a failed load leaves no
// disks or channels but still gives Save its path. The plan values are not reset: they stay as
// they were when the parse fails or Maininfo is absent.
int CXmlBackUpManager::Load(const char *path) {
  if (!path) return kXmlNoPath;
  m_channels.clear();
  m_disks.clear();
  m_path = path;
  m_broken.reset();

  TiXmlDocument doc;
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) return rc;
  TiXmlElement *root = doc.FirstChildElement("BackupManager");
  if (!root) {
    m_broken.markBroken(path);
    return kXmlNoRoot;
  }
  if (TiXmlElement *main = root->FirstChildElement("Maininfo")) {
    m_PacketTime = ReadIntText(main->Attribute("PacketTime"));
    // Non-zero counts as true and Save writes it as 1, so a Cover of 2 becomes 1 in the file.
    m_Cover = ReadIntText(main->Attribute("Cover")) != 0;
    m_Reservetime = ReadIntText(main->Attribute("Reservetime"));
    m_Linkpackettime = ReadIntText(main->Attribute("Linkpackettime"));
    if (const char *name = main->Attribute("Name")) CopyTextField(m_Name, sizeof m_Name, name);
    for (TiXmlElement *disk = main->FirstChildElement("Disk"); disk;
         disk = disk->NextSiblingElement("Disk"))
      AddDisk(ReadIntText(disk->Attribute("Diskid")));
  }
  TiXmlElement *channels = root->FirstChildElement("ChannelS");
  if (!channels) return 0;
  for (TiXmlElement *ch = channels->FirstChildElement("Channel"); ch;
       ch = ch->NextSiblingElement("Channel")) {
    const int devId = ReadIntText(ch->Attribute("DevID"));
    const int channelNo = ReadIntText(ch->Attribute("ChannelNo"));
    const int type = ReadIntText(ch->Attribute("channeltype"));
    const char *name = ch->Attribute("Name");
    // Channels read before this one stay in the list. The mark matters because a Save from this
    // partial list would otherwise replace the fuller file.
    if (!name) {
      m_broken.markBroken(path);
      return kXmlNoAttribute;
    }
    AddChannel(devId, channelNo, name, type);
  }
  return 0;
}

int CXmlBackUpManager::Save() {
  if (m_path.empty()) return kXmlNoPath;
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *root = new TiXmlElement("BackupManager");
  doc.LinkEndChild(root);
  auto *main = new TiXmlElement("Maininfo");
  main->SetAttribute("Name", m_Name);
  main->SetAttribute("PacketTime", m_PacketTime);
  main->SetAttribute("Cover", m_Cover ? 1 : 0);
  main->SetAttribute("Reservetime", m_Reservetime);
  main->SetAttribute("Linkpackettime", m_Linkpackettime);
  m_disks.forEach([main](const CXmlBackupDisk &d) {
    auto *disk = new TiXmlElement("Disk");
    disk->SetAttribute("Diskid", d.GetDiskId());
    main->LinkEndChild(disk);
  });
  root->LinkEndChild(main);
  if (!m_channels.empty()) {
    auto *channels = new TiXmlElement("ChannelS");
    m_channels.forEach([channels](const CXmlBackupChannel &c) {
      auto *ch = new TiXmlElement("Channel");
      ch->SetAttribute("DevID", c.GetDevID());
      ch->SetAttribute("ChannelNo", c.GetChannelNo());
      ch->SetAttribute("Name", c.GetName());
      ch->SetAttribute("channeltype", c.GetChannelType());
      channels->LinkEndChild(ch);
    });
    root->LinkEndChild(channels);
  }
  // Has to come before the write, since the new document takes over the same path.
  if (!m_broken.beforeSave(m_path.c_str())) return kXmlFileError;
  return SaveXmlDocumentAtomic(doc, QString::fromStdString(m_path)) ? 0 : kXmlFileError;
}

void CXmlBackUpManager::ClearChannels() { m_channels.clear(); }

CXmlBackupChannel *CXmlBackUpManager::AddChannel(int devId, int channelNo, const char *name,
                                                 int channelType) {
  return m_channels.append(new CXmlBackupChannel(devId, channelNo, name, channelType));
}

// Device and number count together: channel 1 of device 3 does not match channel 1 of device 4.
// AddChannel makes no such check.
bool CXmlBackUpManager::HasChannel(int devId, int channelNo) const {
  return m_channels.find([=](const CXmlBackupChannel &c) {
    return c.GetDevID() == devId && c.GetChannelNo() == channelNo;
  }) != nullptr;
}

void CXmlBackUpManager::ClearDisks() { m_disks.clear(); }

CXmlBackupDisk *CXmlBackUpManager::AddDisk(int diskId) {
  return m_disks.append(new CXmlBackupDisk(diskId));
}

bool CXmlBackUpManager::HasDisk(int diskId) const {
  return m_disks.find([=](const CXmlBackupDisk &d) { return d.GetDiskId() == diskId; }) != nullptr;
}

void CXmlBackUpManager::RemoveDisk(int diskId) {
  m_disks.removeFirst([=](const CXmlBackupDisk &d) { return d.GetDiskId() == diskId; });
}
