// A disk whose reads fail (EIO) is neither an end of the file nor damage:
// the read is tried again briefly; when it keeps failing every store tells
// it apart, leaves the file where it is and never saves over it, and the
// settings' save refuses rather than drop what it could not read. Last, the
// same under libfiu's failing POSIX reads, in a child process of this test.
#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <tinyxml.h>

#include "corefixtures.h"
#include "failingreads.h"
#include "coretestsupport.h"
#include "inisave.h"
#include "savefailure.h"
#include "storekinds.h"
#include "wholefileread.h"
#include "xmlload.h"
#include "zxmlfile.h"
#include "zxmlstorecodes.h"

namespace {

using FailingDisk = coretest::FailingReads;

struct Told {
  QList<SaveFailure> failures;
  Told() {
    SetSaveFailureNotifier([this](const SaveFailure &f) { failures << f; });
  }
  ~Told() { SetSaveFailureNotifier(nullptr); }
};

const char kChildPath[] = "ZORV_READ_FAILURE_CHILD";

// The child's whole work under libfiu: one store's load and save, told on
// standard output.
int runChild(const char *path) {
  int saveRc = 0;
  const int rc = coretest::storeKinds()[1].loadAndSave(QByteArray(path), &saveRc);
  std::printf("load=%d save=%d\n", rc, saveRc);
  const QStringList unread = TakeStoresUnread();
  for (const QString &line : unread) std::printf("%s\n", qPrintable(line));
  return 0;
}

}  // namespace

class TestReadFailures : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { TakeStoresUnread(); }

  void passingFailuresAreTriedAgain_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<bool>("read");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("four") << 4 << true;
    QTest::newRow("five") << 5 << false;
    QTest::newRow("lasting") << -1 << false;
  }
  // A few failures in a row are a passing error: the file reads whole. More
  // is a disk that keeps failing: told with the error, nothing handed out.
  void passingFailuresAreTriedAgain() {
    QFETCH(int, failures);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("store.xml"));
    const QByteArray text = randomBytes(200000);
    QVERIFY(coretest::writeAll(path, text));
    FailingDisk disk(failures);
    QByteArray bytes("left over");
    int error = -1;
    const WholeFileRead result = ReadWholeFile(path, &bytes, &error);
    QCOMPARE(result, read ? WholeFileRead::Read : WholeFileRead::ReadFailed);
    QCOMPARE(bytes, read ? text : QByteArray());
    QCOMPARE(error, read ? 0 : EIO);
  }

  void notAFileIsNotARead() {
    QTemporaryDir dir;
    QByteArray bytes;
    int error = -1;
    FailingDisk disk(-1);
    QCOMPARE(ReadWholeFile(dir.path(), &bytes, &error), WholeFileRead::NotOpened);
    QCOMPARE(ReadWholeFile(dir.filePath(QStringLiteral("none")), &bytes, &error),
             WholeFileRead::NotOpened);
    QCOMPARE(error, 0);
    QCOMPARE(FailingDisk::failedReads(), 0);
  }

  void loadTellsAReadErrorApart() {
    QTemporaryDir dir;
    const QString path =
        stageFixture(dir, QStringLiteral("users/userlist_good.xml"), QStringLiteral("a.xml"));
    TiXmlDocument document;
    int readError = -1;
    QVERIFY(LoadXmlDocument(document, QFile::encodeName(path).constData(), &readError));
    QCOMPARE(readError, 0);
    FailingDisk disk(-1);
    QVERIFY(!LoadXmlDocument(document, QFile::encodeName(path).constData(), &readError));
    QCOMPARE(readError, EIO);
    QVERIFY(!document.RootElement());
  }

  void everyStoreLeavesAFileItCannotRead_data() {
    QTest::addColumn<int>("kind");
    for (int k = 0; k < static_cast<int>(coretest::storeKinds().size()); ++k)
      QTest::newRow(coretest::storeKinds()[k].file) << k;
  }
  // Not kept aside, not saved over: the save fails as a failed save is told,
  // with the read's error, and the file is as it was.
  void everyStoreLeavesAFileItCannotRead() {
    QFETCH(int, kind);
    const coretest::StoreKind &store = coretest::storeKinds()[kind];
    QTemporaryDir dir;
    const QString path =
        stageFixture(dir, QLatin1String(store.fixture), QLatin1String(store.file));
    const QByteArray before = fileText(path);
    QVERIFY(!before.isEmpty());
    Told told;
    int saveRc = 0;
    int rc = 0;
    {
      FailingDisk disk(-1);
      rc = store.loadAndSave(QFile::encodeName(path), &saveRc);
    }
    QCOMPARE(rc, kXmlReadError);
    QVERIFY(saveRc != 0);
    QCOMPARE(fileText(path), before);
    QCOMPARE(brokenCopies(dir), QStringList());
    QCOMPARE(told.failures.size(), 1);
    QCOMPARE(told.failures.first().path, path);
    QCOMPARE(told.failures.first().error, EIO);
    QCOMPARE(TakeStoresUnread(), QStringList{ReadFailureText(path, EIO)});
    // Once the disk reads again, the same store loads it whole.
    rc = store.loadAndSave(QFile::encodeName(path), &saveRc);
    QCOMPARE(rc, 0);
    QCOMPARE(saveRc, 0);
    QCOMPARE(brokenCopies(dir), QStringList());
  }

  // The settings' save refuses a file it cannot read whole, rather than put
  // one in its place that lost the keys it could not read.
  void settingsSaveRefusesAFileItCannotRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    {
      QSettings ini(path, QSettings::IniFormat);
      ini.setValue(QStringLiteral("Basic/Title"), QStringLiteral("Zorv3"));
      ini.setValue(QStringLiteral("DDNS/Server"), QStringLiteral("127.0.0.1"));
    }
    const QByteArray before = fileText(path);
    Told told;
    {
      FailingDisk disk(-1);
      QVERIFY(!SaveIniAtomic(path, [](QSettings &ini) {
        ini.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
      }));
      int readError = 0;
      QVERIFY(!IniFileReadsCleanly(path, &readError));
      QCOMPARE(readError, EIO);
    }
    QCOMPARE(fileText(path), before);
    QCOMPARE(told.failures.size(), 1);
    QCOMPARE(told.failures.first().path, path);
    QCOMPARE(told.failures.first().error, EIO);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{QStringLiteral("Config.ini")});
    // A passing error does not stop it.
    {
      FailingDisk disk(2);
      QVERIFY(SaveIniAtomic(path, [](QSettings &ini) {
        ini.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
      }));
    }
    QSettings after(path, QSettings::IniFormat);
    QCOMPARE(after.value(QStringLiteral("Basic/Title")).toString(), QStringLiteral("Zorv3"));
    QCOMPARE(after.value(QStringLiteral("DDNS/Server")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(after.value(QStringLiteral("Login/User")).toString(), QStringLiteral("admin"));
  }

  // The same rule on a real failing disk: libfiu's POSIX wrappers fail every
  // read of the child with EIO.
  void libfiuReadErrorsLeaveTheStore() {
    if (QStandardPaths::findExecutable(QStringLiteral("fiu-run")).isEmpty())
      QSKIP("libfiu's fiu-run is not installed");
    QTemporaryDir dir;
    const QString path = stageFixture(dir, QLatin1String(coretest::storeKinds()[1].fixture),
                                      QLatin1String(coretest::storeKinds()[1].file));
    const QByteArray before = fileText(path);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildPath), path);
    child.setProcessEnvironment(env);
    child.start(QStringLiteral("fiu-run"),
                {QStringLiteral("-x"), QStringLiteral("-c"),
                 QStringLiteral("enable name=posix/io/rw/read,failinfo=5"),
                 QCoreApplication::applicationFilePath()});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 0);
    QVERIFY2(out.startsWith(QStringLiteral("load=%1 save=").arg(kXmlReadError)), qPrintable(out));
    QVERIFY2(out.contains(ReadFailureText(path, EIO)), qPrintable(out));
    QCOMPARE(fileText(path), before);
    QCOMPARE(brokenCopies(dir), QStringList());
  }
};

int main(int argc, char **argv) {
  if (const char *path = std::getenv(kChildPath)) return runChild(path);
  QCoreApplication app(argc, argv);
  TestReadFailures test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_readfailures.moc"
