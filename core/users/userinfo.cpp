/*
 * Keeps one operator's record in memory as fixed-width texts, numbers and a device list, and reads
 * and writes it as XML. LoadFile counts the load as failed until the last device is read, and
 * SaveFile lets the broken-file guard act before it replaces the target. Copies carry the guard
 * and the failure flag along. FirstDevice and NextDevice share one cursor into the list, which
 * removals and reloads put back to the end.
 */
#include "userinfo.h"

#include <tinyxml.h>

#include <QFile>
#include <QString>
#include <algorithm>
#include <cstring>

#include "xmlload.h"
#include "xmlprint.h"
#include "xmlsave.h"
#include "ztextfield.h"
#include "zxmlstorecodes.h"

UserInfo::UserInfo() : m_cursor(m_devices.end()) {}

UserInfo::UserInfo(const UserInfo &other) : UserInfo() { CopyFrom(&other); }

UserInfo &UserInfo::operator=(const UserInfo &other) {
  CopyFrom(&other);
  return *this;
}

// The cursor is not copied, as it would point into the source's list. Without the self check,
// clearing the devices would empty the source as well. The memcpy calls rely on both sides having
// arrays of the same size.
int UserInfo::CopyFrom(const UserInfo *source) {
  if (!source) return -1;
  if (source == this) return 0;
  ClearDevices();
  UserID = source->UserID;
  UserType = source->UserType;
  UserPower = source->UserPower;
  std::memcpy(UserName, source->UserName, sizeof UserName);
  std::memcpy(UserPassword, source->UserPassword, sizeof UserPassword);
  std::memcpy(PicturePath, source->PicturePath, sizeof PicturePath);
  std::memcpy(UserPhone, source->UserPhone, sizeof UserPhone);
  m_devices = source->m_devices;
  m_cursor = m_devices.end();
  m_loadFailed = source->m_loadFailed;
  m_filePath = source->m_filePath;
  // A copy that is saved (the card being edited) keeps the unreadable file
  // aside as the original would.
  m_broken = source->m_broken;
  return 0;
}

// The caller owns the returned object and must delete it.
UserInfo *UserInfo::Clone() const { return new UserInfo(*this); }

void UserInfo::SetUserName(const char *text) { CopyTextField(UserName, sizeof UserName, text); }
void UserInfo::SetUserPassword(const char *text) {
  CopyTextField(UserPassword, sizeof UserPassword, text);
}
void UserInfo::SetPicturePath(const char *text) {
  CopyTextField(PicturePath, sizeof PicturePath, text);
}
void UserInfo::SetUserPhone(const char *text) { CopyTextField(UserPhone, sizeof UserPhone, text); }

int UserInfo::LoadFile(const char *path) {
  // Set before the first return, so every early exit, a null path included, leaves the record
  // marked as failed.
  m_loadFailed = true;
  if (!path) return kXmlNoPath;
  m_filePath = QString::fromUtf8(path);
  ClearDevices();
  m_broken.reset();
  TiXmlDocument doc;
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) return rc;
  // For a file that parses but lacks a required part: marking it broken makes the next save keep
  // it aside.
  auto fail = [&](int code) {
    m_broken.markBroken(path);
    return code;
  };
  TiXmlElement *root = doc.FirstChildElement("Userinfo");
  if (!root) return fail(kXmlNoRoot);
  const char *texts[4];
  static const char *const kTextNames[4] = {"UserName", "PicturePath", "UserPhone", "UserPassword"};
  // All four texts are fetched before any is copied, so a missing one leaves the old fields whole.
  // The pointers belong to `doc` and are good only while it lives.
  for (int i = 0; i < 4; ++i) {
    texts[i] = root->Attribute(kTextNames[i]);
    if (!texts[i]) return fail(kXmlNoText);
  }
  const char *v = root->Attribute("UserID");
  if (!v) return fail(kXmlNoNumber);
  UserID = ReadIntText(v);
  if (!(v = root->Attribute("UserType"))) return fail(kXmlNoNumber);
  UserType = ReadIntText(v);
  if (!(v = root->Attribute("UserPower"))) return fail(kXmlNoNumber);
  UserPower = ReadIntText(v);
  SetUserName(texts[0]);
  SetPicturePath(texts[1]);
  SetUserPhone(texts[2]);
  SetUserPassword(texts[3]);

  // One incomplete device fails the whole load; the devices read before it stay in the list, so
  // callers must go by the result or LoadFailed().
  for (TiXmlElement *d = root->FirstChildElement("UserDevice"); d;
       d = d->NextSiblingElement("UserDevice")) {
    UserDevice device;
    const char *name = d->Attribute("DeviceName");
    const char *ip = d->Attribute("DeviceIP");
    if (!name || !ip) return fail(kXmlNoText);
    const char *type = d->Attribute("DeviceType");
    const char *port = d->Attribute("DevicePort");
    const char *id = d->Attribute("ID");
    if (!type || !port || !id) return fail(kXmlNoNumber);
    CopyTextField(device.DeviceName, sizeof device.DeviceName, name);
    CopyTextField(device.DeviceIP, sizeof device.DeviceIP, ip);
    device.DeviceType = ReadIntText(type);
    device.DevicePort = ReadIntText(port);
    device.ID = ReadIntText(id);
    m_devices.push_back(device);
  }
  m_loadFailed = false;
  return 0;
}

int UserInfo::SaveFile(const char *path) {
  if (!path) return kXmlNoPath;
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  // LinkEndChild hands each node to its parent, so `doc` frees the whole tree on every return.
  auto *root = new TiXmlElement("Userinfo");
  root->SetAttribute("UserName", UserName);
  root->SetAttribute("PicturePath", PicturePath);
  root->SetAttribute("UserPhone", UserPhone);
  root->SetAttribute("UserPassword", UserPassword);
  // Ids go out as unsigned, so -1 is passed as 4294967295; type and power stay signed.
  SetAttribute(root, "UserID", static_cast<uint32_t>(UserID));
  root->SetAttribute("UserType", UserType);
  root->SetAttribute("UserPower", UserPower);
  for (const UserDevice &d : m_devices) {
    auto *device = new TiXmlElement("UserDevice");
    device->SetAttribute("DeviceName", d.DeviceName);
    device->SetAttribute("DeviceIP", d.DeviceIP);
    device->SetAttribute("DeviceType", d.DeviceType);
    device->SetAttribute("DevicePort", d.DevicePort);
    SetAttribute(device, "ID", static_cast<uint32_t>(d.ID));
    root->LinkEndChild(device);
  }
  doc.LinkEndChild(root);
  const QString target = QString::fromUtf8(path);
  // This must come before the save, which would otherwise replace the unreadable file. When it
  // refuses, the target is not written and the failure flag stays as it was.
  if (!m_broken.beforeSave(target)) return kXmlFileError;
  if (!SaveXmlDocumentAtomic(doc, target)) return kXmlFileError;
  // The file now holds the record as it stands: a whole one.
  m_loadFailed = false;
  return 0;
}

void UserInfo::ClearDevices() {
  m_devices.clear();
  m_cursor = m_devices.end();
}

// Removes the first device with this id. The cursor goes to the end whichever device was removed,
// so a walk in progress stops: NextDevice then returns -1 until FirstDevice is called again.
void UserInfo::RemoveDevice(int deviceId) {
  auto it = std::find_if(m_devices.begin(), m_devices.end(),
                         [=](const UserDevice &d) { return d.ID == deviceId; });
  if (it == m_devices.end()) return;
  m_devices.erase(it);
  m_cursor = m_devices.end();
}

// Compares the address byte for byte and ignores the port, so two devices at one address with
// different ports count as the same.
bool UserInfo::HasDevice(const char *address) const {
  if (!address) return false;
  return std::any_of(m_devices.begin(), m_devices.end(),
                     [=](const UserDevice &d) { return std::strcmp(d.DeviceIP, address) == 0; });
}

// Keeps addresses unique among added devices; LoadFile fills the list without this check.
int UserInfo::AddDevice(const UserDevice &device) {
  if (HasDevice(device.DeviceIP)) return -1;
  m_devices.push_back(device);
  return 0;
}

// The address is the key and everything else is overwritten, the id included. A changed address
// therefore finds no entry, or another device's.
int UserInfo::ModifyDevice(const UserDevice &device) {
  for (UserDevice &d : m_devices) {
    if (std::strcmp(d.DeviceIP, device.DeviceIP) == 0) {
      d = device;
      return 0;
    }
  }
  return -1;
}

// The key is the address, a colon and the port in plain decimal: "cam1" with port 8000 matches
// "cam1:8000" but not "cam1:08000".
void UserInfo::RemoveDeviceByKey(const char *addressAndPort) {
  if (!addressAndPort) return;
  const QString key = QString::fromUtf8(addressAndPort);
  auto it = std::find_if(m_devices.begin(), m_devices.end(), [&](const UserDevice &d) {
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(d.DeviceIP)).arg(d.DevicePort) == key;
  });
  if (it == m_devices.end()) return;
  m_devices.erase(it);
  m_cursor = m_devices.end();
}

// Starts a walk; on an empty list it returns -1 and leaves `out` untouched.
int UserInfo::FirstDevice(UserDevice *out) {
  m_cursor = m_devices.begin();
  if (m_cursor == m_devices.end()) return -1;
  if (out) *out = *m_cursor;
  return 0;
}

// The first check keeps the cursor from moving past the end, so calls after the last device, or
// without FirstDevice, go on returning -1.
int UserInfo::NextDevice(UserDevice *out) {
  if (m_cursor == m_devices.end()) return -1;
  if (++m_cursor == m_devices.end()) return -1;
  if (out) *out = *m_cursor;
  return 0;
}
