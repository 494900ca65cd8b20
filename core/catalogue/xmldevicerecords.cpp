/*
 * Moves values between single data.xml elements and the fixed-size records, keeping no state of
 * its own. Numbers come in through ReadIntAttribute, and texts pass through CopyText and
 * FieldText, which hold them to their field widths. A device password is deciphered on the way in
 * and enciphered on the way out, while EncipherPasswordAttribute converts an element in place
 * without a record. The readers share one code for a missing required attribute; optional ones
 * fall back to an empty text or a default.
 */
#include "xmldevicerecords.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdlib>

#include "passwordcipher.h"
#include "textconvert.h"
#include "xmlprint.h"

namespace {

// Stands for an absent attribute only: a present but malformed number reads as 0 and raises no
// error.
const int kMissing = -401;

// Holds a count from the file within 0 to kMaxStoredChannels: -3 becomes 0 and 5000 becomes 1024.
int32_t boundedCount(int32_t value) {
  if (value < 0) return 0;
  return value > kMaxStoredChannels ? kMaxStoredChannels : value;
}

QString optionalText(const TiXmlElement *element, const char *name) {
  const char *value = element->Attribute(name);
  return value ? QString::fromUtf8(value) : QString();
}

}  // namespace

// False means the attribute is absent, and *value is then left untouched. Text without leading
// digits, or beyond 64 bits, gives 0 and true; "12abc" gives 12, as strtoll stops at the first
// character it cannot use.
bool ReadIntAttribute(const TiXmlElement *element, const char *name, int32_t *value) {
  const char *text = element->Attribute(name);
  if (!text) return false;
  char *end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would turn
  // a good number into 0.
  errno = 0;
  // Parsed in 64 bits and then cut to 32, so "4294967295" comes back as -1 instead of being
  // clipped to the largest int.
  const long long parsed = std::strtoll(text, &end, 10);
  *value = (end == text || errno == ERANGE) ? 0 : static_cast<int32_t>(uint32_t(parsed));
  return true;
}

// Most numbers go into the record as they are read, but the texts, bIp, DevFac and DevType wait in
// locals until every required attribute was found. After -401 the record can therefore mix new
// numbers with old texts and must not be used as a whole.
int ReadDeviceElement(const TiXmlElement *element, DEVICE_INFO &record, bool full) {
  int32_t value = 0;
  if (!ReadIntAttribute(element, "ID", &value)) return kMissing;
  record.ID = value;
  // The count belongs to the record in memory and is not stored, so a record just read starts
  // without references.
  record.RefCount.store(0);
  if (!full) return 0;

  int32_t bIp = 0, devFac = 0, devType = 0;
  if (!ReadIntAttribute(element, "bIp", &bIp)) return kMissing;
  const QString devName = optionalText(element, "DevName");
  const QString address = optionalText(element, "Adress");
  const QString mac = optionalText(element, "MAC");
  if (!ReadIntAttribute(element, "Port", &value)) return kMissing;
  record.Port = value;
  const QString userName = optionalText(element, "UserName");
  QString password;
  // A password that cannot be deciphered does not fail the read: the device still loads, with an
  // empty password.
  if (!DecipherStoredSecret(optionalText(element, "PassWord"), &password))
    password.clear();  // a damaged secret is not handed on
  if (!ReadIntAttribute(element, "TotalChannel", &value)) return kMissing;
  record.TotalChannel = boundedCount(value);
  if (!ReadIntAttribute(element, "DigitChannel", &value)) return kMissing;
  record.DigitChannel = boundedCount(value);
  if (!ReadIntAttribute(element, "AlarmChannel", &value)) return kMissing;
  record.AlarmChannel = boundedCount(value);
  if (!ReadIntAttribute(element, "DevFac", &devFac) ||
      !ReadIntAttribute(element, "DevType", &devType))
    return kMissing;
  if (!ReadIntAttribute(element, "OrgID", &value)) return kMissing;
  record.OrgID = value;

  // Nothing below can fail, so the values held back are stored together.
  record.bIp = bIp;
  record.DevFac = devFac;
  record.DevType = devType;
  CopyText(record.DevName, sizeof record.DevName, devName);
  CopyText(record.Adress, sizeof record.Adress, address);
  CopyText(record.MAC, sizeof record.MAC, mac);
  CopyText(record.UserName, sizeof record.UserName, userName);
  CopyText(record.PassWord, sizeof record.PassWord, password);
  return 0;
}

// Sets attributes on the element it is given, so an existing element is updated in place and
// attributes not named here stay. With full clear that includes all the other device attributes.
void WriteDeviceElement(TiXmlElement *element, const DEVICE_INFO &record, bool full) {
  SetAttribute(element, "ID", uint32_t(record.ID));
  if (!full) return;
  const QString password = EncipherStoredSecret(FieldText(record.PassWord, sizeof record.PassWord));
  element->SetAttribute("bIp", record.bIp);
  element->SetAttribute("MAC", FieldText(record.MAC, sizeof record.MAC).toUtf8().constData());
  element->SetAttribute("DevName",
                        FieldText(record.DevName, sizeof record.DevName).toUtf8().constData());
  element->SetAttribute("Adress",
                        FieldText(record.Adress, sizeof record.Adress).toUtf8().constData());
  // The ids and the port are handed over unsigned, so -1 goes out as 4294967295, which
  // ReadIntAttribute wraps back to -1.
  SetAttribute(element, "Port", uint32_t(record.Port));
  element->SetAttribute("UserName",
                        FieldText(record.UserName, sizeof record.UserName).toUtf8().constData());
  element->SetAttribute("PassWord", password.toUtf8().constData());
  element->SetAttribute("TotalChannel", record.TotalChannel);
  element->SetAttribute("DigitChannel", record.DigitChannel);
  element->SetAttribute("AlarmChannel", record.AlarmChannel);
  element->SetAttribute("DevFac", record.DevFac);
  element->SetAttribute("DevType", record.DevType);
  SetAttribute(element, "OrgID", uint32_t(record.OrgID));
}

int ReadOrgElement(const TiXmlElement *element, GROUP_INFO &record) {
  int32_t value = 0;
  if (!ReadIntAttribute(element, "ID", &value)) return kMissing;
  record.ID = value;
  if (!ReadIntAttribute(element, "OrgID", &value)) return kMissing;
  record.OrgID = value;
  CopyText(record.OrgName, sizeof record.OrgName, optionalText(element, "OrgName"));
  // OrgType is optional. On a miss value still holds the OrgID read above, so the default must
  // overwrite it.
  if (!ReadIntAttribute(element, "OrgType", &value)) value = kOrganisationGroup;
  record.OrgType = value;
  return 0;
}

void WriteOrgElement(TiXmlElement *element, const GROUP_INFO &record) {
  SetAttribute(element, "ID", uint32_t(record.ID));
  SetAttribute(element, "OrgID", uint32_t(record.OrgID));
  element->SetAttribute("OrgName",
                        FieldText(record.OrgName, sizeof record.OrgName).toUtf8().constData());
  element->SetAttribute("OrgType", record.OrgType);
}

// All three numbers are read before the first is stored, so on -401 the entry is unchanged, unlike
// with the device and group readers.
int ReadVideoElement(const TiXmlElement *element, Video_Channel &entry) {
  int32_t device = 0, channel = 0, group = 0;
  if (!ReadIntAttribute(element, "ID", &device) ||
      !ReadIntAttribute(element, "ChannelNo", &channel) ||
      !ReadIntAttribute(element, "OrgID", &group))
    return kMissing;
  entry.DevID = device;
  entry.Channel = channel;
  entry.GroupID = group;
  return 0;
}

void WriteVideoElement(TiXmlElement *element, const Video_Channel &entry) {
  SetAttribute(element, "ID", uint32_t(entry.DevID));
  element->SetAttribute("ChannelNo", entry.Channel);
  SetAttribute(element, "OrgID", uint32_t(entry.GroupID));
}

void EncipherPasswordAttribute(TiXmlElement *element) {
  const char *stored = element->Attribute("PassWord");
  if (!stored) return;
  const QString value = QString::fromUtf8(stored);
  // Skipping a value already enciphered makes repeated calls harmless; a second pass would wrap
  // the cipher text again.
  if (value.isEmpty() || IsEncipheredSecret(value)) return;
  const QString enciphered = EncipherStoredSecret(value);
  // An empty result leaves the attribute as it was, so the password is not lost.
  if (!enciphered.isEmpty()) element->SetAttribute("PassWord", enciphered.toUtf8().constData());
}
