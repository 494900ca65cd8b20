// Why a local record file the player refused does not play, as the file
// system tells it: not there, not ours to read, a read that fails, or
// bytes that are no record; and the cause told, the player's own record
// first, the file system's when the player kept none.
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "localfilefault.h"

namespace {
constexpr uid_t kNobody = 65534;
}  // namespace

class TstLocalFileFault : public QObject {
  Q_OBJECT
 private slots:
  void causeIsTheFileSystems_data();
  void causeIsTheFileSystems();
  void fileWithoutReadRightIsUnreadable();
  void playersCauseComesFirst_data();
  void playersCauseComesFirst();

 private:
  QTemporaryDir m_dir;
};

void TstLocalFileFault::causeIsTheFileSystems_data() {
  QTest::addColumn<QString>("make");  // what stands at the path
  QTest::addColumn<int>("fault");
  QTest::newRow("removed") << "nothing" << int(LocalFileFault::Missing);
  QTest::newRow("its folder removed") << "no folder" << int(LocalFileFault::Missing);
  QTest::newRow("a link to nowhere") << "dangling link" << int(LocalFileFault::Missing);
  QTest::newRow("garbage") << "garbage" << int(LocalFileFault::NotRecord);
  QTest::newRow("empty") << "empty" << int(LocalFileFault::NotRecord);
  QTest::newRow("a folder") << "folder" << int(LocalFileFault::NotRecord);
  // Reading a process's memory at address 0 fails with EIO, as a bad disk does.
  QTest::newRow("a read that fails") << "read error" << int(LocalFileFault::ReadFailed);
}

void TstLocalFileFault::causeIsTheFileSystems() {
  QFETCH(QString, make);
  QFETCH(int, fault);
  QString path = m_dir.filePath(make);
  if (make == QLatin1String("no folder")) {
    path = m_dir.filePath(QStringLiteral("gone/record.h264"));
  } else if (make == QLatin1String("dangling link")) {
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), path));
  } else if (make == QLatin1String("garbage") || make == QLatin1String("empty")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (make == QLatin1String("garbage")) QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
  } else if (make == QLatin1String("folder")) {
    QVERIFY(QDir().mkpath(path));
  } else if (make == QLatin1String("read error")) {
    path = QStringLiteral("/proc/self/mem");
  }
  QCOMPARE(int(localFileFaultOf(path)), fault);
}

void TstLocalFileFault::fileWithoutReadRightIsUnreadable() {
  const QString path = m_dir.filePath(QStringLiteral("locked.h264"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
  file.close();
  QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
  // The superuser reads any file: the look is taken as an operator without
  // the file's rights, who may still pass through its folder.
  const bool root = ::geteuid() == 0;
  if (root) {
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ExeOther));
    QVERIFY(::seteuid(kNobody) == 0);
  }
  const LocalFileFault fault = localFileFaultOf(path);
  if (root) QVERIFY(::seteuid(0) == 0);
  QCOMPARE(int(fault), int(LocalFileFault::Unreadable));
}

void TstLocalFileFault::playersCauseComesFirst_data() {
  QTest::addColumn<int>("cause");   // the player's, -1 when it kept none (null)
  QTest::addColumn<int>("playerError");
  QTest::addColumn<QString>("make");  // what stands at the path
  QTest::addColumn<int>("fault");
  QTest::addColumn<int>("error");  // the errno to name
  // A record that reads well now: only the player saw its reads fail.
  QTest::newRow("player: read failed, file reads now")
      << int(playapi::kFileUnreadable) << EIO << "garbage" << int(LocalFileFault::ReadFailed) << EIO;
  QTest::newRow("player: read failed, no errno")
      << int(playapi::kFileUnreadable) << 0 << "garbage" << int(LocalFileFault::ReadFailed) << 0;
  QTest::newRow("player: not ours to read")
      << int(playapi::kFileUnreadable) << EACCES << "garbage" << int(LocalFileFault::Unreadable)
      << 0;
  QTest::newRow("player: a folder") << int(playapi::kFileUnreadable) << EISDIR << "folder"
                                    << int(LocalFileFault::NotRecord) << 0;
  QTest::newRow("player: missing") << int(playapi::kFileMissing) << ENOENT << "garbage"
                                   << int(LocalFileFault::Missing) << 0;
  QTest::newRow("player: no record, though reads fail now")
      << int(playapi::kFileNotRecord) << 0 << "read error" << int(LocalFileFault::NotRecord) << 0;
  QTest::newRow("player kept nothing: read fails")
      << int(playapi::kFileSound) << 0 << "read error" << int(LocalFileFault::ReadFailed) << EIO;
  QTest::newRow("no player: removed") << -1 << 0 << "nothing" << int(LocalFileFault::Missing) << 0;
  QTest::newRow("no player: read fails")
      << -1 << 0 << "read error" << int(LocalFileFault::ReadFailed) << EIO;
}

void TstLocalFileFault::playersCauseComesFirst() {
  QFETCH(int, cause);
  QFETCH(int, playerError);
  QFETCH(QString, make);
  QFETCH(int, fault);
  QFETCH(int, error);
  QString path = m_dir.filePath(QStringLiteral("judged-") + make);
  if (make == QLatin1String("garbage")) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(4096, '\x5a')) == 4096);
  } else if (make == QLatin1String("folder")) {
    QVERIFY(QDir().mkpath(path));
  } else if (make == QLatin1String("read error")) {
    path = QStringLiteral("/proc/self/mem");
  }
  const playapi::FileFault kept{cause, playerError};
  int named = -1;
  QCOMPARE(int(localFileFaultFrom(cause < 0 ? nullptr : &kept, path, &named)), fault);
  QCOMPARE(named, error);
}

QTEST_GUILESS_MAIN(TstLocalFileFault)
#include "tst_localfilefault.moc"
