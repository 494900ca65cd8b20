#pragma once
// The notice dialog's two in-memory lists of entries of the application
// context, and the trim pass that keeps them bounded. A list keeps each
// entry by id and serial: the context hands a retired id out again, and the
// serial tells the new entry from the one the list was given.
#include <QMutex>
#include <cstdint>
#include <deque>

class CAppContext;

struct AlarmEntryRef {
  int id = 0;
  uint32_t serial = 0;
};

// One operator-info entry as the dialog holds it: the entry and its text
// (UTF-8, NUL-terminated, cut at a character boundary to fit).
struct OperatorInfoItem {
  AlarmEntryRef entry;
  char text[256] = {};
};
void SetOperatorText(OperatorInfoItem *item, const QByteArray &utf8);

// One list with its mutex; the trim pass and the taking-in slots share it.
template <typename Item>
struct AlarmEntryList {
  QMutex mutex;
  std::deque<Item> items;
};

constexpr int kTrimThreshold = 500;  // a list this long is trimmed
constexpr int kTrimCount = 250;      // entries retired by one pass

// One trim pass over a list (the caller holds its mutex): from 500 entries
// on, retires the handled entries from the oldest, then further entries from
// the oldest, until 250 are retired; each retired entry goes back to the
// context. Returns the number retired.
int TrimAlarmRefs(std::deque<AlarmEntryRef> &list, CAppContext *context);
int TrimOperatorItems(std::deque<OperatorInfoItem> &list, CAppContext *context);
