// The DDNS client against the simulator's directory, through the Dynlook
// library of the run tree.
#include <QFile>
#include <QHostInfo>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>

#include "cddnsclient.h"
#include "passwordcipher.h"
#include "simulator.h"
#include "world.h"

namespace {

// A program folder "<tmp>/bin" with Dynlook beside it and "<tmp>/User".
struct RunTree {
  // Removed with its contents when the tree goes out of scope, so the tests declare the tree
  // before the client that works in it.
  QTemporaryDir dir;
  QString bin() const { return dir.path() + "/bin"; }
  // Works once per tree: a second call fails at the link, whose name is then taken. Passing false
  // leaves out the "User" folder, for the test of settings that cannot be loaded.
  bool make(bool withUsers = true) {
    if (!dir.isValid() || !QDir().mkpath(bin())) return false;
    if (withUsers && !QDir().mkpath(dir.path() + "/User")) return false;
    return QFile::link(QStringLiteral(ZORV_RUN_DIR "/bin/libDynlook.so"), bin() + "/libDynlook.so");
  }
  // The destructor of the local QSettings writes the file, so both keys are on disk by the time
  // this returns and LoadSettings can read them.
  void setServer(const QString &address, int port) {
    QSettings ini(dir.path() + "/User/Config.ini", QSettings::IniFormat);
    ini.setValue("DDNS/ServerIP", address);
    ini.setValue("DDNS/ServerPort", port);
  }
};

// Reads a 32-bit integer in host byte order at a byte offset into the answer. The copy avoids an
// unaligned or wrongly typed read from the byte buffer.
int portOf(const unsigned char *answer, int offset) {
  int32_t v;
  std::memcpy(&v, answer + offset, 4);
  return v;
}

// A loopback port on which nothing listens.
int closedPort() {
  // Port 0 lets the system choose a free port. The probe closes when the function returns, so a
  // connection to that port is refused at once instead of timing out.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

// Checks CDdnsClient end to end against one simulator that all tests share, and its static answer
// and error-text helpers without any connection. Each networked test builds its own RunTree,
// writes the server into Config.ini, loads the settings and only then queries, so no settings pass
// from one test to another.
class TestDdnsClient : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this before the first test and skips the tests if it fails, so they can use m_sim
  // without a null check. A slot ending in _data supplies the rows for the slot of the same name.
  void initTestCase();
  void cleanupTestCase();
  void resolvesSerialOfTheWorld_data();
  void resolvesSerialOfTheWorld();
  void unknownSerialLeavesCodeAndCloses();
  void serviceDownGivesConnectError();
  void hostNameThatDoesNotResolve();
  void hostNameIsResolvedOnceUntilAConnectionFails();
  void settingsNeedTheUsersFolder();
  void settingsReadThroughTheConfigLoad();
  void absentKeysGiveNoServerAndPortZero();
  void answersAreCheckedBeforeUse_data();
  void answersAreCheckedBeforeUse();
  void errorTexts_data();
  void errorTexts();

 private:
  std::unique_ptr<simdev::Simulator> m_sim;
};

void TestDdnsClient::initTestCase() {
  simdev::World w;
  std::string error;
  QVERIFY2(
      simdev::loadWorld(ZORV_TEST_SOURCE_DIR "/../../../resources/worlds/sample.world", &w, &error),
      error.c_str());
  // On 127.0.0.1, so that "localhost" reaches it too.
  w.directoryAddress = "127.0.0.1";
  // Built only after the directory address has been replaced in the world, since the simulator
  // takes its addresses from there.
  m_sim = std::make_unique<simdev::Simulator>(w);
  QVERIFY2(m_sim->start(true, &error), error.c_str());
}

void TestDdnsClient::cleanupTestCase() { m_sim.reset(); }

// The rows hold device names of the sample world; the test takes the serial to ask for from the
// device's definition.
void TestDdnsClient::resolvesSerialOfTheWorld_data() {
  QTest::addColumn<QString>("device");
  QTest::newRow("connect mode 2 device") << "nb-nvr";
  QTest::newRow("another family") << "hc-dvr";
}

void TestDdnsClient::resolvesSerialOfTheWorld() {
  QFETCH(QString, device);
  const simdev::Device *dev = m_sim->device(device.toStdString());
  QVERIFY(dev);
  RunTree tree;
  QVERIFY(tree.make());
  tree.setServer(QString::fromStdString(m_sim->directoryAddress()), m_sim->directoryPort());
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  QVERIFY(!client.IsHostName());

  unsigned char answer[CDdnsClient::kAnswerSize];
  // A non-zero fill shows that the look-up wrote the fields itself. It also exposes a missing
  // terminator, because the address text at byte 64 would then run on into 0xAB bytes.
  std::memset(answer, 0xAB, sizeof answer);
  int code = 0;
  QVERIFY(client.QueryDevice(dev->def().serial.c_str(), answer, &code));
  QCOMPARE(code, 0);
  QCOMPARE(QString::fromLatin1(reinterpret_cast<const char *>(answer) + 64),
           QString::fromStdString(dev->boundAddress()));
  QCOMPARE(portOf(answer, 144), static_cast<int>(dev->boundPort()));
  // A second look-up on the same client works as well (fresh connection).
  std::memset(answer, 0, sizeof answer);
  // The buffer was cleared first, so the right port at 144 must come from this second look-up and
  // not from the one before.
  QVERIFY(client.QueryDevice(dev->def().serial.c_str(), answer, &code));
  QCOMPARE(portOf(answer, 144), static_cast<int>(dev->boundPort()));
}

void TestDdnsClient::unknownSerialLeavesCodeAndCloses() {
  RunTree tree;
  QVERIFY(tree.make());
  tree.setServer(QString::fromStdString(m_sim->directoryAddress()), m_sim->directoryPort());
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  unsigned char answer[CDdnsClient::kAnswerSize];
  std::memset(answer, 0x5A, sizeof answer);
  int code = 0;
  QVERIFY(!client.QueryDevice("NOSUCHSERIAL", answer, &code));
  // A serial the directory does not know makes the call fail with the code still at its initial 0.
  // A caller has to test the return value, because a successful look-up leaves 0 as well.
  QCOMPARE(code, 0);
  QCOMPARE(answer[64], static_cast<unsigned char>(0x5A));  // caller's record untouched
  QString text;
  CDdnsClient::ErrorText(code, text);
  // Compared character for character, so a change to the wording in ErrorText must be made here
  // too.
  QCOMPARE(text, QStringLiteral("DDNS Interal Error"));
  // The handle was closed: the directory serves the next look-up at once.
  const simdev::Device *dev = m_sim->device("nb-nvr");
  QVERIFY(client.QueryDevice(dev->def().serial.c_str(), answer, &code));
}

void TestDdnsClient::serviceDownGivesConnectError() {
  RunTree tree;
  QVERIFY(tree.make());
  tree.setServer(QStringLiteral("127.0.0.1"), closedPort());
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  int code = 0;
  QVERIFY(!client.QueryDevice("NBNVR0003", answer, &code));
  QCOMPARE(code, CDdnsClient::kErrorConnect);
  QString text;
  CDdnsClient::ErrorText(code, text);
  QCOMPARE(text, QStringLiteral("DDNS Cannot Connect to The DDNS Server"));
}

void TestDdnsClient::hostNameThatDoesNotResolve() {
  RunTree tree;
  QVERIFY(tree.make());
  // The .invalid domain is reserved and never resolves. The port is the simulator's live one, so
  // the failure can only come from the name.
  tree.setServer(QStringLiteral("no-such-host.invalid"), m_sim->directoryPort());
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  QVERIFY(client.IsHostName());
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  int code = 0;
  QVERIFY(!client.QueryDevice("NBNVR0003", answer, &code));
  QCOMPARE(code, CDdnsClient::kErrorConnect);
  QVERIFY(client.ResolvedAddress().isEmpty());
}

void TestDdnsClient::hostNameIsResolvedOnceUntilAConnectionFails() {
  const QList<QHostAddress> local = QHostInfo::fromName(QStringLiteral("localhost")).addresses();
  if (local.isEmpty() || local.first() != QHostAddress(QHostAddress::LocalHost))
    QSKIP("localhost does not resolve to 127.0.0.1 first here");
  const simdev::Device *dev = m_sim->device("nb-nvr");
  RunTree tree;
  QVERIFY(tree.make());
  tree.setServer(QStringLiteral("localhost"), m_sim->directoryPort());
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  QVERIFY(client.IsHostName());
  // Loading the settings does not resolve the name; the address appears only after the first
  // look-up.
  QVERIFY(client.ResolvedAddress().isEmpty());
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  int code = 0;
  QVERIFY(client.QueryDevice(dev->def().serial.c_str(), answer, &code));
  QCOMPARE(client.ResolvedAddress(), QStringLiteral("127.0.0.1"));
  QCOMPARE(portOf(answer, 144), static_cast<int>(dev->boundPort()));

  // The same host on a port where nothing listens: the failed connection
  // forgets the resolution.
  RunTree down;
  QVERIFY(down.make());
  down.setServer(QStringLiteral("localhost"), closedPort());
  CDdnsClient downClient(down.bin());
  QVERIFY(downClient.LoadSettings());
  QVERIFY(!downClient.QueryDevice(dev->def().serial.c_str(), answer, &code));
  QCOMPARE(code, CDdnsClient::kErrorConnect);
  QVERIFY(downClient.ResolvedAddress().isEmpty());
}

void TestDdnsClient::settingsNeedTheUsersFolder() {
  RunTree tree;
  QVERIFY(tree.make(false));
  CDdnsClient client(tree.bin());
  // Without the "User" folder the load itself fails and the port stays 0. A Config.ini that merely
  // lacks the DDNS keys still loads, as absentKeysGiveNoServerAndPortZero shows.
  QVERIFY(!client.LoadSettings());
  QCOMPARE(client.ServerPort(), 0);
  // Nothing loaded: the look-up has no server to reach.
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  int code = 0;
  QVERIFY(!client.QueryDevice("NBNVR0003", answer, &code));
  QCOMPARE(code, CDdnsClient::kErrorConnect);
}

void TestDdnsClient::settingsReadThroughTheConfigLoad() {
  RunTree tree;
  QVERIFY(tree.make());
  // The enciphered password form of the settings page is accepted; the
  // server comes from the file.
  {
    QSettings ini(tree.dir.path() + "/User/Config.ini", QSettings::IniFormat);
    ini.setValue("DDNS/ServerIP", "ddns.example.invalid");
    ini.setValue("DDNS/ServerPort", 16001);
    ini.setValue("DDNS/LoginPwd", EncipherStoredSecret(QStringLiteral("s3cret")));
  }
  CDdnsClient client(tree.bin());
  // Only the loaded values are checked. No look-up follows, so the made-up host never has to
  // resolve.
  QVERIFY(client.LoadSettings());
  QCOMPARE(client.ServerPort(), 16001);
  QVERIFY(client.IsHostName());
}

void TestDdnsClient::absentKeysGiveNoServerAndPortZero() {
  RunTree tree;
  QVERIFY(tree.make());
  {
    QSettings ini(tree.dir.path() + "/User/Config.ini", QSettings::IniFormat);
    ini.setValue("Basic/Title", "no DDNS keys");
  }
  CDdnsClient client(tree.bin());
  QVERIFY(client.LoadSettings());
  QCOMPARE(client.ServerPort(), 0);
  // The empty address counts as a host name; no look-up can succeed.
  QVERIFY(client.IsHostName());
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  int code = 0;
  QVERIFY(!client.QueryDevice("NBNVR0003", answer, &code));
  QCOMPARE(code, CDdnsClient::kErrorConnect);
}

void TestDdnsClient::answersAreCheckedBeforeUse_data() {
  QTest::addColumn<QByteArray>("address");
  QTest::addColumn<QList<int>>("ports");  // at 132, 140, 144, 148
  QTest::addColumn<bool>("usable");
  QTest::addColumn<int>("port");
  QTest::newRow("address and port")
      << QByteArray("127.0.1.43") << QList<int>{0, 0, 9001, 0} << true << 9001;
  // The port at 132 counts only when the one at 144 is zero: here 144 holds 0, so 8100 is taken.
  QTest::newRow("older record: port at 132")
      << QByteArray("127.0.1.43") << QList<int>{8100, 0, 0, 0} << true << 8100;
  // With 8100 at 132, 80 at 140 and 9001 at 144 the result is 9001; the value at 140 plays no
  // part.
  QTest::newRow("port at 144 wins over 132")
      << QByteArray("127.0.1.43") << QList<int>{8100, 80, 9001, 0} << true << 9001;
  QTest::newRow("no port") << QByteArray("127.0.1.43") << QList<int>{0, 0, 0, 0} << false << 0;
  // 70000 is above the highest port, 65535. AnswerPort still returns it unchanged, and it is
  // AnswerIsUsable that rejects the record.
  QTest::newRow("port out of range")
      << QByteArray("127.0.1.43") << QList<int>{0, 0, 70000, 0} << false << 70000;
  // The port is read whatever the address holds, so 9001 is expected although the record is
  // refused.
  QTest::newRow("not an address") << QByteArray("dev;rm -rf") << QList<int>{0, 0, 9001, 0} << false
                                  << 9001;
  QTest::newRow("empty address") << QByteArray() << QList<int>{0, 0, 9001, 0} << false << 9001;
  // The 64 digits fill bytes 64 to 127 and leave no zero byte among them; the first zero comes at
  // byte 128.
  QTest::newRow("unterminated address")
      << QByteArray(64, '1') << QList<int>{0, 0, 9001, 0} << false << 9001;
}

void TestDdnsClient::answersAreCheckedBeforeUse() {
  QFETCH(QByteArray, address);
  QFETCH(QList<int>, ports);
  QFETCH(bool, usable);
  QFETCH(int, port);
  unsigned char answer[CDdnsClient::kAnswerSize] = {};
  std::memcpy(answer + 64, address.constData(), static_cast<size_t>(address.size()));
  const int offsets[] = {132, 140, 144, 148};
  for (int i = 0; i < 4; ++i) {
    const int32_t v = ports.at(i);
    std::memcpy(answer + offsets[i], &v, 4);
  }
  QCOMPARE(CDdnsClient::AnswerIsUsable(answer), usable);
  QCOMPARE(CDdnsClient::AnswerPort(answer), port);
}

void TestDdnsClient::errorTexts_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << 0 << "DDNS Interal Error";
  QTest::newRow("1") << 1 << "DDNSNo Error";
  QTest::newRow("3") << 3 << "DDNS Cannot Connect to The DDNS Server";
  QTest::newRow("8") << 8 << "DDNS The Device of This ID Is Not Existed";
  QTest::newRow("9") << 9 << "DDNS Query By ID Timeout";
  // This row and the next take a negative code and one above the listed ones; both must give the
  // fallback text.
  QTest::newRow("-1") << -1 << "Tip.DDNS UnKnown Error";
  QTest::newRow("10") << 10 << "Tip.DDNS UnKnown Error";
}

void TestDdnsClient::errorTexts() {
  QFETCH(int, code);
  QFETCH(QString, text);
  // Starting from other text proves that ErrorText replaces the string for every row, including
  // the unknown codes.
  QString out = QStringLiteral("previous");
  CDdnsClient::ErrorText(code, out);
  QCOMPARE(out, text);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDdnsClient)
#include "tst_ddnsclient.moc"
