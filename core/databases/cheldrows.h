#pragma once
// The rows a database holds back while it cannot take them (another
// program's lock, a full disk, a read-only folder): they wait in order, at
// most kMaxHeldRows (the oldest dropped beyond it, told once), and are
// written from the front once the file takes rows again. Thread-safe; its
// lock is a leaf.
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <deque>
#include <utility>

#include "corelog.h"

enum class HeldWrite {
  Written,  // the row is in the file
  Refused,  // the row failed for a cause of its own: not tried again
  Held,     // the file still takes nothing: the row stays, the others wait
};

template <typename Row>
class CHeldRows {
 public:
  static constexpr int kMaxHeldRows = 1000;

  // `what` names the rows in traces ("log rows").
  explicit CHeldRows(const char *what) : m_what(what) {}

  void hold(Row row, const QString &fileName) {
    QMutexLocker locker(&m_mutex);
    if (m_rows.empty())
      qCWarning(lcCore).noquote() << m_what << "are held until the file takes them:" << fileName;
    m_rows.push_back(std::move(row));
    if (m_rows.size() > size_t(kMaxHeldRows)) {
      m_rows.pop_front();
      if (!m_dropTold)
        qCWarning(lcCore).noquote() << m_what << "held too long are dropped, oldest first";
      m_dropTold = true;
    }
  }

  int size() const {
    QMutexLocker locker(&m_mutex);
    return int(m_rows.size());
  }

  // Writes the rows from the front with `write` (HeldWrite write(const Row&))
  // until one is held again; only one thread at a time may write (new rows
  // join at the back meanwhile). Returns how many are still held.
  template <typename Write>
  int writeInOrder(Write write) {
    for (;;) {
      Row row;
      {
        QMutexLocker locker(&m_mutex);
        if (m_rows.empty()) {
          m_dropTold = false;
          return 0;
        }
        row = m_rows.front();
      }
      const HeldWrite result = write(row);
      QMutexLocker locker(&m_mutex);
      if (result == HeldWrite::Held) return int(m_rows.size());
      if (result == HeldWrite::Refused)
        qCWarning(lcCore).noquote() << "one of the" << m_what << "held could not be written";
      m_rows.pop_front();
    }
  }

  // Gives up the rows still held (the close).
  void clear() {
    QMutexLocker locker(&m_mutex);
    m_rows.clear();
    m_dropTold = false;
  }

 private:
  const char *const m_what;
  mutable QMutex m_mutex;
  std::deque<Row> m_rows;
  bool m_dropTold = false;
};
