// The device models other pages drag from: the shared model and the
// per-page list-mode model in the modes the pages use; removals with
// emptied groups, rows views cannot remove, drags by value.
#include <QMimeData>
#include <QtTest>
#include <thread>

#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cmydevicelistmodel.h"
#include "cmydevicelistmodemodel.h"
#include "livetestworld.h"
#include "treenodemime.h"

namespace {

// Compares text dumps of the device models with rows written out for the fixture's catalogue. Each
// test first creates a World, which loads that catalogue into a fresh data manager, and only then
// touches a model. Tests that change something store it in the data manager first and then tell
// the model, by calling its slot or by sending a reply through the configuration handle. The
// shared model is a singleton that outlasts the test's World, so cleanup() destroys it and the
// next test builds a new one.
QStringList Lines(const QString &dump) { return dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// Rows "<key><n> [2:<device>:<n-1>:<param>] icon=<kind>.0" for n = 1..count.
QStringList Numbered(const char *indent, const char *key, int device, int count, int param,
                     int iconKind) {
  QStringList rows;
  // Names count from 1 and channel numbers from 0: for device 10 with param 1 and icon kind 2, i =
  // 3 gives "Channel4 [2:10:3:1] icon=2.0".
  for (int i = 0; i < count; ++i)
    rows << QStringLiteral("%1%2%3 [2:%4:%5:%6] icon=%7.0")
                .arg(QLatin1String(indent), QLatin1String(key))
                .arg(i + 1)
                .arg(device)
                .arg(i)
                .arg(param)
                .arg(iconKind);
  return rows;
}

}  // namespace

class TestDeviceModels : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each test function and each data row, also when one failed. By then
  // the test's World is gone, so the data manager is destroyed before the shared model.
  void cleanup() { CMyDeviceListModel::destroyInstance(); }

  // The mode is a set of bits. 2 lists decoders and 5 lists devices with their channels; 15 adds
  // the remaining bit, 8, which brings the AlarmChannel rows.
  void modelsDumpTheCatalogue_data() {
    QTest::addColumn<int>("mode");  // 0: the shared model
    QTest::addColumn<QStringList>("expected");
    const QStringList head{"Root [0:0:0:0] icon=0.0", "  A [0:1:0:0] icon=0.0"};
    const QString b = QStringLiteral("    B [0:2:0:0] icon=0.0");
    const QString recorder = QStringLiteral("      Recorder [1:10:0:0] icon=1.0");
    const QString camera = QStringLiteral("      10.0.0.11 [1:11:0:0] icon=1.0");
    const QString decoder = QStringLiteral("    Decoder [1:12:0:0] icon=1.0");

    // Channel rows end in param 0 in the shared model and in 1 in list mode, so the same channel
    // differs between the two dumps.
    QTest::newRow("shared") << 0
                            << (head + QStringList{b, recorder} +
                                Numbered("        ", "Channel", 10, 8, 0, 2) + QStringList{camera} +
                                Numbered("        ", "Channel", 11, 1, 0, 2) +
                                QStringList{decoder} + Numbered("      ", "Channel", 12, 2, 0, 2));
    // Group B holds no decoder and is left out, while A stays as the decoder's parent. Without the
    // channel bit the decoder has no rows below it.
    QTest::newRow("mode 2 decoders") << 2 << (head + QStringList{decoder});
    QTest::newRow("mode 5 devices with channels")
        << 5
        << (head + QStringList{b, recorder} + Numbered("        ", "Channel", 10, 8, 1, 2) +
            QStringList{camera} + Numbered("        ", "Channel", 11, 1, 1, 2));
    QTest::newRow("mode 15 everything")
        << 15
        << (head + QStringList{b, recorder} + Numbered("        ", "Channel", 10, 8, 1, 2) +
            Numbered("        ", "AlarmChannel", 10, 2, 0, 5) + QStringList{camera} +
            Numbered("        ", "Channel", 11, 1, 1, 2) +
            Numbered("        ", "AlarmChannel", 11, 1, 0, 5) + QStringList{decoder} +
            Numbered("      ", "Channel", 12, 2, 1, 2));
  }
  void modelsDumpTheCatalogue() {
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    livetest::World world;
    // The World above has to exist by now, since either model is built from the catalogue it
    // loaded.
    if (mode == 0) {
      QCOMPARE(Lines(CMyDeviceListModel::instance()->dump()), expected);
    } else {
      CMyDeviceListModeModel model(mode);
      QCOMPARE(Lines(model.dump()), expected);
    }
  }

  void deletingTheOnlyDeviceOfAChainKeepsTheRoot_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("shared") << 0;
    QTest::newRow("mode 15") << 15;
  }
  void deletingTheOnlyDeviceOfAChainKeepsTheRoot() {
    QFETCH(int, mode);
    livetest::World world;
    std::unique_ptr<CMyDeviceListModeModel> own;
    CDeviceModelBase *model = CMyDeviceListModel::instance();
    // `own` keeps the list-mode model alive to the end of the test; `model` only points at it or
    // at the shared one, so both rows of data run the same steps.
    if (mode) model = (own = std::make_unique<CMyDeviceListModeModel>(mode)).get();
    CDataManager *dm = CDataManager::instance();
    // Deleted from the catalogue first, as the main window does.
    dm->deleteDevice(11);
    // The second argument is the group the device was in. It has to be passed along because the
    // device's record has already left the catalogue.
    model->slot_DelDevice(11, 2);
    QVERIFY(model->dump().contains(QStringLiteral("    B [0:2:0:0]")));
    dm->deleteDevice(10);
    model->slot_DelDevice(10, 2);
    // The recorder was B's last device, so B goes with it; the climb stops at A, which still holds
    // the decoder.
    QVERIFY(!model->dump().contains(QStringLiteral("B [0:2:0:0]")));
    QVERIFY(model->dump().contains(QStringLiteral("  A [0:1:0:0]")));
    dm->deleteDevice(12);
    model->slot_DelDevice(12, 1);
    // Removing the decoder empties A as well, and the climb ends at the root, which stays even
    // with nothing below it.
    QCOMPARE(Lines(model->dump()), QStringList{"Root [0:0:0:0] icon=0.0"});
    QVERIFY(model->rootItem());
    // Deleting the root group empties it and keeps it.
    model->slot_DelGroup(0);
    QCOMPARE(Lines(model->dump()), QStringList{"Root [0:0:0:0] icon=0.0"});
  }

  void viewsCannotRemoveRowsAndDragsCarryValues() {
    livetest::World world;
    CMyDeviceListModel *model = CMyDeviceListModel::instance();
    const QString before = model->dump();
    // Answers true although no row goes, so success here says nothing about the rows; the dump
    // below does.
    QVERIFY(model->removeRows(0, 1));
    QCOMPARE(model->dump(), before);
    QCOMPARE(model->supportedDragActions(), Qt::DropActions(Qt::CopyAction));

    // Reads from the inside out: Root, A, B and Recorder, each the first row of its parent.
    const QModelIndex recorder =
        model->index(0, 0, model->index(0, 0, model->index(0, 0, model->index(0, 0))));
    const QModelIndex channel = model->index(3, 0, recorder);
    QCOMPARE(channel.data().toString(), QStringLiteral("Channel4"));
    QVERIFY(model->flags(channel) & Qt::ItemIsDragEnabled);
    QVERIFY(!(model->flags(recorder) & Qt::ItemIsDragEnabled));
    QCOMPARE(recorder.data(kRowKindRole).toString(), QStringLiteral("E"));
    // The caller owns what mimeData() returns, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(model->mimeData({channel}));
    QVERIFY(data);
    QVERIFY(!data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
    const QList<Tree_Item_Node> values = DecodeTreeNodes(data.get());
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0].NodeType, int(NODE_CHANNEL));
    QCOMPARE(values[0].ID, 10);
    QCOMPARE(values[0].Channel, 3);
    // The item pointer does not travel with the drag; a receiver has to find its own record from
    // the type, ID and channel.
    QVERIFY(!values[0].Item);
  }

  // Names read from a device reach both models through the configuration
  // handle's signal, emitted on another thread as the dispatch does.
  void channelNamesReadFromTheDeviceReachBothModels() {
    livetest::World world;
    CDataManager *dm = CDataManager::instance();
    CMyDeviceListModel *shared = CMyDeviceListModel::instance();
    CMyDeviceListModeModel listMode(CMyDeviceListModeModel::kDevices |
                                    CMyDeviceListModeModel::kChannels);
    int marker = 0;
    // Device 10 needs a tree item before its names are taken over, and any non-null pointer will
    // do. It is set back to null at the end, before `marker` goes out of scope.
    dm->setDeviceTreeItem(10, &marker);
    QD_CHANNELNAME_CFG names{};
    // Entry 1 is channel number 1, the row that read "Channel2" until now.
    qstrncpy(names.entries[1].name, "Lobby", sizeof names.entries[1].name);
    dm->setChannelNames(10, names);
    ModuleMessage request;
    ClearModuleMessage(&request);
    request.code = 264;
    SetModuleMessageInt(&request, kDeviceIdOffset, 10);
    // The reply is the request with another kind and carries no names; they come from the data
    // manager, which is why they were stored first.
    ModuleMessage reply = request;
    reply.kind = MESSAGE_REPLY;
    std::thread dispatch([&] { CConfigureHandle::GetInstance()->OnResponse(&request, &reply); });
    // The thread uses `request` and `reply` by reference, so it must end before they do. The
    // models change only once QTRY_VERIFY runs this thread's event loop.
    dispatch.join();
    QTRY_VERIFY(shared->dump().contains(QStringLiteral("Lobby [2:10:1:0]")));
    QTRY_VERIFY(listMode.dump().contains(QStringLiteral("Lobby [2:10:1:1]")));
    dm->setDeviceTreeItem(10, nullptr);
  }

  void channelCountAndNamesFollowTheCatalogue() {
    livetest::World world;
    CDataManager *dm = CDataManager::instance();
    CMyDeviceListModeModel model(CMyDeviceListModeModel::kDecoders |
                                 CMyDeviceListModeModel::kChannels);
    // Raises the stored count from 2 to 40; the model shows the new rows after slot_UpDateDevice,
    // the last being channel number 39.
    livetest::World::editDevice(12, [](DEVICE_INFO &d) { d.TotalChannel = 40; });
    model.slot_UpDateDevice(12);
    QVERIFY(model.dump().contains(QStringLiteral("Channel40 [2:12:39:1]")));
    // Names are read only for devices the live tree shows.
    QD_CHANNELNAME_CFG names{};
    qstrncpy(names.entries[0].name, "Door", sizeof names.entries[0].name);
    dm->setChannelNames(12, names);
    model.slot_RefreshChannelName(12);
    QVERIFY(!model.dump().contains(QStringLiteral("Door")));
    int marker = 0;
    dm->setDeviceTreeItem(12, &marker);
    // The same call as before now renames the row, the tree item being the only thing that changed
    // in between.
    model.slot_RefreshChannelName(12);
    const QStringList lines = Lines(model.dump());
    QVERIFY(lines.contains(QStringLiteral("      Door [2:12:0:1] icon=2.0")));
    // An empty refreshed name keeps its numbered text.
    QVERIFY(lines.contains(QStringLiteral("      Channel2 [2:12:1:1] icon=2.0")));
    QVERIFY(lines.contains(QStringLiteral("      Channel33 [2:12:32:1] icon=2.0")));
    dm->setDeviceTreeItem(12, nullptr);
  }
};

QTEST_MAIN(TestDeviceModels)
#include "tst_devicemodels.moc"
