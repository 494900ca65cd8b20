#include "cnoticering.h"

#include <cstring>

#include "alarmtexts.h"
#include "calarminfo.h"
#include "cappcontext.h"
#include "cclock.h"

CNoticeRing::CNoticeRing(CAppContext *context, CClock *clock)
    : m_context(context ? context : CAppContext::instance()),
      m_clock(clock ? clock : CClock::system()) {
  // The empty item of construction counts as one of the five.
  m_items[0] = new NoticeItem;
  m_count = 1;
}

CNoticeRing::~CNoticeRing() {
  for (int i = 0; i < m_count; ++i) delete m_items[i];
}

void CNoticeRing::SetText(NoticeItem *item, const QString &text) {
  const QByteArray utf8 = text.toUtf8();
  int length = qMin(utf8.size(), int(sizeof(item->text)) - 1);
  while (length > 0 && length < utf8.size() && (uchar(utf8.at(length)) & 0xC0) == 0x80) --length;
  std::memcpy(item->text, utf8.constData(), size_t(length));
  item->text[length] = '\0';
}

void CNoticeRing::Add(const ALARM_INFO &entry, uint32_t serial, const QString &text) {
  const QString shown = entry.type != kOperationLogType ? TickerAlarmText(entry) : text;
  NoticeItem *item = nullptr;
  if (m_count < kCapacity) {
    item = new NoticeItem;
    for (int i = m_count; i > m_current; --i) m_items[i] = m_items[i - 1];
    m_items[m_current] = item;
    ++m_count;
  } else {
    if (m_items[m_current]->valid) m_current = (m_current + kCapacity - 1) % kCapacity;
    item = m_items[m_current];
  }
  SetText(item, shown);
  item->id = entry.id;
  item->serial = serial;
  item->valid = 1;
  // The entry's own stamp says how old it already is when it comes in (one
  // stamped ahead of the clock is young for longer).
  const int64_t ageNow = m_clock->nowMs() / 1000 - int64_t(uint32_t(entry.time));
  item->raisedSteady = m_clock->steadySeconds() - qMin<int64_t>(ageNow, kStaySeconds + 1);
}

const NoticeItem *CNoticeRing::Next() {
  NoticeItem *found = nullptr;
  for (int looked = 0; looked < m_count; ++looked) {
    NoticeItem *item = m_items[m_current];
    if (item->valid) {
      found = item;
      break;
    }
    m_current = (m_current + 1) % m_count;
  }
  if (!found) return nullptr;
  ALARM_INFO entry{};
  if (!m_context->copyAlarmRecord(found->id, &entry, nullptr, found->serial) || entry.handled) {
    found->valid = 0;
  } else {
    if (m_clock->steadySeconds() - found->raisedSteady > kStaySeconds) found->valid = 0;
  }
  // An item that has just left the cycle is shown this one last time.
  m_current = (m_current + 1) % m_count;
  return found;
}
