/*
 * Tests how SYSTEM_CONFIG is loaded from and saved to two INI files: a global one in the User
 * folder beside the program folder, and one in the user's own folder. A Tree gives a test these
 * folders in a temporary directory; the test puts INI text or fixture files there, loads, and
 * checks the struct, the files a save wrote, or a second load. Other tests cover the separate
 * loaders for the DDNS login and the password key, and the copy of the storage settings. The
 * password key is shared by the whole process, so it is reset after every test.
 */
#include <QtTest>

#include "corefixtures.h"
#include "passwordcipher.h"
#include "systemconfig.h"

namespace {
// A program tree: <tmp>/bin is the program folder, <tmp>/User the users.
struct Tree {
  // Owns the folders on disk and deletes them when the Tree goes, so the paths below are good only
  // while the Tree lives.
  QTemporaryDir dir;
  // bin and user are what the load and save calls are given; users is where the global file must
  // lie, since the code under test finds it from bin.
  QString bin, users, user;
  // With withUsers false the User folder is never made and user moves to elsewhere/alice, which
  // does exist. The per-user file can then still be read and written while the global one has no
  // folder; users goes on naming the absent path.
  explicit Tree(bool withUsers = true) {
    bin = dir.filePath("bin");
    users = dir.filePath("User");
    user = users + "/alice";
    QDir().mkpath(bin);
    if (withUsers)
      QDir().mkpath(user);
    else
      QDir().mkpath(dir.filePath("elsewhere/alice")), user = dir.filePath("elsewhere/alice");
  }
  void writeGlobal(const QByteArray &text) const { write(users + "/Config.ini", text); }
  void writeUser(const QByteArray &text) const { write(user + "/Config.ini", text); }
  // Has to return void, because QVERIFY leaves the function with a bare return when the check
  // fails.
  static void write(const QString &path, const QByteArray &text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
};

// Starts from a default-constructed struct, so a field the load doesn't touch shows its default. A
// test that needs other starting values calls LoadSystemConfig itself, as
// withoutUserFolderGlobalKeysAreSkipped does.
SYSTEM_CONFIG loaded(const Tree &t) {
  SYSTEM_CONFIG c;
  LoadSystemConfig(&c, t.bin, t.user);
  return c;
}
}  // namespace

class TestSystemConfig : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this after each test function and after each data row. LoadPasswordKey replaces
  // the key of the whole process, and without the reset later tests would start with the key a
  // previous one left behind.
  void cleanup() { SetPasswordKey(DefaultPasswordKey()); }

  // Neither INI file exists here, so the values show what stands in for absent keys.
  void freshUserGetsFolderAndZeroRules() {
    Tree t;
    const SYSTEM_CONFIG c = loaded(t);
    QCOMPARE(c.Storage.PicturePath, t.user + "/Picture");
    QCOMPARE(c.Storage.HandleRecordPath, t.user + "/ManualRecord");
    QCOMPARE(c.Storage.RemoteRecordPath, t.user + "/DeviceRecord");
    QCOMPARE(c.Storage.BackupRecordPath, t.user + "/BackRecord");
    // The lower limit of 1 holds for an absent key just as it does for a stored 0, see the row
    // "zero space becomes 1".
    QCOMPARE(c.Storage.MiniLimitSpace, 1);
    QCOMPARE(c.AlarmLogSaveTime, 10);
    QCOMPARE(c.SystemLogSaveTime, 10);
    QCOMPARE(c.Storage.TimePackInterval, 0);  // absent per-user keys read as 0
    QCOMPARE(c.Language, QString("English"));
    QCOMPARE(c.DDNS.ServerPort, 15000);
    QCOMPARE(c.DDNS.LoginPwd, QString("907531"));
    QCOMPARE(c.Quvio.type, 3);
    QVERIFY(!QFileInfo::exists(c.Storage.PicturePath));  // the load creates no folders
  }

  void freshSaveWritesAllPerUserKeys() {
    Tree t;
    SYSTEM_CONFIG c = loaded(t);
    QVERIFY(SaveSystemConfig(c, t.bin, t.user));
    QSettings ini(t.user + "/Config.ini", QSettings::IniFormat);
    // allKeys lists the keys of all groups as group/key, so one key more or less in the save
    // changes this count.
    QCOMPARE(ini.allKeys().size(), 22);
    QCOMPARE(ini.value("Others/AlarmLogSaveTime").toInt(), 10);
    QCOMPARE(ini.value("Storage/PicturePath").toString(), t.user + "/Picture");
    // Looks at the raw text because the spelling matters here: a read through QSettings with
    // toBool would accept 0 as well as the word false.
    QCOMPARE(fileText(t.user + "/Config.ini").contains("isCover=false"), true);
    // An absent check time loads as an invalid time and is written back empty.
    QVERIFY(fileText(t.user + "/Config.ini").contains("CheckTime=\n"));
  }

  // An empty global or user text means that the file isn't created at all, not that it is empty.
  // The field column picks the branch of globalKeys that renders the loaded values, and expected
  // has to follow that branch's format.
  void globalKeys_data() {
    QTest::addColumn<QByteArray>("global");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // Host and port go together: as the host is empty, the 999 beside it is dropped too and the
    // port is 15000, not 999.
    QTest::newRow("empty DDNS host keeps the default host and port")
        << QByteArray("[DDNS]\nServerIP=\nServerPort=999\n") << QByteArray() << "ddns"
        << QString("%1:15000").arg(kDefaultDdnsServer);
    QTest::newRow("DDNS host takes its port")
        << QByteArray("[DDNS]\nServerIP=10.1.1.1\nServerPort=999\n") << QByteArray() << "ddns"
        << "10.1.1.1:999";
    // The 1 of the global Capture key doesn't carry over into PicBMP. The next row sets the two
    // the other way round, and there the per-user value decides.
    QTest::newRow("Capture without PicBMP loads 0")
        << QByteArray("[Storyage]\nCapture=1\n") << QByteArray() << "picbmp"
        << "0";
    QTest::newRow("per-user PicBMP wins")
        << QByteArray("[Storyage]\nCapture=0\n") << QByteArray("[Storage]\nPicBMP=1\n") << "picbmp"
        << "1";
    QTest::newRow("empty language keeps English")
        << QByteArray("[Basic]\nLanguage=\n") << QByteArray() << "language"
        << "English";
    QTest::newRow("language taken")
        << QByteArray("[Basic]\nLanguage=Deutsch\n") << QByteArray() << "language"
        << "Deutsch";
    // Host and port are taken from the group, but the type of 5 is passed over and stays 3.
    QTest::newRow("relay type never read")
        << QByteArray("[Quvio]\ntype=5\nServerIP=relay.lan\nServerPort=1\n") << QByteArray()
        << "relay"
        << "relay.lan:1:3";
    // A password stored as plain text loads as it stands, so files that hold one keep working
    // until a save enciphers it.
    QTest::newRow("clear DDNS password still read")
        << QByteArray("[DDNS]\nLoginPwd=secret\n") << QByteArray() << "ddnspwd"
        << "secret";
    // Each retention is corrected by itself: the 0 turns into 10 while the 4 beside it stays.
    QTest::newRow("zero retention becomes 10")
        << QByteArray() << QByteArray("[Others]\nAlarmLogSaveTime=0\nSystemLogSaveTime=4\n")
        << "logs"
        << "10/4";
    QTest::newRow("zero space becomes 1")
        << QByteArray() << QByteArray("[Storage]\nMiniLimitSpace=0\n") << "space"
        << "1";
    QTest::newRow("negative retention becomes 10")
        << QByteArray() << QByteArray("[Others]\nAlarmLogSaveTime=-5\nSystemLogSaveTime=-1\n")
        << "logs"
        << "10/10";
    // The upper limit is 36500, which is 100 times 365. The second number is 10 because
    // SystemLogSaveTime is absent from the text.
    QTest::newRow("retention beyond a century is cut")
        << QByteArray() << QByteArray("[Others]\nAlarmLogSaveTime=2147483647\n") << "logs"
        << "36500/10";
    QTest::newRow("negative space becomes 1")
        << QByteArray() << QByteArray("[Storage]\nMiniLimitSpace=-100\n") << "space"
        << "1";
    // The lower limit for these three is 0, unlike the 1 for space and the 10 for retention. The
    // expected text gives them as handle interval, time interval, window count.
    QTest::newRow("negative pack intervals and panes become 0")
        << QByteArray()
        << QByteArray(
               "[Storage]\nHandlePackInterval=-3\nTimePackInterval=-9\n"
               "[Alarm]\nWindowsCount=-2\n")
        << "counts"
        << "0/0/0";
    // isCheck is a number and not a flag: 129 has to come back whole, where a conversion to bool
    // would leave 1.
    QTest::newRow("time check") << QByteArray()
                                << QByteArray("[Time]\nisCheck=129\nCheckTime=23:15:07\n") << "time"
                                << "129 23:15:07";
  }
  void globalKeys() {
    QFETCH(QByteArray, global);
    QFETCH(QByteArray, user);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Tree t;
    if (!global.isEmpty()) t.writeGlobal(global);
    if (!user.isEmpty()) t.writeUser(user);
    const SYSTEM_CONFIG c = loaded(t);
    // Stays empty when no branch below knows the field, so a row with a new field name needs its
    // own branch.
    QString actual;
    if (field == "ddns") actual = QString("%1:%2").arg(c.DDNS.ServerIP).arg(c.DDNS.ServerPort);
    if (field == "picbmp") actual = QString::number(c.Storage.PicBMP);
    if (field == "language") actual = c.Language;
    if (field == "relay")
      actual = QString("%1:%2:%3").arg(c.Quvio.ServerIP).arg(c.Quvio.ServerPort).arg(c.Quvio.type);
    if (field == "ddnspwd") actual = c.DDNS.LoginPwd;
    if (field == "logs") actual = QString("%1/%2").arg(c.AlarmLogSaveTime).arg(c.SystemLogSaveTime);
    if (field == "space") actual = QString::number(c.Storage.MiniLimitSpace);
    if (field == "counts")
      actual = QString("%1/%2/%3")
                   .arg(c.Storage.HandlePackInterval)
                   .arg(c.Storage.TimePackInterval)
                   .arg(c.Alarm.WindowsCount);
    if (field == "time")
      actual = QString("%1 %2").arg(c.Time.isCheck).arg(c.Time.CheckTime.toString("HH:mm:ss"));
    QCOMPARE(actual, expected);
  }

  // Loading and saving without a change in between still alters the files, because the save writes
  // the values as the load corrected them: type 5 becomes 3 and a retention of 0 becomes 10.
  void saveRewritesTypeAndRetention() {
    Tree t;
    t.writeGlobal("[Basic]\nTitle=Zorv3\n[Login]\nUser=admin\n[Quvio]\ntype=5\n[P2P]\np2p=3\n");
    t.writeUser("[Others]\nAlarmLogSaveTime=0\n");
    QVERIFY(SaveSystemConfig(loaded(t), t.bin, t.user));
    QSettings global(t.users + "/Config.ini", QSettings::IniFormat);
    QCOMPARE(global.value("Quvio/type").toInt(), 3);
    QCOMPARE(global.value("Basic/Title").toString(), QString("Zorv3"));  // untouched keys stay
    QCOMPARE(global.value("Login/User").toString(), QString("admin"));
    QCOMPARE(global.value("P2P/p2p").toInt(), 3);
    QVERIFY(!global.contains("Login/videogroup"));  // never written
    QVERIFY(!global.contains("Basic/Disablecloud"));
    QSettings user(t.user + "/Config.ini", QSettings::IniFormat);
    QCOMPARE(user.value("Others/AlarmLogSaveTime").toInt(), 10);
  }

  void serverPasswordsAreStoredEnciphered() {
    Tree t;
    t.writeGlobal("[DDNS]\nLoginPwd=clearddns\n[Quvio]\nLoginPwd=relaykey\n");
    SYSTEM_CONFIG c = loaded(t);
    QVERIFY(SaveSystemConfig(c, t.bin, t.user));
    // Searches the raw bytes of the file, so a clear password would be found under whatever key it
    // was written.
    const QByteArray text = fileText(t.users + "/Config.ini");
    QVERIFY(!text.contains("clearddns"));
    QVERIFY(!text.contains("relaykey"));
    QSettings global(t.users + "/Config.ini", QSettings::IniFormat);
    // A stored password opens with the marker, while the ones written at the top of this test had
    // none. Both forms have to load as the same clear text, which the second load below confirms.
    QVERIFY(global.value("DDNS/LoginPwd").toString().startsWith(kStoredSecretMarker));
    const SYSTEM_CONFIG again = loaded(t);
    QCOMPARE(again.DDNS.LoginPwd, QString("clearddns"));
    QCOMPARE(again.Quvio.LoginPwd, QString("relaykey"));
  }

  void filesAreOwnerOnly() {
    Tree t;
    QVERIFY(SaveSystemConfig(loaded(t), t.bin, t.user));
    // Two checks instead of one comparison for equality: both owner bits must be set and none of
    // the four group and other bits. QFile may also report the rights of the current user as bits
    // of their own, and equality would fail on those.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto mask = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
    for (const QString &p : {t.users + "/Config.ini", t.user + "/Config.ini"}) {
      const auto perms = QFile::permissions(p);
      QVERIFY2((perms & ownerOnly) == ownerOnly, qPrintable(p));
      QVERIFY2(!(perms & mask), qPrintable(p));
    }
  }

  void withoutUserFolderGlobalKeysAreSkipped() {
    Tree t(false);  // no "../User" beside the program folder
    SYSTEM_CONFIG c;
    // No file holds this value. If the load touched the global fields without a User folder, it
    // would be replaced, as English is what a fresh user gets.
    c.Language = "Klingon";
    LoadSystemConfig(&c, t.bin, t.user);
    QCOMPARE(c.Language, QString("Klingon"));
    c.StartRecordPlan = true;
    // Leaving out the global keys counts as success, so the save returns true, writes the per-user
    // file and doesn't create the User folder.
    QVERIFY(SaveSystemConfig(c, t.bin, t.user));
    QVERIFY(!QFileInfo::exists(t.dir.filePath("User/Config.ini")));
    QSettings user(t.user + "/Config.ini", QSettings::IniFormat);
    QCOMPARE(user.value("Basic/StartRecordPlan").toBool(), true);
  }

  void roundTripOfEveryField() {
    Tree t;
    // The numbers set below differ from those of a fresh load, for instance 2048 against 1 for the
    // space and 30 against 10 for the alarm log. A key lost on the way out or back would show up
    // as the fresh value.
    SYSTEM_CONFIG c = loaded(t);
    c.AutoStart = c.AutoLogin = c.StartRecordPlan = c.RecoverPreview = true;
    c.Alarm.Sound = c.Alarm.PopDialog = c.Alarm.PopEmap = c.Alarm.AcceptAll = true;
    // The blank inside the path has to survive the trip through the file.
    c.Alarm.SoundFile = "/snd/a b.wav";
    c.Alarm.WindowsCount = 4;
    // 0x83 is 131 and has several bits set, so it also proves that the number isn't cut down to a
    // flag.
    c.Time.isCheck = 0x83;
    c.Time.CheckTime = QTime(7, 8, 9);
    c.Storage.MiniLimitSpace = 2048;
    c.Storage.HandlePackInterval = 5;
    c.Storage.isCover = c.Storage.isTimeCover = true;
    c.Storage.TimePackInterval = 30;
    c.Storage.PicBMP = 1;
    c.Storage.RecordType = 1;
    c.AlarmLogSaveTime = 30;
    c.SystemLogSaveTime = 60;
    QVERIFY(SaveSystemConfig(c, t.bin, t.user));
    const SYSTEM_CONFIG r = loaded(t);
    QVERIFY(r.AutoStart && r.AutoLogin && r.StartRecordPlan && r.RecoverPreview);
    QVERIFY(r.Alarm.Sound && r.Alarm.PopDialog && r.Alarm.PopEmap && r.Alarm.AcceptAll);
    QCOMPARE(r.Alarm.SoundFile, c.Alarm.SoundFile);
    QCOMPARE(r.Alarm.WindowsCount, 4);
    QCOMPARE(r.Time.isCheck, 0x83);
    QCOMPARE(r.Time.CheckTime, QTime(7, 8, 9));
    QCOMPARE(r.Storage.MiniLimitSpace, 2048);
    QCOMPARE(r.Storage.HandlePackInterval, 5);
    QVERIFY(r.Storage.isCover && r.Storage.isTimeCover);
    QCOMPARE(r.Storage.TimePackInterval, 30);
    QCOMPARE(r.Storage.PicBMP, 1);
    QCOMPARE(r.Storage.RecordType, 1);
    QCOMPARE(r.AlarmLogSaveTime, 30);
    QCOMPARE(r.SystemLogSaveTime, 60);
  }

  void storageCopyLeavesFormats() {
    SYSTEM_CONFIG c;
    c.Storage.PicturePath = "/p";
    c.Storage.PicBMP = 1;
    c.Storage.RecordType = 1;
    c.Storage.TimePackInterval = 45;
    STORAGE_CONFIG out;
    QCOMPARE(GetStorageConfig(c, &out), 0);
    QCOMPARE(out.PicturePath, QString("/p"));
    QCOMPARE(out.TimePackInterval, 45);
    // The source holds 1 in both fields, so the zeros show that they weren't copied. A caller that
    // needs the picture or record format has to read it from the SYSTEM_CONFIG itself.
    QCOMPARE(out.PicBMP, 0);
    QCOMPARE(out.RecordType, 0);
  }

  // Each summary holds the loaded values in the order fixtureFilesLoad prints them, with flags as
  // 1 or 0 and @ for the user's folder. A change to the format there needs the same change in both
  // rows.
  void fixtureFilesLoad_data() {
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("summary");
    QTest::newRow("good files")
        << "global_good.ini"
        << "user_good.ini"
        << "auto 1/0 vg 1 cloud 1/0 lang English ddns ddns.lan:16000 operator/plainddns "
           "relay relay.lan:9000 relayuser/relaykey/3 rec 1 pic 0 start 1/1 alarm 1/1/1/0/4 "
           "time 255 03:30:00 paths /data/pictures|@/DeviceRecord space 2048 pack 10/30 "
           "cover 1/0 logs 30/10";
    // Everything up to "pic 0" equals the row above, so damage to the per-user file doesn't reach
    // the global values. What follows falls back to the fresh values: space 1, logs 10/10, default
    // folders. The two blanks after "time 0" are right, since an invalid time prints as nothing.
    QTest::newRow("corrupt per-user file reads as absent keys")
        << "global_good.ini"
        << "user_corrupt.ini"
        << "auto 1/0 vg 1 cloud 1/0 lang English ddns ddns.lan:16000 operator/plainddns "
           "relay relay.lan:9000 relayuser/relaykey/3 rec 1 pic 0 start 0/0 alarm 0/0/0/0/0 "
           "time 0  paths @/Picture|@/DeviceRecord space 1 pack 0/0 cover 0/0 logs 10/10";
  }
  void fixtureFilesLoad() {
    QFETCH(QString, global);
    QFETCH(QString, user);
    QFETCH(QString, summary);
    Tree t;
    QFile::copy(coreFixture("settings/" + global), t.users + "/Config.ini");
    QFile::copy(coreFixture("settings/" + user), t.user + "/Config.ini");
    const SYSTEM_CONFIG c = loaded(t);
    const STORAGE_CONFIG &s = c.Storage;
    // Built from four templates, each numbered from %1 again. Every arg call fills the lowest
    // number still open, so the calls must keep the order of the markers. The calls with two
    // strings fill both in one pass, so a percent sign in the first can't be taken for a marker of
    // the second.
    QString actual = QString("auto %1/%2 vg %3 cloud %4/%5 lang %6 ddns %7:%8 %9/%10 ")
                         .arg(c.AutoLogin)
                         .arg(c.AutoStart)
                         .arg(c.videogroup)
                         .arg(c.Disablecloud)
                         .arg(c.Disableltcloud)
                         .arg(c.Language, c.DDNS.ServerIP)
                         .arg(c.DDNS.ServerPort)
                         .arg(c.DDNS.LoginName, c.DDNS.LoginPwd) +
                     QString("relay %1:%2 %3/%4/%5 rec %6 pic %7 start %8/%9 ")
                         .arg(c.Quvio.ServerIP)
                         .arg(c.Quvio.ServerPort)
                         .arg(c.Quvio.LoginName, c.Quvio.LoginPwd)
                         .arg(c.Quvio.type)
                         .arg(s.RecordType)
                         .arg(s.PicBMP)
                         .arg(c.StartRecordPlan)
                         .arg(c.RecoverPreview) +
                     QString("alarm %1/%2/%3/%4/%5 time %6 %7 ")
                         .arg(c.Alarm.Sound)
                         .arg(c.Alarm.PopDialog)
                         .arg(c.Alarm.PopEmap)
                         .arg(c.Alarm.AcceptAll)
                         .arg(c.Alarm.WindowsCount)
                         .arg(c.Time.isCheck)
                         .arg(c.Time.CheckTime.toString("HH:mm:ss")) +
                     QString("paths %1|%2 space %3 pack %4/%5 cover %6/%7 logs %8/%9")
                         .arg(s.PicturePath, s.RemoteRecordPath)
                         .arg(s.MiniLimitSpace)
                         .arg(s.HandlePackInterval)
                         .arg(s.TimePackInterval)
                         .arg(s.isCover)
                         .arg(s.isTimeCover)
                         .arg(c.AlarmLogSaveTime)
                         .arg(c.SystemLogSaveTime);
    // The temporary folder has another name on each run, so it is replaced before the comparison.
    actual.replace(t.user, "@");
    QCOMPARE(actual, summary);
  }

  void freshSaveMatchesGoldenFiles() {
    Tree t;
    QVERIFY(SaveSystemConfig(loaded(t), t.bin, t.user));
    QByteArray user = fileText(t.user + "/Config.ini");
    // The per-user file contains paths below the temporary folder, which the golden file holds as
    // a placeholder. The global file is compared without any replacement.
    user.replace(t.user.toUtf8(), "@USERFOLDER@");
    QCOMPARE(user, fileText(coreFixture("settings/golden_user_fresh.ini")));
    // Compares bytes, so the order of keys and the line ends count as well as the values.
    QCOMPARE(fileText(t.users + "/Config.ini"),
             fileText(coreFixture("settings/golden_global_fresh.ini")));
  }

  void ddnsLoginAloneForTheDdnsClient_data() {
    QTest::addColumn<QByteArray>("global");
    QTest::addColumn<QString>("expected");
    // The client takes the keys as they stand: no server, port 0.
    QTest::newRow("keys absent") << QByteArray() << QString(":0 /");
    QTest::newRow("clear password")
        << QByteArray("[DDNS]\nServerIP=d.lan\nServerPort=1\nLoginName=u\nLoginPwd=p\n")
        << "d.lan:1 u/p";
    // Only the password is given here, so the host stays empty and the port 0 while the enciphered
    // text has to come back as s3cret.
    QTest::newRow("enciphered password")
        << QByteArray("[DDNS]\nLoginPwd=") + EncipherStoredSecret("s3cret").toLatin1() + "\n"
        << QString(":0 /s3cret");
  }
  void ddnsLoginAloneForTheDdnsClient() {
    QFETCH(QByteArray, global);
    QFETCH(QString, expected);
    Tree t;
    if (!global.isEmpty()) t.writeGlobal(global);
    DDNS_CONFIG ddns;
    // Needs the program folder alone, as these keys live in the global file. Unlike
    // LoadSystemConfig, which gives port 15000 when the keys are absent, it puts in no default
    // server.
    LoadDdnsConfig(&ddns, t.bin);
    QCOMPARE(QString("%1:%2 %3/%4")
                 .arg(ddns.ServerIP)
                 .arg(ddns.ServerPort)
                 .arg(ddns.LoginName, ddns.LoginPwd),
             expected);
  }

  void passwordKeyComesFromTheGlobalFile() {
    Tree t;
    t.writeGlobal("[Security]\nPasswordKey=0102030405060708\n");
    QVERIFY(LoadPasswordKey(t.bin));
    // The 16 hex digits in the file stand for 8 key bytes; toHex turns them back into digits for
    // the comparison.
    QCOMPARE(PasswordKey().toHex(), QByteArray("0102030405060708"));
  }

  // The readability check and the password key answer for the file as it
  // stands on disk, even after the settings library parsed it once and
  // kept what it read; a damaged file still gives its key, and reading it
  // leaves nothing behind.
  void damagedFileAsItStands_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<bool>("readable");
    const QByteArray keys = "[Security]\nPasswordKey=0102030405060708\n[Login]\nUser=admin\n";
    // Every text runs twice, with and without an earlier parse by QSettings, and the expected
    // result is the same in both cases.
    for (const bool readBefore : {true, false}) {
      const char *read = readBefore ? "read before" : "not read before";
      QTest::addRow("as written, %s", read) << keys << readBefore << true;
      for (const auto &shape : damagedIniTexts(keys))
        QTest::addRow("%s, %s", shape.first.constData(), read)
            << shape.second << readBefore << false;
    }
  }
  void damagedFileAsItStands() {
    QFETCH(QByteArray, text);
    QFETCH(bool, readBefore);
    QFETCH(bool, readable);
    Tree t;
    t.writeGlobal(text);
    const QString path = t.users + "/Config.ini";
    // allKeys forces the parse. The QSettings object is gone at the end of the line, but what the
    // library keeps of the file can outlive it.
    if (readBefore) QSettings(path, QSettings::IniFormat).allKeys();
    QCOMPARE(IsReadableIniFile(path), readable);
    QVERIFY(LoadPasswordKey(t.bin));
    QCOMPARE(PasswordKey().toHex(), QByteArray("0102030405060708"));
    // Hidden files are listed too, so a leftover whose name begins with a dot would also fail the
    // test.
    QCOMPARE(QDir(t.users).entryList(QDir::Files | QDir::Hidden), QStringList({"Config.ini"}));
  }

  // A server password too long to be read back is refused, the caller is
  // told, and the earlier password stays in the file.
  void tooLongServerPasswordIsRefusedAndKept_data() {
    QTest::addColumn<bool>("relay");
    QTest::newRow("DDNS") << false;
    QTest::newRow("relay server") << true;
  }
  void tooLongServerPasswordIsRefusedAndKept() {
    // Picks which of the two passwords gets 96 characters; the other keeps "before" and must not
    // be the cause of the refusal.
    QFETCH(bool, relay);
    Tree t;
    t.writeGlobal("[DDNS]\nLoginPwd=before\n[Quvio]\nLoginPwd=before\n");
    SYSTEM_CONFIG c = loaded(t);
    (relay ? c.Quvio.LoginPwd : c.DDNS.LoginPwd) = QString(96, QLatin1Char('p'));
    // An unrelated per-user change, made to show that the refused password doesn't stop the rest
    // of the save.
    c.Alarm.Sound = true;
    QVERIFY(!SaveSystemConfig(c, t.bin, t.user));
    const SYSTEM_CONFIG again = loaded(t);
    QCOMPARE(relay ? again.Quvio.LoginPwd : again.DDNS.LoginPwd, QString("before"));
    QVERIFY(again.Alarm.Sound);  // everything else was saved
    // 95 characters is the longest password accepted and 96 the shortest refused, so the two saves
    // test both sides of the limit. With both fields set, this save also replaces the password
    // kept by the refusal.
    c.DDNS.LoginPwd = c.Quvio.LoginPwd = QString(95, QLatin1Char('p'));
    QVERIFY(SaveSystemConfig(c, t.bin, t.user));
    QCOMPARE(loaded(t).DDNS.LoginPwd, QString(95, QLatin1Char('p')));
  }
};

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestSystemConfig)
#include "tst_systemconfig.moc"
