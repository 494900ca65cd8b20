#pragma once
// The ticker's five items: the recent alarms and operator-info entries that
// it cycles through. An item leaves the cycle once its entry was handled or
// retired, or is more than 120 seconds old; it is shown once more then.
// GUI thread only; the context's entries are only read.
#include <QString>
#include <cstdint>

class CAppContext;
class CClock;
struct ALARM_INFO;

struct NoticeItem {
  char text[256] = {};  // UTF-8, NUL-terminated
  int id = 0;
  uint32_t serial = 0;  // the entry's serial: a reused id is another entry
  uint8_t valid = 0;
  // When the entry was raised, on the monotonic clock: its age is a
  // duration that a step of the wall clock leaves alone.
  int64_t raisedSteady = 0;
};

class CNoticeRing {
 public:
  static constexpr int kCapacity = 5;
  static constexpr int64_t kStaySeconds = 120;

  // Null services: the process-wide context and the system clock.
  explicit CNoticeRing(CAppContext *context = nullptr, CClock *clock = nullptr);
  ~CNoticeRing();
  CNoticeRing(const CNoticeRing &) = delete;
  CNoticeRing &operator=(const CNoticeRing &) = delete;

  // Takes an entry in: an alarm gets the ticker's alarm text, an
  // operator-info entry keeps `text`.
  void Add(const ALARM_INFO &entry, uint32_t serial, const QString &text);
  // The next valid item from the current index (which then moves past it);
  // null when none is valid.
  const NoticeItem *Next();

  int count() const { return m_count; }
  int currentIndex() const { return m_current; }
  const NoticeItem *item(int index) const {
    return index >= 0 && index < m_count ? m_items[index] : nullptr;
  }

 private:
  static void SetText(NoticeItem *item, const QString &text);

  CAppContext *m_context;
  CClock *m_clock;
  NoticeItem *m_items[kCapacity] = {};
  int m_count = 0;
  int m_current = 0;
};
