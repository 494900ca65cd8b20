/*
 * Converts between Vendril's record search entries and the engine's, in both directions. For a
 * query, each entry of a page has its local times turned into time_t, is checked against the asked
 * span and is appended to the caller's results. For playback and download, an engine entry or a
 * pair of times is turned back into the vendor's form. The functions share no state; the running
 * count and last end belong to the caller and carry over from page to page.
 */
#include "recordpage.h"

#include <cstring>
#include <ctime>

#include "fixedtext.h"
#include "recordspan.h"
#include "vendortime.h"

namespace netbridge {

namespace {

// Vendor picture types start here; the interface asks for pictures as
// RECORD_KIND_PICTURE.
constexpr int32_t kVendorPictureType = 10;

bool PictureQuery(const RecordQueryCond &cond) {
  return cond.recordKind == RECORD_KIND_PICTURE || cond.recordKind >= kVendorPictureType;
}

// Seconds since midnight, so 00:10:00 gives 600 and 23:50:00 gives 85800.
int TimeOfDay(const VendrilLongTime &t) { return (t.hour * 60 + t.minute) * 60 + t.second; }

// Compares the dates alone and ignores the time of day; equal dates give false.
bool DateAfter(const VendrilLongTime &a, const VendrilLongTime &b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

}  // namespace

int64_t LongTimeToTime(const VendrilLongTime &t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // -1 lets mktime decide whether daylight saving applies, as the vendor's time carries no such
  // mark.
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

VendrilLongTime TimeToLongTime(int64_t t) {
  const adaptercommon::VendorLongDateTime v = adaptercommon::TimeToLongDateTime(t);
  // The two structures are separate types with one layout, copied byte by byte; the size check
  // catches a field added to only one of them.
  static_assert(sizeof v == sizeof(VendrilLongTime), "long date-times match");
  VendrilLongTime out;
  memcpy(&out, &v, sizeof out);
  return out;
}

VendrilShortTime TimeToShortTime(int64_t t) {
  const adaptercommon::VendorShortDateTime v = adaptercommon::TimeToShortDateTime(t);
  static_assert(sizeof v == sizeof(VendrilShortTime), "short date-times match");
  VendrilShortTime out;
  memcpy(&out, &v, sizeof out);
  return out;
}

VendrilTimeCond MakeTimeCond(int32_t channel, int32_t recordType, int32_t value, int64_t start,
                             int64_t end) {
  VendrilTimeCond c;
  // Clears the bytes that no assignment below sets, so that Vendril receives no stack content.
  memset(&c, 0, sizeof c);
  c.channel = channel;
  c.recordType = recordType;
  c.value = value;
  c.start = TimeToShortTime(start);
  c.end = TimeToShortTime(end);
  return c;
}

// A recording from 23:50 to 00:10 is kept when its end date is the later one and dropped when both
// dates are equal. A skipped entry uses up no result slot.
void TakeRecordPage(const VendrilRecordEntry *page, int32_t n, const RecordQueryCond &cond,
                    RecordFileInfo *results, int32_t max, int32_t *count, int64_t *lastEnd) {
  if (n > kRecordPageEntries) n = kRecordPageEntries;
  for (int32_t i = 0; i < n && *count < max; ++i) {
    const VendrilRecordEntry &e = page[i];
    const int64_t start = LongTimeToTime(e.start);
    // The end is handed out before the filters, so an entry that is left out still moves the
    // caller's position forward.
    const int64_t end = LongTimeToTime(e.end);
    *lastEnd = end;
    // Across midnight the end's date rolls over and the recording keeps its
    // real end; an end of day before the start on the same date is no
    // recording.
    if (TimeOfDay(e.end) < TimeOfDay(e.start) && !DateAfter(e.end, e.start)) continue;
    if (!adaptercommon::RecordInWindow(start, end, cond.startTime, cond.endTime)) continue;
    RecordFileInfo &r = results[*count];
    memset(&r, 0, sizeof r);
    r.deviceId = cond.deviceId;
    // The flag follows from what was asked for, not from the entry's own type.
    r.pictureFlag = PictureQuery(cond) ? 1 : 0;
    // The entry's own type; a device that leaves it blank gets the asked one.
    r.recordType = static_cast<uint8_t>(e.recordType != 0 ? e.recordType : cond.recordKind);
    // Only the low byte is kept: channel 257 is stored as 1.
    r.channel = static_cast<uint8_t>(cond.channel & 0xFF);
    r.vendorFileIndex = e.index;
    adaptercommon::CopyText(r.fileName, adaptercommon::FieldText(e.name).c_str());
    r.startTime = static_cast<int32_t>(start);
    r.endTime = static_cast<int32_t>(end);
    r.fileSize = e.size;
    ++*count;
  }
}

// The entry's record type is not carried over and stays 0 from the clearing.
VendrilRecordEntry MakeVendorEntry(const RecordFileInfo &file) {
  VendrilRecordEntry e;
  memset(&e, 0, sizeof e);
  e.index = file.vendorFileIndex;
  e.size = file.fileSize;
  adaptercommon::CopyText(e.name, adaptercommon::FieldText(file.fileName).c_str());
  e.start = TimeToLongTime(file.startTime);
  e.end = TimeToLongTime(file.endTime);
  return e;
}

}  // namespace netbridge
