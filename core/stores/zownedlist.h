#pragma once
// An ordered list that owns its objects, with the read cursors the stores
// walk it by: first() restarts a walk, next() steps on and keeps returning
// null once the end is reached. Appending leaves the cursors where they are;
// removing and clearing end every walk.
#include <array>
#include <list>
#include <memory>

template <class T, int Cursors = 1>
class COwnedList {
 public:
  COwnedList() { endWalk(); }
  COwnedList(const COwnedList &) = delete;
  COwnedList &operator=(const COwnedList &) = delete;

  T *append(T *item) {
    m_items.emplace_back(item);
    return item;
  }
  void clear() {
    m_items.clear();
    endWalk();
  }
  T *first(int c = 0) {
    m_cursor[c] = m_items.begin();
    return current(c);
  }
  T *next(int c = 0) {
    if (m_cursor[c] == m_items.end()) return nullptr;
    ++m_cursor[c];
    return current(c);
  }
  // The item under cursor c; null when that cursor is at the end.
  T *current(int c = 0) const {
    return m_cursor[c] == m_items.end() ? nullptr : m_cursor[c]->get();
  }
  void endWalk() { m_cursor.fill(m_items.end()); }

  template <class Pred>
  T *find(Pred pred) const {
    for (const auto &item : m_items)
      if (pred(*item)) return item.get();
    return nullptr;
  }
  // Deletes the first item that matches; false when none does.
  template <class Pred>
  bool removeFirst(Pred pred) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
      if (pred(**it)) {
        m_items.erase(it);
        endWalk();
        return true;
      }
    }
    return false;
  }
  // Deletes every item that matches; returns how many.
  template <class Pred>
  int removeAll(Pred pred) {
    int n = 0;
    for (auto it = m_items.begin(); it != m_items.end();) {
      if (pred(**it)) {
        it = m_items.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
    if (n) endWalk();
    return n;
  }

  int size() const { return static_cast<int>(m_items.size()); }
  bool empty() const { return m_items.empty(); }
  // Walks without touching the read cursor (saving, copying).
  template <class F>
  void forEach(F f) const {
    for (const auto &item : m_items) f(*item);
  }
  template <class F>
  void forEach(F f) {
    for (auto &item : m_items) f(*item);
  }

 private:
  std::list<std::unique_ptr<T>> m_items;
  std::array<typename std::list<std::unique_ptr<T>>::iterator, Cursors> m_cursor;
};
