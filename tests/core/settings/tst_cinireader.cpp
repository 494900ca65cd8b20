/*
 * Checks CIniReader lookups against small INI texts. Each row of lookups_data holds the raw bytes
 * of a file, a key written as section/name and the expected text; lookups stores the bytes in a
 * temporary file, opens a reader on it and compares. An empty expected text covers both an absent
 * key and an empty value, so those rows can't tell the two apart.
 */
#include "cinireader.h"

#include <QTemporaryDir>
#include <QtTest>

class TstCIniReader : public QObject {
  Q_OBJECT
 private slots:
  void lookups_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QByteArray basic = "[Basic]\nTitle=Client\nLanguage=English\n";
    QTest::newRow("section key") << basic << "Basic/Title"
                                 << "Client";
    QTest::newRow("second key") << basic << "Basic/Language"
                                << "English";
    QTest::newRow("absent key") << basic << "Basic/Other" << "";
    QTest::newRow("last duplicate wins")
        << QByteArray("[String]\nTip.Success!=Done\nTip.Success!=Finished\n") << "String/Tip.Success!"
        << "Finished";
    QTest::newRow("value stops at second equals") << QByteArray("[S]\nA=B=C\n") << "S/A"
                                                  << "B";
    QTest::newRow("empty value") << QByteArray("[S]\nK=\n") << "S/K" << "";
    QTest::newRow("blanks inside brackets kept") << QByteArray("[ S ]\nk=v\n") << "S/k" << "";
    QTest::newRow("blank-named section found") << QByteArray("[ S ]\nk=v\n") << " S /k"
                                               << "v";
    // Lines ahead of the first header belong to a section with an empty name, so the key begins
    // with the slash.
    QTest::newRow("key before any section") << QByteArray("x=1\n[S]\n") << "/x"
                                            << "1";
    QTest::newRow("CRLF line ends") << QByteArray("[Basic]\r\nTitle=Client\r\n") << "Basic/Title"
                                    << "Client";
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[Basic]\nTitle=Client\n") << "Basic/Title"
                               << "Client";
    QTest::newRow("UTF-8 text without BOM")
        << QByteArray("[String]\nTip.X=Caf\xC3\xA9\n") << "String/Tip.X" << QString::fromUtf8("Caf\xC3\xA9");
    QTest::newRow("UTF-16 with BOM")
        << QByteArray("\xFF\xFE[\0B\0]\0\n\0k\0=\0v\0\n\0", 20) << "B/k"
        << "v";
    // Nothing is trimmed: "Title = Main" splits into "Title " and " Main", so the lookup needs the
    // trailing blank.
    QTest::newRow("blanks belong to key and value") << QByteArray("[Basic]\nTitle = Main\n")
                                                    << "Basic/Title " << " Main";
    QTest::newRow("no comment syntax") << QByteArray("[S]\n;a=b\n") << "S/;a"
                                       << "b";
    // The line without its brackets names the section, so a=[b] becomes a=b.
    QTest::newRow("brackets anywhere make a section") << QByteArray("a=[b]\nk=v\n") << "a=b/k"
                                                      << "v";
    QTest::newRow("line without equals skipped") << QByteArray("[S]\njunk\nk=v\n") << "S/junk" << "";
  }
  void lookups() {
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.ini");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // Closing flushes the buffered bytes; the reader might otherwise find an empty file.
    f.close();
    CIniReader reader(path);
    QCOMPARE(reader.value(key), expected);
  }

  void missingOrUnnamedFileReadsEmpty() {
    CIniReader missing(QStringLiteral("/nonexistent/zorv3/none.ini"));
    QCOMPARE(missing.value("Basic/Title"), QString());
    // The braces matter: with parentheses this line would declare a function instead of an object.
    CIniReader unnamed{QString()};
    QCOMPARE(unnamed.value("Basic/Title"), QString());
  }
};

QTEST_APPLESS_MAIN(TstCIniReader)
#include "tst_cinireader.moc"
