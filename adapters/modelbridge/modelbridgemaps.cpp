/*
 * Converts codes, rates, times and file records between libquarn's form and the interface's, with
 * no device calls and no state kept between calls. File records go both ways: a library record
 * fills an interface entry, and the entry can later be turned back into a library record. Dates
 * pass through the shared short date-time type on the way to and from seconds. Values without a
 * counterpart in the conversion sit in the entry's last sixteen bytes, which a picture name can
 * fill as well.
 */
#include "modelbridgemaps.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixedtext.h"
#include "vendortime.h"

namespace modelbridge {

namespace {

// Holds only while the four ints are the very last bytes of RecordFileInfo: a field or padding
// added behind them would shift every vendor value.
constexpr size_t kVendorValuesOffset = sizeof(RecordFileInfo) - 4 * sizeof(int32_t);

// Filled by position, so the two types must keep the same field order from year to second.
adaptercommon::VendorShortDateTime ToShort(const QuarnTime &t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

QuarnTime ToQuarn(const adaptercommon::VendorShortDateTime &t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second};
}

// Empty parts are kept: "a__b" split at '_' gives "a", "" and "b", and an empty text gives one
// empty part. Callers rely on this to check for an exact number of parts.
std::vector<std::string> Split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// The whole text must be a number of at most 10 characters: "12" passes, "12a" is refused because
// parsing stops at the 'a'. *value may be overwritten even when the answer is false.
bool Number(const std::string &text, long *value) {
  if (text.empty() || text.size() > 10) return false;
  char *end = nullptr;
  *value = std::strtol(text.c_str(), &end, 10);
  return end && *end == '\0';
}

// Expects six parts, year to second, such as "2024-5-1-13-0-0". *t is written only on success, and
// the ranges of the parts are not checked here.
bool ParseTime(const std::string &text, int64_t *t) {
  const std::vector<std::string> p = Split(text, '-');
  if (p.size() != 6) return false;
  long v[6];
  for (int i = 0; i < 6; ++i)
    if (!Number(p[i], &v[i])) return false;
  *t = adaptercommon::ShortDateTimeToTime(
      {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]), int32_t(v[4]), int32_t(v[5])});
  return true;
}

}  // namespace

int32_t DeviceKindFromType(uint8_t deviceType) {
  if (deviceType == 101) return DEVICE_KIND_IPC;
  if (deviceType == 103) return DEVICE_KIND_ZUD;
  return DEVICE_KIND_DVR;
}

// The codes do not map in order: 0x2103 gives 3 and 0x2104 gives 2. Any type not listed gives 0,
// and the message is still delivered with that kind.
int32_t AlarmKindFromMessage(int32_t type) {
  switch (type) {
    case 0x2102:
      return 1;
    case 0x2103:
      return 3;
    case 0x2104:
      return 2;
    case 0x2106:
      return 4;
    case 0x2107:
      return 5;
    default:
      return 0;
  }
}

// Types 2, 3 and 4 move up by one; every other value, 0 and 1 included, gives code 2.
int32_t StreamCodeFromType(int32_t streamType) {
  switch (streamType) {
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    default:
      return 2;
  }
}

// When the strict parse refuses the text, its leading digits decide: "2x" reads as 2. Text with no
// leading number reads as 0 and so gives DEVICE_KIND_IPC.
int32_t DeviceKindFromSearchText(const char *text, int size) {
  const std::string t = adaptercommon::FieldText(text, static_cast<size_t>(size));
  long value = -1;
  if (!Number(t, &value)) value = std::atol(t.c_str());
  if (value == 0) return DEVICE_KIND_IPC;
  if (value == 2) return DEVICE_KIND_ZUD;
  return DEVICE_KIND_DVR;
}

// Multiplied in 64 bits, as values above 2147483 times 1000 leave the 32-bit range. 4096 becomes
// 500; fractions are cut off.
int32_t RateFromLibrary(int32_t value) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * 1000 / 8192);
}

// The cut fractions make a round trip inexact: 30 becomes 245 (from 245.76), and 245 comes back as
// 29.
int32_t RateToLibrary(int32_t value) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * 8192 / 1000);
}

int32_t *VendorValues(RecordFileInfo *entry) {
  return reinterpret_cast<int32_t *>(reinterpret_cast<uint8_t *>(entry) + kVendorValuesOffset);
}

const int32_t *VendorValues(const RecordFileInfo *entry) {
  return reinterpret_cast<const int32_t *>(reinterpret_cast<const uint8_t *>(entry) +
                                           kVendorValuesOffset);
}

QuarnFileRecord FileRecordFromEntry(const RecordFileInfo &entry) {
  QuarnFileRecord r;
  // Clears the bytes behind the name too, so the library gets no leftover stack contents.
  std::memset(&r, 0, sizeof r);
  const int32_t *v = VendorValues(&entry);
  r.index = entry.vendorFileIndex;
  // The interface keeps 108 bytes of name; the rest of the library's 128 stays 0.
  adaptercommon::CopyText(r.fileName, sizeof r.fileName,
                          adaptercommon::FieldText(entry.fileName).c_str());
  r.sizeKb = entry.fileSize;
  r.start = ToQuarn(adaptercommon::TimeToShortDateTime(entry.startTime));
  r.end = ToQuarn(adaptercommon::TimeToShortDateTime(entry.endTime));
  r.value1 = 0;
  r.value2 = v[1];
  r.recordType = entry.recordType;
  r.value3 = v[2];
  r.value4 = v[3];
  return r;
}

// Writes only what the record holds. The entry's other fields keep their contents, so the caller
// has to set them.
void EntryFromFileRecord(const QuarnFileRecord &r, RecordFileInfo *entry) {
  int32_t *v = VendorValues(entry);
  entry->vendorFileIndex = r.index;
  adaptercommon::CopyText(entry->fileName,
                          adaptercommon::FieldText(r.fileName, sizeof r.fileName).c_str());
  entry->fileSize = r.sizeKb;
  entry->startTime = static_cast<int32_t>(adaptercommon::ShortDateTimeToTime(ToShort(r.start)));
  entry->endTime = static_cast<int32_t>(adaptercommon::ShortDateTimeToTime(ToShort(r.end)));
  entry->recordType = r.recordType;
  v[0] = r.value1;
  v[1] = r.value2;
  v[2] = r.value3;
  v[3] = r.value4;
}

// Parts 3 to 6 hold values 1, 3, 2, 4 in that order:
// "1_2024-5-1-10-0-0_2024-5-1-10-0-5_11_33_22_44_x_2_900" gives vendor values 11, 22, 33, 44, type
// 2 and size 900. The first part must be a number but is not stored; the eighth is neither checked
// nor stored.
bool ParsePictureName(const char *name, int size, RecordFileInfo *entry) {
  const std::vector<std::string> p =
      Split(adaptercommon::FieldText(name, static_cast<size_t>(size)), '_');
  if (p.size() != 10) return false;
  int64_t start = 0, end = 0;
  long channel, v1, v3, v2, v4, type, bytes;
  if (!Number(p[0], &channel) || !ParseTime(p[1], &start) || !ParseTime(p[2], &end) ||
      !Number(p[3], &v1) || !Number(p[4], &v3) || !Number(p[5], &v2) || !Number(p[6], &v4) ||
      !Number(p[8], &type) || !Number(p[9], &bytes))
    return false;
  // The entry is first touched here, after every part has parsed, so a refused name leaves it as
  // it was.
  int32_t *v = VendorValues(entry);
  entry->startTime = static_cast<int32_t>(start);
  entry->endTime = static_cast<int32_t>(end);
  v[0] = static_cast<int32_t>(v1);
  v[1] = static_cast<int32_t>(v2);
  v[2] = static_cast<int32_t>(v3);
  v[3] = static_cast<int32_t>(v4);
  entry->recordType = static_cast<uint8_t>(type);
  entry->fileSize = static_cast<int32_t>(bytes);
  return true;
}

}  // namespace modelbridge
