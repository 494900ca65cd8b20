/*
 * Checks the table that collects device search results per SDK id. addSearchResult files a result,
 * lets it replace an earlier one or drops it; the first and next calls then walk the list of one
 * id, which names() turns into "address=name" texts for comparison. Other tests find an entry by
 * address, fill a device record from it, or write new network settings into it. The last one adds
 * results from three threads at once.
 */
#include <QtTest>
#include <cstring>

#include "csearchresults.h"

namespace {
SearchDeviceInfo result(int sdk, const char *address, const char *name = "dev", int port = 8000) {
  SearchDeviceInfo r;
  std::memset(&r, 0, sizeof r);
  r.sdkId = sdk;
  std::strncpy(r.address, address, sizeof r.address - 1);
  std::strncpy(r.displayText, name, sizeof r.displayText - 1);
  std::strncpy(r.user, "admin", sizeof r.user - 1);
  std::strncpy(r.password, "pw", sizeof r.password - 1);
  std::strncpy(r.serial, "00:11:22:33:44:55", sizeof r.serial - 1);
  r.port = port;
  r.deviceKind = 2;
  return r;
}

// The catalogue's device record, as far as the conversion touches it.
struct TestDevice {
  char DevName[64];
  char Adress[256];
  char UserName[64];
  char PassWord[64];
  char MAC[40];
  int Port;
  int DevType;
  int DevFac;
};

QStringList names(CSearchResultTable &table, int sdk) {
  QStringList out;
  SearchDeviceInfo r;
  for (int rc = table.firstSearchResult(&r, sdk); rc == 0; rc = table.nextSearchResult(&r, sdk))
    out << QString::fromLatin1(r.address) + "=" + QString::fromLatin1(r.displayText);
  return out;
}
}  // namespace

class TestSearchResults : public QObject {
  Q_OBJECT
 private slots:
  void deduplication_data() {
    QTest::addColumn<QList<int>>("sdks");  // SDK ids of results of one address, in arrival order
    QTest::addColumn<QStringList>("expected");  // "sdk:name" of what is listed, ascending id
    // The rows together give the rule. When the same id brings an address again, 3 and 5 take the
    // newer result while 0 and 1 keep the older. Across ids, a result of 1 or 3 is dropped if
    // another id already lists the address, as in 3 then 1 or 11 then 3, while 4 after 3 is filed
    // as well.
    QTest::newRow("id 1 after id 3 is dropped") << QList<int>{3, 1} << QStringList{"3:r0"};
    QTest::newRow("id 4 after id 3 is kept beside it")
        << QList<int>{3, 4} << QStringList{"3:r0", "4:r1"};
    QTest::newRow("id 1 first, then id 1 again") << QList<int>{1, 1} << QStringList{"1:r0"};
    QTest::newRow("id 5 twice keeps the second") << QList<int>{5, 5} << QStringList{"5:r1"};
    QTest::newRow("id 0 twice keeps the first") << QList<int>{0, 0} << QStringList{"0:r0"};
    QTest::newRow("id 3 dropped when id 11 lists it") << QList<int>{11, 3} << QStringList{"11:r0"};
    QTest::newRow("id 3 replaces its own") << QList<int>{3, 3} << QStringList{"3:r1"};
    // Just 11:r0 is expected: the id 1 result, arriving second, is dropped because id 11 already
    // lists the address.
    QTest::newRow("id 11 does not shadow id 1") << QList<int>{11, 1} << QStringList{"11:r0"};
  }
  void deduplication() {
    QFETCH(QList<int>, sdks);
    QFETCH(QStringList, expected);
    CSearchResultTable table;
    for (int i = 0; i < sdks.size(); ++i)
      table.addSearchResult(result(sdks[i], "10.0.0.5", QByteArray("r" + QByteArray::number(i))));
    QStringList listed;
    // Only these ids are walked, in this order. A new row that uses another id needs it added
    // here, or its results would not show up in listed.
    for (int sdk : {0, 1, 3, 4, 5, 11})
      for (const QString &n : names(table, sdk))
        listed << QString::number(sdk) + ":" + n.section('=', 1);
    QCOMPARE(listed, expected);
  }

  void walkOfOneId() {
    CSearchResultTable table;
    SearchDeviceInfo r;
    QCOMPARE(table.firstSearchResult(&r, 7), -1);
    QCOMPARE(table.nextSearchResult(&r, 7), -1);
    table.addSearchResult(result(7, "10.0.0.1", "a"));
    table.addSearchResult(result(7, "10.0.0.2", "b"));
    table.addSearchResult(result(2, "10.0.0.3", "c"));
    QCOMPARE(names(table, 7), QStringList({"10.0.0.1=a", "10.0.0.2=b"}));
    QCOMPARE(table.nextSearchResult(&r, 7), -1);  // stays at the end
    table.clearSearchResults();
    QCOMPARE(table.firstSearchResult(&r, 7), -1);
  }

  void addressLongerThanTheFieldIsCut() {
    CSearchResultTable table;
    SearchDeviceInfo a = result(5, "");
    // The stored address has to be cut and terminated, because names() reads it up to a zero byte.
    // The second add must still be recognised as the same address, or two entries would be listed.
    std::memset(a.address, 'x', sizeof a.address);  // no terminator inside the 32 bytes
    table.addSearchResult(a);
    table.addSearchResult(a);
    QCOMPARE(names(table, 5).size(), 1);
  }

  void toDeviceTakesTheLowerId() {
    CSearchResultTable table;
    table.addSearchResult(result(6, "10.0.0.9", "six", 6000));
    // Filed last but under the lower id, this result must fill the device: the lookup goes by id,
    // not by arrival.
    table.addSearchResult(result(2, "10.0.0.9", "two", 2000));
    TestDevice dev;
    std::memset(&dev, 0, sizeof dev);
    std::strcpy(dev.Adress, "10.0.0.9");
    QCOMPARE(table.searchResultToDevice(&dev), 0);
    QCOMPARE(QByteArray(dev.DevName), QByteArray("two"));
    QCOMPARE(dev.Port, 2000);
    QCOMPARE(dev.DevFac, 2);
    QCOMPARE(dev.DevType, 2);
    QCOMPARE(QByteArray(dev.UserName), QByteArray("admin"));
    QCOMPARE(QByteArray(dev.PassWord), QByteArray("pw"));
    QCOMPARE(QByteArray(dev.MAC), QByteArray("00:11:22:33:44:55"));

    TestDevice other;
    // The pattern makes a stray write visible. The text fields take 488 bytes, a multiple of four,
    // so the record has no padding and memcmp compares nothing but fields.
    std::memset(&other, 0x5a, sizeof other);
    std::strcpy(other.Adress, "10.0.0.8");
    const TestDevice before = other;
    QCOMPARE(table.searchResultToDevice(&other), -1);
    QCOMPARE(std::memcmp(&before, &other, sizeof other), 0);
  }

  void findByAddress() {
    CSearchResultTable table;
    table.addSearchResult(result(4, "10.0.0.7", "seven"));
    SearchDeviceInfo q = result(0, "10.0.0.7", "");
    QCOMPARE(table.findSearchResultByAddress(&q), 0);
    QCOMPARE(QByteArray(q.displayText), QByteArray("seven"));
    QCOMPARE(q.sdkId, 4);
    SearchDeviceInfo none = result(0, "10.0.0.70");
    QCOMPARE(table.findSearchResultByAddress(&none), -1);
  }

  void updateNetWritesAddressBytesAndPort() {
    CSearchResultTable table;
    table.addSearchResult(result(4, "10.0.0.7"));
    QD_NET_CONFIGURE net;
    std::memset(&net, 0, sizeof net);
    std::strcpy(net.address, "192.168.1.64");
    net.port = 37777;
    QCOMPARE(table.updateSearchResultNet("10.0.0.8", net), -1);
    QCOMPARE(table.updateSearchResultNet("10.0.0.7", net), 0);
    SearchDeviceInfo r;
    QCOMPARE(table.firstSearchResult(&r, 4), 0);
    QCOMPARE(QByteArray(r.address), QByteArray("192.168.1.64"));
    QCOMPARE(r.port, 37777);
    const uint8_t *ip = r.vendor + kSearchNetAddressOffset;
    QCOMPARE(QList<int>({ip[0], ip[1], ip[2], ip[3]}), QList<int>({192, 168, 1, 64}));
    int32_t port = 0;
    // The port sits there as four bytes in the machine's own order; memcpy reads them whatever the
    // alignment of the offset.
    std::memcpy(&port, r.vendor + kSearchNetPortOffset, sizeof port);
    QCOMPARE(port, 37777);
  }

  void updateAddressFromCommonRecord() {
    CSearchResultTable table;
    table.addSearchResult(result(1, "10.0.0.7"));
    QD_CONFIG_NET_COMMON common;
    std::memset(&common, 0, sizeof common);
    std::strcpy(common.head, "head");
    const uint8_t bytes[4] = {172, 16, 3, 200};  // network byte order: first octet first
    std::memcpy(&common.ip, bytes, 4);
    common.rest[75] = 0xee;
    QCOMPARE(table.updateSearchResultAddress("10.0.0.7", common), 0);
    SearchDeviceInfo r;
    QCOMPARE(table.firstSearchResult(&r, 1), 0);
    QCOMPARE(QByteArray(r.address), QByteArray("172.16.3.200"));
    QCOMPARE(std::memcmp(r.vendor, &common, sizeof common), 0);
    QCOMPARE(table.updateSearchResultAddress("10.0.0.7", common), -1);
  }

  void searchThreadsFileConcurrently() {
    CSearchResultTable table;
    auto search = [&table](int sdk) {
      // 300 rounds over i % 100 bring each of 100 addresses three times per id. Ids 4 and 5 end
      // with 100 entries whatever the timing, while the number under id 1 depends on which thread
      // files an address first.
      for (int i = 0; i < 300; ++i)
        table.addSearchResult(result(sdk, QByteArray("10.1.0." + QByteArray::number(i % 100))));
    };
    QList<QThread *> threads;
    for (int sdk : {1, 4, 5}) threads << QThread::create(search, sdk);
    for (QThread *t : threads) t->start();
    for (QThread *t : threads) {
      t->wait();
      delete t;
    }
    QCOMPARE(names(table, 4).size(), 100);
    QCOMPARE(names(table, 5).size(), 100);
    // Adapter 1 drops what any list already holds: together with whatever it
    // filed first, every address is listed under 1 at most once.
    QVERIFY(names(table, 1).size() <= 100);
    // removeDuplicates returns how many texts it took out, so 0 means that no address is listed
    // twice.
    QCOMPARE(names(table, 1).removeDuplicates(), 0);
  }
};

QTEST_GUILESS_MAIN(TestSearchResults)
#include "tst_csearchresults.moc"
