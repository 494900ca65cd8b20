// The per-user autostart entry: written with a quoted command, removed.
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "zautostart.h"

class TestAutostart : public QObject {
  Q_OBJECT
 private slots:
  void quoting_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/z/Zorv3"
                           << "\"/opt/z/Zorv3\"";
    QTest::newRow("space") << "/opt/my dir/Zorv3"
                           << "\"/opt/my dir/Zorv3\"";
    // Two layers of escaping meet here: the quoted argument puts one backslash before the quote or
    // the dollar, and the string value of a desktop file doubles that backslash. So each of the
    // two characters ends up behind two backslashes.
    QTest::newRow("quote and dollar") << "/a\"b$c"
                                      << "\"/a\\\\\"b\\\\$c\"";
    // The same two layers turn one backslash into two, then into four.
    QTest::newRow("backslash") << "/a\\b"
                               << "\"/a\\\\\\\\b\"";
    // "%" opens a field code ("%f", "%u"): a literal one is written twice.
    QTest::newRow("percent") << "/opt/100%/Zorv3"
                             << "\"/opt/100%%/Zorv3\"";
    // Each percent sign is doubled on its own, so a pair that looks escaped already becomes four.
    QTest::newRow("percent like a field code") << "/a%f/%%u"
                                               << "\"/a%%f/%%%%u\"";
  }
  void quoting() {
    QFETCH(QString, program);
    QTEST(zplatform::autostartExec(program), "exec");
  }

  void entryIsWrittenAndRemoved() {
    QTemporaryDir dir;
    // Points the configuration home at the temporary folder, so the entry is written there and not
    // among the user's own autostart entries.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QCOMPARE(zplatform::autostartDir(), dir.path() + "/autostart");
    QVERIFY(!zplatform::hasAutostart("ZorvClient"));
    QVERIFY(zplatform::setAutostart("ZorvClient", "/opt/my dir/Zorv3"));
    QVERIFY(zplatform::hasAutostart("ZorvClient"));
    QFile entry(dir.path() + "/autostart/ZorvClient.desktop");
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    // The newlines on both sides pin the whole line: nothing may stand before the key or after the
    // closing quote.
    QVERIFY(text.contains("\nExec=\"/opt/my dir/Zorv3\"\n"));
    entry.close();
    QVERIFY(zplatform::removeAutostart("ZorvClient"));
    QVERIFY(!entry.exists());
    QVERIFY(!zplatform::hasAutostart("ZorvClient"));
    QVERIFY(zplatform::removeAutostart("ZorvClient"));  // nothing left to remove
    qputenv("XDG_CONFIG_HOME", "relative/path");        // ignored: not absolute
    QVERIFY(zplatform::autostartDir().endsWith("/.config/autostart"));
  }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
