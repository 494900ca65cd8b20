#pragma once
// An ordered list that owns its objects, with the single read cursor the
// stores walk it by: First() restarts the walk, Next() steps on and keeps
// returning null once the end is reached. Appending leaves the cursor where
// it is; removing and clearing end the walk.
#include <list>
#include <memory>

template <class T>
class COwnedList {
 public:
  COwnedList() : m_cursor(m_items.end()) {}
  COwnedList(const COwnedList &) = delete;
  COwnedList &operator=(const COwnedList &) = delete;

  T *append(T *item) {
    m_items.emplace_back(item);
    return item;
  }
  void clear() {
    m_items.clear();
    m_cursor = m_items.end();
  }
  T *first() {
    m_cursor = m_items.begin();
    return m_cursor == m_items.end() ? nullptr : m_cursor->get();
  }
  T *next() {
    if (m_cursor == m_items.end()) return nullptr;
    ++m_cursor;
    return m_cursor == m_items.end() ? nullptr : m_cursor->get();
  }
  void endWalk() { m_cursor = m_items.end(); }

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
        m_cursor = m_items.end();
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
    if (n) m_cursor = m_items.end();
    return n;
  }

  int size() const { return static_cast<int>(m_items.size()); }
  bool empty() const { return m_items.empty(); }
  // Walks without touching the read cursor (saving, copying).
  template <class F>
  void forEach(F f) const {
    for (const auto &item : m_items) f(*item);
  }

 private:
  std::list<std::unique_ptr<T>> m_items;
  typename std::list<std::unique_ptr<T>>::iterator m_cursor;
};
