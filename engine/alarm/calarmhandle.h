#pragma once
// The alarm linkage worker: takes every alarm start and end (notice 2) that
// the main window's dispatcher hands it, looks the source's linkage up in
// the data manager's alarm linkage store and answers the user interface
// with notice 4 (a linkage copy to act on) and notice 5 (an alarm log
// entry), both put straight into the application context's inbox.
//
// Its thread is the only taker from the queue; it waits for an arrival,
// the idle period being the longest wait.
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <climits>
#include <deque>

#include "modulemessage.h"

class AlarmLinkKind;
class CAppContext;
class CClock;
class CDataManager;

class CAlarmHandle : public QThread {
 public:
  static constexpr int kIdlePollMs = 10;

  // The process-wide worker over the process-wide context and data
  // manager, created and started on first use.
  static CAlarmHandle *GetInstance();
  static void ReleaseInstance();
  // Push to the process-wide worker when it exists; nothing once it has been
  // released (the dispatcher may still hold a copy of its handler then).
  static void PushToInstance(const void *body);
  static bool HasInstance();

  // A worker over the given services (null: the process-wide ones and the
  // system clock). Not started.
  CAlarmHandle(CAppContext *context, CDataManager *dataManager, CClock *clock);
  // Stops the thread, dropping what is still queued.
  ~CAlarmHandle() override;

  // Appends a copy of a 572-byte body. Callable from any thread.
  void Push(const void *body);

  virtual void Start(int priority);
  // Drops the queued bodies, sets the stop flag and waits for the thread;
  // ULONG_MAX waits forever.
  virtual bool Stop(unsigned long timeout = ULONG_MAX);

  int QueueSize() const;

 protected:
  void run() override;

 private:
  // The one place the worker waits: a body, or the idle period.
  bool TakeNext(ModuleMessage *out);
  void Handle(const ModuleMessage &notice);
  void PostLinkage(int device, int channel, int type, int started, AlarmLinkKind *copy);
  void PostLogEntry(int device, int channel, int type, int time);

  CAppContext *m_context;
  CDataManager *m_dataManager;
  CClock *m_clock;
  std::atomic<bool> m_stop{false};

  mutable QMutex m_queueLock;
  QWaitCondition m_arrived;
  std::deque<ModuleMessage> m_queue;
};
