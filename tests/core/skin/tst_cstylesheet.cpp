#include "cstylesheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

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
    QCOMPARE(style.count(resources + "/"), 3);
    QVERIFY(!style.contains("../Resources"));
    QVERIFY(style.contains("../resources/d.png"));  // the match is case-sensitive
  }

  void missingFilesGiveEmptyOrBareReplacement() {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("bin");
    QCOMPARE(LoadGlobalStyleSheet(dir.filePath("bin")), QString());
  }
};

QTEST_GUILESS_MAIN(TstCStyleSheet)
#include "tst_cstylesheet.moc"
