/*
 * Starts an external backup program, or attaches to one already running, and steers it with short
 * text commands over a local TCP connection. StartBackup creates the process object and the
 * socket, so commands need it first; sendCommand then connects on demand, and a reply updates the
 * shared run state and closes the connection. StopBackup asks the program to quit and starts a
 * watchdog thread that has it ended when quitting takes too long. slot_Finished cleans up after
 * the process and informs the notifier.
 */
#include "cbackuplink.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "cmythread.h"
#include "corelog.h"
#include "processlookup.h"
#include "zdynlib.h"

namespace {

constexpr int kStartWaitMs = 30000;
constexpr int kConnectWaitMs = 5000;
constexpr int kWriteWaitMs = 5000;
constexpr int kWatchdogPassMs = 1000;
// A reply longer than the longest command word cannot be one.
constexpr qint64 kMaxReplyBytes = 64;

// The index is the command code, so the order has to match the kBackup constants. Words are
// compared byte for byte, the final line break included, so the spelling is part of the protocol.
const char *const kCommandTexts[] = {
    "qprocess::start\n", "qprocess::pause\n",   "qprocess::resum\n",
    "qprocess::quite\n", "qprocess::restart\n", "qprocess::status\n",
};
constexpr int kCommandCount = sizeof kCommandTexts / sizeof kCommandTexts[0];

QString translated(const char *key) {
  return CInitLanguage::GetInstance()->GetString(QLatin1String(key));
}

}  // namespace

CBackupNotifier::~CBackupNotifier() = default;

const char CBackupLink::kPortVariable[] = "ZORV_ARCHIVIST3_PORT";
const char CBackupLink::kProgramName[] = "Archivist3";

void BackupCommandText(int code, QByteArray &text) {
  if (code >= 0 && code < kCommandCount) text = QByteArray(kCommandTexts[code]);
}

// A text that matches no word leaves code as the caller preset it.
void BackupCommandCode(const QByteArray &text, int &code) {
  for (int i = 0; i < kCommandCount; ++i)
    if (text == kCommandTexts[i]) {
      code = i;
      return;
    }
}

CBackupLink::CBackupLink(CBackupNotifier *notifier, QObject *parent, const QString &programDir,
                         CClock *clock, APP_RUN_STATE *runState)
    : QObject(parent),
      m_notifier(notifier),
      m_programDir(programDir.isEmpty() ? zplatform::executableDir() : programDir),
      m_clock(clock ? clock : CClock::system()),
      m_runState(runState ? runState : &CAppContext::instance()->m_runState) {
  bool ok = false;
  const int port = qEnvironmentVariableIntValue(kPortVariable, &ok);
  // A missing, non-numeric or out-of-range value, such as 70000, leaves m_port as it was.
  if (ok && port > 0 && port <= 65535) m_port = static_cast<uint16_t>(port);
  m_watchdog = new CMyThread(this);
  // Only prepared here; the thread first runs when StopBackup has sent the quit command.
  m_watchdog->SetCallback(&CBackupLink::watchdogBody, this);
  // The watchdog emits from its own thread; the forced end runs here.
  connect(this, &CBackupLink::sig_closebackupProcess, this, &CBackupLink::slot_closebackupProcess,
          Qt::QueuedConnection);
}

CBackupLink::~CBackupLink() {
  // Comes first because the watchdog thread uses this object's mutex, clock and run state until it
  // returns.
  stopWatchdog();
  if (m_process) {
    // The program outlives the link only when it was not ours to end.
    disconnect(m_process, nullptr, this, nullptr);
    // With the signal cut above, the end that close causes cannot reach slot_Finished of a
    // half-destroyed link. For an attached program this object was never started, so close ends
    // nothing.
    m_process->close();
  }
}

QString CBackupLink::ProgramPath() const {
  return m_programDir + QLatin1Char('/') + QLatin1String(kProgramName);
}

qint64 CBackupLink::ChildPid() const {
  return m_process && m_process->state() != QProcess::NotRunning ? m_process->processId() : 0;
}

int CBackupLink::state() const {
  // Atomic because watchdogLoop reads the state from its own thread.
  return __atomic_load_n(&m_runState->backupState, __ATOMIC_RELAXED);
}

void CBackupLink::setState(int value) {
  __atomic_store_n(&m_runState->backupState, value, __ATOMIC_RELAXED);
}

QString CBackupLink::currentUserName() const {
  return m_userName.isEmpty() ? CDataManager::instance()->userFolderName() : m_userName;
}

bool CBackupLink::programRunning() const {
  if (!m_process) return false;
  // For an attached program m_process was never started, so its own state would report not running
  // throughout.
  if (m_attached) return !m_attachedStopped;
  return m_process->state() != QProcess::NotRunning;
}

bool CBackupLink::StartBackup(bool timeRecord) {
  bool launched = false;
  {
    QMutexLocker lock(&m_mutex);
    // Cleared so that slot_Finished treats a later end as unrequested and releases the object
    // itself.
    m_quitRequested = 0;
    if (programRunning()) return true;

    const QStringList arguments{currentUserName(), timeRecord ? QStringLiteral("TimeRecord")
                                                              : QStringLiteral("NoTimeRecord")};
    // An ended program never blocks a later start: its object goes.
    if (m_process) m_process->deleteLater();
    m_process = new QProcess(this);
    // The program's output is not read: passing it through keeps a full pipe
    // from stalling the program.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CBackupLink::slot_Finished);
    m_attached = 0;
    m_attachedStopped = 0;

    // A start or resume reply also sets 2 and a pause reply sets 3, so a start without TimeRecord
    // begins in the paused value.
    const int newState = timeRecord ? 2 : 3;
    // A copy already running is adopted instead of launching a second one. m_process then stays
    // unstarted and only marks that there is a program.
    if (IsProgramRunning(ProgramPath())) {
      m_attached = 1;
      setState(newState);
      launched = true;
    } else {
      m_process->start(ProgramPath(), arguments, QIODevice::ReadWrite);
      if (m_process->waitForStarted(kStartWaitMs)) {
        setState(newState);
        launched = true;
      } else {
        m_process->close();
        if (m_notifier)
          m_notifier->ShowMessage(translated("System.Prompt"),
                                  translated("Tip.Start backup error!"));
      }
    }
  }
  if (launched) {
    if (!m_socket) {
      m_socket = new QTcpSocket(this);
      m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
      m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
      connect(m_socket, &QTcpSocket::readyRead, this, &CBackupLink::slot_OnDataReceive);
      connect(m_socket, &QTcpSocket::disconnected, this, &CBackupLink::slot_OnDisconnect);
    }
    // An adopted program may be in another state than timeRecord asks for, and its status reply
    // can correct the value set above.
    if (m_attached) sendCommand(kBackupStatus);
  }
  return true;
}

bool CBackupLink::connectLink() {
  if (!m_socket) return false;
  // What is left of an earlier exchange is dropped, since connectToHost needs an unconnected
  // socket.
  if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
  m_socket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_port, QIODevice::ReadWrite);
  // Blocks the calling thread for up to 5 seconds.
  if (!m_socket->waitForConnected(kConnectWaitMs)) return false;
  m_linkUp = 1;
  return true;
}

bool CBackupLink::linkOpen() const {
  return m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_linkUp;
}

void CBackupLink::slot_sessionOpened() { connectLink(); }

bool CBackupLink::SendData(const QByteArray &bytes) {
  if (!m_socket) return true;
  qCDebug(lcCore) << "backup link sends" << bytes.trimmed();
  const bool accepted = m_socket->write(bytes) == bytes.size();
  // write only queues the bytes. For an attached program this waits up to 5 seconds for them to go
  // out before the caller continues.
  if (accepted && m_attached) m_socket->waitForBytesWritten(kWriteWaitMs);
  return accepted;
}

bool CBackupLink::sendCommand(int code) {
  QByteArray text;
  BackupCommandText(code, text);
  // A reply closes the connection, so the command after it opens a new one here.
  if (!linkOpen() && !connectLink()) return false;
  return SendData(text);
}

bool CBackupLink::SendStart() { return sendCommand(kBackupStart); }
bool CBackupLink::SendPause() { return sendCommand(kBackupPause); }
bool CBackupLink::SendRestart() { return sendCommand(kBackupRestart); }

void CBackupLink::slot_OnDataReceive() {
  auto *socket = qobject_cast<QTcpSocket *>(sender());
  // sender() is null when the slot is called directly, and nothing is read then.
  if (!socket) return;
  // Untrusted peer: at most one word's worth is looked at; anything longer
  // matches no word.
  QByteArray reply = socket->read(kMaxReplyBytes);
  if (socket->bytesAvailable() > 0) reply.append('\0');
  int code = kBackupStart;
  BackupCommandCode(reply, code);
  bool changed = true;
  switch (code) {
    case kBackupStart:
    case kBackupResume:
      setState(2);
      break;
    case kBackupPause:
      setState(3);
      break;
    // The quit, restart and status words carry no new state, so the notifier is not called for
    // them.
    default:
      changed = false;
      break;
  }
  // Every exchange uses a fresh connection.
  socket->close();
  if (changed && m_notifier) m_notifier->BackStatusChanged();
}

void CBackupLink::slot_OnDisconnect() {
  if (m_socket) m_socket->close();
  m_linkUp = 0;
}

bool CBackupLink::StopBackup() {
  m_mutex.lock();
  // Set before the program is told to end, so that slot_Finished leaves m_process in place for
  // this method.
  m_quitRequested = 1;
  if (!m_process) {
    m_mutex.unlock();
    setState(0);
    return false;
  }
  if (sendCommand(kBackupQuit)) {
    // Copied while the lock is held, for the test made after it is released.
    const bool attached = m_attached != 0;
    m_mutex.unlock();
    {
      QMutexLocker lock(&m_watchMutex);
      // The watchdog measures from this moment, so it is set before the thread starts and under
      // the mutex its loop reads it with.
      m_quitTimeMs = m_clock->steadyMs();
    }
    startWatchdog();
    // An attached program is not our child: its end is never seen, so no wait.
    if (!attached && m_notifier)
      m_notifier->RunWaitDialog(translated("Tip.Waite for backup process to quit!"));
  } else {
    // Closing ends the child; its end is reported while the object is
    // still the link's.
    m_process->close();
    if (m_process) m_process->deleteLater();
    m_process = nullptr;
    m_mutex.unlock();
  }
  // Makes programRunning answer false, so a later StartBackup looks for the program again instead
  // of returning early.
  if (m_attached) m_attachedStopped = 1;
  setState(0);
  return true;
}

bool CBackupLink::IsWatchdogRunning() const { return m_watchdog->isRunning(); }

void CBackupLink::startWatchdog() {
  // A stop made while the watchdog already runs only moves its deadline, as the loop reads
  // m_quitTimeMs anew on each pass.
  if (m_watchdog->isRunning()) return;
  {
    QMutexLocker lock(&m_watchMutex);
    m_watchStop = 0;
  }
  m_watchdog->start(QThread::InheritPriority);
}

void CBackupLink::stopWatchdog() {
  {
    // The loop tests the flag under this same mutex, so the wake cannot slip in between its test
    // and its wait.
    QMutexLocker lock(&m_watchMutex);
    m_watchStop = 1;
    m_watchWake.wakeAll();
  }
  // Waits with the mutex released, because the loop has to take it again to see the flag and
  // return.
  m_watchdog->wait();
}

int CBackupLink::watchdogBody(void *self) {
  static_cast<CBackupLink *>(self)->watchdogLoop();
  return 0;
}

void CBackupLink::watchdogLoop() {
  QMutexLocker lock(&m_watchMutex);
  while (!m_watchStop) {
    // Tested once a pass, so the forced end can come about a second after the limit.
    if (m_clock->steadyMs() - m_quitTimeMs >= kQuitWatchMs) {
      // closePending makes slot_Finished call CompleteClose rather than show the message about the
      // program's end.
      if (state() != 0) __atomic_store_n(&m_runState->closePending, true, __ATOMIC_RELAXED);
      // The program is ended whatever the state: a stop made after the state
      // was already set to 0 would otherwise wait for it for ever.
      emit sig_closebackupProcess();
      return;
    }
    // The predicate lets stopWatchdog cut the one-second wait short.
    m_clock->waitFor(m_watchWake, m_watchMutex, kWatchdogPassMs,
                     [this] { return m_watchStop != 0; });
  }
}

void CBackupLink::slot_closebackupProcess() {
  QMutexLocker lock(&m_mutex);
  // The queued call can arrive when the program has ended or its object is gone, hence the test.
  // Closing an ended process has no effect.
  if (m_process) m_process->close();
}

void CBackupLink::slot_Finished(int, QProcess::ExitStatus) {
  {
    QMutexLocker lock(&m_mutex);
    QProcess *ended = qobject_cast<QProcess *>(sender());
    // The end of a program object already replaced by a new start changes
    // nothing.
    if (ended && ended != m_process) return;
    if (m_process) {
      setState(0);
      // After an unrequested end the object is released here. After a requested one it stays until
      // StopBackup or the next StartBackup releases it.
      if (!m_quitRequested) {
        m_process->deleteLater();
        m_process = nullptr;
      }
    }
  }
  // Called after the lock is released, so the notifier may call back into the link.
  if (m_notifier) m_notifier->BackStatusChanged();
  // The program has ended, so no forced end is needed. This blocks until the watchdog thread has
  // returned.
  stopWatchdog();
  if (m_notifier) m_notifier->CloseWaitDialog();
  if (__atomic_load_n(&m_runState->closePending, __ATOMIC_RELAXED)) {
    if (m_notifier) m_notifier->CompleteClose(m_runState->closeRestarts);
  } else if (m_notifier) {
    m_notifier->ShowMessage(translated("System.Prompt"),
                            translated("Tip.The backup progress brake down!"));
  }
}
