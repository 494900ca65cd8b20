/*
 * Writes a path into a record entry and reads it back whole. A path over 255 bytes is also stored
 * in a process-wide table, and the entry carries its number. Numbers mean nothing to another
 * process, and table entries are never removed.
 */
#include "crecordindextypes.h"

#include <QHash>
#include <QMutex>
#include <QVector>

namespace recordindex {
namespace {

// Paths too long for an entry's field, numbered from 1; a path is kept
// once, however many entries name it.
struct LongPaths {
  QMutex lock;
  QVector<QByteArray> paths;
  QHash<QByteArray, int32_t> numbers;
};

LongPaths &Table() {
  static LongPaths table;
  return table;
}

int32_t NumberOf(const QByteArray &path) {
  LongPaths &table = Table();
  QMutexLocker locker(&table.lock);
  // Lookup and append share one lock, so two threads adding the same path get one number.
  const auto known = table.numbers.constFind(path);
  if (known != table.numbers.constEnd()) return known.value();
  table.paths.append(path);
  const int32_t number = int32_t(table.paths.size());
  table.numbers.insert(path, number);
  return number;
}

QByteArray PathOf(int32_t number) {
  LongPaths &table = Table();
  QMutexLocker locker(&table.lock);
  return number > 0 && number <= table.paths.size() ? table.paths.at(number - 1) : QByteArray();
}

}  // namespace

void SetEntryPath(RecordFileInfo &entry, const char *utf8, size_t size) {
  char *path = EntryPath(entry);
  const size_t n = size < kPathBytes - 1 ? size : kPathBytes - 1;
  std::memset(path, 0, kPathBytes);
  std::memcpy(path, utf8, n);
  // 255 bytes fit and give 0; 256 get a number. Writing 0 also clears a reused entry's old number.
  const int32_t number = n < size ? NumberOf(QByteArray(utf8, int(size))) : 0;
  std::memcpy(reinterpret_cast<char *>(&entry) + kLongPathKeyOffset, &number, sizeof number);
}

QByteArray WholeEntryPath(const RecordFileInfo &entry) {
  int32_t number = 0;
  std::memcpy(&number, reinterpret_cast<const char *>(&entry) + kLongPathKeyOffset, sizeof number);
  // Number 0 or one outside the table yields an empty path, so the field is used.
  const QByteArray whole = PathOf(number);
  if (!whole.isEmpty()) return whole;
  const char *path = EntryPath(entry);
  return QByteArray(path, int(qstrnlen(path, uint(kPathBytes))));
}

}  // namespace recordindex
