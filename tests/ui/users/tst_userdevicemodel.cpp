// The checkable groups-and-devices model: built from the catalogue, kept
// current by the five device and group signals.
#include <QFile>
#include <QStandardItem>
#include <QtTest>

#include "cuserdevicemodel.h"
#include "tree_item_node.h"
#include "userstestworld.h"

namespace {

// The tree as nested text: "Root[East[Gate,Lobby[Lift]],West[...]]".
QString shape(QStandardItem *item) {
  if (!item) return QString();
  QString text = item->text();
  if (item->rowCount() == 0) return text;
  QStringList children;
  for (int row = 0; row < item->rowCount(); ++row) children << shape(item->child(row, 0));
  return text + QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString modelShape() {
  CUserDeviceModel *model = CUserDeviceModel::instance();
  QStringList rows;
  for (int row = 0; row < model->rowCount(); ++row) rows << shape(model->item(row, 0));
  return rows.join(QLatin1Char('|'));
}

}  // namespace

class TestUserDeviceModel : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    CUserDeviceModel::destroyInstance();
    CDataManager::destroyInstance();
  }

  void buildsGroupChainsForDevicesOnly() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    world.login("admin");
    // Device 8 has neither name nor address: its item is empty.
    QCOMPARE(modelShape(), QStringLiteral("Root[East[Gate,Lobby[Lift & Hall]],West[],Cloud]"));
    CUserDeviceModel *model = CUserDeviceModel::instance();
    QStandardItem *gate = model->findDeviceItem(6, 0);
    QVERIFY(gate);
    QVERIFY(gate->isCheckable());
    QVERIFY(!gate->isEditable());
    const Tree_Item_Node *node = TreeNodeFrom(gate->data(kTreeNodeRole));
    QCOMPARE(node->NodeType, int(NODE_DEVICE));
    QCOMPARE(node->ID, 6);
    QCOMPARE(node->Item, static_cast<void *>(gate));
    QCOMPARE(model->childItem(model->topGroupItem(), 3), static_cast<QStandardItem *>(nullptr));
    QVERIFY(model->childItem(model->topGroupItem(), 2));
  }

  // The top group is the catalogue's root, whether its id is 1 (stored
  // with parent 0) or 0 (its own parent, and the parent of the first-level
  // groups): the first-level groups hang under it and a device placed in
  // the root stays in the model.
  void rootOfIdZeroOrOneIsTheOnlyTopGroup_data() {
    QTest::addColumn<int>("root");
    QTest::newRow("root 1, parent 0") << 1;
    QTest::newRow("root 0, its own parent") << 0;
  }
  void rootOfIdZeroOrOneIsTheOnlyTopGroup() {
    QFETCH(int, root);
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    if (root == 0) {
      const QString path = world.folder(QStringLiteral("admin")) + QStringLiteral("/data.xml");
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      QString xml = QString::fromUtf8(file.readAll());
      file.close();
      xml.replace(QStringLiteral("ID=\"1\" OrgID=\"0\""), QStringLiteral("ID=\"0\" OrgID=\"0\""));
      xml.replace(QStringLiteral("OrgID=\"1\""), QStringLiteral("OrgID=\"0\""));
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(xml.toUtf8());
      file.close();
    }
    CDataManager *dm = world.login("admin");
    GROUP_INFO top;
    QCOMPARE(dm->getGroup(root, top), 0);
    QCOMPARE(modelShape(), QStringLiteral("Root[East[Gate,Lobby[Lift & Hall]],West[],Cloud]"));
    CUserDeviceModel *model = CUserDeviceModel::instance();
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(model->findDeviceItem(9, root));
  }

  void emptyCatalogueGivesEmptyModel() {
    userstest::World world;
    QVERIFY(world.putUser("User/admin", "a"));
    world.login("admin");
    QCOMPARE(CUserDeviceModel::instance()->rowCount(), 0);
    CUserDeviceModel::instance()->clearChecks();
  }

  void deletingLastDeviceRemovesHighestEmptyGroup() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    CDataManager *dm = world.login("admin");
    CUserDeviceModel *model = CUserDeviceModel::instance();
    model->slot_DelDevice(7, 4);  // Lobby held only this one; East keeps Gate
    QCOMPARE(modelShape(), QStringLiteral("Root[East[Gate],West[],Cloud]"));
    dm->deleteDevice(6);
    model->slot_DelDevice(6, 2);  // gone from the catalogue: found by its old group
    QCOMPARE(modelShape(), QStringLiteral("Root[West[],Cloud]"));
    model->slot_DelDevice(9, 1);  // directly in the top group: the top stays
    model->slot_DelDevice(8, 3);
    QCOMPARE(modelShape(), QStringLiteral("Root"));
  }

  void addUpdateAndGroupSignals() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    CDataManager *dm = world.login("admin");
    CUserDeviceModel *model = CUserDeviceModel::instance();
    DEVICE_INFO *gate = dm->getDevice(6);
    QVERIFY(gate);
    qstrncpy(gate->DevName, "Gate 2", sizeof gate->DevName);
    ReleaseDevice(gate);
    model->slot_UpDateDevice(6);
    QCOMPARE(model->findDeviceItem(6, 2)->text(), QStringLiteral("Gate 2"));

    GROUP_INFO east;
    QCOMPARE(dm->getGroup(2, east), 0);
    qstrncpy(east.OrgName, "Eastern", sizeof east.OrgName);
    dm->modifyGroup(east);
    model->slot_UpDateGroup(2);
    QCOMPARE(modelShape(), QStringLiteral("Root[Eastern[Gate 2,Lobby[Lift & Hall]],West[],Cloud]"));

    model->slot_DelGroup(4);
    QCOMPARE(modelShape(), QStringLiteral("Root[Eastern[Gate 2],West[],Cloud]"));
    model->slot_AddDevice(7);  // still in the catalogue under Lobby: the chain returns
    QCOMPARE(modelShape(), QStringLiteral("Root[Eastern[Gate 2,Lobby[Lift & Hall]],West[],Cloud]"));
    model->slot_DelGroup(1);
    QCOMPARE(modelShape(), QStringLiteral("Root"));
  }

  void clearChecksUnchecksEveryItem() {
    userstest::World world;
    QVERIFY(world.putAdmin("a"));
    world.login("admin");
    CUserDeviceModel *model = CUserDeviceModel::instance();
    model->findDeviceItem(7, 4)->setCheckState(Qt::Checked);
    model->topGroupItem()->setCheckState(Qt::Checked);
    model->clearChecks();
    QCOMPARE(model->findDeviceItem(7, 4)->checkState(), Qt::Unchecked);
    QCOMPARE(model->topGroupItem()->checkState(), Qt::Unchecked);
  }
};

QTEST_MAIN(TestUserDeviceModel)
#include "tst_userdevicemodel.moc"
