// The device pages' decisions in tables: per-model defaults, the login
// types the settings offer, the operator-log texts and the checks of a
// network set-up.
#include <QtTest>

#include "devicepagerules.h"
#include "textconvert.h"

// Checks four pure rule functions by feeding them plain values and comparing what they return.
// Three of the tests are table-driven: Qt Test runs the slot ending in _data first, then calls the
// slot of the same base name once for each row, which fetches its inputs by column name. The log
// texts are checked in one straight run instead. No state passes between the tests, so a row can
// be added or removed without touching the others.
class TestDevicePageRules : public QObject {
  Q_OBJECT
 private slots:
  // Values are streamed in the order the columns are added, and their types must match the column
  // types. The column names are the link to QFETCH and QTEST below, so rename both sides together.
  void modelDefaults_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("oem");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("ipc");
    QTest::addColumn<bool>("locked");
    QTest::newRow("3") << 3 << 0 << "37777" << false << false;
    QTest::newRow("4") << 4 << 0 << "8000" << false << false;
    QTest::newRow("14") << 14 << 0 << "30001" << false << false;
    QTest::newRow("5 under skin 2") << 5 << 2 << "34567" << false << false;
    // The second argument takes part in the choice: code 0 expects 3333 under 2 but 34567 under 0.
    QTest::newRow("0 under skin 2") << 0 << 2 << "3333" << false << false;
    QTest::newRow("0") << 0 << 0 << "34567" << false << false;
    // Codes 1 and 6 both preselect IPC, but only code 1 locks the type as well.
    QTest::newRow("1 IPC locked") << 1 << 0 << "34567" << true << true;
    QTest::newRow("6 IPC") << 6 << 0 << "6666" << true << false;
    QTest::newRow("7") << 7 << 0 << "554" << false << false;
    QTest::newRow("9") << 9 << 0 << "80" << false << false;
    QTest::newRow("13 other") << 13 << 1 << "34567" << false << false;
  }
  void modelDefaults() {
    QFETCH(int, fac);
    QFETCH(int, oem);
    const ModelDefaults d = DefaultsForModel(fac, oem);
    QTEST(d.port, "port");
    QTEST(d.selectIpc, "ipc");
    QTEST(d.lockType, "locked");
    // The user name is the same for each row, so it is compared with a constant and has no column.
    QCOMPARE(d.user, QString("admin"));
  }

  // The flag is read as bits: bit 0 adds mode 3 and bit 1 adds mode 5, so 3 offers both. Modes 0
  // and 1 stay in each row.
  void loginTypes_data() {
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("noV1");
    QTest::addColumn<bool>("noV3");
    QTest::addColumn<QList<int>>("modes");
    QTest::newRow("no P2P") << 0 << false << false << QList<int>{0, 1};
    QTest::newRow("bit 0") << 1 << false << false << QList<int>{0, 1, 3};
    QTest::newRow("bit 1") << 2 << false << false << QList<int>{0, 1, 5};
    QTest::newRow("both") << 3 << false << false << QList<int>{0, 1, 3, 5};
    // A disabled version wins over its bit: flag 3 without V1 loses mode 3 and keeps 0, 1, 5.
    QTest::newRow("both, V1 disabled") << 3 << true << false << QList<int>{0, 1, 5};
    QTest::newRow("both, V3 disabled") << 3 << false << true << QList<int>{0, 1, 3};
  }
  void loginTypes() {
    QFETCH(int, flag);
    QFETCH(bool, noV1);
    QFETCH(bool, noV3);
    QList<int> modes;
    // Only the second half of each pair is compared, but in sequence, so the order of the offered
    // entries is fixed too.
    for (const auto &entry : OfferedLoginTypes(flag, noV1, noV3)) modes << entry.second;
    QTEST(modes, "modes");
  }

  void logTexts() {
    // No language file is loaded: a key translates to itself.
    QCOMPARE(AddEditLogText(kModeAddNew, kConnectIp, "10.0.0.2", "x"),
             QString("Tip.Add device,Ip:10.0.0.2"));
    QCOMPARE(AddEditLogText(kModeEdit, kConnectCloud3, "a", "CLOUD1"),
             QString("Tip.Edit device,CloudID:CLOUD1"));
    // A domain connection yields no log text. QString treats null and empty as equal, so either
    // passes.
    QCOMPARE(AddEditLogText(kModeAddNew, kConnectDomain, "cam.example", ""), QString());
    // A device added from the search is logged by its address even with a cloud type; the edit
    // above logs the cloud ID.
    QCOMPARE(AddEditLogText(kModeAddSearched, kConnectCloud1, "10.0.0.3", "C"),
             QString("Tip.Add device,Ip:10.0.0.3"));
    // One record serves all four cases with both fields filled, so that only bIp decides which
    // field and label appear.
    DEVICE_INFO d;
    CopyText(d.Adress, sizeof d.Adress, "10.0.0.4");
    CopyText(d.MAC, sizeof d.MAC, "SER9");
    d.bIp = kConnectIp;
    QCOMPARE(DeleteLogText(d), QString("Tip.Del device,Ip:10.0.0.4"));
    d.bIp = kConnectDomain;
    QCOMPARE(DeleteLogText(d), QString());
    d.bIp = kConnectSerial;
    QCOMPARE(DeleteLogText(d), QString("Tip.Del device,Serial:SER9"));
    d.bIp = kConnectCloud2;
    QCOMPARE(DeleteLogText(d), QString("Tip.Del device,CloudID:SER9"));
  }

  // An empty fault means the set-up is accepted. Each refused row breaks a single field, so the
  // table does not settle which message wins when several are wrong.
  void networkSetup_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("fault");
    QTest::newRow("good") << "192.168.1.20"
                          << "255.255.255.0"
                          << "192.168.1.1"
                          << "34567"
                          << "";
    QTest::newRow("/16") << "10.1.2.3"
                         << "255.255.0.0"
                         << "10.1.0.1"
                         << "1"
                         << "";
    QTest::newRow("three parts") << "192.168.1"
                                 << "255.255.255.0"
                                 << "192.168.1.1"
                                 << "80"
                                 << "Tip.The IP address is not valid!";
    QTest::newRow("octet 256") << "192.168.1.256"
                               << "255.255.255.0"
                               << "192.168.1.1"
                               << "80"
                               << "Tip.The IP address is not valid!";
    QTest::newRow("letters") << "cam"
                             << "255.255.255.0"
                             << "192.168.1.1"
                             << "80"
                             << "Tip.The IP address is not valid!";
    QTest::newRow("holey mask") << "192.168.1.20"
                                << "255.0.255.0"
                                << "192.168.1.1"
                                << "80"
                                << "Tip.The subnet mask is not valid!";
    QTest::newRow("zero mask") << "192.168.1.20"
                               << "0.0.0.0"
                               << "192.168.1.1"
                               << "80"
                               << "Tip.The subnet mask is not valid!";
    QTest::newRow("gateway outside") << "192.168.1.20"
                                     << "255.255.255.0"
                                     << "192.168.2.1"
                                     << "80"
                                     << "Tip.The gateway is not in the subnet!";
    // A gateway that cannot be parsed gives the same message as one outside the subnet.
    QTest::newRow("gateway letters") << "192.168.1.20"
                                     << "255.255.255.0"
                                     << "gw"
                                     << "80"
                                     << "Tip.The gateway is not in the subnet!";
    QTest::newRow("no gateway: empty") << "192.168.1.20"
                                       << "255.255.255.0"
                                       << ""
                                       << "80"
                                       << "";
    QTest::newRow("no gateway: blanks") << "192.168.1.20"
                                        << "255.255.255.0"
                                        << "  "
                                        << "80"
                                        << "";
    QTest::newRow("no gateway: 0.0.0.0") << "10.1.2.3"
                                         << "255.255.0.0"
                                         << "0.0.0.0"
                                         << "80"
                                         << "";
    QTest::newRow("port 0") << "192.168.1.20"
                            << "255.255.255.0"
                            << "192.168.1.1"
                            << "0"
                            << "Tip.The port is not valid!";
    // One past the 16-bit range; cut to 16 bits it would become 0.
    QTest::newRow("port 65536") << "192.168.1.20"
                                << "255.255.255.0"
                                << "192.168.1.1"
                                << "65536"
                                << "Tip.The port is not valid!";
    // The whole text must be a number; reading only the leading digits would accept this as port
    // 8.
    QTest::newRow("port letters") << "192.168.1.20"
                                  << "255.255.255.0"
                                  << "192.168.1.1"
                                  << "8a"
                                  << "Tip.The port is not valid!";
  }
  void networkSetup() {
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(QString, port);
    // All four arguments are strings, so the compiler would not notice two of them swapped.
    QTEST(CheckNetworkSetup(address, mask, gateway, port), "fault");
  }
};

// This main creates a QCoreApplication only, so no test here may construct a widget.
QTEST_GUILESS_MAIN(TestDevicePageRules)
#include "tst_devicepagerules.moc"
