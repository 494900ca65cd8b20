// The shared write checks: a whole file written onto a full disk (a file
// that stops growing, or a full file system) or into a folder that is none
// or read-only fails with its cause and leaves nothing; a
// stdio write and its close report the errno; an empty or missing file is
// not taken as written; a folder's state names the cause.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "filesizelimit.h"
#include "owndisk.h"
#include "zwritefault.h"

using zplatform::WriteFault;

// Lets a QVariant hold the enum, which the data columns and QFETCH need. It has to stand at global
// scope, hence the full name.
Q_DECLARE_METATYPE(zplatform::WriteFault)

class TstWriteFault : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test and each data row. It leaves an ordinary file named "plain", which the
  // tests use as if it were a folder: a path below it fails with ENOTDIR, for root as well.
  void init() {
    QVERIFY(m_dir.isValid());
    QFile plain(m_dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
  }

  // The body lets files grow to 4096 bytes. 5000 bytes and 1 MiB cross that and fail with EFBIG;
  // 100 bytes fit, so the last row shows that the limit alone does no harm.
  void wholeFileFailsWithItsCause_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<int>("error");
    // A picture smaller than any buffer: only the flush can fail.
    QTest::newRow("small, disk full") << "small.jpg" << 5000 << WriteFault::NoSpace << EFBIG;
    QTest::newRow("large, disk full") << "large.jpg" << (1 << 20) << WriteFault::NoSpace << EFBIG;
    QTest::newRow("below a plain file") << "plain/shot.jpg" << 100 << WriteFault::NotWritable
                                        << ENOTDIR;
    QTest::newRow("writable folder") << "shot.jpg" << 100 << WriteFault::None << 0;
  }
  void wholeFileFailsWithItsCause() {
    QFETCH(QString, name);
    QFETCH(int, bytes);
    QFETCH(WriteFault, fault);
    QFETCH(int, error);
    const QString path = m_dir.filePath(name);
    const QByteArray data(bytes, 'x');
    int got = 0;
    WriteFault written;
    {
      // The limit holds for the whole process, a test log file included, so the scope ends it
      // before the checks report anything.
      FileSizeLimit limit(4096);
      QVERIFY(limit.set());
      written = zplatform::writeWholeFile(path, data.constData(), size_t(data.size()), &got);
    }
    QCOMPARE(written, fault);
    QCOMPARE(got, error);
    if (fault == WriteFault::None)
      QCOMPARE(QFileInfo(path).size(), qint64(bytes));
    else
      QVERIFY(!QFileInfo::exists(path));
  }

  void stdioWriteAndCloseReportTheErrno_data() {
    QTest::addColumn<int>("bytes");
    // The limit is 1024 bytes. 3000 bytes can wait in the stdio buffer, so the write reports
    // success and only the flush in the close meets the limit; 1 MiB overflows the buffer and
    // fails in the write.
    QTest::newRow("within the buffer: the close fails") << 3000;
    QTest::newRow("past the buffer: the write fails") << (1 << 20);
  }
  void stdioWriteAndCloseReportTheErrno() {
    QFETCH(int, bytes);
    FILE *file = std::fopen(qPrintable(m_dir.filePath("stdio")), "wb");
    QVERIFY(file);
    const QByteArray data(bytes, 'x');
    int error = 0, closeError = 0;
    bool written = false, closed = false;
    {
      FileSizeLimit limit(1024);
      QVERIFY(limit.set());
      written = zplatform::checkedWrite(file, data.constData(), size_t(data.size()), &error);
      // Called after a failed write too, since this is the only place that closes the stream.
      closed = zplatform::checkedClose(file, &closeError);
    }
    QVERIFY(!(written && closed));
    // Takes the errno from the step that failed first: from the close when the write was accepted,
    // otherwise from the write.
    QCOMPARE(written ? closeError : error, EFBIG);
  }

  void emptyOrMissingFileIsNotWritten_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<WriteFault>("fault");
    QTest::newRow("holds bytes") << "a.jpg" << QByteArray("x") << WriteFault::None;
    QTest::newRow("empty") << "b.jpg" << QByteArray() << WriteFault::Failed;
    // The empty name stands for a file that is not created; the body asks for "never.jpg" instead.
    QTest::newRow("missing") << "" << QByteArray() << WriteFault::Failed;
    // Also missing, but here the folder is to blame, so the cause is NotWritable and not the plain
    // Failed.
    QTest::newRow("below a plain file") << "plain/c.jpg" << QByteArray() << WriteFault::NotWritable;
  }
  void emptyOrMissingFileIsNotWritten() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(WriteFault, fault);
    QString path = m_dir.filePath(name.isEmpty() ? QStringLiteral("never.jpg") : name);
    if (!name.isEmpty() && !name.startsWith("plain/")) {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
    }
    QCOMPARE(zplatform::writtenFileFault(path), fault);
  }

  void causeOfAnErrno_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<WriteFault>("fault");
    QTest::newRow("none") << 0 << WriteFault::None;
    QTest::newRow("ENOSPC") << ENOSPC << WriteFault::NoSpace;
    QTest::newRow("EDQUOT") << EDQUOT << WriteFault::NoSpace;
    // Counted as lack of room, which lets a file size limit stand in for a full disk in the tests
    // above.
    QTest::newRow("EFBIG") << EFBIG << WriteFault::NoSpace;
    QTest::newRow("EROFS") << EROFS << WriteFault::NotWritable;
    QTest::newRow("EACCES") << EACCES << WriteFault::NotWritable;
    QTest::newRow("ENOTDIR") << ENOTDIR << WriteFault::NotWritable;
    // An error that speaks neither of room nor of permission falls to the general Failed.
    QTest::newRow("EIO") << EIO << WriteFault::Failed;
  }
  void causeOfAnErrno() {
    QFETCH(int, error);
    QFETCH(WriteFault, fault);
    QCOMPARE(zplatform::writeFaultOfErrno(error), fault);
  }

  // The same on a real disk: one whose file system is full (ENOSPC, not a
  // file size limit), and one mounted read-only (EROFS, which root meets
  // too, where a folder's mode would not stop him).
  void wholeFileOnARealDiskFailsWithItsCause_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<int>("error");
    QTest::newRow("small, file system full") << false << 5000 << WriteFault::NoSpace << ENOSPC;
    QTest::newRow("large, file system full") << false << (1 << 20) << WriteFault::NoSpace << ENOSPC;
    QTest::newRow("read-only file system") << true << 100 << WriteFault::NotWritable << EROFS;
  }
  void wholeFileOnARealDiskFailsWithItsCause() {
    QFETCH(bool, readOnly);
    QFETCH(int, bytes);
    QFETCH(WriteFault, fault);
    QFETCH(int, error);
    const QString folder = m_dir.filePath("disk");
    QVERIFY(QDir().mkpath(folder));
    // 2048 KiB leave room for the 1 MiB file once the filler is gone. The disk is unmounted when
    // the row ends, so the next row can mount its own over the same folder.
    OwnDisk disk(folder, 2048, readOnly);
    if (!disk.mounted()) QSKIP("this process may not mount a file system of its own (not root)");
    // Only a writable disk can be filled, as the filler is itself a file on it.
    if (!readOnly) QVERIFY(disk.fill());
    // The folder check must name the same cause as the write that follows it.
    QCOMPARE(zplatform::folderWriteFault(folder), fault);
    const QString path = folder + QStringLiteral("/shot.jpg");
    const QByteArray data(bytes, 'x');
    int got = 0;
    QCOMPARE(zplatform::writeWholeFile(path, data.constData(), size_t(data.size()), &got), fault);
    QCOMPARE(got, error);
    // Even where the name could still be created on the full disk, no empty or partial file may
    // stay behind.
    QVERIFY(!QFileInfo::exists(path));
    if (readOnly) return;
    // Room again: the folder can be written.
    disk.unfill();
    QCOMPARE(zplatform::folderWriteFault(folder), WriteFault::None);
    QCOMPARE(zplatform::writeWholeFile(path, data.constData(), size_t(data.size()), &got),
             WriteFault::None);
  }

  void folderThatIsNoneCannotBeWritten() {
    QCOMPARE(zplatform::folderWriteFault(m_dir.path()), WriteFault::None);
    QCOMPARE(zplatform::folderWriteFault(m_dir.filePath("plain")), WriteFault::NotWritable);
    QCOMPARE(zplatform::folderWriteFault(m_dir.filePath("plain/below")), WriteFault::NotWritable);
    // An empty path names no folder and is refused in the same way.
    QCOMPARE(zplatform::folderWriteFault(QString()), WriteFault::NotWritable);
  }

 private:
  // One folder serves the whole run and keeps what earlier rows left in it, so a test that expects
  // a file to be missing needs a name that no other test writes.
  QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TstWriteFault)
#include "tst_writefault.moc"
