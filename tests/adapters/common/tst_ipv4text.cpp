/*
 * Checks that IpToInt packs dotted text into 32 bits with the first number in the lowest byte, and
 * gives 0 for null or for text with fewer than three dots. The table feeds parses row by row, and
 * a separate slot looks at the bytes in memory.
 */
#include <QtTest>

#include "ipv4text.h"

using adaptercommon::IpToInt;

class TstIpv4Text : public QObject {
  Q_OBJECT
 private slots:
  void parses_data();
  void parses();
  void matchesNetworkAddressInMemory();
};

void TstIpv4Text::parses_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<uint>("value");
  QTest::newRow("loopback") << QByteArray("127.0.0.1") << 0x0100007Fu;
  // In hex the numbers are C0, A8, 01 and 14, so they read backwards in the value.
  QTest::newRow("lan") << QByteArray("192.168.1.20") << 0x1401A8C0u;
  QTest::newRow("zero") << QByteArray("0.0.0.0") << 0u;
  QTest::newRow("two dots") << QByteArray("10.0.1") << 0u;
  QTest::newRow("no dots") << QByteArray("host") << 0u;
  QTest::newRow("empty") << QByteArray("") << 0u;
  // The 7 is not read, and 456 is 0x1C8, which leaves C8 in the top byte.
  QTest::newRow("three characters per number")
      << QByteArray("1.2.3.4567") << 0xC8030201u;  // 456 kept in a byte
}

void TstIpv4Text::parses() {
  QFETCH(QByteArray, text);
  QFETCH(uint, value);
  QCOMPARE(IpToInt(text.constData()), value);
  QCOMPARE(IpToInt(nullptr), 0u);
}

void TstIpv4Text::matchesNetworkAddressInMemory() {
  const uint32_t v = IpToInt("10.20.30.40");
  const unsigned char *b = reinterpret_cast<const unsigned char *>(&v);
  QCOMPARE(int(b[0]), 10);
  QCOMPARE(int(b[1]), 20);
  QCOMPARE(int(b[2]), 30);
  QCOMPARE(int(b[3]), 40);
}

QTEST_APPLESS_MAIN(TstIpv4Text)
#include "tst_ipv4text.moc"
