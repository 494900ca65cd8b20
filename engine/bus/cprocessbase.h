#pragma once
// A module of the engine: a thread with a first-in-first-out queue of
// messages, dispatch by message kind, automatic replies for failed requests,
// and two stores: requests this module sent (matched with their replies) and
// requests it parked while it waits for something outside its thread.
#include <QMutex>
#include <QThread>
#include <atomic>
#include <climits>
#include <map>

#include "catomiccounter.h"
#include "cwakequeue.h"
#include "modulemessage.h"

class CProcessBase : public QThread {
 public:
  CProcessBase(CProcessBase *parent, bool isRouter);
  // Discards whatever is left in the queue and stores; the owner stops the
  // thread first.
  ~CProcessBase() override;

  virtual void Start(int priority);
  // Sets the stop flag, wakes the thread and waits for it; ULONG_MAX waits
  // forever.
  virtual bool Stop(unsigned long timeout = ULONG_MAX);
  virtual int Dispatch(ModuleMessage *message);
  virtual int OnRequest(ModuleMessage *message);
  virtual int OnNotice(ModuleMessage *message);
  virtual int OnResponse(ModuleMessage *reply, ModuleMessage *request);

  // Appends a copy to this module's queue. Callable from any thread.
  int Post(const ModuleMessage *message);
  // Stamps requests with this module's next id and remembers them, then
  // posts to `target` (the parent when null). -1 when there is no target.
  int Send(ModuleMessage *message, CProcessBase *target = nullptr);
  static void MakeReply(const ModuleMessage *request, ModuleMessage *out, int result);

  int NextRequestId();
  int ParkRequest(const ModuleMessage *request);
  int TakeParkedRequest(int number, ModuleMessage *out);
  void RememberRequest(const ModuleMessage *request);
  int TakeSentRequest(int id, ModuleMessage *out);

  // Handles at most one queued message; 1 when the queue was empty.
  int ProcessOne();

  CProcessBase *Parent() const { return m_parent; }
  bool IsStopping() const { return m_stop.load(); }

  // Queue observation: current length and the longest it has been.
  int QueueSize() const;
  // A copy of the oldest queued message without taking it; false when empty.
  bool PeekFront(ModuleMessage *out) const;
  int QueueHighWater() const { return m_queueHighWater.load(); }
  int SentCount() const;
  int ParkedCount() const;

  // An idle thread wakes when a message arrives, and at the latest after
  // this long to look at its stop flag.
  static constexpr int kLongestIdleWaitMs = 10;

 protected:
  void run() override;
  // The kind switch of a non-router module, also used by the router for the
  // messages addressed to itself.
  void HandleByKind(ModuleMessage *message);

 private:
  std::atomic<bool> m_stop{false};
  CProcessBase *m_parent;
  bool m_isRouter;

  CWakeQueue<ModuleMessage> m_queue;
  std::atomic<int> m_queueHighWater{0};

  mutable QMutex m_sentLock;
  std::map<int, ModuleMessage> m_sent;
  CAtomicCounter m_requestCounter;

  mutable QMutex m_parkedLock;
  std::map<int, ModuleMessage> m_parked;
  CAtomicCounter m_parkCounter;  // raised under m_parkedLock
};
