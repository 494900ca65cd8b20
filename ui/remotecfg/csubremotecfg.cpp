/*
 * Hosts an outside library's configuration screens and turns the library's blocking reads and
 * writes into requests that another thread answers later. A callback finds its page through the
 * user pointer, ReadConfig or WriteConfig checks the arguments and stages a private buffer, and
 * Exchange posts it and runs a local event loop until Answer delivers the matching result or the
 * deadline passes. m_lock guards the state shared by the two threads, while m_waiting allows one
 * exchange at a time.
 */
#include "csubremotecfg.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>
#include <cstring>

#include "cclock.h"
#include "cconfigurelibrary.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "ctokenregistry.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteCfg)

namespace {

constexpr int kMinSide = 300;
constexpr int kFormWidth = 400;
constexpr int kFormHeight = 300;
// How often the wait looks at the clock for its deadline.
constexpr int kDeadlineCheckMs = 20;

}  // namespace

CSubRemoteCfg::CSubRemoteCfg(QWidget *parent, CRemoteCfgRequests requests,
                             std::unique_ptr<CConfigureLibrary> library, CClock *clock)
    : QWidget(parent),
      m_requests(std::move(requests)),
      m_library(std::move(library)),
      m_clock(clock ? clock : CClock::system()) {
  setObjectName(QStringLiteral("CSubRemoteCfg"));
  resize(kFormWidth, kFormHeight);
  setWindowTitle(QStringLiteral("CSubRemoteCfg"));
  setMinimumHeight(kMinSide);
  setMinimumWidth(kMinSide);
  if (m_library) {
    m_library->Language(CInitLanguage::GetInstance()->GetCurLanguage());
    m_library->Init(this);
    m_library->SetCallbackFunc(&CSubRemoteCfg::ReadCallback, &CSubRemoteCfg::WriteCallback, this);
  }
}

CSubRemoteCfg::~CSubRemoteCfg() {
  // Runs in the destructor's body, while m_requests and the lock still exist: members are
  // destroyed after it, and the library holds this page as host and user pointer.
  if (m_library) m_library->UnInit();
}

void CSubRemoteCfg::show(bool flag) {
  setVisible(true);
  if (m_library) m_library->MoveWindow(geometry(), flag);
}

void CSubRemoteCfg::setDevice(int deviceId) {
  // Stored before Refresh, so that blocks the library reads during the refresh are asked of the
  // new device.
  m_deviceId = deviceId;
  if (m_library) m_library->Refresh();
}

int CSubRemoteCfg::ReadCallback(int32_t configCode, int32_t channel, int32_t size, void *buffer,
                                void *user, int32_t flag) {
  if (!user) return 0;
  return static_cast<CSubRemoteCfg *>(user)->ReadConfig(configCode, channel, size, buffer, flag);
}

int CSubRemoteCfg::WriteCallback(int32_t configCode, int32_t channel, void *buffer, void *user,
                                 int32_t size) {
  if (!user) return 0;
  return static_cast<CSubRemoteCfg *>(user)->WriteConfig(configCode, channel, buffer, size);
}

int CSubRemoteCfg::FillSummary(void *buffer) {
  CDataManager *dm = CDataManager::instance();
  DEVICE_INFO *device = dm->getDevice(m_deviceId);
  if (!device) return -1;
  LoginDeviceInfo summary;
  std::memset(&summary, 0, sizeof summary);
  summary.channelCount = device->TotalChannel;
  summary.alarmInCount = device->AlarmChannel;
  summary.alarmOutCount = device->AlarmOutChannel;
  summary.audioCount = device->AudioChannel;
  summary.ipChannelCount = device->DigitChannel;
  summary.deviceKind = device->DevType;
  summary.capabilityFlag = device->DevFlag;
  // The login keeps the summary's word 9 as the device's extra channels.
  summary.deviceValue36 = device->ExtraChannel;
  ReleaseDevice(device);
  std::memcpy(buffer, &summary, sizeof summary);
  return 0;
}

int CSubRemoteCfg::ReadConfig(int configCode, int channel, int size, void *buffer, int flag) {
  if (!buffer) return -1;
  // The summary needs no request, so it is answered even while another exchange waits.
  if (configCode == kConfigureSummaryCode) {
    if (size < kConfigureSummaryBytes) return -1;
    return FillSummary(buffer);
  }
  // m_waiting refuses a nested call: the event loop in Exchange can let the library call back
  // before the first reply has come.
  if (size <= 0 || size > kMaxBlockBytes || m_waiting || !m_requests.read) return -1;
  Block block = std::make_shared<std::vector<char>>(size_t(size), '\0');
  const int device = m_deviceId;
  const int result = Exchange(block, [&](void *staged) {
    return m_requests.read(device, channel, configCode, size, staged, flag);
  });
  if (result == 0) std::memcpy(buffer, block->data(), block->size());
  return result;
}

int CSubRemoteCfg::WriteConfig(int configCode, int channel, void *buffer, int size) {
  if (!buffer || size <= 0 || size > kMaxBlockBytes || m_waiting || !m_requests.write) return -1;
  Block block = std::make_shared<std::vector<char>>(size_t(size));
  std::memcpy(block->data(), buffer, size_t(size));
  const int device = m_deviceId;
  return Exchange(block, [&](void *staged) {
    return m_requests.write(device, channel, configCode, staged, size);
  });
}

int CSubRemoteCfg::Exchange(const Block &block, const std::function<int(void *)> &post) {
  m_waiting = true;
  {
    QMutexLocker locker(&m_lock);
    // While this is set, Answer keeps replies by id, since a reply can overtake the return of
    // post. If post returns 7 and reply 7 came first, the lookup below finds it and the loop is
    // skipped.
    m_posting = true;
    m_answered = false;
    m_waitId = 0;
    m_earlyAnswers.clear();
  }
  const int id = post(block->data());
  {
    QMutexLocker locker(&m_lock);
    m_posting = false;
    m_waitId = id;
    auto early = m_earlyAnswers.find(id);
    if (early != m_earlyAnswers.end()) {
      m_result = early->second;
      m_answered = true;
    }
    m_earlyAnswers.clear();
  }

  // The reply's sig_exit reaches this loop queued; the deadline is checked
  // against the injectable clock, so a test moves time instead of waiting.
  QEventLoop loop;
  // Queued, so a reply that lands between the check of m_answered and loop.exec still ends the
  // loop; a direct quit before exec would be lost.
  const QMetaObject::Connection quit =
      connect(this, &CSubRemoteCfg::sig_exit, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  const qint64 deadline = m_clock->steadyMs() + kReplyWaitMs;
  QTimer deadlineCheck;
  connect(&deadlineCheck, &QTimer::timeout, &loop, [&] {
    if (m_clock->steadyMs() >= deadline) loop.quit();
  });
  deadlineCheck.start(kDeadlineCheckMs);
  bool answered;
  {
    QMutexLocker locker(&m_lock);
    answered = m_answered;
  }
  if (!answered) loop.exec(QEventLoop::ExcludeUserInputEvents);
  deadlineCheck.stop();
  disconnect(quit);

  int result;
  {
    // Read again under the lock, as a reply may come just as the deadline ends the loop, and it
    // then still counts. Keeping the block and clearing m_waitId in one locked step lets a later
    // reply find the block to erase.
    QMutexLocker locker(&m_lock);
    answered = m_answered;
    result = answered ? m_result : kReplyTimedOut;
    // A late reply may still be filled in by the module: its buffer stays
    // alive until that reply arrives.
    if (!answered) m_lateBlocks[id] = block;
    m_waitId = 0;
  }
  CTokenRegistry::instance()->UnregisterPointer(block->data());
  if (!answered)
    qCWarning(lcRemoteCfg) << "no reply to configuration request" << id << "of device"
                           << m_deviceId;
  m_waiting = false;
  return result;
}

void CSubRemoteCfg::Answer(int requestId, int result) {
  QMutexLocker locker(&m_lock);
  if (m_posting) {
    m_earlyAnswers[requestId] = result;
    return;
  }
  // Id 0 means that nobody waits. A reply for another id, or a second one for the same id, goes on
  // to the erase, which drops a timed-out block or does nothing.
  if (requestId != 0 && requestId == m_waitId && !m_answered) {
    m_result = result;
    m_answered = true;
    locker.unlock();
    emit sig_exit();
    return;
  }
  m_lateBlocks.erase(requestId);
}

void CSubRemoteCfg::OnReadAnswer(int requestId, int, int, int result) { Answer(requestId, result); }

void CSubRemoteCfg::OnWriteAnswer(int requestId, int, int, int result) {
  Answer(requestId, result);
}
