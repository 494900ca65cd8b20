// A catalogue nested far deeper than any SDKInfo.xml needs is refused
// before the XML library's recursive parser could run off the stack; one
// nested as deep as an honest file might be is still read.
#include <QTemporaryDir>
#include <QtTest>

#include "csdkinforeader.h"

namespace {

// One adapter and one player entry (their libraries absent, so both stay
// but would fail to load), the adapter carrying `depth` nested elements.
QByteArray Catalogue(int depth) {
  QByteArray nested;
  nested.reserve(depth * 7);
  for (int i = 0; i < depth; ++i) nested += "<x>";
  for (int i = 0; i < depth; ++i) nested += "</x>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<NetSDK><Total Number=\"1\">"
         "<NetSDKName path=\"Netbridge/libNetbridge.so\" fac=\"0\" Dirpath=\"Netbridge\""
         " Info=\"Dev.Netbridge\" decode=\"-1\">" +
         nested +
         "</NetSDKName></Total></NetSDK>\n"
         "<PlaySDK><Total Number=\"1\">"
         "<PlaySDKName path=\"Player/libPlayer.so\" fac=\"0\" Dirpath=\"Player\"/>"
         "</Total></PlaySDK>\n";
}

}  // namespace

class TstSdkInfoReaderDepth : public QObject {
  Q_OBJECT
 private slots:
  void deepCatalogueIsRefused_data() {
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("read");
    QTest::newRow("200 levels are read") << 200 << true;
    QTest::newRow("50,000 levels are refused") << 50000 << false;
  }
  void deepCatalogueIsRefused() {
    QFETCH(int, depth);
    QFETCH(bool, read);
    QTemporaryDir sdk;
    QVERIFY(sdk.isValid());
    const QString path = sdk.filePath(QStringLiteral("SDKInfo.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(Catalogue(depth)) > 0);
    file.close();

    CSdkInfoReader reader;
    reader.Load(path);
    QCOMPARE(reader.NetRecords().count(0), size_t(read ? 1 : 0));
    QCOMPARE(reader.PlayRecords().count(0), size_t(read ? 1 : 0));
    QCOMPARE(reader.CatalogPath(), path);
  }
};

QTEST_GUILESS_MAIN(TstSdkInfoReaderDepth)
#include "tst_sdkinforeaderdepth.moc"
