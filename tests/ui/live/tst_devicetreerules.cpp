// The tree's decisions without widgets: the context menu per node, device
// kind, maker and login state; the stream of an open; the page fill order.
#include <QtTest>

#include "deviceinfo.h"
#include "devicetreerules.h"

// Checks the plain decision functions behind the device tree against tables: which context menu a
// node gets, which stream an open asks for, and in what order a page's windows are filled. A _data
// slot fills the table and the slot of the same name takes one row, calls the rule and compares
// the result with the expected columns. Menu and stream rows first go through Device(), which
// turns a few numbers into a DEVICE_INFO. Nothing is kept between rows, so they can be added or
// moved freely. QList<int> is declared as a metatype because such lists travel through the table
// columns.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// ID and TotalChannel are fixed so that a row names only what varies. Other tests lean on both:
// the talk test compares ID 6 with the talking device, and the extra-channel row counts on 4 being
// the first channel index past the device's own 0 to 3.
DEVICE_INFO Device(int type, int fac, int bIp = 0) {
  DEVICE_INFO d;
  d.ID = 6;
  d.DevType = type;
  d.DevFac = fac;
  d.bIp = bIp;
  d.TotalChannel = 4;
  return d;
}

// Keeps the menu's order, so a comparison fails on a misplaced entry as well as on a missing one.
// The texts are dropped here; only the talk test looks at them.
QList<int> Ids(const QList<TreeMenuEntry> &entries) {
  QList<int> ids;
  for (const TreeMenuEntry &e : entries) ids << e.id;
  return ids;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and pairs a test with its table by name,
// so a test and its _data slot have to be renamed together.
class TstDeviceTreeRules : public QObject {
  Q_OBJECT

 private slots:
  void menuPerNode_data();
  void menuPerNode();
  void talkEntryNamesTheTalkingDevice();
  void streamChoice_data();
  void streamChoice();
  void pageFillWrapsToThePageStart_data();
  void pageFillWrapsToThePageStart();
  void pageFillGoesOnBeforeTheActiveWindow_data();
  void pageFillGoesOnBeforeTheActiveWindow();
};

void TstDeviceTreeRules::menuPerNode_data() {
  QTest::addColumn<int>("nodeType");
  QTest::addColumn<int>("devType");
  QTest::addColumn<int>("fac");
  QTest::addColumn<int>("bIp");
  QTest::addColumn<int>("talk");
  QTest::addColumn<int>("login");
  // Expected apart from the ids because an empty list does not mean "no menu": the last row wants
  // a menu that is shown and has no entries.
  QTest::addColumn<bool>("shown");
  QTest::addColumn<QList<int>>("ids");
  using L = QList<int>;
  QTest::newRow("organisation group") << 0 << 0 << 0 << 0 << 0 << 0 << true << L{321};
  QTest::newRow("video group") << 4 << 0 << 0 << 0 << 0 << 0 << true << L{321, 313, 314, 315, 319};
  QTest::newRow("channel") << 2 << 0 << 0 << 0 << 0 << 0 << true << L{305, 306};
  QTest::newRow("video-group entry") << 5 << 0 << 0 << 0 << 0 << 0 << true << L{305, 306, 318};
  QTest::newRow("alarm output") << 3 << 0 << 0 << 0 << 0 << 2 << false << L{};
  QTest::newRow("logged-out recorder") << 1 << 0 << 0 << 0 << 0 << 0 << false << L{};
  // A camera keeps 305 and 306, the entries of a channel node, even when logged out. The maker
  // decides too: the same node with maker 12 gives no menu.
  QTest::newRow("logged-out camera") << 1 << 2 << 3 << 0 << 0 << 0 << true << L{305, 306};
  QTest::newRow("logged-out camera maker 12") << 1 << 2 << 12 << 0 << 0 << 0 << false << L{};
  QTest::newRow("logging-in device") << 1 << 0 << 0 << 0 << 0 << 1 << false << L{};
  QTest::newRow("maker 1 camera") << 1 << 3 << 1 << 0 << 0 << 2 << true << L{301};
  QTest::newRow("maker 1 recorder") << 1 << 0 << 1 << 0 << 0 << 2 << false << L{};
  QTest::newRow("maker 0 recorder")
      << 1 << 0 << 0 << 0 << 0 << 2 << true << L{300, 301, 303, 307, 308, 309, 310};
  // TalkChannel 1 adds only 302 to the row above, and its place between 301 and 303 is part of the
  // check.
  QTest::newRow("maker 0 recorder with talk")
      << 1 << 0 << 0 << 0 << 1 << 2 << true << L{300, 301, 302, 303, 307, 308, 309, 310};
  // With bIp 3 the seven entries of the maker 0 recorder shrink to 309 and 310.
  QTest::newRow("maker 0 cloud recorder") << 1 << 0 << 0 << 3 << 0 << 2 << true << L{309, 310};
  QTest::newRow("maker 0 camera") << 1 << 2 << 0 << 0 << 0 << 2 << true << L{300, 301, 305, 306};
  QTest::newRow("maker 0 kind 3 camera") << 1 << 3 << 0 << 0 << 0 << 2 << true << L{305, 306};
  QTest::newRow("maker 4 recorder") << 1 << 0 << 4 << 0 << 0 << 2 << true << L{303, 308, 309, 310};
  QTest::newRow("maker 6 recorder") << 1 << 0 << 6 << 0 << 0 << 2 << true << L{307, 308, 309, 310};
  QTest::newRow("maker 10 recorder")
      << 1 << 0 << 10 << 0 << 0 << 2 << true << L{301, 303, 307, 308, 309, 310};
  QTest::newRow("maker 12 recorder") << 1 << 0 << 12 << 0 << 0 << 2 << true << L{303, 310};
  QTest::newRow("maker 12 camera: shown, empty") << 1 << 2 << 12 << 0 << 0 << 2 << true << L{};
}

void TstDeviceTreeRules::menuPerNode() {
  QFETCH(int, nodeType);
  QFETCH(int, devType);
  QFETCH(int, fac);
  QFETCH(int, bIp);
  QFETCH(int, talk);
  QFETCH(int, login);
  QFETCH(bool, shown);
  QFETCH(QList<int>, ids);
  DEVICE_INFO device = Device(devType, fac, bIp);
  device.TalkChannel = talk;
  QList<TreeMenuEntry> entries;
  // The fourth argument is the ID of the device being talked to. 0 matches no device of this
  // table, as Device() gives each the ID 6.
  QCOMPARE(TreeMenuEntries(nodeType, &device, login, 0, &entries), shown);
  QCOMPARE(Ids(entries), ids);
}

void TstDeviceTreeRules::talkEntryNamesTheTalkingDevice() {
  DEVICE_INFO device = Device(0, 0);
  device.TalkChannel = 1;
  QList<TreeMenuEntry> entries;
  // Start and stop share the id 302, so only the text key tells them apart. A talking ID of 6 is
  // this device and gives Dev.StopTalk; 99 is another device and gives Dev.StartTalk.
  QVERIFY(TreeMenuEntries(1, &device, 2, device.ID, &entries));
  QVERIFY(entries.contains(TreeMenuEntry{QStringLiteral("Dev.StopTalk"), 302}));
  QVERIFY(TreeMenuEntries(1, &device, 2, 99, &entries));
  QVERIFY(entries.contains(TreeMenuEntry{QStringLiteral("Dev.StartTalk"), 302}));
  // A device that is gone shows no menu.
  QVERIFY(!TreeMenuEntries(1, nullptr, 2, 0, &entries));
}

void TstDeviceTreeRules::streamChoice_data() {
  QTest::addColumn<int>("showMode");
  QTest::addColumn<int>("nodeType");
  QTest::addColumn<int>("devType");
  QTest::addColumn<int>("fac");
  QTest::addColumn<int>("bIp");
  QTest::addColumn<int>("channel");
  // 1 is the main stream and 2 the sub stream. follow is 1 where the layout decides the stream and
  // 0 where the device or channel fixes it.
  QTest::addColumn<int>("stream");
  QTest::addColumn<int>("follow");
  QTest::newRow("grid: sub, follows") << 0 << 2 << 0 << 0 << 0 << 1 << 2 << 1;
  QTest::newRow("one per page: main") << 1 << 2 << 0 << 0 << 0 << 1 << 1 << 1;
  QTest::newRow("maximised: main") << 2 << 5 << 0 << 0 << 0 << 1 << 1 << 1;
  // Layout alone would give the main stream here, as in the "one per page" row; bIp 3 overrides it
  // and also sets follow to 0.
  QTest::newRow("cloud channel: sub, fixed") << 1 << 2 << 0 << 0 << 3 << 1 << 2 << 0;
  QTest::newRow("maker 4 channel: main, fixed") << 0 << 2 << 0 << 4 << 0 << 1 << 1 << 0;
  QTest::newRow("maker 4 cloud channel: main") << 0 << 2 << 0 << 4 << 4 << 1 << 1 << 0;
  // The channel number outranks bIp: channel 1 of a device with bIp 3 gets the sub stream above,
  // while channel 4, past the device's four, gets the main one.
  QTest::newRow("extra channel: main") << 0 << 5 << 0 << 0 << 3 << 4 << 1 << 0;
  QTest::newRow("maker 4 cloud camera: sub") << 0 << 1 << 2 << 4 << 3 << 0 << 2 << 0;
  QTest::newRow("maker 4 camera: main") << 0 << 1 << 3 << 4 << 0 << 0 << 1 << 0;
  QTest::newRow("camera: by layout") << 0 << 1 << 2 << 0 << 0 << 0 << 2 << 1;
}

void TstDeviceTreeRules::streamChoice() {
  QFETCH(int, showMode);
  QFETCH(int, nodeType);
  QFETCH(int, devType);
  QFETCH(int, fac);
  QFETCH(int, bIp);
  QFETCH(int, channel);
  QFETCH(int, stream);
  QFETCH(int, follow);
  const StreamChoice choice =
      ChooseOpenStream(showMode, nodeType, Device(devType, fac, bIp), channel);
  QCOMPARE(choice.stream, stream);
  QCOMPARE(choice.follow, follow);
}

void TstDeviceTreeRules::pageFillWrapsToThePageStart_data() {
  QTest::addColumn<int>("window");
  QTest::addColumn<int>("perPage");
  QTest::addColumn<int>("next");
  QTest::newRow("inside the page") << 5 << 4 << 6;
  QTest::newRow("page end wraps") << 7 << 4 << 4;
  // 74 / 16 is 4, so the page starts at 4 * 16 = 64. Window 75 does not exist, so the step wraps
  // although the page would run to 79.
  QTest::newRow("last window of 75") << 74 << 16 << 64;
  QTest::newRow("one per page") << 3 << 1 << 3;
}

void TstDeviceTreeRules::pageFillWrapsToThePageStart() {
  QFETCH(int, window);
  QFETCH(int, perPage);
  QFETCH(int, next);
  QCOMPARE(NextPageWindow(window, PageStartOf(window, perPage), perPage), next);
}

void TstDeviceTreeRules::pageFillGoesOnBeforeTheActiveWindow_data() {
  QTest::addColumn<int>("active");
  QTest::addColumn<int>("perPage");
  QTest::addColumn<int>("count");
  QTest::addColumn<QList<int>>("windows");
  QTest::newRow("from the page's first window") << 0 << 4 << 4 << QList<int>{0, 1, 2, 3};
  QTest::newRow("from the second window") << 1 << 4 << 4 << QList<int>{1, 2, 3, 0};
  QTest::newRow("fewer entries than windows") << 2 << 4 << 3 << QList<int>{2, 3, 0};
  QTest::newRow("fits after the active window") << 1 << 4 << 2 << QList<int>{1, 2};
  // The page holds windows 4 to 7. After the wrap to 4 it is full, so the last two of the six
  // entries get no window instead of spilling onto the next page.
  QTest::newRow("more entries than the page") << 5 << 4 << 6 << QList<int>{5, 6, 7, 4};
  QTest::newRow("second page of nine")
      << 12 << 9 << 9 << QList<int>{12, 13, 14, 15, 16, 17, 9, 10, 11};
  // Only 64, ..., 74 exist of the page that would end at 79.
  QTest::newRow("the grid's last windows")
      << 70 << 16 << 16 << QList<int>{70, 71, 72, 73, 74, 64, 65, 66, 67, 68, 69};
  QTest::newRow("one per page") << 3 << 1 << 2 << QList<int>{3};
  QTest::newRow("nothing to open") << 3 << 4 << 0 << QList<int>{};
}

void TstDeviceTreeRules::pageFillGoesOnBeforeTheActiveWindow() {
  QFETCH(int, active);
  QFETCH(int, perPage);
  QFETCH(int, count);
  QFETCH(QList<int>, windows);
  QCOMPARE(PageFillWindows(active, perPage, count), windows);
}

// Creates no application object, which is enough as long as the rules stay free of widgets and
// timers.
QTEST_APPLESS_MAIN(TstDeviceTreeRules)
#include "tst_devicetreerules.moc"
