#pragma once
// One pane bound to one decode channel: the unit by which the channel and the
// frame player know the pane. Reference counted; the channel's display map
// holds one reference, every call into the frame player and every request it
// queues holds another, and the last Release deletes it.
#include <atomic>

class QWidget;

class CDisplayTarget {
 public:
  explicit CDisplayTarget(QWidget *widget) : m_widget(widget) {}
  CDisplayTarget(const CDisplayTarget &) = delete;
  CDisplayTarget &operator=(const CDisplayTarget &) = delete;

  // The pane's render widget (what CPanegrid::GetHWND hands out).
  QWidget *Widget() const { return m_widget; }
  void *RenderTarget() const { return static_cast<void *>(m_widget); }

  int AddRef() { return ++m_count; }
  int Release() {
    const int left = --m_count;
    if (left == 0) delete this;
    return left;
  }
  int RefCount() const { return m_count; }

 private:
  ~CDisplayTarget() = default;

  QWidget *m_widget;
  std::atomic<int> m_count{1};
};

// Holds one reference for a scope.
class CDisplayTargetRef {
 public:
  explicit CDisplayTargetRef(CDisplayTarget *target) : m_target(target) {
    if (m_target) m_target->AddRef();
  }
  ~CDisplayTargetRef() {
    if (m_target) m_target->Release();
  }
  CDisplayTargetRef(const CDisplayTargetRef &) = delete;
  CDisplayTargetRef &operator=(const CDisplayTargetRef &) = delete;

 private:
  CDisplayTarget *m_target;
};
