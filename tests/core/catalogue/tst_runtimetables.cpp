// Run-time device tables: login states, channel states, talk formats,
// channel names, recording flags, device types, screen divisions.
#include <QtTest>
#include <cstring>

#include "cdatamanager.h"
#include "cinitlanguage.h"
#include "coretestsupport.h"
#include "textconvert.h"

namespace {
// Fills the six slots with consecutive numbers, so one slot tells which record was stored:
// values(100) holds 100 to 105, and its Values[5] is 105.
ChannelStateValues values(int first) {
  ChannelStateValues v;
  for (int i = 0; i < 6; ++i) v.Values[i] = first + i;
  return v;
}
}  // namespace

// init takes a new manager before each test and cleanup destroys it, so the tables start empty and
// m is valid only between the two. No device list is loaded; the tests use bare device numbers.
// The language text is loaded once, before the first test.
class RuntimeTablesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(coretest::loadEnglish(m_language)); }
  void init() { m = CDataManager::instance(); }
  void cleanup() { CDataManager::destroyInstance(); }

  void loginStates() {
    // A device without an entry reads as state 0, the same answer as after removeLoginState.
    QCOMPARE(m->getLoginState(3), 0);
    m->setLoginState(3, 2);
    QCOMPARE(m->getLoginState(3), 2);
    m->setLoginState(3, 3);
    QCOMPARE(m->getLoginState(3), 3);
    m->removeLoginState(3);
    QCOMPARE(m->getLoginState(3), 0);
  }

  void removingADeviceLeavesOthersAlone() {
    // The three ids share their first digit on purpose. Keys are text such as "10:1", so a removal
    // that matched "1" without its colon would take the entries of 10 and 12 as well.
    for (int device : {1, 10, 12}) {
      m->setChannelState(CDataManager::channelKey(device, 0), values(device));
      m->setChannelState(CDataManager::channelKey(device, 1), values(device));
      m->setLoginState(device, 2);
    }
    m->removeDeviceEntries(1);
    ChannelStateValues out;
    QVERIFY(!m->getChannelState(QStringLiteral("1:0"), out));
    QVERIFY(!m->getChannelState(QStringLiteral("1:1"), out));
    QVERIFY(m->getChannelState(QStringLiteral("10:1"), out));
    QCOMPARE(out.Values[0], 10);
    QVERIFY(m->getChannelState(QStringLiteral("12:0"), out));
    QCOMPARE(m->getLoginState(1), 0);
    QCOMPARE(m->getLoginState(12), 2);
  }

  void deviceChannelStatesReplaceOnlyPresentKeys() {
    m->setChannelState(QStringLiteral("1:0"), values(0));
    m->setChannelState(QStringLiteral("12:0"), values(0));
    // Overwrites entries device 1 already has and creates none: "1:0" goes from 0..5 to 100..105,
    // "1:1" stays absent, and "12:0" keeps its 5 in the last slot.
    m->setDeviceChannelStates(1, values(100));
    ChannelStateValues out;
    QVERIFY(m->getChannelState(QStringLiteral("1:0"), out));
    QCOMPARE(out.Values[5], 105);
    QVERIFY(m->getChannelState(QStringLiteral("12:0"), out));
    QCOMPARE(out.Values[5], 5);
    QVERIFY(!m->getChannelState(QStringLiteral("1:1"), out));
  }

  void talkFormatLookUp_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("code");
    QTest::newRow("offered") << 3 << 22 << 0 << 22;
    // Count 3 offers 20, 21 and 22. The look-up of 99 still succeeds, with the first format, 20.
    QTest::newRow("not offered: first") << 3 << 99 << 0 << 20;
    QTest::newRow("empty block") << 0 << 20 << -1 << -1;
    QTest::newRow("negative count") << -5 << 20 << -1 << -1;
    // The count is limited to the array: code 87 sits at index 67, the last of the 68 entries, and
    // is still found.
    QTest::newRow("count beyond 68") << 5000 << 87 << 0 << 87;
    // Code 88 would need index 68, so the look-up must stop before it and fall back to 20.
    QTest::newRow("code past the 68th") << 5000 << 88 << 0 << 20;
  }

  void talkFormatLookUp() {
    QFETCH(int, count);
    QFETCH(int, asked);
    QFETCH(int, result);
    QFETCH(int, code);
    TALK_FORMAT_BLOCK block;
    std::memset(&block, 0, sizeof block);
    block.Count = count;
    for (int i = 0; i < kMaxTalkFormats; ++i) block.Formats[i].format = 20 + i;  // 20 .. 87
    QCOMPARE(m->setDeviceChannelBlock(4, block), 0);
    TalkAudioFormat out;
    // Preset so that the rows expecting code -1 show that no format was handed out.
    out.format = -1;
    QCOMPARE(m->findChannelEntry(4, asked, out), result);
    QCOMPARE(out.format, code);
    QCOMPARE(m->findChannelEntry(5, asked, out), -1);
    TALK_FORMAT_BLOCK back;
    QCOMPARE(m->getDeviceChannelBlock(4, back), 0);
    // The block comes back with its count as given, even -5 or 5000, so users of Count have to
    // bound it themselves.
    QCOMPARE(back.Count, count);
  }

  void channelNames_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("name");  // empty: the fallback text
    QTest::newRow("named") << 0 << "Door";
    QTest::newRow("unnamed entry") << 1 << "";
    QTest::newRow("entry 31") << 31 << "Last";
    QTest::newRow("beyond the block") << 32 << "";
    QTest::newRow("negative") << -1 << "";
  }

  void channelNames() {
    QFETCH(int, channel);
    QFETCH(QString, name);
    QD_CHANNELNAME_CFG names;
    // Zeroing leaves entry 1 with an empty name, which is what the "unnamed entry" row relies on.
    std::memset(&names, 0, sizeof names);
    CopyText(names.entries[0].name, sizeof names.entries[0].name, "Door");
    CopyText(names.entries[31].name, sizeof names.entries[31].name, "Last");
    QCOMPARE(m->setChannelNames(7, names), 0);
    // The fallback number is one-based and is not bounded: channel 32 gives 33, and channel -1
    // gives 0.
    const QString fallback =
        CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel")) +
        QString::number(channel + 1);
    QCOMPARE(m->channelName(7, channel), name.isEmpty() ? fallback : name);
    QD_CHANNELNAME_CFG back;
    QCOMPARE(m->getChannelNames(7, back), 0);
    QCOMPARE(m->getChannelNames(8, back), -1);
  }

  void channelNameWithoutBlockIsTranslated() {
    const QString translated =
        CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel"));
    // Without this check an untranslated key on both sides would still compare equal below.
    QVERIFY(translated != QStringLiteral("Playback.Channel"));
    QCOMPARE(m->channelName(99, 5), translated + QStringLiteral("6"));
  }

  void recordingFlagsInKeyOrder() {
    uint8_t flag = 0;
    QString key;
    QCOMPARE(m->firstRecordingFlag(flag, key), -1);
    // Stored in the opposite order to the walk, so the walk has to follow the keys and not the
    // order of insertion.
    m->setRecordingFlag(QStringLiteral("5:1"), 1);
    m->setRecordingFlag(QStringLiteral("3:0"), 0);
    QCOMPARE(m->getRecordingFlag(QStringLiteral("5:1")), uint8_t(1));
    // An absent key reads as 0, just like the stored 0 of "3:0"; only the walk tells the two
    // apart.
    QCOMPARE(m->getRecordingFlag(QStringLiteral("9:9")), uint8_t(0));
    QCOMPARE(m->firstRecordingFlag(flag, key), 0);
    QCOMPARE(key, QStringLiteral("3:0"));
    QCOMPARE(m->nextRecordingFlag(flag, key), 0);
    QCOMPARE(key, QStringLiteral("5:1"));
    QCOMPARE(int(flag), 1);
    QCOMPARE(m->nextRecordingFlag(flag, key), -1);
    // Asking again after the end keeps returning -1; the walk does not start over.
    QCOMPARE(m->nextRecordingFlag(flag, key), -1);
  }

  void channelRecordsAreEmptyUntilSet() {
    CHANNEL_RECORD record;
    QCOMPARE(m->getChannelRecord(1, 0, record), -1);
    record.Words[68] = 7;
    // A word far from the start is set, so a copy of just the leading words would fail.
    m->setChannelRecord(1, 0, record);
    CHANNEL_RECORD back;
    QCOMPARE(m->getChannelRecord(1, 0, back), 0);
    QCOMPARE(back.Words[68], 7);
  }

  void deviceTypesInCodeOrder() {
    DEVICE_TYPE_INFO out;
    QCOMPARE(m->firstDeviceType(out), -1);
    // Inserted as 7, then 2, and expected back as 2, then 7.
    for (int fac : {7, 2}) {
      DEVICE_TYPE_INFO t;
      std::memset(&t, 0, sizeof t);
      t.Valid = 1;
      t.DevFac = fac;
      CopyText(t.Text, sizeof t.Text, QStringLiteral("Dev.Type%1").arg(fac));
      m->setDeviceType(fac, t);
    }
    QCOMPARE(m->firstDeviceType(out), 0);
    QCOMPARE(out.DevFac, 2);
    QCOMPARE(m->nextDeviceType(out), 0);
    QCOMPARE(out.DevFac, 7);
    QCOMPARE(m->nextDeviceType(out), -1);
    QCOMPARE(m->getDeviceType(7, out), 0);
    QCOMPARE(QByteArray(out.Text), QByteArray("Dev.Type7"));
    QCOMPARE(m->getDeviceType(3, out), -1);
  }

  void onlineDecoderReportsItsDivision() {
    m->setScreenDivision(30, 4);
    // The division is stored all along but is reported only in login state 2; without a state, or
    // in state 3, the value is 0.
    QCOMPARE(m->getOnlineDeviceValue(30), 0);
    m->setLoginState(30, 2);
    QCOMPARE(m->getOnlineDeviceValue(30), 4);
    m->setLoginState(30, 3);
    QCOMPARE(m->getOnlineDeviceValue(30), 0);
  }

  void channelTitleOfAnUnknownDeviceIsEmpty() {
    // Unlike channelName, which falls back to a numbered text, the title of an unknown device is
    // empty.
    QVERIFY(m->channelTitle(1, 0).isEmpty());
    QVERIFY(!m->checkChannelCount(1, 0));
  }

 private:
  QTemporaryDir m_language;
  CDataManager *m = nullptr;
};

QTEST_GUILESS_MAIN(RuntimeTablesTest)
#include "tst_runtimetables.moc"
