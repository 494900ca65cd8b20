// The device page offscreen on a fixture catalogue: the managed-device
// table, the device dialog's defaults, checks and saves, delete, and the
// group editor's rename.
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cgroupmanagerwidget.h"
#include "deviceinfopage.h"
#include "devicepagerules.h"
#include "devicestestworld.h"
#include "groupnameanswer.h"
#include "qmytreewidget.h"
#include "textconvert.h"

using devicestest::takeOperatorLog;

namespace {

template <typename T>
T *child(QWidget *parent, const char *name) {
  T *w = parent->findChild<T *>(QLatin1String(name));
  if (!w) qWarning("no widget %s", name);
  return w;
}

QStringList column(QTableWidget *table, int c) {
  QStringList texts;
  for (int r = 0; r < table->rowCount(); ++r)
    texts << (table->item(r, c) ? table->item(r, c)->text() : "-");
  return texts;
}

// Chooses a model as the operator does (the activated signal).
void chooseModel(DeviceInfoPage &dialog, int fac) {
  QComboBox *model = child<QComboBox>(&dialog, "m_cmbDevModel");
  const int index = model->findData(qlonglong(fac));
  QVERIFY(index >= 0);
  model->setCurrentIndex(index);
  emit model->activated(index);
}

void fill(DeviceInfoPage &dialog, const char *field, const QString &text) {
  child<QLineEdit>(&dialog, field)->setText(text);
}

}  // namespace

class TestDeviceAddPage : public QObject {
  Q_OBJECT
 private slots:
  void init() { takeOperatorLog(); }

  void tableShowsEveryDeviceWithItsTexts() {
    devicestest::World world;
    CDeviceManagePage page;
    QTableWidget *table = page.addPage()->deviceTable();
    QCOMPARE(column(table, 0),
             (QStringList{"Yard", "127.0.9.2", "Gate two", "Cloud cam", "Store"}));
    QCOMPARE(column(table, 1), (QStringList{"Dev.Netbridge", "Dev.Hcbridge", "Dev.Hcbridge",
                                            "Dev.Modelbridge", "Dev.Modelbridge"}));
    QCOMPARE(column(table, 2),
             (QStringList{"Dev.DVR", "Dev.IPC", "Dev.HVR", "Dev.IPC", "Dev.ZUD"}));
    QCOMPARE(column(table, 4), (QStringList{"6001", "8000", "8000", "0", "37777"}));
    QCOMPARE(column(table, 6), (QStringList{"Root", "East gate", "East gate", "West", "West"}));
    QCOMPARE(table->item(2, 0)->data(Qt::WhatsThisRole).toLongLong(), 12LL);
  }

  void skinPutsTheGroupPanelOnEitherSide_data() {
    QTest::addColumn<int>("leftRight");
    QTest::newRow("left") << 0;
    QTest::newRow("right") << 1;
  }
  void skinPutsTheGroupPanelOnEitherSide() {
    QFETCH(int, leftRight);
    devicestest::World world;
    CAppContext::instance()->m_leftRight = leftRight;
    CDeviceManagePage page;
    CAppContext::instance()->m_leftRight = 0;
    page.resize(1000, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget *panel = child<QWidget>(&page, "option");
    QCOMPARE(panel->x() > page.addPage()->mapTo(&page, QPoint()).x(), leftRight != 0);
  }

  void pressedGroupShowsItsSubtree() {
    devicestest::World world;
    CDeviceManagePage page;
    CDeviceAddPage *devices = page.addPage();
    devices->slot_selOrg(2);  // East holds nothing itself; East gate holds two
    QCOMPARE(column(devices->deviceTable(), 0), (QStringList{"127.0.9.2", "Gate two"}));
    QCOMPARE(column(devices->deviceTable(), 6), (QStringList{"East gate", "East gate"}));
    devices->slot_selOrg(99);  // a group deleted meanwhile
    QCOMPARE(devices->deviceTable()->rowCount(), 0);
  }

  void addedDeviceIsInDataXmlAndLogged() {
    devicestest::World world;
    devicestest::Tips tips;
    {
      DeviceInfoPage dialog;
      dialog.setRelays(devicestest::World::relays());
      dialog.SetDeviceInfo(1, nullptr, false);
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString());
      chooseModel(dialog, 4);
      QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString("8000"));
      // No device password is offered from built-in defaults.
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString());
      fill(dialog, "m_devName", "  Back   door ");
      fill(dialog, "m_devIp", " 127.0.9.77 ");
      fill(dialog, "m_userName", " op er ");
      fill(dialog, "m_passWord", "p  w ");
      child<QComboBox>(&dialog, "m_cmbGroupName")->setCurrentIndex(3);  // West
      dialog.onOkClicked();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(tips.texts().isEmpty());
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Add device,Ip:127.0.9.77"});
    world.load();  // a fresh data manager reads what was saved
    DEVICE_INFO *added = world.dm()->getDeviceByAddress("127.0.9.77:8000");
    QVERIFY(added);
    QCOMPARE(FieldText(added->DevName, sizeof added->DevName), QString("Back door"));
    QCOMPARE(FieldText(added->UserName, sizeof added->UserName), QString(" op er "));
    QCOMPARE(FieldText(added->PassWord, sizeof added->PassWord), QString("p  w "));
    QCOMPARE(added->OrgID, 4);
    QCOMPARE(added->DevFac, 4);
    ReleaseDevice(added);
  }

  void sameAddressAndPortIsRefusedWithTheDialogOpen() {
    devicestest::World world;
    devicestest::Tips tips;
    DeviceInfoPage dialog;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    fill(dialog, "m_devName", "Twin");
    fill(dialog, "m_devIp", "127.0.9.1");
    fill(dialog, "m_devPort", "6001");
    dialog.show();
    dialog.onOkClicked();
    QCOMPARE(tips.texts(),
             QStringList{"Tip.The device name or the devIp or the devmac has already exist!"});
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(child<QLineEdit>(&dialog, "m_devName")->text(), QString("Twin"));
    QVERIFY(takeOperatorLog().isEmpty());
  }

  void checksInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("tip");
    QTest::newRow("both empty") << ""
                                << "  "
                                << "80"
                                << "Tip.DomainName or Ip address error";
    QTest::newRow("no port") << "n"
                             << "1.2.3.4"
                             << ""
                             << "Tip.Port cann't be null";
    QTest::newRow("spaces name") << "   "
                                 << "1.2.3.4"
                                 << "80"
                                 << "Tip.Name cann't be null";
  }
  void checksInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    devicestest::World world;
    devicestest::Tips tips;
    DeviceInfoPage dialog;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    fill(dialog, "m_devName", name);
    fill(dialog, "m_devIp", address);
    fill(dialog, "m_devPort", port);
    dialog.onOkClicked();
    QCOMPARE(tips.texts().size(), 1);
    QTEST(tips.texts().first(), "tip");
  }

  void cloudLoginTypeHidesAddressAndPort() {
    devicestest::World world;
    CAppContext::instance()->m_p2pEnabled = 1;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.SetDeviceInfo(1, nullptr, false);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    QCOMPARE(login->count(), 3);
    login->setCurrentIndex(2);
    QVERIFY(!child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
    QVERIFY(!child<QLineEdit>(&dialog, "m_devPort")->isVisibleTo(&dialog));
    QVERIFY(child<QLineEdit>(&dialog, "m_macAdd")->isEnabled());
    QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString());
    login->setCurrentIndex(0);
    QVERIFY(child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
  }

  void modelChangeWhileEditingKeepsStoredLogin() {
    devicestest::World world;
    devicestest::Tips tips;
    DEVICE_INFO *stored = world.dm()->getDevice(14);
    QVERIFY(stored);
    {
      DeviceInfoPage dialog;
      dialog.setRelays(devicestest::World::relays());
      dialog.SetDeviceInfo(1, stored, false);
      QCOMPARE(dialog.mode(), int(kModeEdit));
      chooseModel(dialog, 4);
      QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString("37777"));
      QCOMPARE(child<QLineEdit>(&dialog, "m_userName")->text(), QString("keeper"));
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString("s3cret"));
      fill(dialog, "m_devName", "Store 2");
      dialog.onOkClicked();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    ReleaseDevice(stored);
    DEVICE_INFO *saved = world.dm()->getDevice(14);
    QCOMPARE(FieldText(saved->DevName, sizeof saved->DevName), QString("Store 2"));
    QCOMPARE(saved->Port, 37777);
    QCOMPARE(FieldText(saved->PassWord, sizeof saved->PassWord), QString("s3cret"));
    QCOMPARE(saved->DevFac, 4);
    QCOMPARE(saved->OrgID, 4);
    ReleaseDevice(saved);
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Edit device,Ip:127.0.9.5"});
  }

  void editingKeepsAConnectModeTheListDoesNotOffer() {
    devicestest::World world;
    devicestest::Tips tips;
    DEVICE_INFO *cloud = world.dm()->getDevice(13);  // P2P 1, not offered without the flag
    DeviceInfoPage dialog;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, cloud, false);
    ReleaseDevice(cloud);
    QCOMPARE(child<QComboBox>(&dialog, "m_cmbLoginType")->currentIndex(), -1);
    QCOMPARE(child<QLineEdit>(&dialog, "m_macAdd")->text(), QString("CLOUD0013"));
    QVERIFY(!child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
    dialog.onOkClicked();
    QVERIFY(tips.texts().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    DEVICE_INFO *saved = world.dm()->getDevice(13);
    QCOMPARE(saved->bIp, int(kConnectCloud1));
    QCOMPARE(FieldText(saved->Adress, sizeof saved->Adress), QString("CLOUD0013"));
    ReleaseDevice(saved);
  }

  void deletingRowTwoOfFiveSelectsTheDeviceThatMovedUp() {
    devicestest::World world;
    devicestest::Tips tips(1);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    CDeviceAddPage *devices = page.addPage();
    QTableWidget *table = devices->deviceTable();
    QCOMPARE(table->rowCount(), 5);
    table->setCurrentCell(1, 0);
    devices->slot_Ondel();
    QCOMPARE(tips.texts(), QStringList{"Tip.Are you sure to delete the device?"});
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->item(1, 0)->data(Qt::WhatsThisRole).toLongLong(), 12LL);
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Del device,Ip:127.0.9.2"});
    QVERIFY(!world.dm()->getDevice(11));
  }

  void deletingTheLastRowLeavesNoneSelected() {
    devicestest::World world;
    devicestest::Tips tips(1);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    QTableWidget *table = page.addPage()->deviceTable();
    table->setCurrentCell(4, 0);
    page.addPage()->slot_Ondel();
    QCOMPARE(table->rowCount(), 4);
    QVERIFY(table->selectedItems().isEmpty());
  }

  void cancelledDeleteKeepsTheDevice() {
    devicestest::World world;
    devicestest::Tips tips(0);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    QTableWidget *table = page.addPage()->deviceTable();
    table->setCurrentCell(0, 0);
    page.addPage()->slot_Ondel();
    QCOMPARE(table->rowCount(), 5);
    QVERIFY(takeOperatorLog().isEmpty());
  }

  // The group editor's "Edit Group" opens the name dialog on the group's
  // name, selected; what the operator makes of it names the group, and a
  // cancel leaves the name as it was.
  void editGroupStartsFromItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accept");
    QTest::newRow("nested group") << "East gate" << true;
    QTest::newRow("root group") << "Root" << true;
    QTest::newRow("cancelled") << "West" << false;
  }
  void editGroupStartsFromItsName() {
    QFETCH(QString, name);
    QFETCH(bool, accept);
    devicestest::World world;
    CDeviceManagePage page;
    CGroupManagerWidget *groups = page.groupWidget();
    CGroupRelays relays;
    relays.edit = [](GROUP_INFO g) { return CDataManager::instance()->modifyGroup(g); };
    groups->setRelays(relays);
    const auto found = groups->groupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    groups->groupTree()->setCurrentItem(found.first());

    GroupNameAnswer answer(QStringLiteral(" 2"), accept);
    groups->slot_EditGroup();
    QCOMPARE(answer.shown, name);
    QVERIFY(answer.selected);
    const QString now = accept ? name + " 2" : name;
    QCOMPARE(found.first()->text(0), now);
    QCOMPARE(world.dm()->groupNameExists(now), 1);
    QCOMPARE(world.dm()->groupNameExists(name), accept ? 0 : 1);
  }
};

QTEST_MAIN(TestDeviceAddPage)
#include "tst_deviceaddpage.moc"
