#pragma once
// The storage plan's week schedule: seven days (0 Sunday .. 6 Saturday) of
// six time sections, each {flag, start h, m, s, end h, m, s}. A plain block
// copied by value between the week table and the time-section dialog.
#include <QRect>
#include <cstdint>

constexpr int kWeekDays = 7;
constexpr int kDaySections = 6;
constexpr int kSectionFields = 7;
constexpr int kSecondsPerDay = 86400;

// Field indexes of a section.
enum SectionField { kSectFlag = 0, kStartH, kStartM, kStartS, kEndH, kEndM, kEndS };

using DaySections = int32_t[kDaySections][kSectionFields];

struct TimeSectTable {
  int32_t days[kWeekDays][kDaySections][kSectionFields];
};
static_assert(sizeof(TimeSectTable) == kWeekDays * kDaySections * kSectionFields * 4,
              "seven days of six sections of seven ints");

inline int SectionStartSeconds(const int32_t *s) {
  return s[kStartH] * 3600 + s[kStartM] * 60 + s[kStartS];
}
inline int SectionEndSeconds(const int32_t *s) {
  return s[kEndH] * 3600 + s[kEndM] * 60 + s[kEndS];
}
// Set sections are drawn and saved; any other one is empty.
inline bool SectionIsSet(const int32_t *s) { return SectionStartSeconds(s) < SectionEndSeconds(s); }

// Fills the six time fields of a section from seconds since midnight.
void SetSectionSeconds(int32_t *section, int startSeconds, int endSeconds);

// Geometry of the week table's bars: the 24 hours span kBarSpan pixels from
// x kBarLeft at the table's full width (less where it has less room); day
// d's row starts at y kBarTop + kRowHeight * d.
constexpr int kBarLeft = 36;
constexpr int kBarSpan = 539;
constexpr int kBarTop = 27;
constexpr int kRowHeight = 30;

// The bar of a section of day `day` on a scale of `span` pixels: empty for a
// section that is not set or lasts less than a minute; at least 1 px wide
// otherwise. Reads only.
QRect SectionBarRect(int day, const int32_t *section, int span = kBarSpan);
