// The search side of the device page offscreen, on results stored in the
// data manager as the adapters' search threads store them: the rows, the
// duplicate test, select all per manufacturer, the job counting with its
// time-out, the network button and dialog by manufacturer, adding several ticked rows through
// the group question, and found devices that are managed already.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cstring>

#include "cchangedevicenetwidget.h"
#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cpicturebutton.h"
#include "devicestestworld.h"
#include "textconvert.h"

using devicestest::takeOperatorLog;

namespace {

using devicestest::addResult;

QStringList addresses(QTableWidget *table) {
  QStringList list;
  for (int r = 0; r < table->rowCount(); ++r) list << table->item(r, 3)->text();
  return list;
}

Qt::CheckState tick(QTableWidget *table, int row) { return table->item(row, 0)->checkState(); }

// The page with the search relays recorded.
struct SearchPage {
  CDeviceManagePage page;
  QList<ModuleMessage> posted;
  QStringList tips;
  int storedAtPost = -1;
  CManualClock clock;
  SearchPage() {
    CDeviceRelays relays = devicestest::World::relays();
    relays.post = [this](ModuleMessage *body) {
      posted << *body;
      SearchDeviceInfo any;
      storedAtPost = 0;
      for (int fac = 0; fac <= 15; ++fac)
        if (CDataManager::instance()->firstSearchResult(any, fac) == 0) ++storedAtPost;
    };
    relays.showTip = [this](const QString &text) { tips << text; };
    page.setRelays(relays);
    devices()->setClock(&clock);
  }
  CDeviceAddPage *devices() { return page.addPage(); }
  QTableWidget *table() { return devices()->searchTable(); }
  template <typename T>
  T *w(const char *name) {
    return devices()->findChild<T *>(QLatin1String(name));
  }
};

}  // namespace

class TestDeviceSearch : public QObject {
  Q_OBJECT
 private slots:
  void init() { takeOperatorLog(); }

  void storedResultsFillTheTableAtOnce() {
    devicestest::World world;
    addResult(0, "127.0.9.1", 6001, "NB-1", "Yard");  // catalogued (fixture device 10)
    addResult(0, "127.0.9.40", 6001, "DUP");
    addResult(4, "127.0.9.41", 8000, "DUP");  // same serial, another adapter: one row
    addResult(4, "127.0.9.42", 8000, "");
    addResult(13, "127.0.9.43", 37777, "");  // empty serials are never merged
    addResult(15, "127.0.9.44", 1, "ALL");   // shown only when its job ends
    SearchPage p;
    QCOMPARE(addresses(p.table()),
             (QStringList{"127.0.9.1", "127.0.9.40", "127.0.9.42", "127.0.9.43"}));
    QCOMPARE(p.table()->item(0, 0)->text(), QString("Yard"));
    QCOMPARE(p.table()->item(1, 0)->text(), QString("127.0.9.40"));
    QCOMPARE(p.table()->item(0, 0)->flags(), Qt::NoItemFlags);
    QCOMPARE(p.table()->item(0, 6)->text(), QString("Root"));
    QVERIFY(!p.devices()->searching());
    QVERIFY(p.w<QCheckBox>("m_ckAll")->isEnabled());
  }

  void searchClearsTheResultsBeforeItIsPosted() {
    devicestest::World world;
    addResult(0, "127.0.9.40", 6001, "A");
    SearchPage p;
    p.w<QRadioButton>("radio_All")->click();
    p.devices()->slot_Onsearch();
    QCOMPARE(p.posted.size(), 1);
    QCOMPARE(p.posted.first().code, 278);
    QCOMPARE(p.posted.first().kind, int(MESSAGE_NOTICE));
    QCOMPARE(p.posted.first().intAt(20), 15);
    QCOMPARE(p.storedAtPost, 0);
    QCOMPARE(p.table()->rowCount(), 0);
    QVERIFY(!p.w<QCheckBox>("m_ckAll")->isEnabled());
  }

  void jobsAreCountedToTheEnd() {
    devicestest::World world;
    SearchPage p;
    p.devices()->slot_Onsearch();
    p.devices()->slot_searchResult(0, 2, -1);
    addResult(4, "127.0.9.50", 8000, "S50");
    p.devices()->slot_searchResult(-1, 0, 0);  // failed: no rows, but counted
    QVERIFY(p.devices()->searching());
    p.devices()->slot_searchResult(0, 0, 4);
    QVERIFY(!p.devices()->searching());
    QCOMPARE(addresses(p.table()), QStringList{"127.0.9.50"});
    QVERIFY(p.w<QWidget>("widget_radio")->isEnabled());
    // An announcement of no job gives the controls back at once.
    p.devices()->slot_Onsearch();
    p.devices()->slot_searchResult(0, 0, -1);
    QVERIFY(!p.devices()->searching());
    QVERIFY(p.w<QCheckBox>("m_ckAll")->isEnabled());
  }

  void aSearchThatNeverEndsIsGivenUp() {
    devicestest::World world;
    SearchPage p;
    p.devices()->slot_Onsearch();
    p.devices()->slot_searchResult(0, 3, -1);
    p.devices()->slot_searchResult(0, 0, 0);
    p.clock.advance(CDeviceAddPage::kSearchTimeoutMs - 1);
    p.devices()->slot_CheckSearchTimeout();
    QVERIFY(p.devices()->searching());
    p.clock.advance(1);
    p.devices()->slot_CheckSearchTimeout();
    QVERIFY(!p.devices()->searching());
    QVERIFY(p.w<QWidget>("widget_radio")->isEnabled());
    // A late job shows its rows and leaves the controls as they are.
    addResult(13, "127.0.9.60", 37777, "S60");
    p.devices()->slot_searchResult(0, 0, 13);
    QVERIFY(!p.devices()->searching());
    QCOMPARE(addresses(p.table()), QStringList{"127.0.9.60"});
  }

  // The dispatch thread's hand-over reaches the page on the GUI thread.
  void progressFromAnotherThreadArrivesQueued() {
    devicestest::World world;
    SearchPage p;
    p.devices()->slot_Onsearch();
    QThread *dispatch = QThread::create([&p] { p.page.OnSearchProgress(0, 0, -1); });
    dispatch->start();
    QVERIFY(dispatch->wait(5000));
    delete dispatch;
    QVERIFY(p.devices()->searching());  // nothing ran on the other thread
    QTRY_VERIFY(!p.devices()->searching());
  }

  void selectAllTicksTheChosenManufacturer() {
    devicestest::World world;
    addResult(0, "127.0.9.1", 6001, "K");  // catalogued: never ticked
    addResult(0, "127.0.9.40", 6001, "A");
    addResult(4, "127.0.9.41", 8000, "B");
    SearchPage p;
    QRadioButton *hc = p.w<QRadioButton>("radio_HIK");
    QVERIFY(hc->isVisible() || !hc->isHidden());
    hc->click();
    p.w<QCheckBox>("m_ckAll")->click();
    QCOMPARE(tick(p.table(), 0), Qt::Unchecked);
    QCOMPARE(tick(p.table(), 1), Qt::Unchecked);
    QCOMPARE(tick(p.table(), 2), Qt::Checked);
    p.w<QCheckBox>("m_ckAll")->click();
    QCOMPARE(tick(p.table(), 2), Qt::Unchecked);
    p.w<QRadioButton>("radio_All")->click();
    p.w<QCheckBox>("m_ckAll")->click();
    QCOMPARE(tick(p.table(), 1), Qt::Checked);
    QCOMPARE(tick(p.table(), 2), Qt::Checked);
    QCOMPARE(tick(p.table(), 0), Qt::Unchecked);
    // Rows that come in while select all is checked come in ticked.
    addResult(13, "127.0.9.43", 37777, "C");
    p.devices()->ShowSearchResults(13);
    QCOMPARE(tick(p.table(), 3), Qt::Checked);
  }

  // Select all of every manufacturer ticks every free row and the add goes
  // straight into the pressed group, also when no adapter of code 0 is
  // loaded (its choice is then hidden and must not count).
  void selectAllOfEveryManufacturerAddsIntoThePressedGroup_data() {
    QTest::addColumn<bool>("code0Loaded");
    QTest::newRow("code 0 loaded") << true;
    QTest::newRow("no code 0 adapter") << false;
  }
  void selectAllOfEveryManufacturerAddsIntoThePressedGroup() {
    QFETCH(bool, code0Loaded);
    devicestest::World world;
    if (!code0Loaded) {
      world.load();  // a fresh data manager: no device-type records yet
      devicestest::World::addType(4, "Dev.Hcbridge");
      devicestest::World::addType(13, "Dev.Modelbridge");
    }
    addResult(4, "127.0.9.41", 8000, "B");
    addResult(13, "127.0.9.43", 37777, "C");
    SearchPage p;
    QRadioButton *kv = p.w<QRadioButton>("radio_Kv");
    QCOMPARE(kv->isHidden(), !code0Loaded);
    // What is checked is shown.
    int checkedShown = 0;
    for (QRadioButton *radio : p.devices()->findChildren<QRadioButton *>()) {
      QVERIFY(!radio->isChecked() || !radio->isHidden());
      if (radio->isChecked()) ++checkedShown;
    }
    QCOMPARE(checkedShown, 1);
    p.devices()->slot_selOrg(4);
    p.w<QRadioButton>("radio_All")->click();
    p.w<QCheckBox>("m_ckAll")->click();
    QCOMPARE(tick(p.table(), 0), Qt::Checked);
    QCOMPARE(tick(p.table(), 1), Qt::Checked);
    int asked = 0;
    QTimer::singleShot(0, [&] {
      if (QWidget *dialog = QApplication::activeModalWidget()) {
        ++asked;
        dialog->close();
      }
    });
    p.devices()->slot_OnaddSelected();
    QCoreApplication::processEvents();  // the watch ends here, dialog or not
    QCOMPARE(asked, 0);
    for (const char *key : {"127.0.9.41:8000", "127.0.9.43:37777"}) {
      DEVICE_INFO *d = world.dm()->getDeviceByAddress(key);
      QVERIFY2(d, key);
      QCOMPARE(d->OrgID, 4);
      ReleaseDevice(d);
    }
  }

  // Managed devices beside the fixture's: one by serial number, one by
  // domain name whose login reached it at 127.0.0.1, and the fixture's
  // cloud device, which reported serial P2P-S at its login.
  static void addManagedDevices(CDataManager *dm) {
    DEVICE_INFO bySerial;
    bySerial.bIp = kConnectSerial;
    CopyText(bySerial.DevName, sizeof bySerial.DevName, "Recorder");
    CopyText(bySerial.MAC, sizeof bySerial.MAC, "NVR-S");
    bySerial.OrgID = 4;
    QCOMPARE(dm->addDevice(&bySerial), 20);
    DEVICE_INFO byName;
    byName.bIp = kConnectDomain;
    CopyText(byName.DevName, sizeof byName.DevName, "Porch");
    CopyText(byName.Adress, sizeof byName.Adress, "localhost");
    byName.Port = 6002;
    byName.OrgID = 4;
    QCOMPARE(dm->addDevice(&byName), 21);
    dm->setReportedIdentity(21, QStringLiteral("127.0.0.1:6002"), QString());
    dm->setReportedIdentity(13, QString(), QStringLiteral("P2P-S"));
  }

  // A found device that matches a managed one by any identity the client
  // holds is shown as managed: red and not tickable, so select all leaves
  // it out.
  void foundDevicesManagedByAnyIdentityAreMarked_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("managed");
    QTest::newRow("address and port") << "127.0.9.1" << 6001 << "" << true;
    QTest::newRow("serial of a serial-number device") << "127.0.9.30" << 6003 << "NVR-S" << true;
    QTest::newRow("serial a cloud device reported") << "127.0.9.31" << 6004 << "P2P-S" << true;
    QTest::newRow("where a domain-name device was reached") << "127.0.0.1" << 6002 << "" << true;
    QTest::newRow("a new device") << "127.0.9.40" << 6001 << "NEW" << false;
  }
  void foundDevicesManagedByAnyIdentityAreMarked() {
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(QString, serial);
    QFETCH(bool, managed);
    devicestest::World world;
    addManagedDevices(world.dm());
    addResult(0, address.toUtf8().constData(), port, serial.toUtf8().constData());
    SearchPage p;
    QCOMPARE(p.table()->rowCount(), 1);
    QCOMPARE(p.table()->item(0, 0)->flags() == Qt::NoItemFlags, managed);
    p.w<QRadioButton>("radio_All")->click();
    p.w<QCheckBox>("m_ckAll")->click();
    QCOMPARE(tick(p.table(), 0), managed ? Qt::Unchecked : Qt::Checked);
  }

  // What a device reports at its login may arrive after the rows were
  // shown: select all and Add then refuse the managed ones, mark their rows
  // and name them, with the reason, in the notice.
  void addRefusesDevicesFoundManagedAfterTheRowsShowed() {
    devicestest::World world;
    addResult(0, "127.0.9.31", 6004, "P2P-S", "p2p");
    addResult(0, "127.0.9.40", 6001, "NEW");
    addResult(4, "127.0.9.30", 6003, "NVR-S");
    SearchPage p;
    QCOMPARE(p.table()->rowCount(), 3);
    addManagedDevices(world.dm());
    p.w<QRadioButton>("radio_All")->click();
    p.w<QCheckBox>("m_ckAll")->click();
    for (int r = 0; r < 3; ++r) QCOMPARE(tick(p.table(), r), Qt::Checked);
    p.devices()->slot_OnaddSelected();
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Add device,Ip:127.0.9.40"});
    DEVICE_INFO *added = world.dm()->getDeviceByAddress(QStringLiteral("127.0.9.40:6001"));
    QVERIFY(added);
    ReleaseDevice(added);
    for (const char *key : {"127.0.9.31:6004", "127.0.9.30:6003"})
      QCOMPARE(world.dm()->getDeviceByAddress(QLatin1String(key)), nullptr);
    for (int r = 0; r < 3; ++r) {
      QCOMPARE(p.table()->item(r, 0)->flags(), Qt::NoItemFlags);
      QCOMPARE(tick(p.table(), r), Qt::Unchecked);
    }
    // The refused rows name the managed devices' group.
    QCOMPARE(p.table()->item(0, 6)->text(), QString("West"));
    QCOMPARE(p.table()->item(2, 6)->text(), QString("West"));
    QCOMPARE(p.tips.size(), 1);
    const QString notice = p.tips.first();
    QVERIFY2(
        notice.startsWith(QStringLiteral("Tip.%1 of the ticked devices have been added.").arg(1)),
        qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("p2p (127.0.9.31): Tip.It is the managed device "
                                            "Cloud cam.")),
             qPrintable(notice));
    QVERIFY2(notice.contains(QStringLiteral("127.0.9.30: Tip.It has the serial number of the "
                                            "managed device Recorder.")),
             qPrintable(notice));
  }

  void networkButtonFollowsTheManufacturer() {
    devicestest::World world;
    addResult(4, "127.0.9.41", 8000, "B");
    addResult(0, "127.0.9.40", 6001, "A");
    SearchPage p;
    CPictureButton *modify = p.w<CPictureButton>("m_btnchgDevNet");
    p.devices()->slot_OnSearchItemSel(0, 2);  // code 0
    QVERIFY(modify->isEnabled());
    p.devices()->slot_OnSearchItemSel(1, 0);  // code 4
    QVERIFY(!modify->isEnabled());
  }

  // Only Netbridge's manufacturer codes can rewrite a found device's
  // network; the other adapters' rows open no network dialog at all.
  void doubleClickOpensTheNetworkDialogByManufacturer_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Netbridge") << 0 << true;
    QTest::newRow("code 10") << 10 << true;
    QTest::newRow("Hcbridge") << 4 << false;
    QTest::newRow("Modelbridge") << 13 << false;
  }
  void doubleClickOpensTheNetworkDialogByManufacturer() {
    QFETCH(int, fac);
    QFETCH(bool, opens);
    devicestest::World world;
    addResult(fac, "127.0.9.50", 8000, "S");
    SearchPage p;
    QCOMPARE(p.table()->rowCount(), 1);
    bool opened = false;
    QTimer::singleShot(0, [&] {
      if (auto *dialog =
              qobject_cast<CChangeDeviceNetWidget *>(QApplication::activeModalWidget())) {
        opened = true;
        dialog->reject();
      }
    });
    p.devices()->slot_SearchItemDbClicked(p.table()->item(0, 1));
    QCoreApplication::processEvents();
    QCOMPARE(opened, opens);
    QVERIFY(p.posted.isEmpty());
  }

  void severalTickedRowsAskOnceForGroupAndLogin() {
    devicestest::World world;
    addResult(0, "127.0.9.40", 6001, "A");
    addResult(4, "127.0.9.41", 8000, "B");
    SearchPage p;
    p.table()->item(0, 0)->setCheckState(Qt::Checked);
    p.table()->item(1, 0)->setCheckState(Qt::Checked);
    int asked = 0;
    QTimer::singleShot(0, [&] {
      auto *dialog = qobject_cast<CChangeDeviceNetWidget *>(QApplication::activeModalWidget());
      if (!dialog) return;
      ++asked;
      QVERIFY(!dialog->findChild<QLineEdit *>("m_edIp")->isVisibleTo(dialog));
      QComboBox *groups = dialog->findChild<QComboBox *>("comboBox_group");
      QCOMPARE(groups->count(), 4);  // Root, East, East gate, West
      groups->setCurrentIndex(3);
      dialog->findChild<QLineEdit *>("m_edUserName")->setText("ops");
      dialog->findChild<QLineEdit *>("m_edPassWord")->setText("pw 1");
      dialog->slot_onbtnOk();
    });
    p.devices()->slot_OnaddSelected();
    QCOMPARE(asked, 1);
    QStringList log = takeOperatorLog();
    log.sort();
    QCOMPARE(log, (QStringList{"Tip.Add device,Ip:127.0.9.40", "Tip.Add device,Ip:127.0.9.41"}));
    for (const char *key : {"127.0.9.40:6001", "127.0.9.41:8000"}) {
      DEVICE_INFO *d = world.dm()->getDeviceByAddress(key);
      QVERIFY(d);
      QCOMPARE(d->OrgID, 4);
      QCOMPARE(FieldText(d->UserName, sizeof d->UserName), QString("ops"));
      QCOMPARE(FieldText(d->PassWord, sizeof d->PassWord), QString("pw 1"));
      ReleaseDevice(d);
    }
    QCOMPARE(p.table()->item(0, 0)->flags(), Qt::NoItemFlags);
    p.devices()->slot_OnaddSelected();  // nothing ticked any more
    QVERIFY(takeOperatorLog().isEmpty());
  }
};

QTEST_MAIN(TestDeviceSearch)
#include "tst_devicesearch.moc"
