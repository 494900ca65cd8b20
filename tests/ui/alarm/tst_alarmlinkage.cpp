// Alarm sources and their linkage: the add-source dialog (alarm inputs
// after the video channels; a kept source refused while the alarm-link
// lock is held), link objects added by double clicks up to the nine panes,
// Save writing alarmlink.xml and a reload listing it again, the editors of
// a pressed row, and the restart of a running backup program.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QtTest>

#include "alarmlinkkind.h"
#include "alarmtestworld.h"
#include "alarmtexts.h"
#include "caddalarmsourcedlg.h"
#include "calarmlinkagepage.h"
#include "calarmlinkconfig.h"
#include "calarmsourcelist.h"
#include "cbackuplink.h"
#include "cmydevicelistmodel.h"
#include "cmylistitem.h"
#include "tipsdlg.h"
#include "tree_item_node.h"

namespace {

// The list with its add dialog answered by the test.
class ScriptedSourceList : public CAlarmSourceList {
 public:
  int device = 0, channel = 0, channelType = 0;
  bool RunAddDialog(int *d, int *c, int *t) override {
    *d = device;
    *c = channel;
    *t = channelType;
    return true;
  }
};

// The list and the linkage page, wired as the business page wires them.
struct Entry {
  ScriptedSourceList list;
  CAlarmLinkagePage page;
  Entry() {
    QObject::connect(&list, &CAlarmSourceList::sig_ShowCurrentAlarmLinkInfo, &page,
                     &CAlarmLinkagePage::slot_ShowCurrentAlarmLinkInfo);
    QObject::connect(&page, &CAlarmLinkagePage::sig_saveAlarmSource, &list,
                     &CAlarmSourceList::slot_saveAlarmSource);
  }
};

// The video channels of the device model, in tree order, plus the device
// rows of IP cameras (which stand for their channel 0).
QList<QModelIndex> LinkableRows(QAbstractItemModel *model, const QModelIndex &parent = {}) {
  QList<QModelIndex> rows;
  for (int r = 0; r < model->rowCount(parent); ++r) {
    const QModelIndex index = model->index(r, 0, parent);
    if (Tree_Item_Node *node = TreeNodeOf(index)) {
      if (node->NodeType == NODE_CHANNEL) rows << index;
    }
    rows += LinkableRows(model, index);
  }
  return rows;
}

struct QuietNotifier : CBackupNotifier {
  void ShowMessage(const QString &, const QString &) override {}
  void RunWaitDialog(const QString &) override {}
  void CloseWaitDialog() override {}
  void BackStatusChanged() override {}
  void CompleteClose(bool) override {}
};

QString ReadAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int Policies(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return QString::fromUtf8(file.readAll()).count(QStringLiteral("<Policy "));
}

}  // namespace

class TstAlarmLinkagePage : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() {
    TipsDlg::setTestSeam(nullptr);
    CAppContext::instance()->m_runState.backupState = 0;
    CMyDeviceListModel::destroyInstance();
  }

  void addDialogCountsAlarmInputsAfterTheChannels() {
    alarmtest::World world;
    alarmtest::World::editDevice(10, [](DEVICE_INFO &d) {
      d.TotalChannel = 4;
      d.AlarmChannel = 2;
    });
    CAddAlarmSourceDlg dialog;
    QCOMPARE(dialog.deviceCombo()->currentIndex(), -1);
    dialog.slot_onOk();
    QVERIFY(!dialog.messageLabel()->isHidden());
    QVERIFY(dialog.messageLabel()->text().endsWith(
        AlarmTr("Tip.Please select the device and channel!")));
    dialog.deviceCombo()->setCurrentIndex(dialog.deviceCombo()->findData(10));
    QCOMPARE(dialog.channelCombo()->count(), 6);
    dialog.channelCombo()->setCurrentIndex(4);
    dialog.slot_onOk();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.m_nDevId, 10);
    QCOMPARE(dialog.m_nChannel, 0);
    QCOMPARE(dialog.m_nChannelType, 1);
  }

  // The dialog asks the store under the alarm-link lock; a kept source is
  // refused (and the question does not hang on the lock it holds).
  void addDialogRefusesAKeptSource() {
    alarmtest::World world;
    CDataManager *dm = CDataManager::instance();
    dm->lockAlarmLink();
    AlarmLinkConfigOf(dm)->CreateSource(10, 1, 0);
    dm->unlockAlarmLink();
    CAddAlarmSourceDlg dialog;
    dialog.deviceCombo()->setCurrentIndex(dialog.deviceCombo()->findData(10));
    dialog.channelCombo()->setCurrentIndex(1);
    dialog.slot_onOk();
    QVERIFY(dialog.result() != int(QDialog::Accepted));
    QVERIFY(dialog.messageLabel()->text().endsWith(
        AlarmTr("Tip.The alarm source is exist,please choose another source!")));
  }

  void tenDoubleClicksFillNinePanesAndSaveThem() {
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    Entry entry;
    ScriptedSourceList &list = entry.list;
    CAlarmLinkagePage &page = entry.page;
    list.slot_refreshAllAlarmList();
    QCOMPARE(list.count(), 0);
    list.device = 10;
    list.channel = 2;
    list.newItem();
    QCOMPARE(list.count(), 1);
    QVERIFY(!page.isHidden());
    QCOMPARE(list.currentItem()->title(),
             QStringLiteral("Recorder:%1%2").arg(AlarmTr("Alarm.Channel")).arg(3));

    const QList<QModelIndex> rows = LinkableRows(CMyDeviceListModel::instance());
    QVERIFY(rows.size() >= 10);
    for (int i = 0; i < 10; ++i) page.slot_DbClickDeviceTree(rows[i]);
    QCOMPARE(page.table()->rowCount(), 9);
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown.first().second, AlarmTr("Tip.All windows are exist!"));
    QCOMPARE(page.table()->item(8, CAlarmLinkagePage::kWndCol)->text(), QStringLiteral("9"));
    QCOMPARE(page.table()->item(0, CAlarmLinkagePage::kStreamCol)->text(), AlarmTr("SubStream"));

    page.slot_btnSave();
    QCOMPARE(seam.shown.size(), 1);  // nothing refused, no backup question
    const QString file = world.root() + QStringLiteral("/User/admin/alarmlink.xml");
    QCOMPARE(Policies(file), 9);

    // Opening the entry again lists the source and its nine objects.
    Entry again;
    again.list.slot_refreshAllAlarmList();
    QCOMPARE(again.list.count(), 1);
    again.list.setCurrentIndex(0);
    again.page.slot_ShowCurrentAlarmLinkInfo(1, again.list.currentItem());
    QCOMPARE(again.page.table()->rowCount(), 9);
  }

  void deletedPaneIsTakenByTheNextAdd() {
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    Entry entry;
    ScriptedSourceList &list = entry.list;
    CAlarmLinkagePage &page = entry.page;
    list.device = 10;
    list.newItem();
    const QList<QModelIndex> rows = LinkableRows(CMyDeviceListModel::instance());
    for (int i = 0; i < 9; ++i) page.slot_DbClickDeviceTree(rows[i]);
    page.slot_DbClickDeviceTree(rows[0]);
    QCOMPARE(seam.shown.last().second, AlarmTr("Tip.This policy is exist!"));
    auto *remove =
        qobject_cast<QPushButton *>(page.table()->cellWidget(3, CAlarmLinkagePage::kDeleteCol));
    QVERIFY(remove);
    remove->click();
    QCOMPARE(page.table()->rowCount(), 8);
    page.slot_DbClickDeviceTree(rows[9]);
    QCOMPARE(page.table()->item(8, CAlarmLinkagePage::kWndCol)->text(), QStringLiteral("4"));
    AlarmLinkTarget target;
    const int device = int(page.table()->item(8, 0)->data(5).toLongLong());
    const int channel = page.table()->item(8, 1)->data(5).toInt();
    QCOMPARE(page.linkKind()->FindTarget(device, channel, &target), 0);
    QCOMPARE(int(target.window), 3);

    // The editors change the row last pressed.
    page.slot_CellClicked(8, 0);
    page.slot_decoderChanged(0);
    QCOMPARE(page.linkKind()->FindTarget(device, channel, &target), 0);
    QCOMPARE(target.Stream, 1);
    page.slot_wndnoChanged(1);  // pane 1 belongs to another row
    QCOMPARE(seam.shown.last().second, AlarmTr("Tip.Current window exits!"));
    page.slot_stayTimeChanged(QStringLiteral("5"));
    QCOMPARE(page.linkKind()->FindTarget(device, channel, &target), 0);
    QCOMPARE(target.stayTime, 5);
    QCOMPARE(int(target.window), 3);
  }

  // A source of a deleted device leaves the list at the next opening and
  // the file at the next write; removing the last row writes a file
  // without sources and hides the page.
  void removalsWriteTheFileBack() {
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    CDataManager *dm = CDataManager::instance();
    dm->lockAlarmLink();
    AlarmLinkConfigOf(dm)->CreateSource(10, 0, 0);
    AlarmLinkConfigOf(dm)->CreateSource(99, 0, 0);  // no such device
    dm->unlockAlarmLink();
    Entry entry;
    connect(&entry.list, &CAlarmSourceList::sig_ShowAlarmPage, &entry.page,
            &CAlarmLinkagePage::slot_ShowAlarmPage);
    entry.list.slot_refreshAllAlarmList();
    QCOMPARE(entry.list.count(), 1);
    entry.list.setCurrentIndex(0);
    QVERIFY(!entry.page.isHidden());
    entry.list.removeAt(0);
    QCOMPARE(entry.list.count(), 0);
    QVERIFY(entry.page.isHidden());
    const QString text = ReadAll(world.root() + QStringLiteral("/User/admin/alarmlink.xml"));
    QVERIFY(text.contains(QStringLiteral("<AlarmLink")));
    QVERIFY(!text.contains(QStringLiteral("AlarmDevice")));
    QVERIFY(seam.shown.isEmpty());  // the backup program is not running
  }

  void failedWriteIsReported() {
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    Entry entry;
    entry.list.device = 10;
    entry.list.newItem();
    entry.page.slot_DbClickDeviceTree(LinkableRows(CMyDeviceListModel::instance()).first());
    // The user folder is gone: alarmlink.xml cannot be written.
    CDataManager::instance()->setUserFolder(world.root() + QStringLiteral("/User/gone"));
    entry.page.slot_btnSave();
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown.first().second, AlarmTr("Tip.Save alarm link failed!"));
  }

  void saveWithoutObjectsIsRefused() {
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    TipsDlg::setTestSeam(&seam);
    Entry entry;
    ScriptedSourceList &list = entry.list;
    CAlarmLinkagePage &page = entry.page;
    list.device = 11;
    list.channelType = 1;
    list.newItem();
    page.slot_btnSave();
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown.first().second, AlarmTr("Tip.Please add at least one linkage object!"));
    QCOMPARE(Policies(world.root() + QStringLiteral("/User/admin/alarmlink.xml")), -1);
  }

  // With the backup program running, Save asks to restart it before the
  // copy goes to the list; OK asks for the restart word, Cancel still saves.
  void runningBackupIsOfferedARestart_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("actions");
    QTest::newRow("OK") << 1 << QList<int>{kBackupRestart};
    QTest::newRow("Cancel") << 0 << QList<int>{};
  }
  void runningBackupIsOfferedARestart() {
    QFETCH(int, answer);
    QFETCH(QList<int>, actions);
    alarmtest::World world;
    TipsDlg::TestSeam seam;
    seam.answer = answer;
    TipsDlg::setTestSeam(&seam);
    CAppContext::instance()->m_runState.backupState = 2;
    Entry entry;
    ScriptedSourceList &list = entry.list;
    CAlarmLinkagePage &page = entry.page;
    QList<int> sent;
    connect(&page, &CAlarmLinkagePage::sig_sendBackProgressInfo, [&sent](int a) { sent << a; });
    list.device = 10;
    list.newItem();
    page.slot_DbClickDeviceTree(LinkableRows(CMyDeviceListModel::instance()).first());
    page.slot_btnSave();
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown.first().second,
             AlarmTr("Tip.The alarmlink record configure is changed,to restart the backup progress "
                     "to use the new configure?"));
    QCOMPARE(sent, actions);
    QByteArray word;
    BackupCommandText(kBackupRestart, word);
    QCOMPARE(word, QByteArray("qprocess::restart\n"));
    QCOMPARE(Policies(world.root() + QStringLiteral("/User/admin/alarmlink.xml")), 1);
  }

  // The backup program (its stand-in, started by the link as the client
  // starts it) gets exactly the restart word when the operator agrees.
  void agreedRestartReachesTheBackupProgram() {
    alarmtest::World world;
    const QString bin = world.root() + QStringLiteral("/bin");
    const QString log = world.root() + QStringLiteral("/archivist.log");
    QVERIFY(QFile::copy(QStringLiteral(ZORV_RUN_DIR "/bin/Archivist3"), bin + "/Archivist3"));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    qputenv(CBackupLink::kPortVariable, QByteArray::number(port));
    qputenv("ZORV_ARCHIVIST3_LOG", QFile::encodeName(log));
    QuietNotifier notifier;
    {
      CBackupLink link(&notifier, nullptr, bin);
      QVERIFY(link.StartBackup(true));
      QVERIFY(QTest::qWaitFor([&] { return ReadAll(log).contains(QStringLiteral("listening")); }));
      QVERIFY(QTest::qWaitFor([] { return CAppContext::instance()->m_runState.backupState == 2; }));
      const int commandsBefore = ReadAll(log).count(QStringLiteral("command "));
      TipsDlg::TestSeam seam;
      seam.answer = 1;
      TipsDlg::setTestSeam(&seam);
      Entry entry;
      connect(&entry.page, &CAlarmLinkagePage::sig_sendBackProgressInfo, &link,
              [&link](int action) {
                if (action == kBackupRestart) link.SendRestart();
              });
      entry.list.device = 10;
      entry.list.newItem();
      entry.page.slot_DbClickDeviceTree(LinkableRows(CMyDeviceListModel::instance()).first());
      entry.page.slot_btnSave();
      QVERIFY(QTest::qWaitFor(
          [&] { return ReadAll(log).count(QStringLiteral("command ")) > commandsBefore; }));
      QTest::qWait(200);
      const QStringList commands =
          ReadAll(log).split(QLatin1Char('\n')).filter(QStringLiteral("command "));
      QCOMPARE(commands.mid(commandsBefore), QStringList{commands.value(commandsBefore)});
      QVERIFY(commands.value(commandsBefore).endsWith(QStringLiteral("command qprocess::restart")));
    }
    qunsetenv(CBackupLink::kPortVariable);
    qunsetenv("ZORV_ARCHIVIST3_LOG");
  }
};

QTEST_MAIN(TstAlarmLinkagePage)
#include "tst_alarmlinkage.moc"
