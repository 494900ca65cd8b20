/*
 * Runs a module's message loop on its own thread. Post copies a message into the queue, run pops
 * one at a time through ProcessOne, and the message goes to Dispatch in a router or through
 * HandleByKind to OnRequest, OnResponse or OnNotice in other modules. Send stores each request
 * under its id, and the reply with that id takes it out again, so OnResponse sees both. Parked
 * requests have a separate store with its own numbers and lock.
 */
#include "cprocessbase.h"

#include <QMutexLocker>

#include "zcrashdump.h"
#include "zsync.h"

CProcessBase::CProcessBase(CProcessBase *parent, bool isRouter)
    : QThread(nullptr), m_parent(parent), m_isRouter(isRouter) {}

CProcessBase::~CProcessBase() {
  m_queue.Clear();
  {
    QMutexLocker lock(&m_sentLock);
    m_sent.clear();
  }
  QMutexLocker lock(&m_parkedLock);
  m_parked.clear();
}

void CProcessBase::Start(int priority) { QThread::start(static_cast<QThread::Priority>(priority)); }

// The flag is set before the wake-up, so the woken loop finds it. A handler in progress finishes
// first, and messages still queued are left unhandled. False means the timeout passed with the
// thread still running.
bool CProcessBase::Stop(unsigned long timeout) {
  m_stop.store(true);
  m_queue.Wake();
  // The thread's last writes are done before the owner goes on, also for
  // ThreadSanitizer, which cannot see Qt's own join.
  const bool ended = QThread::wait(timeout);
  if (ended) zsyncAcquired(this);
  return ended;
}

int CProcessBase::Dispatch(ModuleMessage *) { return 0; }
int CProcessBase::OnRequest(ModuleMessage *) { return 0; }
int CProcessBase::OnNotice(ModuleMessage *) { return 0; }
int CProcessBase::OnResponse(ModuleMessage *, ModuleMessage *) { return 0; }

int CProcessBase::Post(const ModuleMessage *message) {
  if (!message) return -1;
  const int size = m_queue.Push(*message);
  // Posters race here, so raise the mark only ever upwards.
  int seen = m_queueHighWater.load(std::memory_order_relaxed);
  // A failed exchange reloads `seen`, and the loop then decides again. With the mark at 5 and two
  // posters holding 6 and 7, the one with 6 gives up if 7 was stored first, so the mark ends at 7
  // either way.
  while (size > seen &&
         !m_queueHighWater.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  return 0;
}

int CProcessBase::Send(ModuleMessage *message, CProcessBase *target) {
  if (!target) target = m_parent;
  if (!target || !message) return -1;
  if (message->kind == MESSAGE_REQUEST) {
    message->id = NextRequestId();
    // Stored before posting, because the reply may arrive on another thread at once and would be
    // dropped if its request were not yet known.
    RememberRequest(message);
  }
  return target->Post(message);
}

// The copied body keeps the request's id and code, which lets the sender match the reply. Source
// and destination swap: a request from 6 to 4 is answered from 4 to 6. `out` must not be the
// request itself, as it is cleared first.
void CProcessBase::MakeReply(const ModuleMessage *request, ModuleMessage *out, int result) {
  ClearModuleMessage(out);
  std::memcpy(out, request, kModuleBodySize);
  out->kind = MESSAGE_REPLY;
  out->result = result;
  out->source = request->destination;
  out->destination = request->source;
}

int CProcessBase::NextRequestId() { return m_requestCounter.increment(); }

int CProcessBase::ParkRequest(const ModuleMessage *request) {
  QMutexLocker lock(&m_parkedLock);
  const int number = m_parkCounter.increment();
  m_parked[number] = *request;
  return number;
}

// Each number can be taken once; an unknown or already taken one gives -1. A null `out` just
// discards the entry.
int CProcessBase::TakeParkedRequest(int number, ModuleMessage *out) {
  QMutexLocker lock(&m_parkedLock);
  auto it = m_parked.find(number);
  if (it == m_parked.end()) return -1;
  if (out) *out = it->second;
  m_parked.erase(it);
  return 0;
}

void CProcessBase::RememberRequest(const ModuleMessage *request) {
  QMutexLocker lock(&m_sentLock);
  m_sent[request->id] = *request;
}

int CProcessBase::TakeSentRequest(int id, ModuleMessage *out) {
  QMutexLocker lock(&m_sentLock);
  auto it = m_sent.find(id);
  if (it == m_sent.end()) return -1;
  if (out) *out = it->second;
  m_sent.erase(it);
  return 0;
}

// The queue's lock is released before the handler runs, so a handler may post to its own module.
int CProcessBase::ProcessOne() {
  ModuleMessage message;
  if (!m_queue.TryPop(&message)) return 1;
  if (m_isRouter) {
    Dispatch(&message);
    return 0;
  }
  HandleByKind(&message);
  return 0;
}

void CProcessBase::HandleByKind(ModuleMessage *message) {
  switch (message->kind) {
    case MESSAGE_REQUEST: {
      const int result = OnRequest(message);
      // Modules whose handler failed get their reply built here; a handler
      // that succeeded has replied itself.
      if (result != 0 && m_parent && m_parent != this) {
        ModuleMessage reply;
        MakeReply(message, &reply, result);
        m_parent->Post(&reply);
      }
      break;
    }
    case MESSAGE_REPLY: {
      ModuleMessage request;
      // A reply whose id is not stored, such as a second reply to the same request, is dropped.
      if (TakeSentRequest(message->id, &request) == 0) OnResponse(message, &request);
      break;
    }
    case MESSAGE_NOTICE:
      OnNotice(message);
      break;
    default:
      break;
  }
}

void CProcessBase::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  while (!m_stop.load()) {
    // Waits only on an empty queue, so a backlog is worked off without pauses, with the stop flag
    // read between messages.
    if (ProcessOne() == 1) m_queue.WaitForItem(kLongestIdleWaitMs);
  }
  zsyncReleasing(this);
}

int CProcessBase::QueueSize() const { return m_queue.Size(); }

bool CProcessBase::PeekFront(ModuleMessage *out) const { return m_queue.PeekFront(out); }

int CProcessBase::SentCount() const {
  QMutexLocker lock(&m_sentLock);
  return static_cast<int>(m_sent.size());
}

int CProcessBase::ParkedCount() const {
  QMutexLocker lock(&m_parkedLock);
  return static_cast<int>(m_parked.size());
}
