/*
 * Checks how a vendor device description becomes the engine's login information. Each test builds
 * a description, converts it over a record already holding recognisable values and looks at what
 * was replaced and what was left. The counts follow rules of their own: 255 means unknown,
 * implausible numbers are not taken over, and the total is the sum of analog and IP channels. The
 * device kind comes from the type number, unless the model text contains "ZT". No library is
 * loaded and no device is needed.
 */
#include <QtTest>
#include <cstdio>
#include <cstring>

#include "logininfo.h"

using namespace netbridge;

namespace {

VendrilDeviceInfo device(int analog, int ip, int type, const char *model) {
  VendrilDeviceInfo d;
  // Clearing everything first leaves no stray bytes in the fields that are not set below.
  memset(&d, 0, sizeof d);
  d.analogChannels = analog;
  d.ipChannels = ip;
  d.alarmInputs = 4;
  d.alarmOutputs = 2;
  d.audioChannels = 1;
  d.deviceType = type;
  // The three values carry the numbers of their own fields, so two swapped fields would show in
  // fillsCountsAndValues.
  d.value304 = 304;
  d.value396 = 396;
  d.value400 = 400;
  snprintf(d.model, sizeof d.model, "%s", model);
  return d;
}

LoginDeviceInfo prefilled() {
  LoginDeviceInfo info;
  memset(&info, 0, sizeof info);
  // Four different values, none of them used as a count by the descriptions below, so a field left
  // alone can be told from one that was written.
  info.channelCount = 11;
  info.alarmInCount = 12;
  info.alarmOutCount = 13;
  info.ipChannelCount = 14;
  return info;
}

}  // namespace

class TstLoginInfo : public QObject {
  Q_OBJECT
 private slots:
  void deviceKind_data();
  void deviceKind();
  void fillsCountsAndValues();
  void unknownCountsLeavePrefilledValues();
  void unbelievableCountsLeavePrefilledValues();
  void recorderReportsIpChannelsAsAudio();
  void capabilityFlagFromVendorError();
  void noChannelsIsDetected();
  void unterminatedModelIsReadInsideField();
};

void TstLoginInfo::deviceKind_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QByteArray>("model");
  QTest::addColumn<int>("kind");
  QTest::newRow("dvr") << 0 << QByteArray("N4") << 1;
  QTest::newRow("zud") << 1 << QByteArray("N8") << 4;
  QTest::newRow("ipc") << 2 << QByteArray("C1") << 2;
  QTest::newRow("hvr") << 3 << QByteArray("H16") << 5;
  QTest::newRow("other type") << 4 << QByteArray("X") << 1;
  // The text is found in the middle of the model and wins over type 2, which alone would give kind
  // 2; the next row shows that its case matters.
  QTest::newRow("ZT whatever the type") << 2 << QByteArray("AZT-200") << 3;
  QTest::newRow("lower-case zt") << 2 << QByteArray("azt-200") << 2;
}

void TstLoginInfo::deviceKind() {
  QFETCH(int, type);
  QFETCH(QByteArray, model);
  QFETCH(int, kind);
  LoginDeviceInfo info = prefilled();
  FillLoginInfo(device(4, 0, type, model.constData()), 0, &info);
  QCOMPARE(info.deviceKind, kind);
}

void TstLoginInfo::fillsCountsAndValues() {
  LoginDeviceInfo info = prefilled();
  FillLoginInfo(device(4, 8, 0, "N"), 0, &info);
  // The total is 4 analog plus 8 IP channels.
  QCOMPARE(info.channelCount, 12);
  QCOMPARE(info.ipChannelCount, 8);
  QCOMPARE(info.alarmInCount, 4);
  QCOMPARE(info.alarmOutCount, 2);
  QCOMPARE(info.audioCount, 1);
  QCOMPARE(info.deviceValue20, 304);
  QCOMPARE(info.deviceValue36, 396);
  QCOMPARE(info.deviceValue40, 400);
  QCOMPARE(int(info.capabilityFlag), 0);
}

void TstLoginInfo::unknownCountsLeavePrefilledValues() {
  LoginDeviceInfo info = prefilled();
  // With the analog count unknown, the IP count of 8 is not passed on either, and 14 stays in
  // place.
  VendrilDeviceInfo d = device(255, 8, 0, "N");
  d.alarmInputs = 255;
  d.alarmOutputs = 255;
  FillLoginInfo(d, 0, &info);
  QCOMPARE(info.channelCount, 11);
  QCOMPARE(info.ipChannelCount, 14);
  QCOMPARE(info.alarmInCount, 12);
  QCOMPARE(info.alarmOutCount, 13);
}

void TstLoginInfo::unbelievableCountsLeavePrefilledValues() {
  LoginDeviceInfo info = prefilled();
  // A negative count and one of 1048576 are treated like unknown ones.
  VendrilDeviceInfo d = device(-3, 8, 0, "N");
  d.alarmInputs = 1 << 20;
  FillLoginInfo(d, 0, &info);
  QCOMPARE(info.channelCount, 11);
  QCOMPARE(info.alarmInCount, 12);
  info = prefilled();
  // An implausible IP count is taken as 0 instead of leaving 14: the analog count is good, so the
  // total becomes 4 + 0.
  FillLoginInfo(device(4, 100000, 0, "N"), 0, &info);
  QCOMPARE(info.channelCount, 4);
  QCOMPARE(info.ipChannelCount, 0);
}

void TstLoginInfo::recorderReportsIpChannelsAsAudio() {
  LoginDeviceInfo info = prefilled();
  // For type 1 the audio count is the 16 IP channels, not the 1 the description gives.
  FillLoginInfo(device(0, 16, 1, "N16"), 0, &info);
  QCOMPARE(info.deviceKind, 4);
  QCOMPARE(info.audioCount, 16);
  // The model test comes after and keeps the IP count in place.
  info = prefilled();
  FillLoginInfo(device(0, 16, 1, "ZT16"), 0, &info);
  QCOMPARE(info.deviceKind, 3);
  QCOMPARE(info.audioCount, 16);
}

void TstLoginInfo::capabilityFlagFromVendorError() {
  LoginDeviceInfo info = prefilled();
  FillLoginInfo(device(4, 0, 0, "N"), 1, &info);
  QCOMPARE(int(info.capabilityFlag), 1);
  info = prefilled();
  // Only vendor error 1 sets the flag; another error leaves it at 0.
  FillLoginInfo(device(4, 0, 0, "N"), 2, &info);
  QCOMPARE(int(info.capabilityFlag), 0);
}

void TstLoginInfo::noChannelsIsDetected() {
  QVERIFY(ReportsNoChannels(device(0, 0, 0, "N")));
  QVERIFY(!ReportsNoChannels(device(0, 1, 0, "N")));
  // 255 means that the count is unknown, which is not the same as having no channels.
  QVERIFY(!ReportsNoChannels(device(255, 0, 0, "N")));
}

void TstLoginInfo::unterminatedModelIsReadInsideField() {
  VendrilDeviceInfo d = device(4, 0, 2, "");
  // The whole field is filled, ending in 'Z' with no terminator. A search that ran on into the
  // next field would see "ZT" and answer kind 3 instead of 2.
  memset(d.model, 'A', sizeof d.model);
  d.model[sizeof d.model - 1] = 'Z';
  d.value396 = 0x0054;  // 'T' right after the field must not be read as part of it
  LoginDeviceInfo info = prefilled();
  FillLoginInfo(d, 0, &info);
  QCOMPARE(info.deviceKind, 2);
}

QTEST_APPLESS_MAIN(TstLoginInfo)
#include "tst_logininfo.moc"
