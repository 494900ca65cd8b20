/*
 * Turns log records into text and writes them to standard error or to files that are replaced once
 * they reach a size limit. CLogger builds a record and, under its lock, passes it to its handlers
 * in slot order. CFileLogHandler filters by level, formats the record, moves it through a buffer
 * and flushes that to the file, then checks the file's size. The handler has no lock of its own
 * and relies on the logger's. CLogManager owns one logger with one file handler, and must detach
 * the handler before deleting it.
 */
#include "clogger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cclock.h"
#include "timefields.h"
#include "zsync.h"

namespace {

const char *const kLevelNames[] = {"ALL",  "FINEST",  "FINER",  "FINE", "CONFIG",
                                   "INFO", "WARNING", "SEVERE", "OFF"};

CClock *orSystem(CClock *clock) { return clock ? clock : CClock::system(); }

// Makes every folder named before a slash or backslash of the prefix.
bool makePrefixFolders(const QString &prefix) {
  for (int i = 0; i < prefix.size(); ++i) {
    const QChar c = prefix.at(i);
    // A leading slash has no folder name before it. For "./log/ClienetLog" the folders tried are
    // "." and "./log"; the text after the last separator only begins the file name.
    if ((c != QLatin1Char('/') && c != QLatin1Char('\\')) || i == 0) continue;
    const QString folder = prefix.left(i);
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) return false;
  }
  return true;
}

}  // namespace

const char *LogLevelName(int level) {
  return (level >= LOG_ALL && level <= LOG_OFF) ? kLevelNames[level] : "";
}

QByteArray FormatLogRecord(const CLogRecord &record, bool detailed) {
  if (!detailed) return record.message.toUtf8() + '\n';
  // From the date fields: QDateTime::toString may give an empty text on a
  // thread that races Qt's first use of its calendars.
  TimeFields f;
  TimeToFields(&f, record.timeMs / 1000);
  const QString time = QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d.%d", f.day, f.month, f.year,
                                         f.hour, f.minute, f.second, int(record.timeMs % 1000));
  QString text;
  text += QStringLiteral("Logger name: %1\n").arg(record.loggerName);
  text += QStringLiteral("Level: %1\n").arg(QLatin1String(LogLevelName(record.level)));
  text += QStringLiteral("Time: %1\n").arg(time);
  text += QStringLiteral("Sequence: %1\n").arg(record.sequence);
  text += QStringLiteral("Source file: %1\n").arg(record.sourceFile);
  text += QStringLiteral("Source line: %1\n").arg(record.sourceLine);
  text += QStringLiteral("Message: %1\n\n").arg(record.message);
  return text.toUtf8();
}

CFileLogHandler::CFileLogHandler(int level, const char *prefix, unsigned maxSize,
                                 bool toStandardError, bool detailed, CClock *clock)
    : CLogHandler(level, detailed),
      m_prefix(QString::fromUtf8(prefix ? prefix : "")),
      m_maxSize(maxSize),
      m_clock(orSystem(clock)) {
  if (toStandardError) {
    m_fd = STDERR_FILENO;
    return;
  }
  // At LOG_OFF neither folder, file nor buffer is made; Handle turns every record away before it
  // needs them.
  if (level == LOG_OFF) return;
  if (makePrefixFolders(m_prefix)) OpenNewFile();
  SetBufferSize(kDefaultBufferSize);
}

CFileLogHandler::~CFileLogHandler() {
  // The log's own last lines: there is nowhere left to tell of a failure.
  static_cast<void>(Flush());
  closeFile();
  delete[] m_buffer;
}

void CFileLogHandler::closeFile() {
  // Standard error belongs to the process, so it is neither closed nor forgotten here.
  if (m_fd >= 0 && m_fd != STDERR_FILENO) ::close(m_fd);
  if (m_fd != STDERR_FILENO) m_fd = -1;
}

bool CFileLogHandler::OpenNewFile() {
  TimeFields f;
  TimeToFields(&f, m_clock->nowMs() / 1000);
  const QString name = m_prefix + QString::asprintf("_%04d_%02d_%02d_%02d_%02d_%02d.log", f.year,
                                                    f.month, f.day, f.hour, f.minute, f.second);
  // The name is exact to the second, so a second opening within that second gets the same file;
  // O_APPEND then continues it instead of overwriting. m_fd is simply replaced, so the old file
  // has to be closed beforehand.
  const int fd = ::open(QFile::encodeName(name).constData(),
                        O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    m_fd = -1;
    return false;
  }
  m_fd = fd;
  m_fileName = name;
  return true;
}

void CFileLogHandler::SetBufferSize(int size) {
  if (size < kMinBufferSize) size = kMinBufferSize;
  // Asking for the present size keeps the buffer and its contents. Any other size starts an empty
  // buffer, so flush first if the bytes still matter.
  if (m_buffer && m_capacity == size) return;
  delete[] m_buffer;
  m_buffer = new char[size_t(size)];
  m_capacity = size;
  m_length = 0;
}

int CFileLogHandler::Flush() {
  if (m_fd < 0 || m_fd == STDERR_FILENO || !m_buffer) return -1;
  // A failed write is tried once more in a new file. A disk that keeps
  // failing ends the flush there, its bytes kept for the next one: trying
  // on and on would never return.
  for (int attempt = 0;; ++attempt) {
    if (m_length == 0) return 0;
    const ssize_t written = ::write(m_fd, m_buffer, size_t(m_length));
    if (written == m_length) {
      m_length = 0;
      return 0;
    }
    // A partial write counts as success: the unwritten bytes move to the front and wait for the
    // next flush. With 1000 bytes buffered and 600 written, 400 remain.
    if (written > 0) {
      std::memmove(m_buffer, m_buffer + written, size_t(m_length - written));
      m_length -= int(written);
      return 0;
    }
    // Saved first, because closing the file may change errno.
    const int error = errno;
    closeFile();
    if (error == ENOSPC) return -2;  // a full disk ends file logging for this handler
    // OpenNewFile stands first in the test on purpose: even after the second failed write a new
    // file is opened, ready for the next flush.
    if (!OpenNewFile() || attempt > 0) return -1;
  }
}

int CFileLogHandler::appendToBuffer(const char *data, int length) {
  const int room = m_capacity - m_length;
  // Takes only what fits and returns that count; the caller must offer the rest again.
  const int n = length < room ? length : room;
  std::memcpy(m_buffer + m_length, data, size_t(n));
  m_length += n;
  return n;
}

bool CFileLogHandler::rotateWhenFull() {
  if (m_fd < 0) return true;
  struct stat info;
  // The size is checked after a write, so a file may end somewhat above the limit. If the new file
  // cannot be opened, m_fd stays -1 and Handle stops writing.
  if (::fstat(m_fd, &info) == 0 && uint64_t(info.st_size) >= m_maxSize) {
    closeFile();
    OpenNewFile();
  }
  return true;
}

bool CFileLogHandler::Handle(CLogRecord *record) {
  if (!record || m_level == LOG_OFF || record->level < m_level) return true;
  // Each handler numbers the records it accepts, so filtered records leave no gap, and the next
  // handler overwrites the number with its own.
  record->sequence = m_sequence++;
  const QByteArray text = FormatLogRecord(*record, m_detailed);
  if (m_fd == STDERR_FILENO) {
    const ssize_t written = ::write(STDERR_FILENO, text.constData(), size_t(text.size()));
    return written == text.size();
  }
  if (m_fd < 0 || !m_buffer) return true;
  const char *data = text.constData();
  int rest = text.size();
  // A record longer than the free room goes out in buffer-sized chunks.
  do {
    // With an empty buffer of 102400 bytes, a record of 250000 goes out as two full chunks. The
    // last 45200 bytes fit the free room, so the loop ends and they stay buffered until a later
    // flush.
    const int taken = appendToBuffer(data, rest);
    data += taken;
    rest -= taken;
    if (Flush() < 0) return false;
    rotateWhenFull();
  } while (rest > m_capacity - m_length && m_fd >= 0);
  if (rest > 0 && m_fd >= 0) appendToBuffer(data, rest);
  return true;
}

CLogger::CLogger(const char *name, CClock *clock)
    : m_name(QString::fromUtf8(name ? name : "")), m_clock(orSystem(clock)) {
  m_formatArea[0] = '\0';
}

int CLogger::AddHandler(CLogHandler *handler) {
  ZMutexLocker locker(&m_lock);
  // All slots are searched for the handler before a free one is taken, since a removed handler may
  // have left a gap ahead of it.
  for (CLogHandler *h : m_handlers) {
    if (h == handler) return 1;
  }
  for (CLogHandler *&slot : m_handlers) {
    if (!slot) {
      slot = handler;
      return 1;
    }
  }
  return -1;
}

CLogHandler *CLogger::GetHandler(int index) {
  if (index < 0 || index >= kHandlerSlots) return nullptr;
  ZMutexLocker locker(&m_lock);
  return m_handlers[index];
}

CLogHandler *CLogger::RemoveHandler(int index) {
  if (index < 0 || index >= kHandlerSlots) return nullptr;
  ZMutexLocker locker(&m_lock);
  // The logger never deletes handlers; whoever removes one decides what becomes of it.
  CLogHandler *handler = m_handlers[index];
  m_handlers[index] = nullptr;
  return handler;
}

void CLogger::handOut(CLogRecord &record) {
  // Runs with m_lock held by the caller. The mutex is not recursive, so a handler must not log
  // through this same logger.
  for (CLogHandler *handler : m_handlers) {
    if (handler) handler->Handle(&record);
  }
}

bool CLogger::Log(int level, const char *sourceFile, int line, const char *message) {
  CLogRecord record;
  record.level = level;
  record.loggerName = m_name;
  record.message = QString::fromUtf8(message ? message : "");
  record.sourceFile = QString::fromUtf8(sourceFile ? sourceFile : "");
  record.timeMs = m_clock->nowMs();
  record.sourceLine = line;
  ZMutexLocker locker(&m_lock);
  handOut(record);
  return true;
}

bool CLogger::LogFormat(int level, const char *sourceFile, int line, const char *format, ...) {
  CLogRecord record;
  record.level = level;
  record.loggerName = m_name;
  record.sourceFile = QString::fromUtf8(sourceFile ? sourceFile : "");
  record.timeMs = m_clock->nowMs();
  record.sourceLine = line;
  // Taken before formatting, because m_formatArea is shared by all threads using this logger. The
  // text is cut to 1023 bytes.
  ZMutexLocker locker(&m_lock);
  m_formatArea[0] = '\0';
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_formatArea, sizeof m_formatArea, format, args);
    va_end(args);
  }
  record.message = QString::fromUtf8(m_formatArea);
  handOut(record);
  return true;
}

CLogManager *CLogManager::s_instance = nullptr;

CLogManager::CLogManager()
    : m_logger("MulitCLog"),
      m_handler(new CFileLogHandler(LOG_ALL, "./log/ClienetLog", 1048576, false, true)) {
  m_logger.AddHandler(m_handler);
}

CLogManager::~CLogManager() {
  for (int i = 0; i < CLogger::kHandlerSlots; ++i) {
    if (m_logger.GetHandler(i) == m_handler) m_logger.RemoveHandler(i);
  }
  delete m_handler;
}

CLogManager *CLogManager::instance() {
  if (!s_instance) s_instance = new CLogManager;
  return s_instance;
}

void CLogManager::destroy() {
  // Pointers obtained earlier from logger() are invalid after this; a later instance() builds a
  // new manager.
  delete s_instance;
  s_instance = nullptr;
}
