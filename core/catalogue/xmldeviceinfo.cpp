/*
 * Keeps data.xml as a TinyXML document in memory and reads and writes device, group and
 * video-channel records in it. Most edits change only the tree and set m_changed; the saver thread
 * writes the file later, at its next tick once SaveSoon has asked for it. UpdateDevice and the two
 * Stored methods write at once. The tree is guarded by m_lock: the public calls take it, while
 * helpers such as findDevice, takeId and saveLocked expect it to be held. Three cursors point into
 * the tree, so they must be dropped before elements are freed.
 */
#include "xmldeviceinfo.h"

#include <tinyxml.h>

#include <QFileInfo>
#include <climits>
#include <cstring>

#include "cclock.h"
#include "corelog.h"
#include "xmldevicerecords.h"
#include "xmlload.h"
#include "xmlsave.h"
#include "zcrashdump.h"
#include "zsync.h"

namespace {

// GlobalID, OrgInfo, DeviceInfo and VideoChannelInfo lie side by side at the top of the document,
// without a common root. Device and Video elements are flat lists in theirs, while Org elements
// nest.
const char kGlobalId[] = "GlobalID";
const char kOrgInfo[] = "OrgInfo";
const char kDeviceInfo[] = "DeviceInfo";
const char kVideoChannelInfo[] = "VideoChannelInfo";
const char kDevice[] = "Device";
const char kOrg[] = "Org";
const char kVideo[] = "Video";

// Climbs from the node to the root; a null node is within nothing, so unset cursors need no check.
bool within(const TiXmlNode *node, const TiXmlNode *subtree) {
  for (; node; node = node->Parent()) {
    if (node == subtree) return true;
  }
  return false;
}

// Depth-first search for the Org of an id below `parent`.
TiXmlElement *findOrgBelow(TiXmlElement *parent, int id) {
  for (TiXmlElement *org = parent->FirstChildElement(kOrg); org;
       org = org->NextSiblingElement(kOrg)) {
    int32_t value = 0;
    // An Org without an OrgID attribute is no match itself, but the groups nested in it are still
    // searched.
    if (ReadIntAttribute(org, "ID", &value) && value == id && org->Attribute("OrgID") != nullptr)
      return org;
    if (TiXmlElement *inner = findOrgBelow(org, id)) return inner;
  }
  return nullptr;
}

// Unlike findOrgBelow this also counts an Org without an OrgID attribute, so that its number is
// not given to another record.
bool orgIdUsedBelow(const TiXmlElement *parent, int id) {
  for (const TiXmlElement *org = parent->FirstChildElement(kOrg); org;
       org = org->NextSiblingElement(kOrg)) {
    int32_t value = 0;
    if ((ReadIntAttribute(org, "ID", &value) && value == id) || orgIdUsedBelow(org, id))
      return true;
  }
  return false;
}

}  // namespace

XMLDeviceInfo::XMLDeviceInfo(QObject *parent) : QThread(parent), m_clock(CClock::system()) {}

XMLDeviceInfo::~XMLDeviceInfo() {
  // The saver thread works on the document, so it has to end, and write what is pending, before
  // the document is deleted.
  Stop();
  delete m_document;
}

// Null selects the system clock, so run() needs no check. The clock is not owned here.
void XMLDeviceInfo::setClock(CClock *clock) { m_clock = clock ? clock : CClock::system(); }

int XMLDeviceInfo::LoadFile(const char *path) {
  if (!path) return -101;
  ZMutexLocker locker(&m_lock);
  m_path = QString::fromUtf8(path);
  delete m_document;
  m_document = new TiXmlDocument;
  // The cursors pointed into the document just deleted.
  m_deviceCursor = m_orgCursor = m_videoCursor = nullptr;
  m_broken.reset();
  // An unreadable file is kept for the operator instead of overwritten; one
  // the disk failed to read is left as it is, neither damaged nor empty.
  const int rc = LoadGuardedXml(*m_document, path, m_broken);
  // What was parsed before the error is dropped, so a failed load leaves an empty store and not
  // half of one.
  if (rc != 0) m_document->Clear();
  return rc;
  return 0;
}

QString XMLDeviceInfo::KeepAsideIfBroken() {
  ZMutexLocker locker(&m_lock);
  return m_broken.keepAside();
}

bool XMLDeviceInfo::IsBroken() const {
  ZMutexLocker locker(&m_lock);
  return m_broken.isBroken();
}

int XMLDeviceInfo::ReadError() const {
  ZMutexLocker locker(&m_lock);
  return m_broken.readError();
}

// Copies the other store's state under its lock, then installs it under this one's. The two locks
// are never held together, so two stores copying from each other cannot block one another.
void XMLDeviceInfo::CopyStore(const XMLDeviceInfo &other) {
  if (&other == this) return;
  TiXmlDocument *document = nullptr;
  QString path;
  int globalId = 1;
  bool fullRecords = false;
  CBrokenFileGuard mark;
  {
    ZMutexLocker locker(&other.m_lock);
    // No file read is no document: the copy writes none until it holds
    // records.
    if (other.m_document && other.m_document->FirstChild())
      document = new TiXmlDocument(*other.m_document);
    path = other.m_path;
    globalId = other.m_globalId;
    fullRecords = other.m_fullRecords;
    mark = other.m_broken;
  }
  ZMutexLocker locker(&m_lock);
  delete m_document;
  m_document = document;
  m_deviceCursor = m_orgCursor = m_videoCursor = nullptr;
  m_path = path;
  m_globalId = globalId;
  m_fullRecords = fullRecords;
  m_broken = mark;
  // A broken file may have left the source without any records and so without a document to copy.
  // With none here saveLocked would stop at -101 and never reach the guard.
  if (m_broken.isBroken()) ensureDocument();
}

int XMLDeviceInfo::SaveFile() {
  ZMutexLocker locker(&m_lock);
  return saveLocked();
}

// The caller holds m_lock. Answers -101 without a document and -102 when there is no path, the
// guard refuses or the write fails. The change flags are cleared only after a successful write, so
// a failed save remains due.
int XMLDeviceInfo::saveLocked() {
  if (!m_document) return -101;
  if (m_path.isEmpty()) return -102;
  if (!m_broken.beforeSave(m_path)) return -102;
  // An empty store still writes a document the next load reads.
  ensureDocument();
  // Covers elements that were loaded and never edited, too. The attributes are changed in the tree
  // itself, not in a copy made for the file.
  if (TiXmlElement *devices = topElement(kDeviceInfo)) {
    for (TiXmlElement *d = devices->FirstChildElement(kDevice); d;
         d = d->NextSiblingElement(kDevice))
      EncipherPasswordAttribute(d);
  }
  if (!SaveXmlDocumentAtomic(*m_document, m_path)) return -102;
  m_changed = false;
  m_saveNow = false;
  return 0;
}

// Leaves the path, the id counter and the change flags as they are, so ids do not start over and
// the file is not rewritten because of this call alone.
void XMLDeviceInfo::Clear() {
  ZMutexLocker locker(&m_lock);
  if (m_document) m_document->Clear();
  m_deviceCursor = m_orgCursor = m_videoCursor = nullptr;
}

// The flag goes into the reading and writing of device elements alike, findDevice's search
// included.
void XMLDeviceInfo::SetFullRecords(bool full) {
  ZMutexLocker locker(&m_lock);
  m_fullRecords = full;
}

// LoadFile does not read the counter, so this has to follow it. -1 means no GlobalID element, -401
// an unreadable or unusable value; in both cases the counter keeps its old value.
int XMLDeviceInfo::ReadGlobalID(int *id) {
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *global = topElement(kGlobalId);
  if (!global) return -1;
  int32_t value = 0;
  if (!ReadIntAttribute(global, "ID", &value)) return -401;
  // Ids start at 1 and are written unsigned: a counter below that would
  // hand out negative ids, stored as numbers above INT_MAX.
  if (value < 1) {
    qCWarning(lcCore) << "data.xml: GlobalID out of range, ignored";
    return -401;
  }
  m_globalId = value;
  if (id) *id = value;
  return 0;
}

int XMLDeviceInfo::nextId() const {
  ZMutexLocker locker(&m_lock);
  return m_globalId;
}

QString XMLDeviceInfo::filePath() const {
  ZMutexLocker locker(&m_lock);
  return m_path;
}

void XMLDeviceInfo::setFilePath(const QString &path) {
  ZMutexLocker locker(&m_lock);
  m_path = path;
}

// The value is not checked here: takeId lifts anything below 1 and skips ids in use.
void XMLDeviceInfo::setNextId(int id) {
  ZMutexLocker locker(&m_lock);
  m_globalId = id;
}

// Does not wake the saver, which sees the flags at its next tick.
void XMLDeviceInfo::SaveSoon() {
  m_changed = true;
  m_saveNow = true;
  qCDebug(lcCore, "SaveSoon XMLDevinfo change the m_bInfoChange=true");
}

// Sets no m_saveNow, so the change waits for the saver's usual round of kSaveTicks.
void XMLDeviceInfo::markChanged(const char *trace) {
  m_changed = true;
  qCDebug(lcCore, "%s", trace);
}

// Null stands for no document as well as for no such element, so callers test once.
TiXmlElement *XMLDeviceInfo::topElement(const char *name) const {
  return m_document ? m_document->FirstChildElement(name) : nullptr;
}

void XMLDeviceInfo::ensureDocument() {
  if (!m_document) m_document = new TiXmlDocument;
  // Any content at all counts as a document, so one that was loaded gets no second declaration.
  if (m_document->FirstChild()) return;
  m_document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  writeGlobalId();
}

// Needs a document. The number stored is the next one to hand out, not the last one used.
void XMLDeviceInfo::writeGlobalId() {
  TiXmlElement *global = topElement(kGlobalId);
  if (!global) {
    global = new TiXmlElement(kGlobalId);
    m_document->LinkEndChild(global);
  }
  global->SetAttribute("ID", m_globalId);
}

// The document takes ownership of the child, which must therefore come from new. The top element
// is created with its first child.
void XMLDeviceInfo::appendToTop(const char *name, TiXmlElement *child) {
  TiXmlElement *parent = topElement(name);
  if (parent) {
    parent->LinkEndChild(child);
    return;
  }
  parent = new TiXmlElement(name);
  parent->LinkEndChild(child);
  m_document->LinkEndChild(parent);
}

// Devices and groups draw from one range of ids, so both lists are searched. Only the ID attribute
// is read, which lets an element findDevice cannot read keep its number.
bool XMLDeviceInfo::idInUse(int id) const {
  if (const TiXmlElement *devices = topElement(kDeviceInfo)) {
    for (const TiXmlElement *d = devices->FirstChildElement(kDevice); d;
         d = d->NextSiblingElement(kDevice)) {
      int32_t value = 0;
      if (ReadIntAttribute(d, "ID", &value) && value == id) return true;
    }
  }
  const TiXmlElement *orgs = topElement(kOrgInfo);
  return orgs && orgIdUsedBelow(orgs, id);
}

int XMLDeviceInfo::takeId() {
  // A counter behind the ids in the file (GlobalID missing or stale) must
  // not hand out an id twice.
  if (m_globalId < 1) m_globalId = 1;
  while (m_globalId < INT_MAX && idInUse(m_globalId)) ++m_globalId;
  // At the end of the id range adds are refused rather than wrapping to
  // negative ids.
  if (m_globalId == INT_MAX) return 0;
  // With the counter at 5 and ids 5 and 6 in the file, the loop stops at 7: 7 is returned and 8 is
  // left for writeGlobalId.
  return m_globalId++;
}

// Elements that cannot be read as a device are passed over; of two with the same id the first in
// the file is found.
TiXmlElement *XMLDeviceInfo::findDevice(int id) const {
  const TiXmlElement *devices = topElement(kDeviceInfo);
  if (!devices) return nullptr;
  for (const TiXmlElement *d = devices->FirstChildElement(kDevice); d;
       d = d->NextSiblingElement(kDevice)) {
    DEVICE_INFO record;
    if (ReadDeviceElement(d, record, m_fullRecords) == 0 && record.ID == id)
      return const_cast<TiXmlElement *>(d);
  }
  return nullptr;
}

TiXmlElement *XMLDeviceInfo::findOrg(int id) const {
  TiXmlElement *orgs = topElement(kOrgInfo);
  return orgs ? findOrgBelow(orgs, id) : nullptr;
}

// Compares the numbers as stored: 0 for the group and -1 for the channel are no wildcards here. A
// search for device 7, group 2, channel -1 does not find channel 3 of that device.
TiXmlElement *XMLDeviceInfo::findVideo(int device, int group, int channel) const {
  const TiXmlElement *videos = topElement(kVideoChannelInfo);
  if (!videos) return nullptr;
  for (const TiXmlElement *v = videos->FirstChildElement(kVideo); v;
       v = v->NextSiblingElement(kVideo)) {
    Video_Channel entry;
    if (ReadVideoElement(v, entry) == 0 && entry.DevID == device && entry.GroupID == group &&
        entry.Channel == channel)
      return const_cast<TiXmlElement *>(v);
  }
  return nullptr;
}

// Has to run before RemoveChild, since within() follows the parents of the cursor's element. A
// walk whose cursor is dropped ends with -1 at its next step.
void XMLDeviceInfo::forgetCursorsWithin(const TiXmlNode *removed) {
  if (within(m_deviceCursor, removed)) m_deviceCursor = nullptr;
  if (within(m_orgCursor, removed)) m_orgCursor = nullptr;
  if (within(m_videoCursor, removed)) m_videoCursor = nullptr;
}

// --- devices ---------------------------------------------------------------

int XMLDeviceInfo::FirstDevice(DEVICE_INFO &out) {
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *devices = topElement(kDeviceInfo);
  // There is one device cursor for the store, so a second walk started before the first has ended
  // moves both.
  m_deviceCursor =
      devices ? const_cast<TiXmlElement *>(devices->FirstChildElement(kDevice)) : nullptr;
  if (!m_deviceCursor) return -1;
  ReadDeviceElement(m_deviceCursor, out, m_fullRecords);
  return 0;
}

// The lock is held for this step only, so the list may change between two steps.
int XMLDeviceInfo::NextDevice(DEVICE_INFO &out) {
  ZMutexLocker locker(&m_lock);
  if (!m_deviceCursor) return -1;
  m_deviceCursor = m_deviceCursor->NextSiblingElement(kDevice);
  if (!m_deviceCursor) return -1;
  ReadDeviceElement(m_deviceCursor, out, m_fullRecords);
  return 0;
}

TiXmlElement *XMLDeviceInfo::AddDevice(DEVICE_INFO &record) {
  ZMutexLocker locker(&m_lock);
  ensureDocument();
  // An id is drawn only for a record that comes with 0, and the caller finds it in the record
  // afterwards. Any other id is taken without a search for duplicates. Null means that no id was
  // left.
  if (record.ID == 0 && (record.ID = takeId()) == 0) return nullptr;
  TiXmlElement *element = new TiXmlElement(kDevice);
  WriteDeviceElement(element, record, m_fullRecords);
  appendToTop(kDeviceInfo, element);
  // takeId may have moved the counter, and the next save has to carry the new value along with the
  // device.
  writeGlobalId();
  markChanged("XMLDevinfo change the m_bInfoChange=true\n");
  return element;
}

// A non-null answer says that the tree holds the new record, not that the file does;
// UpdateDeviceStored tells the two apart.
TiXmlElement *XMLDeviceInfo::UpdateDevice(int id, const DEVICE_INFO &record) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findDevice(id);
  if (!element) return nullptr;
  WriteDeviceElement(element, record, m_fullRecords);
  m_changed = true;
  // A save that fails leaves the store changed for the saver's next pass
  // (its notice has told the operator), and sooner than the usual round.
  if (saveLocked() != 0) m_saveNow = true;
  return element;
}

// All or nothing: 0 once the file holds the record, -1 for an unknown id, otherwise the code of
// the failed save with the old element restored.
int XMLDeviceInfo::UpdateDeviceStored(int id, const DEVICE_INFO &record) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findDevice(id);
  if (!element) return -1;
  const TiXmlElement before(*element);
  // Changes made before this call may still be waiting for the saver. If so, the flag must stay
  // set after a failed save; if not, it returns to false and nothing is left to write.
  const bool wasChanged = m_changed;
  WriteDeviceElement(element, record, m_fullRecords);
  m_changed = true;
  const int result = saveLocked();
  if (result != 0) {
    // Same element object: cursors pointing at it stay valid.
    *element = before;
    m_changed = wasChanged;
  }
  return result;
}

// Changes the tree only and leaves the file to the saver. Video elements of the device remain, and
// loadGroupChannels skips them.
int XMLDeviceInfo::DeleteDevice(int id) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findDevice(id);
  if (!element) return -1;
  forgetCursorsWithin(element);
  element->Parent()->RemoveChild(element);
  m_changed = true;
  qCDebug(lcCore, "XMLDevinfo change the m_bInfoChange=%d", 1);
  return 0;
}

int XMLDeviceInfo::DeleteDeviceStored(int id) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findDevice(id);
  if (!element) return -1;
  TiXmlNode *parent = element->Parent();
  // The removal frees the element alone: its next sibling stays where it is.
  TiXmlNode *next = element->NextSibling();
  // RemoveChild deletes the element, so the way back needs a full copy taken beforehand.
  const TiXmlElement kept(*element);
  const bool wasChanged = m_changed;
  forgetCursorsWithin(element);
  parent->RemoveChild(element);
  m_changed = true;
  const int result = saveLocked();
  // Puts the copy back in its old place: before the former next sibling, or at the end if it was
  // last. This is a new element, so the dropped cursors are not restored.
  if (result != 0) {
    if (next)
      parent->InsertBeforeChild(next, kept);
    else
      parent->InsertEndChild(kept);
    m_changed = wasChanged;
  }
  return result;
}

// Address and port must both match, and the text is compared byte for byte, so a difference in
// case is a different address. A device without a readable Port never matches.
bool XMLDeviceInfo::HasAddress(const char *address, int port) {
  if (!address) return false;
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *devices = topElement(kDeviceInfo);
  for (const TiXmlElement *d = devices ? devices->FirstChildElement(kDevice) : nullptr; d;
       d = d->NextSiblingElement(kDevice)) {
    const char *stored = d->Attribute("Adress");
    int32_t storedPort = 0;
    if (stored && std::strcmp(stored, address) == 0 && ReadIntAttribute(d, "Port", &storedPort) &&
        storedPort == port)
      return true;
  }
  return false;
}

bool XMLDeviceInfo::HasMAC(const char *mac) {
  if (!mac) return false;
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *devices = topElement(kDeviceInfo);
  for (const TiXmlElement *d = devices ? devices->FirstChildElement(kDevice) : nullptr; d;
       d = d->NextSiblingElement(kDevice)) {
    const char *stored = d->Attribute("MAC");
    // A device without the MAC attribute never matches.
    if (stored && std::strcmp(stored, mac) == 0) return true;
  }
  return false;
}

bool XMLDeviceInfo::HasDeviceName(const char *name) {
  if (!name) return false;
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *devices = topElement(kDeviceInfo);
  for (const TiXmlElement *d = devices ? devices->FirstChildElement(kDevice) : nullptr; d;
       d = d->NextSiblingElement(kDevice)) {
    const char *stored = d->Attribute("DevName");
    if (stored && std::strcmp(stored, name) == 0) return true;
  }
  return false;
}

// Ignores the port, so the first of several devices at one address is returned. The element still
// belongs to the document and is valid only until it is removed or the document is replaced.
TiXmlElement *XMLDeviceInfo::FindDeviceByAddress(const char *address) {
  if (!address) return nullptr;
  ZMutexLocker locker(&m_lock);
  const TiXmlElement *devices = topElement(kDeviceInfo);
  for (const TiXmlElement *d = devices ? devices->FirstChildElement(kDevice) : nullptr; d;
       d = d->NextSiblingElement(kDevice)) {
    const char *stored = d->Attribute("Adress");
    if (stored && std::strcmp(stored, address) == 0) return const_cast<TiXmlElement *>(d);
  }
  return nullptr;
}

// --- groups ----------------------------------------------------------------

int XMLDeviceInfo::FirstOrg(GROUP_INFO &out) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *orgs = topElement(kOrgInfo);
  // The walk covers only the groups directly under OrgInfo; nested ones are reached through
  // GetChildOrgs.
  m_orgCursor = orgs ? orgs->FirstChildElement(kOrg) : nullptr;
  if (!m_orgCursor) return -1;
  ReadOrgElement(m_orgCursor, out);
  return 0;
}

int XMLDeviceInfo::NextOrg(GROUP_INFO &out) {
  ZMutexLocker locker(&m_lock);
  if (!m_orgCursor) return -1;
  m_orgCursor = m_orgCursor->NextSiblingElement(kOrg);
  if (!m_orgCursor) return -1;
  ReadOrgElement(m_orgCursor, out);
  return 0;
}

// Appends each group before its own children. For a group holding 2 and 4, with 3 inside 2, the
// recursive order is 2, 3, 4, and without recursion 2, 4.
void XMLDeviceInfo::collectChildOrgs(const TiXmlElement *org, QList<GROUP_INFO> &out,
                                     bool recursive) const {
  for (const TiXmlElement *child = org->FirstChildElement(kOrg); child;
       child = child->NextSiblingElement(kOrg)) {
    GROUP_INFO group;
    ReadOrgElement(child, group);
    out.append(group);
    if (recursive) collectChildOrgs(child, out, true);
  }
}

// Appends to the list without clearing it. An unknown id adds nothing and still answers 0.
int XMLDeviceInfo::GetChildOrgs(int id, QList<GROUP_INFO> &out, bool recursive) {
  ZMutexLocker locker(&m_lock);
  if (const TiXmlElement *org = findOrg(id)) collectChildOrgs(org, out, recursive);
  return 0;
}

TiXmlElement *XMLDeviceInfo::AddOrg(GROUP_INFO &record) {
  ZMutexLocker locker(&m_lock);
  ensureDocument();
  if (record.ID == 0 && (record.ID = takeId()) == 0) return nullptr;
  TiXmlElement *element = new TiXmlElement(kOrg);
  WriteOrgElement(element, record);
  // A group that names itself as parent, or a parent not in the tree, is placed directly under
  // OrgInfo.
  TiXmlElement *parent = record.OrgID != record.ID ? findOrg(record.OrgID) : nullptr;
  if (parent)
    parent->LinkEndChild(element);
  else
    appendToTop(kOrgInfo, element);
  writeGlobalId();
  markChanged("XMLDevinfo change the m_bInfoChange=true\n");
  return element;
}

TiXmlElement *XMLDeviceInfo::ModifyOrg(const GROUP_INFO &record) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findOrg(record.ID);
  if (!element) return nullptr;
  WriteOrgElement(element, record);
  markChanged("XMLDevinfo change the m_bInfoChange=true\n");
  return element;
}

// Removes the groups below this one and all devices belonging to any of them. With removeSelf
// false the group's own element stays, but its devices go too: for group 1 with child 2, devices
// with OrgID 1 or 2 are removed.
void XMLDeviceInfo::DeleteOrg(int id, bool removeSelf) {
  ZMutexLocker locker(&m_lock);
  QList<GROUP_INFO> descendants;
  TiXmlElement *org = findOrg(id);
  if (org) {
    // The ids have to be gathered while the subtree still exists, since the search for devices
    // below needs them.
    collectChildOrgs(org, descendants, true);
    if (removeSelf) {
      forgetCursorsWithin(org);
      org->Parent()->RemoveChild(org);
    } else {
      while (TiXmlElement *child = org->FirstChildElement(kOrg)) {
        forgetCursorsWithin(child);
        org->RemoveChild(child);
      }
    }
  }
  QList<int32_t> groups{id};
  for (const GROUP_INFO &g : qAsConst(descendants)) groups.append(g.ID);
  if (TiXmlElement *devices = topElement(kDeviceInfo)) {
    TiXmlElement *d = devices->FirstChildElement(kDevice);
    while (d) {
      // Fetched before the removal, which frees d.
      TiXmlElement *next = d->NextSiblingElement(kDevice);
      int32_t group = 0;
      if (ReadIntAttribute(d, "OrgID", &group) && groups.contains(group)) {
        forgetCursorsWithin(d);
        devices->RemoveChild(d);
      }
      d = next;
    }
  }
  m_changed = true;
  qCDebug(lcCore, "XMLDevinfo change the m_bInfoChange=%d", 1);
}

// --- video-group channels --------------------------------------------------

int XMLDeviceInfo::FirstVideo(Video_Channel &out) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *videos = topElement(kVideoChannelInfo);
  m_videoCursor = videos ? videos->FirstChildElement(kVideo) : nullptr;
  if (!m_videoCursor) return -1;
  ReadVideoElement(m_videoCursor, out);
  return 0;
}

int XMLDeviceInfo::NextVideo(Video_Channel &out) {
  ZMutexLocker locker(&m_lock);
  if (!m_videoCursor) return -1;
  m_videoCursor = m_videoCursor->NextSiblingElement(kVideo);
  if (!m_videoCursor) return -1;
  ReadVideoElement(m_videoCursor, out);
  return 0;
}

bool XMLDeviceInfo::HasVideo(int device, int group, int channel) {
  ZMutexLocker locker(&m_lock);
  return findVideo(device, group, channel) != nullptr;
}

// Does not look for an equal entry; addGroupChannelTo asks HasVideo first.
TiXmlElement *XMLDeviceInfo::AddVideo(const Video_Channel &entry, const Video_Channel &reference,
                                      bool insert) {
  ZMutexLocker locker(&m_lock);
  ensureDocument();
  // The Insert calls store a copy of what they are given, so a local element will do. LinkEndChild
  // takes ownership instead and needs one from new.
  TiXmlElement element(kVideo);
  WriteVideoElement(&element, entry);
  TiXmlElement *videos = topElement(kVideoChannelInfo);
  TiXmlElement *first = videos ? videos->FirstChildElement(kVideo) : nullptr;
  TiXmlNode *placed = nullptr;
  if (!insert || !first) {
    // Also an insert into a file without any Video: it goes at the end.
    TiXmlElement *copy = new TiXmlElement(element);
    appendToTop(kVideoChannelInfo, copy);
    placed = copy;
  } else {
    // A reference device of -1 asks for the front, and a reference that is not found ends there as
    // well. With A and B in the file, reference A gives A, new, B, and -1 gives new, A, B.
    TiXmlElement *after = reference.DevID == -1
                              ? nullptr
                              : findVideo(reference.DevID, reference.GroupID, reference.Channel);
    placed = after ? videos->InsertAfterChild(after, element)
                   : videos->InsertBeforeChild(first, element);
  }
  markChanged("XMLDevinfo change the m_bInfoChange=true\n");
  return placed ? placed->ToElement() : nullptr;
}

// Removes the first match only; -1 without one, and then nothing is marked as changed.
int XMLDeviceInfo::DeleteVideo(int device, int group, int channel) {
  ZMutexLocker locker(&m_lock);
  TiXmlElement *element = findVideo(device, group, channel);
  if (!element) return -1;
  forgetCursorsWithin(element);
  element->Parent()->RemoveChild(element);
  m_changed = true;
  qCDebug(lcCore, "XMLDevinfo change the m_bInfoChange=%d", 1);
  return 0;
}

// --- saver thread ----------------------------------------------------------

bool XMLDeviceInfo::tick() {
  // True only after a successful save, upon which run() comes round again without sleeping.
  if (!m_changed) return false;
  // m_saveNow is cleared by the save when it succeeds, so a failed one is tried again at the next
  // tick.
  if (m_saveNow) {
    m_saveCounter = 0;
    const int result = SaveFile();
    qCDebug(lcCore, "XMLDeviceInfo saveFile----%d", result);
    return result == 0;
  }
  // Only ticks with a change pending are counted, so several edits share one write. After a
  // failure the count starts over and a full round passes before the next attempt.
  if (++m_saveCounter < kSaveTicks) return false;
  m_saveCounter = 0;
  const int result = SaveFile();
  qCDebug(lcCore, "XMLDeviceInfo saveFile----%d", result);
  return result == 0;
}

void XMLDeviceInfo::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  ZMutexLocker sleeper(&m_sleepLock);
  while (!m_stop) {
    // Released while saving, so that Stop can set its flag without waiting for the disk.
    sleeper.unlock();
    const bool saved = tick();
    sleeper.relock();
    // m_stop is tested again under the sleep lock, under which Stop sets it. A stop during the
    // save is therefore seen here and its wake-up cannot be missed.
    if (!saved && !m_stop)
      m_clock->waitFor(m_wake, m_sleepLock, kTickMs, [this] { return m_stop.load(); });
  }
  sleeper.unlock();
  // QThread::wait() joins inside Qt: let the sanitizer see the hand-over.
  zsyncReleasing(this);
}

void XMLDeviceInfo::Stop() {
  if (!isRunning()) return;
  {
    ZMutexLocker sleeper(&m_sleepLock);
    m_stop = true;
    m_wake.wakeAll();
  }
  // Has to be outside the sleep lock, which run() needs in order to leave its loop.
  wait();
  zsyncAcquired(this);
  // Lets the thread be started again later.
  m_stop = false;
  // The saver owed these changes to the file: stopping must not lose them.
  if (m_changed) {
    const int result = SaveFile();
    qCDebug(lcCore, "XMLDeviceInfo saveFile----%d", result);
  }
}
