#pragma once
// A small logging facility: a named logger hands each record to up to 128
// handlers; the file handler writes records into files rotated by size.
#include <QMutex>
#include <QString>
#include <cstdint>

class CClock;

enum LogLevel {
  LOG_ALL = 0,
  LOG_FINEST = 1,
  LOG_FINER = 2,
  LOG_FINE = 3,
  LOG_CONFIG = 4,
  LOG_INFO = 5,
  LOG_WARNING = 6,
  LOG_SEVERE = 7,
  LOG_OFF = 8,
};

// "ALL", "FINEST", ... "OFF"; empty for other values.
const char *LogLevelName(int level);

struct CLogRecord {
  int level = LOG_ALL;
  QString loggerName;
  QString message;
  QString sourceFile;
  qint64 timeMs = 0;  // milliseconds since 1970, when the record was made
  unsigned sequence = 0;
  int sourceLine = 0;
};

// The detailed or the short text of a record (local time).
QByteArray FormatLogRecord(const CLogRecord &record, bool detailed);

class CLogHandler {
 public:
  CLogHandler(int level, bool detailed) : m_detailed(detailed), m_level(level) {}
  virtual ~CLogHandler() = default;
  // False when the write failed.
  virtual bool Handle(CLogRecord *record) = 0;

 protected:
  bool m_detailed;
  unsigned m_sequence = 0;
  int m_level;
};

class CFileLogHandler : public CLogHandler {
 public:
  static const int kDefaultBufferSize = 102400;
  static const int kMinBufferSize = 3072;

  // `clock` names the files (null: the system clock).
  CFileLogHandler(int level, const char *prefix, unsigned maxSize, bool toStandardError,
                  bool detailed, CClock *clock = nullptr);
  ~CFileLogHandler() override;

  bool Handle(CLogRecord *record) override;
  [[nodiscard]] int Flush();
  bool OpenNewFile();
  void SetBufferSize(int size);

  QString currentFileName() const { return m_fileName; }
  bool hasFile() const { return m_fd >= 0; }

 private:
  void closeFile();
  int appendToBuffer(const char *data, int length);
  bool rotateWhenFull();

  char *m_buffer = nullptr;
  int m_capacity = 0;
  int m_length = 0;
  QString m_prefix;
  QString m_fileName;
  int m_fd = -1;
  unsigned m_maxSize;
  CClock *m_clock;
};

class CLogger {
 public:
  static const int kHandlerSlots = 128;

  explicit CLogger(const char *name, CClock *clock = nullptr);

  // 1 when the handler sits in a slot (already or now), -1 when all are taken.
  int AddHandler(CLogHandler *handler);
  CLogHandler *GetHandler(int index);
  CLogHandler *RemoveHandler(int index);

  bool Log(int level, const char *sourceFile, int line, const char *message);
  bool LogFormat(int level, const char *sourceFile, int line, const char *format, ...)
      __attribute__((format(printf, 5, 6)));

 private:
  void handOut(CLogRecord &record);

  QString m_name;
  CLogHandler *m_handlers[kHandlerSlots] = {};
  QMutex m_lock;
  CClock *m_clock;
  char m_formatArea[1024];  // one per logger, used under m_lock
};

class CLogManager {
 public:
  static CLogManager *instance();
  static void destroy();

  CLogger *logger() { return &m_logger; }

 private:
  CLogManager();
  ~CLogManager();

  CLogger m_logger;
  CFileLogHandler *m_handler;
  static CLogManager *s_instance;
};
