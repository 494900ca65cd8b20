// A User tree that came world-readable (an older install, a copy, a restore)
// is made the owner's alone at start, without following links out of it.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "coretestsupport.h"
#include "usertreemodes.h"

namespace {

// Reads the mode with lstat, so a link would report itself and not its target. The mask 07777
// keeps the set-id and sticky bits, so comparing with 0600 or 0700 also shows those are clear. A
// failed look-up gives -1, which no mode can equal.
int modeOf(const QString &path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// Sets the mode outright, so the starting state does not depend on the umask of whoever runs the
// test. chmod follows links; the tests call it on real files and folders.
bool setMode(const QString &path, mode_t mode) {
  return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

class TestUserTreeModes : public QObject {
  Q_OBJECT

 private slots:
  void looseTreeBecomesOwnerOnly() {
    QTemporaryDir dir;
    const QString users = dir.filePath("User");
    QVERIFY(QDir().mkpath(users + "/Admin/Picture"));
    const QStringList files = {"Config.ini",       "userlist.xml",   "Admin/userinfo.xml",
                               "Admin/Config.ini", "Admin/data.xml", "Admin/Picture/a.jpg"};
    for (const QString &name : files) {
      QVERIFY(coretest::writeAll(users + "/" + name, "x"));
      QVERIFY(setMode(users + "/" + name, 0644));
    }
    // The empty string stands for the User folder itself, which has to be tightened like those
    // inside it.
    for (const QString &folder :
         {QString(), QStringLiteral("/Admin"), QStringLiteral("/Admin/Picture")})
      QVERIFY(setMode(users + folder, 0755));

    // The result counts changed entries: 6 files and 3 folders give 9. Files end at 0600, while
    // folders keep the owner's execute bit at 0700, without which the owner could not enter them.
    QCOMPARE(TightenUserTree(users), files.size() + 3);
    for (const QString &name : files) QCOMPARE(modeOf(users + "/" + name), 0600);
    for (const QString &folder :
         {QString(), QStringLiteral("/Admin"), QStringLiteral("/Admin/Picture")})
      QCOMPARE(modeOf(users + folder), 0700);
    // A second start finds nothing left to change.
    QCOMPARE(TightenUserTree(users), 0);
  }

  void linksAreNotFollowed() {
    QTemporaryDir dir;
    const QString users = dir.filePath("User");
    const QString outside = dir.filePath("outside");
    QVERIFY(QDir().mkpath(users + "/Admin"));
    QVERIFY(QDir().mkpath(outside + "/folder"));
    QVERIFY(coretest::writeAll(outside + "/file", "x"));
    QVERIFY(coretest::writeAll(outside + "/folder/inner", "x"));
    // Loose modes outside the tree are the bait: following either link would turn them into 0600
    // or 0700.
    QVERIFY(setMode(outside + "/file", 0644));
    QVERIFY(setMode(outside + "/folder", 0755));
    QVERIFY(setMode(outside + "/folder/inner", 0644));
    QVERIFY(QFile::link(outside + "/file", users + "/Admin/data.xml"));
    QVERIFY(QFile::link(outside + "/folder", users + "/Admin/Picture"));
    // A named pipe is neither file nor folder. Opening one for reading normally blocks until a
    // writer comes, so a walk that opened each entry would hang here.
    QVERIFY(::mkfifo(QFile::encodeName(users + "/Admin/pipe").constData(), 0644) == 0);

    TightenUserTree(users);
    QCOMPARE(modeOf(outside + "/file"), 0644);
    QCOMPARE(modeOf(outside + "/folder"), 0755);
    QCOMPARE(modeOf(outside + "/folder/inner"), 0644);
    // Shows that the walk did reach the folder holding the links, so the unchanged modes outside
    // are not due to it stopping early.
    QCOMPARE(modeOf(users + "/Admin"), 0700);
  }

  void missingFolderIsReported() {
    // -1 keeps "there is no tree" apart from 0, which means a tree with nothing left to change.
    QCOMPARE(TightenUserTree(QString()), -1);
    QCOMPARE(TightenUserTree(QStringLiteral("/nonexistent/zorv/User")), -1);
  }
};

QTEST_GUILESS_MAIN(TestUserTreeModes)
#include "tst_usertreemodes.moc"
