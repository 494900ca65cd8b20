// Result-code texts of module messages and the error-code mappings.
#include <QtTest>

#include "cinitlanguage.h"
#include "coretestsupport.h"
#include "errortexts.h"
#include "modulemessage.h"

class ErrorTextsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests and, if it fails, none of them is run. The English texts then stay
  // loaded in the singleton for the whole class, as no cleanup releases it.
  void initTestCase() { QVERIFY(coretest::loadEnglish(m_tree)); }

  // The code picks the table, and the table decides whether the result or the integer at byte 20
  // is looked up. Codes 3 and 6 use byte 20, 14 and 403 use the result, and 7 has one text for
  // whatever they hold.
  void eventTextChoosesTableByCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("valueAt20");
    QTest::addColumn<QString>("key");
    QTest::newRow("open ok") << 3 << 0 << 0 << "Tip.Success!";
    QTest::newRow("open twice") << 3 << 0 << -14 << "Tip.Camera Is Opened";
    QTest::newRow("open digi") << 3 << 0 << -13 << "Tip.The digi channel has not connected!";
    QTest::newRow("open connect") << 3 << 0 << -12 << "Tip.Connect Camera Failed!";
    QTest::newRow("open channel") << 3 << 0 << -11 << "Tip.Error Happens When Open Channel";
    QTest::newRow("open no dev") << 3 << 0 << -7 << "Tip.Can't find the device!";
    QTest::newRow("open timeout") << 3 << 0 << -5 << "Tip.Network time out";
    QTest::newRow("open offline") << 3 << 0 << -3 << "Tip.The device is not online!";
    // The result of -14 is a decoy: read from there, the text would be "Camera Is Opened". Byte 20
    // holds -4, which has no text of its own.
    QTest::newRow("open -4") << 3 << -14 << -4 << "Tip.Unknown error!";
    QTest::newRow("stream -1") << 6 << 0 << -1 << "Tip.Rtsp error!";
    QTest::newRow("stream -2") << 6 << -1 << -2 << "Tip.Unknown error!";
    QTest::newRow("playback any") << 7 << -9 << 5 << "Tip.Playback or download error!";
    QTest::newRow("capture -8") << 14 << -8 << 0 << "Tip.Capture error:No power!";
    QTest::newRow("capture -7") << 14 << -7 << 0 << "Tip.Capture error:The device is removed!";
    QTest::newRow("capture -6") << 14 << -6 << 0 << "Tip.Capture error:Login device failed!";
    // Byte 20 holds -8 as a decoy, which would give "No power!" if this table read the wrong
    // field.
    QTest::newRow("capture -2") << 14 << -2 << -8 << "Tip.Capture error:Disk full!";
    // Zero is no success for a capture: it gets the unknown error, while code 3 with zero gives
    // the success text.
    QTest::newRow("capture 0") << 14 << 0 << 0 << "Tip.Capture error:Unknown error!";
    QTest::newRow("start -10") << 403 << -10 << 0 << "Tip.The channel is opened!";
    QTest::newRow("start -9") << 403 << -9 << 0 << "Tip.Open file failed!";
    QTest::newRow("start -8") << 403 << -8 << 0 << "Tip.No power!";
    QTest::newRow("start -7") << 403 << -7 << 0 << "Tip.The device is removed!";
    QTest::newRow("start 0") << 403 << 0 << -10 << "Tip.Unknown error!";
  }

  void eventTextChoosesTableByCode() {
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(int, valueAt20);
    QFETCH(QString, key);
    ModuleMessage message = {};
    message.code = code;
    message.result = result;
    message.setIntAt(20, valueAt20);
    const QString expected = CInitLanguage::GetInstance()->GetString(key);
    // GetString() returns the key itself when there is no translation. Without this check a
    // missing text on both sides would compare equal and the row would pass.
    QVERIFY2(expected != key, "the key must have a translation");
    QCOMPARE(EventErrorText(message), expected);
  }

  // The value -14 has a text under code 3, so an empty answer shows that code 8 has no table at
  // all.
  void otherCodesHaveNoText() {
    ModuleMessage message = {};
    message.code = 8;
    message.setIntAt(20, -14);
    QVERIFY(EventErrorText(message).isEmpty());
  }

  void replyTextReadsByte20() {
    ModuleMessage message = {};
    // Another decoy: read from the result, the reply would say that the camera is opened.
    message.result = -14;
    message.setIntAt(20, -12);
    QCOMPARE(ReplyErrorText(message),
             CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Connect Camera Failed!")));
  }

  // The mapped values are ones that the code 3 table above looks up, so -11204 becomes -13 and
  // then the digi channel text. Errors not in the list, positive ones included, become -1.
  void openVideoErrorMapping_data() {
    QTest::addColumn<int>("adapterError");
    QTest::addColumn<int>("mapped");
    QTest::newRow("ok") << 0 << 0;
    QTest::newRow("-11204") << -11204 << -13;
    QTest::newRow("-11202") << -11202 << -12;
    QTest::newRow("-11200") << -11200 << -11;
    QTest::newRow("-10005") << -10005 << -5;
    QTest::newRow("-11201") << -11201 << -1;
    QTest::newRow("positive") << 7 << -1;
  }

  void openVideoErrorMapping() {
    QFETCH(int, adapterError);
    QFETCH(int, mapped);
    // No row expects 99, so an output that was never written fails the comparison.
    int out = 99;
    MapOpenVideoError(adapterError, &out);
    QCOMPARE(out, mapped);
  }

  // Only events 1 to 6 give -1. The values just outside, 0 and 7, are there to hold both ends of
  // the range.
  void recordErrorMapping_data() {
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("mapped");
    for (int e : {0, 7, 8, -1}) QTest::addRow("event %d", e) << e << -2;
    for (int e = 1; e <= 6; ++e) QTest::addRow("event %d", e) << e << -1;
  }

  void recordErrorMapping() {
    QFETCH(int, event);
    QFETCH(int, mapped);
    int out = 99;
    MapRecordError(event, &out);
    QCOMPARE(out, mapped);
  }

  void fileTypeCodes_data() {
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("code");  // 99: unchanged
    QTest::newRow("pic input") << 0 << true << 11;
    QTest::newRow("pic motion") << 1 << true << 12;
    QTest::newRow("pic masking") << 2 << true << 16;
    QTest::newRow("pic loss") << 3 << true << 15;
    QTest::newRow("pic disk") << 4 << true << 99;
    QTest::newRow("rec input") << 0 << false << 1;
    QTest::newRow("rec motion") << 1 << false << 2;
    QTest::newRow("rec masking") << 2 << false << 99;
  }

  void fileTypeCodes() {
    QFETCH(int, alarmType);
    QFETCH(bool, picture);
    QFETCH(int, code);
    int out = 99;
    MakeFileTypeCode(alarmType, &out, picture);
    QCOMPARE(out, code);
    // Types without a code leave the output alone, so there is nothing to turn back.
    if (code == 99) return;
    int back = 99;
    // The way back needs no picture flag, because the two sets of codes do not overlap: motion
    // gives 12 for a picture and 2 for a recording, and both return to 1.
    FileTypeIndex(out, &back);
    QCOMPARE(back, alarmType);
  }

  void unknownFileTypeCodeLeavesTypeAlone() {
    int type = 42;
    // 13 lies between the picture codes 12 and 15 but is produced by none of the rows above.
    FileTypeIndex(13, &type);
    QCOMPARE(type, 42);
  }

 private:
  QTemporaryDir m_tree;
};

QTEST_APPLESS_MAIN(ErrorTextsTest)
#include "tst_errortexts.moc"
