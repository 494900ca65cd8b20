// What killed saves leave in the users' folders is cleared at start; the
// stores themselves and anything not ours stay.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "coretestsupport.h"
#include "saveleftovers.h"

class TestSaveLeftovers : public QObject {
  Q_OBJECT

 private slots:
  void leftoversGoTheRestStays() {
    QTemporaryDir dir;
    const QString users = dir.path();
    QVERIFY(QDir(users).mkpath(QStringLiteral("bob/sub")));
    const QStringList gone = {"Config.ini.lock",     "Config.ini.aB3dE9",
                              "userlist.xml.Zz09Qw", "bob/data.xml.Ab12Cd",
                              "bob/Config.ini.lock", "bob/MonitorScheme.xml.xY7wV1"};
    const QStringList kept = {"Config.ini",           "userlist.xml",
                              "bob/data.xml",         "bob/data.xml.bad",
                              "bob/data.xml.1.bad",   "bob/data.xml.Ab12C",
                              "bob/notes.txt.Ab12Cd", "bob/sub/data.xml.Ab12Cd"};
    for (const QString &name : gone + kept)
      QVERIFY(coretest::writeAll(QDir(users).filePath(name), "x"));

    QCOMPARE(RemoveSaveLeftovers(users), gone.size());
    for (const QString &name : gone)
      QVERIFY2(!QFile::exists(QDir(users).filePath(name)), qPrintable(name));
    for (const QString &name : kept)
      QVERIFY2(QFile::exists(QDir(users).filePath(name)), qPrintable(name));
  }

  void missingFolderIsNothingToDo() {
    QCOMPARE(RemoveSaveLeftovers(QString()), 0);
    QCOMPARE(RemoveSaveLeftovers(QStringLiteral("/nonexistent/zorv")), 0);
  }
};

QTEST_GUILESS_MAIN(TestSaveLeftovers)
#include "tst_saveleftovers.moc"
