// The version record of our binaries read back from the file: the test's
// own executable carries it; a text file, truncated copies, a spoiled
// record and a 32-bit header give none, without reading past the file.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "zfileversion.h"

namespace {

QByteArray OwnBytes() {
  QFile self(QCoreApplication::applicationFilePath());
  return self.open(QIODevice::ReadOnly) ? self.readAll() : QByteArray();
}

QString Numbers(const uint32_t n[4]) {
  return QStringLiteral("%1.%2.%3.%4").arg(n[0]).arg(n[1]).arg(n[2]).arg(n[3]);
}

}  // namespace

class TstFileVersion : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

  QString Write(const char *name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
  }

 private slots:
  void ownExecutableCarriesTheBuildsVersion() {
    uint32_t numbers[4] = {};
    QVERIFY(zplatform::ReadFileVersion(QCoreApplication::applicationFilePath(), numbers));
    QCOMPARE(Numbers(numbers), QStringLiteral(ZORV_TEST_VERSION));
  }

  void filesWithoutARecordGiveNone_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray own = OwnBytes();
    QVERIFY(own.size() > 4096);
    QTest::newRow("text") << QByteArray("3.0.0.0\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << own.left(64);
    QTest::newRow("cut in the middle") << own.left(own.size() / 2);
    QTest::newRow("cut before the section table") << own.left(own.size() - 64);
    // Every copy of the magic text, the record's among them.
    QByteArray spoiled = own;
    const QByteArray magic("ZORVVER\0", 8);
    QVERIFY(spoiled.contains(magic));
    for (int at = spoiled.indexOf(magic); at >= 0; at = spoiled.indexOf(magic, at + 1))
      spoiled[at] = 'X';
    QTest::newRow("spoiled record") << spoiled;
    QByteArray narrow = own;
    narrow[4] = 1;  // ELFCLASS32
    QTest::newRow("32-bit header") << narrow;
    QByteArray far = own;
    // e_shoff far beyond the end of the file.
    for (int i = 0; i < 8; ++i) far[0x28 + i] = char(0x7f);
    QTest::newRow("section table beyond the end") << far;
  }
  void filesWithoutARecordGiveNone() {
    QFETCH(QByteArray, bytes);
    const QString path = Write("spoiled", bytes);
    QVERIFY(!path.isEmpty());
    uint32_t numbers[4] = {7, 7, 7, 7};
    QVERIFY(!zplatform::ReadFileVersion(path, numbers));
    QVERIFY(!zplatform::ReadFileVersion(m_dir.filePath(QStringLiteral("missing")), numbers));
  }
};

QTEST_GUILESS_MAIN(TstFileVersion)
#include "tst_zfileversion.moc"
