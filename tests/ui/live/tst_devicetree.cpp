// The live device tree: its shape from the catalogue, notice 1 moving a
// device between logged out and logged in, channel states, removals with
// emptied groups, an emptied catalogue, a looping catalogue and drops
// carrying values.
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidgetItem>
#include <QtTest>
#include <functional>
#include <memory>
#include <thread>

#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cdevicetreewidget.h"
#include "cinitlanguage.h"
#include "cmyfilterproxymodel.h"
#include "cmyfiltertreeview.h"
#include "livetestworld.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "treenodemime.h"

namespace {

constexpr int kRecorder = 10;
constexpr int kCamera = 11;
constexpr int kDecoder = 12;

// Notice 1 as the dispatch thread hands it over.
void SendStateNotice(CDeviceTreeWidget *tree, int device) {
  ModuleMessage notice;
  ClearModuleMessage(&notice);
  notice.kind = MESSAGE_NOTICE;
  notice.code = UI_DEVICE_STATE;
  SetModuleMessageInt(&notice, kDeviceIdOffset, device);
  std::thread dispatch([&] { tree->OnDeviceStateNotice(&notice); });
  dispatch.join();
}

QTreeWidgetItem *DeviceItem(int device) {
  return static_cast<QTreeWidgetItem *>(CDataManager::instance()->deviceTreeItem(device));
}

QStringList Lines(const QString &dump) { return dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

}  // namespace

class TestDeviceTree : public QObject {
  Q_OBJECT

 private slots:
  void buildsGroupsDevicesAndVideoGroups() {
    livetest::World world;
    CDeviceTreeWidget tree;
    const QStringList expected{
        "Root [0:0:0:0] icon=0.0",
        "  A [0:1:0:0] icon=0.0",
        "    B [0:2:0:0] icon=0.0",
        "      Recorder [1:10:0:0] icon=1.1",
        "      10.0.0.11 [1:11:0:0] icon=3.1",
        "    Decoder [1:12:0:0] icon=1.1",
        "  Watch [4:4:0:0] icon=0.0",
        "    Recorder:Playback.Channel2 [5:10:1:4] icon=2.1",
    };
    QCOMPARE(Lines(tree.dump()), expected);
    // The records point back at their items.
    QVERIFY(DeviceItem(kRecorder));
    GROUP_INFO b;
    QCOMPARE(CDataManager::instance()->getGroup(2, b), 0);
    QVERIFY(tree.isLiveItem(static_cast<QTreeWidgetItem *>(b.TreeItem)));
  }

  void loginAddsChannelsAndRemoteChannelsLogoutRemovesThem() {
    livetest::World world;
    livetest::World::editDevice(kRecorder, [](DEVICE_INFO &d) {
      d.ExtraChannel = 4;
      d.AlarmOutChannel = 2;
    });
    CDeviceTreeWidget tree;
    CDataManager::instance()->setLoginState(kRecorder, 2);
    SendStateNotice(&tree, kRecorder);
    QTreeWidgetItem *item = DeviceItem(kRecorder);
    QTRY_COMPARE(item->childCount(), 14);
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    QCOMPARE(texts.mid(0, 8),
             (QStringList{"Playback.Channel1", "Playback.Channel2", "Playback.Channel3",
                          "Playback.Channel4", "Playback.Channel5", "Playback.Channel6",
                          "Playback.Channel7", "Playback.Channel8"}));
    QCOMPARE(texts.mid(8, 4), (QStringList{"Playback.RemoteControl", "Playback.RemoteControl",
                                           "Playback.RemoteControl", "Playback.RemoteControl"}));
    QCOMPARE(texts.mid(12),
             (QStringList{"Dev.Alarm output Channel1", "Dev.Alarm output Channel2"}));
    QVERIFY(tree.dump().contains(QStringLiteral("Recorder [1:10:0:0] icon=1.0")));
    // Root, A, B, then the recorder: each first in its parent.
    QAbstractItemModel *source = tree.treeWidget()->model();
    QModelIndex shown;
    for (int depth = 0; depth < 4; ++depth) shown = source->index(0, 0, shown);
    QCOMPARE(shown.data().toString(), QStringLiteral("Recorder"));
    QVERIFY(tree.treeView()->isExpanded(tree.treeView()->proxy()->mapFromSource(shown)));

    // A second login notice keeps the first channel list.
    SendStateNotice(&tree, kRecorder);
    QCoreApplication::processEvents();
    QCOMPARE(item->childCount(), 14);

    CDataManager::instance()->setLoginState(kRecorder, 0);
    SendStateNotice(&tree, kRecorder);
    QTRY_COMPARE(item->childCount(), 0);
    QVERIFY(tree.dump().contains(QStringLiteral("Recorder [1:10:0:0] icon=1.1")));
  }

  // Names read from the device reach the tree through the configuration
  // handle's signal, emitted on another thread as the dispatch does.
  void channelNamesReadFromTheDeviceRenameTheChannels() {
    livetest::World world;
    CDeviceTreeWidget tree;
    CDataManager *dm = CDataManager::instance();
    dm->setLoginState(kRecorder, 2);
    SendStateNotice(&tree, kRecorder);
    QTreeWidgetItem *item = DeviceItem(kRecorder);
    QTRY_COMPARE(item->childCount(), 8);
    QD_CHANNELNAME_CFG names{};
    qstrncpy(names.entries[0].name, "Gate", sizeof names.entries[0].name);
    qstrncpy(names.entries[2].name, "Yard", sizeof names.entries[2].name);
    dm->setChannelNames(kRecorder, names);
    ModuleMessage request, reply;
    ClearModuleMessage(&request);
    request.code = 264;
    SetModuleMessageInt(&request, kDeviceIdOffset, kRecorder);
    reply = request;
    reply.kind = MESSAGE_REPLY;
    std::thread dispatch([&] { CConfigureHandle::GetInstance()->OnResponse(&request, &reply); });
    dispatch.join();
    QTRY_COMPARE(item->child(0)->text(0), QStringLiteral("Gate"));
    QCOMPARE(item->child(2)->text(0), QStringLiteral("Yard"));
    // A channel the device left unnamed keeps its numbered text, not a blank row.
    QCOMPARE(item->child(1)->text(0),
             CInitLanguage::GetInstance()->GetString(QStringLiteral("Playback.Channel")) + "2");
  }

  // At shutdown the data manager is destroyed before the tree, a child of
  // the main window: the tree must not bring up a new one.
  void treeOutlivingTheDataManagerMakesNoNewOne() {
    livetest::World world;
    auto tree = std::make_unique<CDeviceTreeWidget>();
    CDataManager::instance()->setLoginState(kRecorder, 2);
    SendStateNotice(tree.get(), kRecorder);
    QTRY_COMPARE(DeviceItem(kRecorder)->childCount(), 8);
    CDataManager::destroyInstance();
    tree.reset();
    QVERIFY(!CDataManager::existingInstance());
  }

  void cameraGetsOnlyItsAlarmOutputs() {
    livetest::World world;
    livetest::World::editDevice(kCamera, [](DEVICE_INFO &d) { d.AlarmOutChannel = 1; });
    CDeviceTreeWidget tree;
    CDataManager::instance()->setLoginState(kCamera, 2);
    SendStateNotice(&tree, kCamera);
    QTreeWidgetItem *item = DeviceItem(kCamera);
    QTRY_COMPARE(item->childCount(), 1);
    QCOMPARE(item->child(0)->text(0), QStringLiteral("Dev.Alarm output Channel1"));
    QVERIFY(tree.dump().contains(QStringLiteral("10.0.0.11 [1:11:0:0] icon=3.0")));
    QVERIFY(tree.dump().contains(QStringLiteral("Dev.Alarm output Channel1 [3:11:0:0] icon=4.1")));
  }

  void channelStatesReachChannelsEntriesAndOutputs() {
    livetest::World world;
    livetest::World::editDevice(kRecorder, [](DEVICE_INFO &d) { d.AlarmOutChannel = 1; });
    CDeviceTreeWidget tree;
    QTreeWidgetItem *item = DeviceItem(kRecorder);
    tree.slot_CreateDevChannelItem(item, kRecorder, 8, 1, false);
    tree.slot_SetChannelImage(item, 1, 2, false, false);
    QVERIFY(tree.dump().contains(QStringLiteral("Playback.Channel2 [2:10:1:0] icon=2.2")));
    QVERIFY(tree.dump().contains(QStringLiteral("Recorder:Playback.Channel2 [5:10:1:4] icon=2.2")));
    // A channel the device does not have changes nothing.
    const QString before = tree.dump();
    tree.slot_SetChannelImage(item, 9, 0, false, false);
    QCOMPARE(tree.dump(), before);
    // Switching the output on marks its record.
    tree.slot_SetChannelImage(item, 0, 0, false, true);
    QVERIFY(tree.dump().contains(QStringLiteral("Dev.Alarm output Channel1 [3:10:0:1] icon=4.0")));
  }

  void staleItemsInQueuedSignalsAreIgnored() {
    livetest::World world;
    CDeviceTreeWidget tree;
    QTreeWidgetItem *item = DeviceItem(kCamera);
    tree.slot_DeleteDevTreeItem(item, true);
    const QString after = tree.dump();
    tree.slot_CreateDevChannelItem(item, kCamera, 1, 2, true);
    tree.slot_SetDevImage(item, 0, true);
    tree.slot_DeleteDevTreeItem(item, true);
    QCOMPARE(tree.dump(), after);
  }

  void deletingTheOnlyDeviceOfAChainKeepsTheRoot() {
    livetest::World world;
    CDataManager *dm = CDataManager::instance();
    CDeviceTreeWidget tree;
    // B holds two devices: the first deletion takes only the device.
    tree.slot_DeleteDevTreeItem(DeviceItem(kCamera), true);
    QVERIFY(tree.dump().contains(QStringLiteral("    B [0:2:0:0]")));
    // B's last device: B goes, A keeps its decoder.
    tree.slot_DeleteDevTreeItem(DeviceItem(kRecorder), true);
    QVERIFY(!tree.dump().contains(QStringLiteral("B [0:2:0:0]")));
    GROUP_INFO b;
    QCOMPARE(dm->getGroup(2, b), 0);
    QVERIFY(!b.TreeItem);
    // A's last device: A goes, the root stays with its video group.
    tree.slot_DeleteDevTreeItem(DeviceItem(kDecoder), true);
    QCOMPARE(Lines(tree.dump()),
             (QStringList{"Root [0:0:0:0] icon=0.0", "  Watch [4:4:0:0] icon=0.0",
                          "    Recorder:Playback.Channel2 [5:10:1:4] icon=2.1"}));
    // Adding the device again builds its chain again.
    tree.slot_AddDevice(kDecoder);
    QVERIFY(tree.dump().contains(QStringLiteral("  A [0:1:0:0] icon=0.0\n    Decoder")));
  }

  void emptiedCatalogueStillShowsTheRoot() {
    // Every device deleted, the client started again: the root's row is
    // still there, and the next device lands under that same row.
    livetest::World world("empty_data.xml");
    CDataManager *dm = CDataManager::instance();
    CDeviceTreeWidget tree;
    QCOMPARE(Lines(tree.dump()), QStringList{"Root [0:0:0:0] icon=0.0"});
    DEVICE_INFO record;
    CopyText(record.DevName, sizeof record.DevName, "First");
    CopyText(record.Adress, sizeof record.Adress, "10.0.0.20");
    record.Port = 8000;
    record.OrgID = 0;
    const int id = dm->addDevice(&record);
    QVERIFY(id > 0);
    tree.slot_AddDevice(id);
    QCOMPARE(Lines(tree.dump()),
             (QStringList{"Root [0:0:0:0] icon=0.0",
                          QStringLiteral("  First [1:%1:0:0] icon=1.1").arg(id)}));
    // Its deletion leaves the root as it found it.
    tree.slot_DeleteDevTreeItem(DeviceItem(id), true);
    QCOMPARE(Lines(tree.dump()), QStringList{"Root [0:0:0:0] icon=0.0"});
  }

  void loopingGroupParentsAreBuiltOnce() {
    livetest::World world("loop_data.xml");
    CDeviceTreeWidget tree;
    // The looping pair never reaches the root: their device is left out,
    // the rest of the catalogue is shown.
    QCOMPARE(Lines(tree.dump()),
             (QStringList{"Root [0:0:0:0] icon=0.0", "  Fine [0:1:0:0] icon=0.0",
                          "    Kept [1:10:0:0] icon=1.1"}));
  }

  void filterKeepsMatchingDevicesAndEveryGroup() {
    livetest::World world;
    CDeviceTreeWidget tree;
    tree.treeView()->searchField()->setText(QStringLiteral("deco"));
    QStringList shown;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
      for (int row = 0; row < tree.treeView()->model()->rowCount(parent); ++row) {
        const QModelIndex index = tree.treeView()->model()->index(row, 0, parent);
        shown << index.data().toString();
        QVERIFY(tree.treeView()->isExpanded(index) ||
                !tree.treeView()->model()->hasChildren(index));
        walk(index);
      }
    };
    walk(QModelIndex());
    QCOMPARE(shown,
             (QStringList{"Root", "A", "B", "Decoder", "Watch", "Recorder:Playback.Channel2"}));
  }

  void dropsCarryValuesAndFindTheTreesOwnRecords() {
    livetest::World world;
    CDeviceTreeWidget tree;
    QTreeWidgetItem *entry =
        DeviceItem(kRecorder)->parent()->parent()->parent()->child(1)->child(0);
    Tree_Item_Node *entryNode = CDeviceTreeWidget::nodeOf(entry);
    QVERIFY(entryNode);
    QMimeData *data = tree.treeWidget()->model()->mimeData({tree.treeWidget()->model()->index(
        0, 0, tree.treeWidget()->model()->index(1, 0, tree.treeWidget()->model()->index(0, 0)))});
    QVERIFY(data);
    QVERIFY(!data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
    const QList<Tree_Item_Node> values = DecodeTreeNodes(data);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0].NodeType, int(NODE_VIDEO_ENTRY));
    QCOMPARE(values[0].ID, kRecorder);
    QCOMPARE(values[0].Channel, 1);
    QCOMPARE(values[0].Param, 4);
    QVERIFY(!values[0].Item);
    QCOMPARE(tree.findNode(NODE_VIDEO_ENTRY, kRecorder, 1, 4), entryNode);

    // A drop on the view names the tree's own record of what was dragged.
    tree.resize(240, 400);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy dropped(&tree, &CDeviceTreeWidget::sig_NodeDropped);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.treeView()->viewport(), &drop);
    // Without a source object the payload is not from this process.
    QCOMPARE(dropped.count(), 0);
    delete data;
  }
};

QTEST_MAIN(TestDeviceTree)
#include "tst_devicetree.moc"
