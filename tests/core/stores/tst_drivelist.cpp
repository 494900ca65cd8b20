// The drive-list store: no repeats, cursor, load results, atomic save.
#include <QtTest>

#include "coretestsupport.h"
#include "cxmldrivelist.h"

// Drives CXmlDriveList through its public calls: entries go in with Add, pass through Save and
// Load on a real file, and come back out through the First/Next cursor. Each test builds its own
// lists, and init() gives it a new temporary folder, so neither files nor entries carry over.
// Results are compared as exact codes: 0 is success, and the negative values tell the failures
// apart. The helpers at the end build the paths and collect the entries in cursor order.
class DriveListTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before every test and every data row; the reset deletes the previous folder
  // with its files.
  void init() { m_dir.reset(new QTemporaryDir); }

  void roundTripKeepsOrder() {
    CXmlDriveList list;
    QVERIFY(list.Add(QStringLiteral("/mnt/rec")));
    QVERIFY(list.Add(QStringLiteral("/media/Überspielung")));
    QVERIFY(list.Add(QStringLiteral("/a&b")));
    // The repeat is refused, and the first entry keeps its place in the order compared below.
    QVERIFY(!list.Add(QStringLiteral("/mnt/rec")));
    const QByteArray path = file("drives.xml");
    QCOMPARE(list.Save(path.constData()), 0);
    CXmlDriveList loaded;
    QCOMPARE(loaded.Load(path.constData()), 0);
    QCOMPARE(entries(loaded),
             (QStringList{QStringLiteral("/mnt/rec"), QStringLiteral("/media/Überspielung"),
                          QStringLiteral("/a&b")}));
  }

  void emptyListSavesSelfClosedRoot() {
    CXmlDriveList list;
    const QByteArray path = file("empty.xml");
    QCOMPARE(list.Save(path.constData()), 0);
    QCOMPARE(coretest::readAll(QString::fromUtf8(path)),
             QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<DrivesInfo />\n"));
  }

  void loadResults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("after");
    const QStringList before{QStringLiteral("/old")};
    QTest::newRow("repeats")
        << QByteArray("<DrivesInfo><Drive FilePath=\"/x\"/><Drive FilePath=\"/x\"/></DrivesInfo>")
        << 0 << QStringList{QStringLiteral("/x")};
    // Well-formed XML with the wrong root empties the list, unlike text that does not parse, which
    // leaves "/old" in place.
    QTest::newRow("no root") << QByteArray("<Other/>") << -201 << QStringList();
    // Loading stops at the first Drive without FilePath: "/y" was already added and stays, "/z" is
    // not reached.
    QTest::newRow("no FilePath")
        << QByteArray(
               "<DrivesInfo><Drive FilePath=\"/y\"/><Drive/><Drive FilePath=\"/z\"/></DrivesInfo>")
        << -202 << QStringList{QStringLiteral("/y")};
    QTest::newRow("broken") << QByteArray("<DrivesInfo><Drive") << -102 << before;
  }

  void loadResults() {
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QStringList, after);
    const QByteArray path = file("in.xml");
    QVERIFY(coretest::writeAll(QString::fromUtf8(path), content));
    CXmlDriveList list;
    // This entry shows whether Load replaced, emptied or left the list.
    list.Add(QStringLiteral("/old"));
    QCOMPARE(list.Load(path.constData()), result);
    QCOMPARE(entries(list), after);
  }

  void missingFileKeepsEntries() {
    CXmlDriveList list;
    list.Add(QStringLiteral("/old"));
    QCOMPARE(list.Load(file("missing.xml").constData()), -102);
    QCOMPARE(list.Load(nullptr), -101);
    QCOMPARE(list.Save(nullptr), -101);
    QVERIFY(list.Contains(QStringLiteral("/old")));
  }

  void unwritablePathFails() {
    CXmlDriveList list;
    QCOMPARE(list.Save(file("no/such/folder/d.xml").constData()), -102);
  }

  void cursorStopsAtEndUntilFirst() {
    CXmlDriveList list;
    QString out;
    QCOMPARE(list.First(out), -1);
    list.Add(QStringLiteral("/a"));
    list.Add(QStringLiteral("/b"));
    QCOMPARE(list.First(out), 0);
    QCOMPARE(out, QStringLiteral("/a"));
    QCOMPARE(list.Next(out), 0);
    QCOMPARE(out, QStringLiteral("/b"));
    QCOMPARE(list.Next(out), -1);
    QCOMPARE(list.Next(out), -1);
    list.Add(QStringLiteral("/c"));
    // An entry added after the end was reached does not revive the cursor; First has to restart
    // it.
    QCOMPARE(list.Next(out), -1);
    QCOMPARE(list.First(out), 0);
    QCOMPARE(out, QStringLiteral("/a"));
  }

  void removeAndClear() {
    CXmlDriveList list;
    list.Add(QStringLiteral("/a"));
    list.Add(QStringLiteral("/b"));
    list.Remove(QStringLiteral("/a"));
    QVERIFY(!list.Contains(QStringLiteral("/a")));
    QVERIFY(list.Contains(QStringLiteral("/b")));
    list.Clear();
    QString out;
    QCOMPARE(list.First(out), -1);
  }

 private:
  QByteArray file(const char *name) const {
    return (m_dir->path() + QLatin1Char('/') + QLatin1String(name)).toUtf8();
  }
  // Takes a non-const list because walking it moves the list's own cursor, which is left at the
  // end.
  static QStringList entries(CXmlDriveList &list) {
    QStringList all;
    QString entry;
    for (int r = list.First(entry); r == 0; r = list.Next(entry)) all << entry;
    return all;
  }
  QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_APPLESS_MAIN(DriveListTest)
#include "tst_drivelist.moc"
