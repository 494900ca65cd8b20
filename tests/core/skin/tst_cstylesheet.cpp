/*
 * Checks that LoadGlobalStyleSheet, given the program folder, reads Style.conf from the Resources
 * folder beside it and makes the ../Resources paths in it absolute. Each test builds these folders
 * in a temporary directory of its own. When the file is missing or can't be read the style is
 * empty, and a failed read is also expected in the list that TakeResourcesUnread returns.
 */
#include "cstylesheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

#include "corefixtures.h"
#include "failingreads.h"
#include "resourcefileread.h"

class TstCStyleSheet : public QObject {
  Q_OBJECT
 private slots:
  void everyResourcesReferenceBecomesAbsolute() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("Resources");
    QFile f(dir.filePath("Resources/Style.conf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("A{image:url(../Resources/a.png);}B{image:url(../Resources/b.png);}"
            "C{image:url(../Resources/c.png);}D{image:url(../resources/d.png);}");
    f.close();
    const QString resources = QDir(dir.filePath("Resources")).absolutePath();
    const QString style = LoadGlobalStyleSheet(dir.filePath("bin"));
    // Three of the four paths are rewritten; the lower-case one of D stays relative.
    QCOMPARE(style.count(resources + "/"), 3);
    QVERIFY(!style.contains("../Resources"));
    QVERIFY(style.contains("../resources/d.png"));  // the match is case-sensitive
  }

  void missingFilesGiveEmptyOrBareReplacement() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QCOMPARE(LoadGlobalStyleSheet(dir.filePath("bin")), QString());
  }

  // As a missing file: no style, told once with its error, left as it is.
  void styleTheDiskFailsToReadIsEmptyAndTold() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QDir(dir.path()).mkpath("Resources");
    const QString path = dir.filePath("Resources/Style.conf");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("A{image:url(../Resources/a.png);}");
    f.close();
    QString style;
    {
      // Reads of the file fail only while this object lives. The block ends it before fileText
      // reads the same file below.
      coretest::FailingReadsOf disk(path);
      style = LoadGlobalStyleSheet(dir.filePath("bin"));
    }
    QCOMPARE(style, QString());
    QCOMPARE(TakeResourcesUnread(), QStringList{ReadFailureText(QDir::cleanPath(path), EIO)});
    QCOMPARE(fileText(path), QByteArray("A{image:url(../Resources/a.png);}"));
  }
};

QTEST_GUILESS_MAIN(TstCStyleSheet)
#include "tst_cstylesheet.moc"
