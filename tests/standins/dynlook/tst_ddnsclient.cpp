// The DDNS client against the simulator's directory, through the Dynlook
// library of the run tree.
#include <QFile>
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
  QTemporaryDir dir;
  QString bin() const { return dir.path() + "/bin"; }
  bool make(bool withUsers = true) {
    if (!dir.isValid() || !QDir().mkpath(bin())) return false;
    if (withUsers && !QDir().mkpath(dir.path() + "/User")) return false;
    return QFile::link(QStringLiteral(ZORV_RUN_DIR "/bin/libDynlook.so"), bin() + "/libDynlook.so");
  }
  void setServer(const QString &address, int port) {
    QSettings ini(dir.path() + "/User/Config.ini", QSettings::IniFormat);
    ini.setValue("DDNS/ServerIP", address);
    ini.setValue("DDNS/ServerPort", port);
  }
};

int portOf(const unsigned char *answer, int offset) {
  int32_t v;
  std::memcpy(&v, answer + offset, 4);
  return v;
}

// A loopback port on which nothing listens.
int closedPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

class TestDdnsClient : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void resolvesSerialOfTheWorld_data();
  void resolvesSerialOfTheWorld();
  void unknownSerialLeavesCodeAndCloses();
  void serviceDownGivesConnectError();
  void hostNameThatDoesNotResolve();
  void settingsNeedTheUsersFolder();
  void settingsReadThroughTheConfigLoad();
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
  m_sim = std::make_unique<simdev::Simulator>(w);
  QVERIFY2(m_sim->start(true, &error), error.c_str());
}

void TestDdnsClient::cleanupTestCase() { m_sim.reset(); }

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
  std::memset(answer, 0xAB, sizeof answer);
  int code = 0;
  QVERIFY(client.QueryDevice(dev->def().serial.c_str(), answer, &code));
  QCOMPARE(code, 0);
  QCOMPARE(QString::fromLatin1(reinterpret_cast<const char *>(answer) + 64),
           QString::fromStdString(dev->boundAddress()));
  QCOMPARE(portOf(answer, 144), static_cast<int>(dev->boundPort()));
  // A second look-up on the same client works as well (fresh connection).
  std::memset(answer, 0, sizeof answer);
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
  QCOMPARE(code, 0);
  QCOMPARE(answer[64], static_cast<unsigned char>(0x5A));  // caller's record untouched
  QString text;
  CDdnsClient::ErrorText(code, text);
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

void TestDdnsClient::settingsNeedTheUsersFolder() {
  RunTree tree;
  QVERIFY(tree.make(false));
  CDdnsClient client(tree.bin());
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
  QVERIFY(client.LoadSettings());
  QCOMPARE(client.ServerPort(), 16001);
  QVERIFY(client.IsHostName());
}

void TestDdnsClient::errorTexts_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  QTest::newRow("0") << 0 << "DDNS Interal Error";
  QTest::newRow("1") << 1 << "DDNSNo Error";
  QTest::newRow("3") << 3 << "DDNS Cannot Connect to The DDNS Server";
  QTest::newRow("8") << 8 << "DDNS The Device of This ID Is Not Existed";
  QTest::newRow("9") << 9 << "DDNS Query By ID Timeout";
  QTest::newRow("-1") << -1 << "Tip.DDNS UnKnown Error";
  QTest::newRow("10") << 10 << "Tip.DDNS UnKnown Error";
}

void TestDdnsClient::errorTexts() {
  QFETCH(int, code);
  QFETCH(QString, text);
  QString out = QStringLiteral("previous");
  CDdnsClient::ErrorText(code, out);
  QCOMPARE(out, text);
}

QTEST_GUILESS_MAIN(TestDdnsClient)
#include "tst_ddnsclient.moc"
