// Printing XML nodes into memory, bounded and growing, and unsigned values.
#include <QtTest>
#include <climits>
#include <cstring>
#include <vector>

#include "coretestsupport.h"
#include "xmlprint.h"

namespace {

// A document touching every node kind the printer knows.
void buildSample(TiXmlDocument &doc) {
  // LinkEndChild hands the new node to its parent, which deletes it, so nothing here is freed by
  // hand.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  doc.LinkEndChild(new TiXmlComment("catalogue"));
  TiXmlElement *root = new TiXmlElement("Root");
  root->SetAttribute("Name", "a & b");
  // This value does not fit the signed int of TinyXML's own SetAttribute member, hence the free
  // function with its uint32_t overload.
  SetAttribute(root, "Count", uint32_t(4294967295u));
  root->LinkEndChild(new TiXmlElement("Empty"));
  TiXmlElement *title = new TiXmlElement("Title");
  title->LinkEndChild(new TiXmlText("Lobby <east>"));
  root->LinkEndChild(title);
  TiXmlElement *group = new TiXmlElement("Group");
  SetAttribute(group, "ID", uint32_t(7));
  group->LinkEndChild(new TiXmlComment(""));
  TiXmlElement *leaf = new TiXmlElement("Leaf");
  leaf->SetAttribute("Quote", "say \"hi\"");
  group->LinkEndChild(leaf);
  TiXmlUnknown *unknown = new TiXmlUnknown;
  unknown->SetValue("!DOCTYPE x");
  group->LinkEndChild(unknown);
  root->LinkEndChild(group);
  doc.LinkEndChild(root);
}

// Both the expected text and the buffer sizes below come from this file, so a change to
// buildSample needs a matching change in it.
QByteArray golden() {
  return coretest::readAll(QStringLiteral(ZORV_FIXTURE_DIR "/core/print_golden.xml"));
}

}  // namespace

class XmlPrintTest : public QObject {
  Q_OBJECT

 private slots:
  void boundedPrintMatchesGoldenText() {
    TiXmlDocument doc;
    buildSample(doc);
    // The filler holds no zero byte, so the comparison below passes only if the printer ends the
    // text itself.
    std::vector<char> buffer(4096, 'x');
    int used = 0;
    QVERIFY(SaveToBuffer(doc, buffer.data(), int(buffer.size()), &used));
    QCOMPARE(QByteArray(buffer.data()), golden());
    // The count leaves out the terminating zero.
    QCOMPARE(used, golden().size());
  }

  void growingPrintQuotesLikeTheFilePrinter() {
    TiXmlDocument doc;
    buildSample(doc);
    std::string text;
    QVERIFY(SaveToBuffer(doc, &text));
    // Only the attribute holding a double quote differs: single quotes.
    QByteArray expected = golden();
    expected.replace("Quote=\"say &quot;hi&quot;\"", "Quote='say &quot;hi&quot;'");
    QCOMPARE(QByteArray::fromStdString(text), expected);
  }

  void tooSmallBufferIsReported_data() {
    QTest::addColumn<int>("shortBy");
    // Even with shortBy 0 the print must fail: the text fits but its terminating zero does not.
    QTest::newRow("exactly the text") << 0;
    QTest::newRow("one short") << 1;
    QTest::newRow("half") << golden().size() / 2;
  }

  void tooSmallBufferIsReported() {
    QFETCH(int, shortBy);
    TiXmlDocument doc;
    buildSample(doc);
    const int capacity = golden().size() - shortBy;
    // The 16 extra bytes lie beyond the capacity passed on, so an overrun changes a '#' without
    // leaving the vector.
    std::vector<char> buffer(size_t(capacity) + 16, '#');
    int used = 0;
    QVERIFY(!SaveToBuffer(doc, buffer.data(), capacity, &used));
    const size_t length = std::strlen(buffer.data());
    QVERIFY(int(length) < capacity);
    // After a failure the count exceeds the text actually kept, so it can't serve as the length of
    // the buffer's content.
    QVERIFY(used > int(length));
    QVERIFY(golden().startsWith(QByteArray(buffer.data())));
    QCOMPARE(buffer[size_t(capacity)], '#');  // nothing past the capacity
  }

  void oneByteMoreThanTheTextIsEnough() {
    TiXmlDocument doc;
    buildSample(doc);
    std::vector<char> buffer(size_t(golden().size()) + 1);
    int used = 0;
    QVERIFY(SaveToBuffer(doc, buffer.data(), int(buffer.size()), &used));
  }

  void appendsAfterTextAlreadyThere() {
    TiXmlElement element("Device");
    SetAttribute(&element, "ID", uint32_t(12));
    char buffer[64] = "head:";
    // The count is also the offset to write at: 5 skips "head:", then depth 1 adds four spaces and
    // the element 18 characters, making 27.
    int used = 5;
    QCOMPARE(PrintToBufferSafe(&element, buffer, sizeof buffer, 1, &used), 0);
    QCOMPARE(QByteArray(buffer), QByteArray("head:    <Device ID=\"12\" />"));
    QCOMPARE(used, int(std::strlen(buffer)));
  }

  void failingChildMakesParentReportMinus2() {
    TiXmlElement parent("P");
    parent.LinkEndChild(new TiXmlElement("ChildWithALongName"));
    // "<P>", the line break and the child's indent take 8 of the 12 bytes; "<ChildWithALongName"
    // needs 19 more. What was printed before the failure stays.
    char buffer[12] = {};
    int used = 0;
    QCOMPARE(PrintToBufferSafe(&parent, buffer, sizeof buffer, 0, &used), -2);
    QCOMPARE(QByteArray(buffer), QByteArray("<P>\n    "));
  }

  void declarationWithoutStandalone() {
    TiXmlDeclaration declaration("1.0", "UTF-8", "");
    std::string text;
    // Depth 3 must add no indent to a declaration, and the empty standalone value must leave its
    // attribute out.
    PrintToBuffer(&declaration, &text, 3);
    QCOMPARE(QByteArray::fromStdString(text),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"));
  }

  void unsignedAttributes_data() {
    QTest::addColumn<quint64>("value");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("32 max") << quint64(UINT32_MAX) << false << QByteArray("4294967295");
    QTest::newRow("32 zero") << quint64(0) << false << QByteArray("0");
    QTest::newRow("64 max") << quint64(UINT64_MAX) << true << QByteArray("18446744073709551615");
  }

  void unsignedAttributes() {
    QFETCH(quint64, value);
    QFETCH(bool, wide);
    QFETCH(QByteArray, text);
    TiXmlElement element("E");
    element.SetAttribute("V", "old");
    // A second attribute makes the order visible: removing "V" and adding it again would put "W"
    // first.
    element.SetAttribute("W", "kept");
    // The cast picks the overload under test; the rows that are not wide fit in 32 bits, so
    // narrowing loses nothing.
    if (wide)
      SetAttribute(&element, "V", uint64_t(value));
    else
      SetAttribute(&element, "V", uint32_t(value));
    QCOMPARE(QByteArray(element.Attribute("V")), text);
    // Replaced in place: still the first attribute.
    QCOMPARE(QByteArray(element.FirstAttribute()->Name()), QByteArray("V"));
  }
};

// No application object is created; these tests need only memory and file reads, not an event
// loop.
QTEST_APPLESS_MAIN(XmlPrintTest)
#include "tst_xmlprint.moc"
