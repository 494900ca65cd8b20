/*
 * Fits operator texts into a fixed buffer and shortens the alarm lists. Both trim functions run
 * one template, which is told how to reach the id and serial of an element. It marks first and
 * rebuilds afterwards, so the remaining entries keep their order.
 */
#include "alarmentrylist.h"

#include <QByteArray>
#include <cstring>
#include <vector>

#include "cappcontext.h"

void SetOperatorText(OperatorInfoItem *item, const QByteArray &utf8) {
  // One byte is kept for the NUL, so at most 255 bytes fit. If byte 255 continues a character
  // begun at byte 254, the cut moves back to 254.
  int length = qMin(utf8.size(), int(sizeof(item->text)) - 1);
  // Never end inside a multi-byte character.
  while (length > 0 && length < utf8.size() && (uchar(utf8.at(length)) & 0xC0) == 0x80) --length;
  std::memcpy(item->text, utf8.constData(), size_t(length));
  item->text[length] = '\0';
}

namespace {

template <typename Item, typename RefOf>
int Trim(std::deque<Item> &list, CAppContext *context, RefOf refOf) {
  if (int(list.size()) < kTrimThreshold) return 0;
  std::vector<bool> retire(list.size(), false);
  int retired = 0;
  for (size_t i = 0; i < list.size() && retired < kTrimCount; ++i) {
    ALARM_INFO entry{};
    const AlarmEntryRef &ref = refOf(list[i]);
    // An entry the context no longer holds as this one counts as handled.
    if (!context->copyAlarmRecord(ref.id, &entry, nullptr, ref.serial) || entry.handled) {
      retire[i] = true;
      ++retired;
    }
  }
  // Fills up the quota only: after 100 handled entries, the 150 oldest unmarked ones follow.
  for (size_t i = 0; i < list.size() && retired < kTrimCount; ++i) {
    if (!retire[i]) {
      retire[i] = true;
      ++retired;
    }
  }
  std::deque<Item> kept;
  for (size_t i = 0; i < list.size(); ++i) {
    const AlarmEntryRef &ref = refOf(list[i]);
    if (!retire[i]) {
      kept.push_back(list[i]);
    } else if (context->copyAlarmRecord(ref.id, nullptr, nullptr, ref.serial)) {
      // Releasing by id alone could free a newer entry that has taken over the id, hence the
      // serial check before it.
      context->releaseAlarmRecord(ref.id);
    }
  }
  list.swap(kept);
  return retired;
}

}  // namespace

int TrimAlarmRefs(std::deque<AlarmEntryRef> &list, CAppContext *context) {
  return Trim(list, context, [](const AlarmEntryRef &r) -> const AlarmEntryRef & { return r; });
}

int TrimOperatorItems(std::deque<OperatorInfoItem> &list, CAppContext *context) {
  return Trim(list, context,
              [](const OperatorInfoItem &i) -> const AlarmEntryRef & { return i.entry; });
}
