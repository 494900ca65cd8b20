/*
 * Keeps the alarm linkage store in memory and moves it to and from its XML file. Load() parses the
 * document, empties the store and lets readDevice() fill it one device element at a time, while
 * Save() builds a new document from the whole map and writes it only after the broken-file guard
 * agrees. The sources live in a map by key text, which look-ups, the walk and the order in the
 * file share. The store owns its sources, so a pointer it returned ends with the source's removal,
 * replacement or clearing.
 */
#include "calarmlinkconfig.h"

#include <tinyxml.h>

#include <QFile>
#include <QString>

#include "cdatamanager.h"
#include "xmldevicerecords.h"
#include "xmlload.h"
#include "xmlprint.h"
#include "xmlsave.h"
#include "zxmlstorecodes.h"

namespace {

const char kRoot[] = "AlarmLink";
const char kDevice[] = "AlarmDevice";
const char kPolicy[] = "Policy";

// The record elements in the order the file holds them, with their types.
const struct {
  // Load and save both go by this table, so an alarm type needs a row here to reach the file. The
  // names are matched as spelled; an element under another name is skipped without an error.
  const char *name;
  uint16_t type;
} kKindElements[] = {
    {"MotionDetecet", 1},
    {"VideoLost", 3},
    {"AlarmSensor", 0},
    {"VideoShelter", 2},
};

// Leaves *out as it was when the attribute cannot be read.
bool readShort(const TiXmlElement *e, const char *name, int16_t *out) {
  int32_t v = 0;
  if (!ReadIntAttribute(e, name, &v)) return false;
  *out = static_cast<int16_t>(v);
  return true;
}

bool readTarget(const TiXmlElement *e, AlarmLinkTarget *t) {
  // All eight attributes are required: the chain stops at the first that fails, and the caller
  // then drops the target.
  return ReadIntAttribute(e, "DevID", &t->DevID) && readShort(e, "Channel", &t->Channel) &&
         readShort(e, "window", &t->window) && ReadIntAttribute(e, "stayTime", &t->stayTime) &&
         readShort(e, "Prepoint", &t->Prepoint) && ReadIntAttribute(e, "Stream", &t->Stream) &&
         ReadIntAttribute(e, "Decoder", &t->Decoder) &&
         readShort(e, "DecoderChanner", &t->DecoderChanner);
}

// Reads the six flags and times of a record, each stored as it is read.
bool readKindValues(const TiXmlElement *e, AlarmLinkKind *k) {
  return readShort(e, "AlarmRecord", &k->AlarmRecord) &&
         readShort(e, "TimeBefore", &k->TimeBefore) && readShort(e, "TimeAfter", &k->TimeAfter) &&
         readShort(e, "Emap", &k->Emap) && readShort(e, "Capture", &k->Capture) &&
         readShort(e, "Sound", &k->Sound);
}

void writeKind(TiXmlElement *parent, const char *name, AlarmLinkKind *kind) {
  TiXmlElement *e = new TiXmlElement(name);
  e->SetAttribute("AlarmRecord", kind->AlarmRecord);
  e->SetAttribute("TimeBefore", kind->TimeBefore);
  e->SetAttribute("TimeAfter", kind->TimeAfter);
  e->SetAttribute("Emap", kind->Emap);
  e->SetAttribute("Capture", kind->Capture);
  e->SetAttribute("Sound", kind->Sound);
  AlarmLinkTarget t;
  // The walk moves the record's own cursor, so the record cannot be const, and saving disturbs a
  // walk in progress over its targets.
  for (int r = kind->FirstTarget(&t); r == 0; r = kind->NextTarget(&t)) {
    TiXmlElement *p = new TiXmlElement(kPolicy);
    SetAttribute(p, "DevID", static_cast<uint32_t>(t.DevID));
    p->SetAttribute("Channel", t.Channel);
    p->SetAttribute("window", t.window);
    p->SetAttribute("Prepoint", t.Prepoint);
    p->SetAttribute("stayTime", t.stayTime);
    p->SetAttribute("Stream", t.Stream);
    SetAttribute(p, "Decoder", static_cast<uint32_t>(t.Decoder));
    p->SetAttribute("DecoderChanner", t.DecoderChanner);
    // LinkEndChild() hands the element to its parent, which deletes it along with the document.
    e->LinkEndChild(p);
  }
  parent->LinkEndChild(e);
}

}  // namespace

int CAlarmLinkConfig::Load(const char *path) {
  if (!path) return kXmlNoPath;
  TiXmlDocument doc;
  m_broken.reset();
  // Returns before the store is cleared, so a failure here leaves the present sources in place.
  if (const int rc = LoadGuardedXml(doc, path, m_broken)) return rc;
  ClearSources();
  const TiXmlElement *root = doc.FirstChildElement(kRoot);
  if (!root) {
    m_broken.markBroken(path);
    return kXmlNoRoot;
  }
  for (const TiXmlElement *e = root->FirstChildElement(kDevice); e;
       e = e->NextSiblingElement(kDevice)) {
    const int rc = readDevice(e);
    if (rc != 0) {
      // Devices read so far stay in the store although the load failed; the mark makes the next
      // save move the file aside before it writes the shorter list.
      m_broken.markBroken(path);
      return rc;
    }
  }
  return 0;
}

int CAlarmLinkConfig::readDevice(const void *element) {
  const TiXmlElement *e = static_cast<const TiXmlElement *>(element);
  int32_t device = 0, channel = 0, channelType = 0;
  if (!ReadIntAttribute(e, "DevID", &device) || !ReadIntAttribute(e, "Channel", &channel) ||
      !ReadIntAttribute(e, "ChannelType", &channelType))
    return kXmlNoNumber;
  // The source enters the store before its records are read, so one that fails halfway stays with
  // what it has. A second element with the same key replaces the first.
  AlarmLinkSource *source = CreateSource(device, channel, channelType);
  for (const auto &k : kKindElements) {
    const TiXmlElement *ke = e->FirstChildElement(k.name);
    if (!ke) continue;
    AlarmLinkKind *kind = source->AddKind(k.type);
    if (!readKindValues(ke, kind)) return kXmlNoNumber;
    for (const TiXmlElement *p = ke->FirstChildElement(kPolicy); p;
         p = p->NextSiblingElement(kPolicy)) {
      AlarmLinkTarget target;
      if (!readTarget(p, &target)) return kXmlNoNumber;
      kind->AddTarget(target);
    }
  }
  return 0;
}

int CAlarmLinkConfig::Save(const char *path) {
  if (!path) return kXmlNoPath;
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement *root = new TiXmlElement(kRoot);
  doc.LinkEndChild(root);
  for (const auto &entry : m_sources) {
    const AlarmLinkSource *source = entry.second.get();
    TiXmlElement *e = new TiXmlElement(kDevice);
    SetAttribute(e, "DevID", static_cast<uint32_t>(source->DevID));
    e->SetAttribute("Channel", source->Channel);
    e->SetAttribute("ChannelType", source->ChannelType);
    for (const auto &k : kKindElements) {
      if (AlarmLinkKind *kind = source->FindKind(k.type)) writeKind(e, k.name, kind);
    }
    root->LinkEndChild(e);
  }
  // The order matters: if the broken file cannot be moved aside, the second call is skipped and
  // nothing is overwritten.
  if (!m_broken.beforeSave(path) || !SaveXmlDocumentAtomic(doc, QString::fromUtf8(path)))
    return kXmlFileError;
  return 0;
}

int CAlarmLinkConfig::CopyFrom(const CAlarmLinkConfig *other) {
  if (!other) return -1;
  // Copying onto itself must stop here, as clearing would destroy the sources to be copied.
  if (other == this) return 0;
  ClearSources();
  for (const auto &entry : other->m_sources) {
    AlarmLinkSource *copy = entry.second->Clone();
    if (copy) InsertSource(copy);
  }
  return 0;
}

AlarmLinkSource *CAlarmLinkConfig::FirstSource() {
  m_cursorValid = !m_sources.empty();
  if (!m_cursorValid) return nullptr;
  m_cursorKey = m_sources.begin()->first;
  return m_sources.begin()->second.get();
}

AlarmLinkSource *CAlarmLinkConfig::NextSource() {
  if (!m_cursorValid) return nullptr;
  // Finds the first key above the remembered one, which need not exist any more. Keys compare as
  // text: 2:0:0 comes after 10:0:0, and is found even if 10:0:0 was removed meanwhile.
  auto it = m_sources.upper_bound(m_cursorKey);
  if (it == m_sources.end()) {
    m_cursorValid = false;
    return nullptr;
  }
  m_cursorKey = it->first;
  return it->second.get();
}

bool CAlarmLinkConfig::HasSource(int device, int channel, int channelType) const {
  return Find(device, channel, channelType) != nullptr;
}

AlarmLinkSource *CAlarmLinkConfig::Find(int device, int channel, int channelType) const {
  auto it = m_sources.find(AlarmSourceKey(device, channel, channelType));
  return it == m_sources.end() ? nullptr : it->second.get();
}

AlarmLinkSource *CAlarmLinkConfig::CreateSource(int device, int channel, int channelType) {
  AlarmLinkSource *source = new AlarmLinkSource(device, channel, channelType);
  InsertSource(source);
  return source;
}

void CAlarmLinkConfig::InsertSource(AlarmLinkSource *source) {
  if (!source) return;
  // The key comes from the stored fields, so a look-up always finds it.
  m_sources[source->Key()].reset(source);
}

int CAlarmLinkConfig::RemoveSource(int device, int channel, int channelType) {
  return m_sources.erase(AlarmSourceKey(device, channel, channelType)) ? 0 : -1;
}

void CAlarmLinkConfig::ClearSources() {
  m_sources.clear();
  m_cursorValid = false;
}

CAlarmLinkConfig *InstallAlarmLinkConfig(CDataManager *dataManager) {
  if (!dataManager) return nullptr;
  if (CAlarmLinkConfig *installed = AlarmLinkConfigOf(dataManager)) return installed;
  auto store = std::make_unique<CAlarmLinkConfig>();
  // Taken before the move below, which leaves the unique_ptr empty.
  CAlarmLinkConfig *raw = store.get();
  return dataManager->setAlarmLinkStore(std::move(store)) ? raw : AlarmLinkConfigOf(dataManager);
}

CAlarmLinkConfig *AlarmLinkConfigOf(CDataManager *dataManager) {
  // The cast gives null for a store of another class as well as for none, so callers must check
  // the result.
  return dataManager ? dynamic_cast<CAlarmLinkConfig *>(dataManager->alarmLinkStore()) : nullptr;
}
