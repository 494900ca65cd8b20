/*
 * Checks that one CDataManager reaches the stores behind it. The first test lays out a user folder
 * from fixture files, points the manager at it, loads the stores and reads a value from each, then
 * saves a setting and reads it back from disk. The second fills the PTZ cache and the search
 * results directly, with no login. Name and folder have to be set before loadUserStores(), and
 * both tests share the singleton, which is destroyed between them.
 */
#include <QtTest>
#include <cstring>

#include "cdatamanager.h"
#include "corefixtures.h"

// The data manager's forwards to the user stores, the PTZ cache and the
// search results, as the login and the pages reach them.
class TestDataManagerUsers : public QObject {
  Q_OBJECT
 private slots:
  // Without this the presets, search results and user name of one test would still be in the
  // singleton when the next begins.
  void cleanup() { CDataManager::destroyInstance(); }

  void loginLoadsTheUserStores() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("bin"));
    QDir().mkpath(dir.filePath("User/Admin"));
    QFile::copy(coreFixture("users/userinfo_good.xml"), dir.filePath("User/Admin/userinfo.xml"));
    QFile::copy(coreFixture("users/userlist_good.xml"), dir.filePath("User/Admin/userlist.xml"));
    QFile::copy(coreFixture("monitorscheme/good.xml"),
                dir.filePath("User/Admin/MonitorScheme.xml"));
    QFile::copy(coreFixture("backup/good_backupPeriod.xml"),
                dir.filePath("User/Admin/backupPeriod.xml"));
    CDataManager *dm = CDataManager::instance();
    dm->setProgramDir(dir.filePath("bin"));
    dm->setUserName("Admin");  // typed with a capital: still the administrator
    dm->setUserFolder(dir.filePath("User/Admin"));
    dm->loadUserStores();
    QVERIFY(dm->isAdmin());
    QVERIFY(dm->hasRight(kPowerEmap));
    QCOMPARE(dm->hasRight(kPowerDecodeCtrl), false);  // mask 6 lacks bit 5
    QCOMPARE(dm->userInfo().UserID, 3);
    QCOMPARE(dm->userList().GetGlobalID(), 7);
    QVERIFY(dm->GetMonitorScheme()->FindTask(2));
    QVERIFY(dm->backupPeriods().FindWeek(0));
    QCOMPARE(dm->backupPlan().GetPacketTime(), 15);  // no backup.xml: defaults
    STORAGE_CONFIG storage;
    QCOMPARE(dm->getStorageConfig(storage), 0);
    QCOMPARE(storage.HandleRecordPath, dir.filePath("User/Admin/ManualRecord"));
    // systemConfig() gives access to the live settings, so the assignment changes what
    // saveSettings() writes. Reading Config.ini through a separate QSettings shows that the value
    // reached the user's folder.
    dm->systemConfig().Alarm.PopDialog = true;
    QVERIFY(dm->saveSettings());
    QSettings user(dir.filePath("User/Admin/Config.ini"), QSettings::IniFormat);
    QCOMPARE(user.value("Alarm/PopDialog").toBool(), true);
    QVERIFY(!dm->removeUserFolder("Admin"));
  }

  void ptzAndSearchForwards() {
    CDataManager *dm = CDataManager::instance();
    PTZ_POINT p{};
    p.byPresetNo = 4;
    dm->putPreset("1:0", p);
    QVERIFY(dm->hasPresetList("1:0"));
    QVERIFY(dm->findPreset("1:0", 4));
    int32_t state[4] = {};
    // Presets and the PTZ state are held apart: storing a preset for "1:0" leaves its state
    // unknown, hence -1.
    QCOMPARE(dm->getPtzState("1:0", state), -1);

    SearchDeviceInfo found{};
    std::strcpy(found.address, "127.0.1.9");
    std::strcpy(found.displayText, "Cam");
    found.port = 37777;
    found.sdkId = 2;
    found.deviceKind = 2;
    dm->addSearchResult(found);
    DEVICE_INFO dev;
    std::strcpy(dev.Adress, "127.0.1.9");
    QCOMPARE(dm->searchResultToDevice(dev), 0);
    QCOMPARE(QByteArray(dev.DevName), QByteArray("Cam"));
    QCOMPARE(dev.Port, 37777);
    QCOMPARE(dev.DevFac, 2);
    dm->clearSearchResults();
    SearchDeviceInfo out{};
    // -1 stands for no result, here because the list was just cleared.
    QCOMPARE(dm->firstSearchResult(out, 2), -1);
  }
};

QTEST_GUILESS_MAIN(TestDataManagerUsers)
#include "tst_cdatamanager_users.moc"
