// The file logger: levels, sequence numbers, record text and rotation.
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <vector>

#include "cclock.h"
#include "clogger.h"
#include "coretestsupport.h"

namespace {
// File names and record times are written in local time, so building the instant from local parts
// keeps the expected texts the same in every time zone.
qint64 localMs(int y, int mo, int d, int h, int mi, int s, int ms) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
}

// While it lives, every write that would grow a file fails (EFBIG): a disk
// that refuses writes for another cause than being full.
class NoFileMayGrow {
 public:
  // The signal is ignored before the limit is set, because SIGXFSZ ends the process by default;
  // ignored, it lets the write fail with EFBIG. The limit counts for the whole process, not just
  // for the logger.
  NoFileMayGrow() {
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    // Only the soft limit is changed. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    rlimit none = m_old;
    none.rlim_cur = 0;
    m_set = setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  // Undone in reverse order: the limit goes first, so that the signal cannot strike in between.
  ~NoFileMayGrow() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldSignal);
  }
  bool set() const { return m_set; }

 private:
  rlimit m_old{};
  void (*m_oldSignal)(int) = nullptr;
  bool m_set = false;
};
}  // namespace

class FileLoggerTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test, and the reset deletes the folder of the previous one. The prefix names
  // two folders that do not exist yet, so a handler has to create them.
  void init() {
    m_dir.reset(new QTemporaryDir);
    m_prefix = m_dir->path() + QStringLiteral("/log/sub/Client");
  }

  void constructorMakesFoldersAndNamesFileFromTime() {
    CManualClock clock(localMs(2026, 3, 4, 5, 6, 7, 0));
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 1 << 20, false, false, &clock);
    QVERIFY(handler.hasFile());
    QCOMPARE(handler.currentFileName(), m_prefix + QStringLiteral("_2026_03_04_05_06_07.log"));
    QVERIFY(QFileInfo::exists(handler.currentFileName()));
  }

  void detailedRecordText() {
    CLogRecord record;
    record.level = LOG_WARNING;
    record.loggerName = QStringLiteral("MulitCLog");
    record.message = QStringLiteral("disk low");
    record.sourceFile = QStringLiteral("disk.cpp");
    record.sourceLine = 42;
    record.sequence = 3;
    // The fields are chosen to show the format: the day comes before the month, and the 4
    // milliseconds are written as ".4" without leading zeros.
    record.timeMs = localMs(2026, 1, 2, 3, 4, 5, 4);
    QCOMPARE(FormatLogRecord(record, true),
             QByteArray("Logger name: MulitCLog\nLevel: WARNING\nTime: 02/01/2026 03:04:05.4\n"
                        "Sequence: 3\nSource file: disk.cpp\nSource line: 42\n"
                        "Message: disk low\n\n"));
    QCOMPARE(FormatLogRecord(record, false), QByteArray("disk low\n"));
  }

  void recordsBelowLevelTakeNoSequence() {
    CManualClock clock(localMs(2026, 3, 4, 5, 6, 7, 0));
    CLogger logger("L", &clock);
    // The last flag asks for the detailed form, the only one that shows sequence numbers.
    CFileLogHandler handler(LOG_INFO, m_prefix.toUtf8().constData(), 1 << 20, false, true, &clock);
    QCOMPARE(logger.AddHandler(&handler), 1);
    QVERIFY(logger.Log(LOG_INFO, "a.cpp", 1, "first"));
    // A record below the level is dropped but still returns true. It uses up no number, so the
    // third call gets sequence 1.
    QVERIFY(logger.Log(LOG_FINE, "a.cpp", 2, "dropped"));
    QVERIFY(logger.LogFormat(LOG_SEVERE, "a.cpp", 3, "third %d", 3));
    const QByteArray text = coretest::readAll(handler.currentFileName());
    QVERIFY(text.contains("Sequence: 0\nSource file: a.cpp\nSource line: 1\nMessage: first\n"));
    QVERIFY(text.contains("Sequence: 1\nSource file: a.cpp\nSource line: 3\nMessage: third 3\n"));
    QVERIFY(!text.contains("dropped"));
  }

  void handlerOffWritesNothing() {
    CLogRecord record;
    record.level = LOG_SEVERE;
    CFileLogHandler handler(LOG_OFF, m_prefix.toUtf8().constData(), 100, false, false);
    QVERIFY(!handler.hasFile());
    QVERIFY(handler.Handle(&record));
    // A handler that is off must not even create the log folder.
    QVERIFY(!QDir(m_dir->path() + QStringLiteral("/log")).exists());
  }

  void rotatesAtSizeLimit() {
    CManualClock clock(localMs(2026, 3, 4, 5, 6, 7, 0));
    CLogger logger("L", &clock);
    // With a limit of 100 bytes the first record (60) stays below it and the second (120) passes
    // it. The switch comes after the write, so a record is not split between two files.
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 100, false, false, &clock);
    logger.AddHandler(&handler);
    const QString first = handler.currentFileName();
    const QByteArray line(59, 'a');  // 60 bytes with the line end
    logger.Log(LOG_INFO, "f", 1, line.constData());
    QCOMPARE(handler.currentFileName(), first);
    // Names are exact to the second, so the clock has to move for the new file to get a name of
    // its own.
    clock.advance(1000);
    logger.Log(LOG_INFO, "f", 1, line.constData());  // 120 bytes: switch now
    const QString second = handler.currentFileName();
    QCOMPARE(second, m_prefix + QStringLiteral("_2026_03_04_05_06_08.log"));
    logger.Log(LOG_INFO, "f", 1, "next");
    QCOMPARE(coretest::readAll(first).size(), 120);
    QCOMPARE(coretest::readAll(second), QByteArray("next\n"));
  }

  void switchWithinOneSecondAppendsToTheSameName() {
    CManualClock clock(localMs(2026, 3, 4, 5, 6, 7, 0));
    CLogger logger("L", &clock);
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 10, false, false, &clock);
    logger.AddHandler(&handler);
    // Eleven bytes with the line end pass the limit of 10, so a switch is due. The clock stands
    // still, the new name equals the old, and the file must be opened for appending or this first
    // record would be lost.
    logger.Log(LOG_INFO, "f", 1, "0123456789");
    logger.Log(LOG_INFO, "f", 1, "abc");
    QCOMPARE(coretest::readAll(handler.currentFileName()), QByteArray("0123456789\nabc\n"));
  }

  void recordLongerThanTheBufferIsWrittenWhole() {
    // The limit of 1 GiB keeps rotation out of this test.
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 1 << 30, false, false);
    CLogRecord record;
    record.message = QString(CFileLogHandler::kDefaultBufferSize * 2 + 17, QLatin1Char('m'));
    QVERIFY(handler.Handle(&record));
    QCOMPARE(handler.Flush(), 0);
    // The 17 extra characters plus one line end make 18.
    QCOMPARE(coretest::readAll(handler.currentFileName()).size(),
             CFileLogHandler::kDefaultBufferSize * 2 + 18);
  }

  // A disk that keeps failing: the flush gives up after one new file
  // instead of trying forever, and what it held goes out once writes are
  // taken again.
  void writesThatKeepFailingEndTheFlushAndLoseNothing() {
    CManualClock clock(localMs(2026, 3, 4, 5, 6, 7, 0));
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 1 << 20, false, false, &clock);
    CLogRecord record;
    record.message = QStringLiteral("kept");
    bool limited = false, handled = true;
    {
      NoFileMayGrow noGrowth;
      // The outcome is only noted here and checked after the block, because test output redirected
      // to a file would be refused as well while the limit holds.
      limited = noGrowth.set();
      if (limited) handled = handler.Handle(&record);
    }
    QVERIFY(limited);
    QVERIFY(!handled);
    QVERIFY(handler.hasFile());
    record.message = QStringLiteral("next");
    QVERIFY(handler.Handle(&record));
    // The kept record comes before the new one. The clock has not moved, so the replacement file
    // has the same name as the first.
    QCOMPARE(coretest::readAll(handler.currentFileName()), QByteArray("kept\nnext\n"));
  }

  void handlerSlots() {
    CLogger logger("L");
    CFileLogHandler a(LOG_OFF, "", 0, false, false);
    CFileLogHandler b(LOG_OFF, "", 0, false, false);
    QCOMPARE(logger.AddHandler(&a), 1);
    // Adding a handler again succeeds without taking a second slot, as the empty slot 1 shows.
    QCOMPARE(logger.AddHandler(&a), 1);
    QCOMPARE(logger.GetHandler(1), nullptr);
    QCOMPARE(logger.AddHandler(&b), 1);
    QCOMPARE(logger.GetHandler(1), &b);
    // Removing hands the pointer back and empties the slot without moving the others, so b stays
    // at 1.
    QCOMPARE(logger.RemoveHandler(0), &a);
    QCOMPARE(logger.GetHandler(0), nullptr);
    QCOMPARE(logger.GetHandler(128), nullptr);
    QCOMPARE(logger.RemoveHandler(-1), nullptr);
    std::vector<std::unique_ptr<CFileLogHandler>> more;
    // Slot 0 is free and b holds slot 1, so one less than the number of slots fills the logger.
    // The next AddHandler() returns -1.
    for (int i = 0; i < CLogger::kHandlerSlots - 1; ++i) {
      more.emplace_back(new CFileLogHandler(LOG_OFF, "", 0, false, false));
      QCOMPARE(logger.AddHandler(more.back().get()), 1);
    }
    QCOMPARE(logger.AddHandler(&a), -1);
  }

  void managerLogsDetailedRecordsUnderTheCurrentFolder() {
    const QString before = QDir::currentPath();
    // The manager puts its log folder under the current folder, so this must come before the first
    // call of instance().
    QVERIFY(QDir::setCurrent(m_dir->path()));
    CLogManager::instance()->logger()->Log(LOG_INFO, "main.cpp", 7, "started");
    CLogManager::destroy();  // flushes and closes
    // Set back before the checks, so that a failing one does not leave later tests in a folder
    // about to be deleted.
    QDir::setCurrent(before);
    const QStringList files = QDir(m_dir->path() + QStringLiteral("/log"))
                                  .entryList({QStringLiteral("ClienetLog_*.log")});
    QCOMPARE(files.size(), 1);
    const QByteArray text =
        coretest::readAll(m_dir->path() + QStringLiteral("/log/") + files.first());
    QVERIFY(text.startsWith("Logger name: MulitCLog\nLevel: INFO\n"));
    QVERIFY(text.contains("Source line: 7\nMessage: started\n\n"));
  }

  void formattedMessageIsBounded() {
    CManualClock clock(0);
    CLogger logger("L", &clock);
    CFileLogHandler handler(LOG_ALL, m_prefix.toUtf8().constData(), 1 << 20, false, false, &clock);
    logger.AddHandler(&handler);
    // A formatted message is cut to 1023 characters. The bound belongs to the formatting, since
    // the test above hands a handler a far longer record and it is written whole.
    logger.LogFormat(LOG_INFO, "f", 1, "%s", QByteArray(3000, 'w').constData());
    QCOMPARE(coretest::readAll(handler.currentFileName()), QByteArray(1023, 'w') + '\n');
  }

 private:
  QScopedPointer<QTemporaryDir> m_dir;
  QString m_prefix;
};

QTEST_APPLESS_MAIN(FileLoggerTest)
#include "tst_filelogger.moc"
