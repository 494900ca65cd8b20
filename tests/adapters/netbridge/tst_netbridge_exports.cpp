// The export table of libNetbridge.so: every name of the adapter interface,
// and nothing else of the adapter's own.
#include <QProcess>
#include <QSet>
#include <QtTest>

#include "adapterlib.h"
#include "kvarapi.h"

namespace {

QString adapterPath() { return QString(ZORV_RUN_DIR) + "/bin/SDK/Netbridge/libNetbridge.so"; }

}  // namespace

// The library is opened once for all tests, and the SDK is never initialised nor a device logged
// in, so these checks need no simulator.
class TstNetbridgeExports : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void everyInterfaceNameResolves_data();
  void everyInterfaceNameResolves();
  void dynamicSymbolTableHoldsOnlyInterfaceNames();
  void exportsOnUnknownLoginsFail();

 private:
  AdapterLib m_lib;
  // A handle of its own beside m_lib, so that names can be looked up as plain strings.
  void *m_handle = nullptr;
};

void TstNetbridgeExports::initTestCase() {
  QString error;
  QVERIFY2(m_lib.load(adapterPath(), &error), qPrintable(error));
  m_handle = zplatform::loadLibrary(adapterPath(), &error);
  QVERIFY(m_handle);
}

void TstNetbridgeExports::everyInterfaceNameResolves_data() {
  QTest::addColumn<QString>("name");
  // One row for each name, so a missing export is reported by its own name and does not hide the
  // others.
  for (const char *name : kKvarExportNames) QTest::newRow(name) << QString(name);
}

void TstNetbridgeExports::everyInterfaceNameResolves() {
  QFETCH(QString, name);
  QVERIFY(zplatform::resolveSymbol(m_handle, name.toLatin1().constData()) != nullptr);
}

void TstNetbridgeExports::dynamicSymbolTableHoldsOnlyInterfaceNames() {
  QProcess nm;
  nm.start("nm", {"-D", "--defined-only", adapterPath()});
  // Also false when nm cannot be started, so the test stops here instead of comparing an empty
  // set.
  QVERIFY(nm.waitForFinished(30000));
  QCOMPARE(nm.exitCode(), 0);
  QSet<QString> defined;
  for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    // A defined symbol is printed as address, type and name, for example "0000000000001139 T
    // Kvar_InitSDK", which gives three parts. The empty piece after the last newline gives one and
    // is dropped.
    if (parts.size() == 3) defined.insert(QString::fromLatin1(parts.at(2)));
  }
  QSet<QString> expected;
  for (const char *name : kKvarExportNames) expected.insert(name);
  // Equality works both ways: a missing interface name fails, and so does an additional symbol
  // that became visible.
  QCOMPARE(defined, expected);
}

// No login has been made, so handle 1 is unknown. Each call must report this with its own failure
// value, false or 0, even when its format and callback are null.
void TstNetbridgeExports::exportsOnUnknownLoginsFail() {
  char buffer[64] = {};
  QVERIFY(!KVAR_CALL(m_lib, Kvar_GetDevConfig, int32_t(1), int32_t(DEV_CONFIG_DEVICE_BLOCK),
                     int32_t(-1), int32_t(0), static_cast<void *>(buffer), int32_t(1000),
                     int32_t(0), false));
  PtzParam ptz;
  memset(&ptz, 0, sizeof ptz);
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SendPtzCtrl, int32_t(1), int32_t(0), int32_t(PTZ_TILT_UP), &ptz,
                     static_cast<void *>(nullptr), int32_t(0), int32_t(0)));
  QCOMPARE(KVAR_CALL(m_lib, Kvar_StartTalk, int32_t(1), static_cast<TalkAudioFormat *>(nullptr),
                     static_cast<TalkDataCallback>(nullptr), static_cast<void *>(nullptr)),
           0);
  int32_t count = 7;
  // No array to fill: nothing is searched and the count stays as it was.
  QVERIFY(!KVAR_CALL(m_lib, Kvar_SearchDevice, static_cast<SearchDeviceInfo *>(nullptr), &count,
                     int32_t(10)));
  QCOMPARE(count, 7);
}

QTEST_GUILESS_MAIN(TstNetbridgeExports)
#include "tst_netbridge_exports.moc"
