// What killed saves leave in the users' folders is cleared at start; the
// stores themselves and anything not ours stay, an operator's own copies
// above all.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "coretestsupport.h"
#include "inisave.h"
#include "saveleftovers.h"

namespace {

// Lists the plain files of one folder, hidden ones included, so that a leftover whose name starts
// with a dot would be seen too. Folders are left out, and sorting by name lets the result be
// compared with a fixed list.
QStringList namesIn(const QString &folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Runs `save` in a child process that dies inside it, as a kill -9 would.
void killedDuring(const std::function<void()> &save) {
  // The child gets a copy of the whole test process. If save returns, the _exit after it keeps the
  // child from running on into the remaining tests, and it also skips destructors, so the child's
  // copy of a QTemporaryDir does not delete the folder the parent still uses.
  const pid_t child = ::fork();
  if (child == 0) {
    save();
    ::_exit(0);
  }
  // Waiting here means the child is dead before the caller looks at the files it left.
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace

class TestSaveLeftovers : public QObject {
  Q_OBJECT

 private slots:
  void leftoversGoTheRestStays() {
    QTemporaryDir dir;
    const QString users = dir.path();
    QVERIFY(QDir(users).mkpath(QStringLiteral("bob/sub")));
    // The names that go: Config.ini.lock, or a store's name followed by .zorv-save~ and six
    // letters or digits, with a further .lock or six-character ending allowed for Config.ini. They
    // count in the users' folder and in the folders directly below it.
    const QStringList gone = {"Config.ini.lock",
                              "Config.ini.zorv-save~aB3dE9",
                              "userlist.xml.zorv-save~Zz09Qw",
                              "bob/data.xml.zorv-save~Ab12Cd",
                              "bob/Config.ini.lock",
                              "bob/Config.ini.zorv-save~Ab12Cd.lock",
                              "bob/Config.ini.zorv-save~Ab12Cd.QwErTy",
                              "bob/MonitorScheme.xml.zorv-save~xY7wV1"};
    // Near misses that must stay. data.xml.zorv-save~Ab12C has five characters after the mark
    // instead of six, notes.txt is not a store, bob/sub lies one folder too deep, and names such
    // as Config.ini.aB3dE9 lack the mark and could be somebody's own copy.
    const QStringList kept = {"Config.ini",
                              "userlist.xml",
                              "Config.ini.backup",
                              "Config.ini.aB3dE9",
                              "bob/data.xml",
                              "bob/data.xml.backup",
                              "bob/notes.xml.old1234",
                              "bob/data.xml.Ab12Cd",
                              "bob/data.xml.bad",
                              "bob/data.xml.1.bad",
                              "bob/data.xml.zorv-save~Ab12C",
                              "bob/notes.txt.zorv-save~Ab12Cd",
                              "bob/sub/data.xml.zorv-save~Ab12Cd"};
    for (const QString &name : gone + kept)
      QVERIFY(coretest::writeAll(QDir(users).filePath(name), "x"));

    // The return value counts removed files, here 8. It is checked beside the names, so a removal
    // outside both lists would show as well.
    QCOMPARE(RemoveSaveLeftovers(users), gone.size());
    for (const QString &name : gone)
      QVERIFY2(!QFile::exists(QDir(users).filePath(name)), qPrintable(name));
    for (const QString &name : kept)
      QVERIFY2(QFile::exists(QDir(users).filePath(name)), qPrintable(name));
  }

  void operatorCopiesSurviveTenStarts() {
    QTemporaryDir dir;
    const QString users = dir.path();
    QVERIFY(QDir(users).mkpath(QStringLiteral("Admin")));
    const QStringList copies = {"Admin/data.xml.backup", "Config.ini.backup",
                                "Admin/notes.xml.old1234"};
    for (const QString &name : copies)
      QVERIFY(coretest::writeAll(QDir(users).filePath(name), "mine"));
    // The clean-up runs at every start, so a copy that survives one run must survive later ones as
    // well.
    for (int start = 0; start < 10; ++start) RemoveSaveLeftovers(users);
    for (const QString &name : copies)
      QVERIFY2(QFile::exists(QDir(users).filePath(name)), qPrintable(name));
  }

  void aSettingsSaveKilledMidwayLeavesOnlyWhatTheCleanUpTakes() {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("Config.ini"));
    // A finished save first, so there is an old value that the killed one must not disturb.
    QVERIFY(SaveIniAtomic(config, [](QSettings &ini) { ini.setValue("Basic/Title", "before"); }));
    killedDuring([&] {
      SaveIniAtomic(config, [](QSettings &ini) {
        ini.setValue("Basic/Title", "after");
        // QSettings holds changes in memory until it syncs. Syncing puts "after" on the disk, and
        // the _exit that follows ends the process before SaveIniAtomic gets back control to put
        // the new file in place.
        ini.sync();
        ::_exit(9);
      });
    });
    // Guards the test itself: were the child to leave nothing behind, the clean-up check below
    // would pass without proving anything.
    QVERIFY2(namesIn(dir.path()).size() > 1, "the killed save left nothing to clear");
    // The real Config.ini still holds the old value, since the killed save had written beside it.
    QCOMPARE(QSettings(config, QSettings::IniFormat).value("Basic/Title").toString(),
             QStringLiteral("before"));
    RemoveSaveLeftovers(dir.path());
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("Config.ini")});
  }

  void settingsSaveReplacesTheFileOwnerOnlyAndLeavesNothingBeside() {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(coretest::writeAll(config, "[Login]\nUser=bob\n"));
    // The mode is loosened on purpose. Finding 0600 afterwards then shows that the save set it,
    // and not that the file happened to start that way.
    QVERIFY(::chmod(QFile::encodeName(config).constData(), 0644) == 0);
    QVERIFY(SaveIniAtomic(config, [](QSettings &ini) { ini.setValue("Login/PW", "x"); }));
    const QSettings ini(config, QSettings::IniFormat);
    // A key the callback did not touch: the save has to carry the old content over into the new
    // file.
    QCOMPARE(ini.value("Login/User").toString(), QStringLiteral("bob"));
    QCOMPARE(ini.value("Login/PW").toString(), QStringLiteral("x"));
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(config).constData(), &st) == 0);
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(namesIn(dir.path()), QStringList{QStringLiteral("Config.ini")});
  }

  void missingFolderIsNothingToDo() {
    // No folder name and a folder that does not exist both count as zero files removed, not as an
    // error value, so a first start needs no check beforehand.
    QCOMPARE(RemoveSaveLeftovers(QString()), 0);
    QCOMPARE(RemoveSaveLeftovers(QStringLiteral("/nonexistent/zorv")), 0);
  }
};

QTEST_GUILESS_MAIN(TestSaveLeftovers)
#include "tst_saveleftovers.moc"
