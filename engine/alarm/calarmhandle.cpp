/*
 * Turns queued alarm notices into linkage and log notices on a thread of its own. Push() copies a
 * body into the queue under m_queueLock and wakes run(), which takes bodies out one by one through
 * TakeNext() and passes them to Handle(). Handle() copies the linkage while it holds the data
 * manager's alarm-link lock and posts the answers after releasing it. The process-wide instance
 * sits behind a separate lock, held while it is created, pushed to or detached, but not while it
 * is deleted.
 */
#include "calarmhandle.h"

#include <QLoggingCategory>

#include "alarmlinkkind.h"
#include "calarmlinkconfig.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "zcrashdump.h"
#include "zsync.h"

namespace {

Q_LOGGING_CATEGORY(lcAlarmHandle, "zorv.engine.alarm", QtInfoMsg)

// Body words of notice 2 (read) and of notices 4 and 5 (written).
constexpr int kChannelOffset = 16;
// The same word as the channel: notice 4 carries the link record's id there, notice 5 the channel.
constexpr int kLinkIdOffset = 16;
constexpr int kTypeOffset = 20;
constexpr int kStartedOffset = 24;
constexpr int kTimeOffset = 44;

constexpr int kAlarmInput = 0;
constexpr int kDiskFull = 4;
constexpr int kDiskError = 5;

ModuleMessage uiNotice(int code) {
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.code = code;
  notice.kind = MESSAGE_NOTICE;
  return notice;
}

QMutex &instanceLock() {
  static QMutex lock;
  return lock;
}
CAlarmHandle *g_instance = nullptr;

}  // namespace

CAlarmHandle *CAlarmHandle::GetInstance() {
  ZMutexLocker locker(&instanceLock());
  if (!g_instance) {
    g_instance = new CAlarmHandle(nullptr, nullptr, nullptr);
    g_instance->Start(QThread::InheritPriority);
  }
  return g_instance;
}

void CAlarmHandle::ReleaseInstance() {
  CAlarmHandle *instance = nullptr;
  {
    ZMutexLocker locker(&instanceLock());
    instance = g_instance;
    g_instance = nullptr;
  }
  // Deleted outside the lock because the destructor waits for the thread; PushToInstance() callers
  // meanwhile find null and return.
  delete instance;
}

void CAlarmHandle::PushToInstance(const void *body) {
  ZMutexLocker locker(&instanceLock());
  if (g_instance) g_instance->Push(body);
}

bool CAlarmHandle::HasInstance() {
  ZMutexLocker locker(&instanceLock());
  return g_instance != nullptr;
}

CAlarmHandle::CAlarmHandle(CAppContext *context, CDataManager *dataManager, CClock *clock)
    : m_context(context ? context : CAppContext::instance()),
      m_dataManager(dataManager ? dataManager : CDataManager::instance()),
      m_clock(clock ? clock : CClock::system()) {
  // Linkage copies handed over in notice 4 are ours to delete.
  m_context->setPolicyDeleter([](AlarmLinkKind *copy) { delete copy; });
}

CAlarmHandle::~CAlarmHandle() { Stop(ULONG_MAX); }

void CAlarmHandle::Push(const void *body) {
  if (!body) return;
  ModuleMessage message;
  ClearModuleMessage(&message);
  std::memcpy(&message, body, kModuleBodySize);
  ZMutexLocker locker(&m_queueLock);
  m_queue.push_back(message);
  m_arrived.wakeAll();
}

void CAlarmHandle::Start(int priority) {
  // Cleared before the thread starts, or a worker stopped earlier would leave run() at once.
  m_stop.store(false);
  QThread::start(static_cast<QThread::Priority>(priority));
}

bool CAlarmHandle::Stop(unsigned long timeout) {
  {
    ZMutexLocker locker(&m_queueLock);
    m_queue.clear();
    // Set under the queue lock, so the flag cannot change between the worker's check and its wait,
    // which would lose the wake-up.
    m_stop.store(true);
    m_arrived.wakeAll();
  }
  return QThread::wait(timeout);
}

int CAlarmHandle::QueueSize() const {
  ZMutexLocker locker(&m_queueLock);
  return static_cast<int>(m_queue.size());
}

void CAlarmHandle::run() {
  const zplatform::ThreadSignalStack crashStack;  // a stack overflow still leaves a dump
  ModuleMessage message;
  while (!m_stop.load()) {
    if (TakeNext(&message)) Handle(message);
  }
}

bool CAlarmHandle::TakeNext(ModuleMessage *out) {
  ZMutexLocker locker(&m_queueLock);
  if (m_queue.empty()) {
    m_clock->waitFor(m_arrived, m_queueLock, kIdlePollMs,
                     [this] { return m_stop.load() || !m_queue.empty(); });
  }
  // Checked again since the wait can also end with nothing queued; a stop wins over a waiting
  // body.
  if (m_queue.empty() || m_stop.load()) return false;
  *out = m_queue.front();
  m_queue.pop_front();
  return true;
}

void CAlarmHandle::Handle(const ModuleMessage &notice) {
  if (notice.code != UI_ALARM) return;
  const int channel = notice.intAt(kChannelOffset);
  const int type = notice.intAt(kTypeOffset);
  const int started = notice.intAt(kStartedOffset);
  const int device = notice.intAt(kDeviceIdOffset);
  const int time = notice.intAt(kTimeOffset);

  // Disk alarms have no linkage: they are listed at their start and end.
  if (type == kDiskFull || type == kDiskError) {
    PostLogEntry(device, channel, type, time);
    return;
  }
  DEVICE_INFO *record = m_dataManager->getDevice(device);
  if (!record) {
    qCDebug(lcAlarmHandle) << "alarm of an unknown device dropped" << device;
    return;
  }
  // Only the device's existence matters here, so its record is given back at once.
  ReleaseDevice(record);

  bool listed = m_dataManager->settingsSnapshot().Alarm.AcceptAll;
  AlarmLinkKind *copy = nullptr;
  m_dataManager->lockAlarmLink();
  if (CAlarmLinkConfig *store = AlarmLinkConfigOf(m_dataManager)) {
    // Type 0 comes from an alarm input and is looked up under channel type 1; other types are
    // looked up under a video channel, channel type 0.
    const int channelType = type == kAlarmInput ? 1 : 0;
    if (AlarmLinkSource *source = store->Find(device, channel, channelType)) {
      // Without the range check the cast would turn type 65536 into 0 and look up the wrong
      // record.
      AlarmLinkKind *kind =
          type >= 0 && type <= 0xFFFF ? source->FindKind(uint16_t(type)) : nullptr;
      // The clone lets the posting below run without the lock, whatever happens to the store's own
      // record by then. A record without targets counts as no linkage.
      if (kind && !kind->IsEmpty()) copy = kind->Clone();
    }
  }
  m_dataManager->unlockAlarmLink();

  if (copy) {
    listed = true;
    PostLinkage(device, channel, type, started, copy);
  }
  // The linkage goes out for start and end alike, the log entry only at the start.
  if (listed && started == 1) PostLogEntry(device, channel, type, time);
}

void CAlarmHandle::PostLinkage(int device, int channel, int type, int started,
                               AlarmLinkKind *copy) {
  // The notice carries just the record's id; the copy travels in the record, and the worker does
  // not touch it again.
  ALARM_LINK_RECORD record{0, device, channel, type, copy};
  const int id = m_context->putLinkRecord(&record);
  ModuleMessage notice = uiNotice(UI_ALARM_LINKAGE);
  notice.setIntAt(kLinkIdOffset, id);
  notice.setIntAt(kStartedOffset, started);
  m_context->postRecord(&notice);
}

void CAlarmHandle::PostLogEntry(int device, int channel, int type, int time) {
  ModuleMessage notice = uiNotice(UI_INFO_NOTICE);
  notice.setIntAt(kChannelOffset, channel);
  notice.setIntAt(kTypeOffset, type);
  notice.setIntAt(kDeviceIdOffset, device);
  notice.setIntAt(kTimeOffset, time);
  m_context->postRecord(&notice);
}
