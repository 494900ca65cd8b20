// The records the configuration module builds from request bodies and the
// copy of LAN-search answers, checked without a device.
#include <QtTest>
#include <cstring>
#include <vector>

#include "decoderblocks.h"
#include "ptzrecords.h"
#include "searchcopy.h"

class TstConfigRecords : public QObject {
  Q_OBJECT
 private slots:
  void presetNameIsBoundedByTheRecord_data();
  void presetNameIsBoundedByTheRecord();
  void divisionChange_data();
  void divisionChange();
  void searchCopyStopsAtTheArray();
  void searchCopyTakesTheFirst32AddressBytes();
};

void TstConfigRecords::presetNameIsBoundedByTheRecord_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::addColumn<QByteArray>("stored");
  // The record's name field has 32 bytes, the last kept for the terminator: 31 bytes fit whole,
  // while 32 lose their last one.
  QTest::newRow("short") << QByteArray("gate") << QByteArray("gate");
  QTest::newRow("31 bytes") << QByteArray(31, 'a') << QByteArray(31, 'a');
  QTest::newRow("32 bytes") << QByteArray(32, 'b') << QByteArray(31, 'b');
  // A name that runs to the end of the body without a terminator.
  QTest::newRow("unterminated") << QByteArray(kModuleBodySize - kPresetNameOffset, 'c')
                                << QByteArray(31, 'c');
}

void TstConfigRecords::presetNameIsBoundedByTheRecord() {
  QFETCH(QByteArray, name);
  QFETCH(QByteArray, stored);
  ModuleMessage m;
  ClearModuleMessage(&m);
  // Body offsets read by PresetRecord: 16 is the channel, 20 and 24 the two parameters, 44 the
  // preset number. The values all differ, so a mixed-up offset shows.
  m.setIntAt(16, 2);
  m.setIntAt(20, 5);
  m.setIntAt(24, 6);
  m.setIntAt(44, 9);
  // No terminator is copied. The shorter names end at the zeros left by ClearModuleMessage; the
  // longest fills the body to its end.
  std::memcpy(reinterpret_cast<char *>(&m) + kPresetNameOffset, name.constData(),
              size_t(name.size()));
  const PTZ_POINT p = PresetRecord(m);
  QCOMPARE(int(p.byChannel), 2);
  QCOMPARE(int(p.byPresetNo), 9);
  QCOMPARE(int(p.byParam1), 5);
  QCOMPARE(int(p.byParam2), 6);
  // Checked first, because the next line reads the name up to a zero byte.
  QCOMPARE(p.szName[31], '\0');
  QCOMPARE(QByteArray(p.szName), stored);
}

void TstConfigRecords::divisionChange_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("channel");
  QTest::addColumn<int>("total");
  QTest::addColumn<bool>("applied");
  QTest::addColumn<int>("division");
  QTest::addColumn<uint>("mask");
  // Mode 1 selects one channel: division 0 and the mask 1 << 3 = 8.
  QTest::newRow("channel 3 alone") << 1 << 3 << 4 << true << 0 << 8u;
  // Mode 2 selects the first `total` channels: division 2 and, for 4, the mask 2^4 - 1 = 15.
  QTest::newRow("all of 4") << 2 << 0 << 4 << true << 2 << 15u;
  // The upper limit: every bit is set. Shifting a 32-bit 1 by 32 is undefined in C++, so this
  // count cannot go through the plain formula.
  QTest::newRow("all of 32") << 2 << 0 << 32 << true << 2 << 0xFFFFFFFFu;
  // The mask has bits 0 to 31, so channel 32 has none. Refused rows expect the 7 that was in both
  // fields before the call.
  QTest::newRow("channel 32 alone") << 1 << 32 << 64 << false << 7 << 7u;
  QTest::newRow("negative channel") << 1 << -1 << 4 << false << 7 << 7u;
  QTest::newRow("33 channels") << 2 << 0 << 33 << false << 7 << 7u;
}

void TstConfigRecords::divisionChange() {
  QFETCH(int, mode);
  QFETCH(int, channel);
  QFETCH(int, total);
  QFETCH(bool, applied);
  QFETCH(int, division);
  QFETCH(uint, mask);
  std::vector<uint8_t> block(kDivisionBlockBytes, 0);
  const int32_t before = 7;
  // The division is at byte 4 and the mask at byte 8; memcpy avoids alignment and aliasing trouble
  // in a byte buffer.
  std::memcpy(block.data() + 4, &before, 4);
  std::memcpy(block.data() + 8, &before, 4);
  block[100] = 0x5A;  // the rest stays as read
  QCOMPARE(ApplyDivision(block.data(), mode, channel, total), applied);
  int32_t gotDivision = 0;
  uint32_t gotMask = 0;
  std::memcpy(&gotDivision, block.data() + 4, 4);
  std::memcpy(&gotMask, block.data() + 8, 4);
  QCOMPARE(gotDivision, division);
  QCOMPARE(gotMask, mask);
  QCOMPARE(int(block[100]), 0x5A);
}

void TstConfigRecords::searchCopyStopsAtTheArray() {
  std::vector<SearchDeviceInfo> found(kMaxSearchDevices);
  std::memset(found.data(), 0, found.size() * sizeof(SearchDeviceInfo));
  // Each port holds its own index, so the last one seen shows that the copy ran in order up to the
  // array's end, although 150 results are claimed.
  for (int i = 0; i < kMaxSearchDevices; ++i) found[size_t(i)].port = i;
  std::vector<int> ports;
  CopySearchResults(found.data(), 150, [&](const SearchDeviceInfo &d) { ports.push_back(d.port); });
  QCOMPARE(int(ports.size()), kMaxSearchDevices);
  QCOMPARE(ports.back(), kMaxSearchDevices - 1);
}

void TstConfigRecords::searchCopyTakesTheFirst32AddressBytes() {
  SearchDeviceInfo in;
  std::memset(&in, 0x7F, sizeof in);  // bytes outside the fields must not come through
  std::memset(in.displayText, 0, sizeof in.displayText);
  // 40 characters go in and 32 may come out, followed by a terminator.
  std::memcpy(in.displayText, QByteArray(40, '1').constData(), 40);
  std::strcpy(in.user, "admin");
  std::strcpy(in.password, "");
  in.sdkId = 4;
  SearchDeviceInfo out;
  CopySearchResults(&in, 1, [&](const SearchDeviceInfo &d) { out = d; });
  QCOMPARE(QByteArray(out.displayText), QByteArray(32, '1'));
  QCOMPARE(QByteArray(out.user), QByteArray("admin"));
  // "admin" ends with its terminator at index 5; index 6 is still 0x7F in the input, so a zero
  // here shows that the copy stops at the end of the text. The password's index 1 works the same
  // way.
  QCOMPARE(out.user[6], '\0');
  QCOMPARE(out.password[1], '\0');
  QCOMPARE(out.sdkId, 4);
  // The vendor field is compared over its full size, as its 0x7F bytes contain no terminator.
  QCOMPARE(std::memcmp(out.vendor, in.vendor, sizeof out.vendor), 0);
}

QTEST_GUILESS_MAIN(TstConfigRecords)
#include "tst_configrecords.moc"
