#pragma once
// Tracks whether the file bound to a store failed to load, so that it is
// moved aside (MoveAsideBadStore) before the store's first save writes that
// path: an unreadable file is never overwritten unseen.
class CBrokenFileGuard {
 public:
  // A load reached the file but could not use it completely.
  void markBroken() { m_broken = true; }
  void reset() { m_broken = false; }
  bool isBroken() const { return m_broken; }
  // Called right before a save writes path: moves the broken file aside once.
  // False when the broken file is still there and must not be overwritten.
  bool beforeSave(const char *path);

 private:
  bool m_broken = false;
};
