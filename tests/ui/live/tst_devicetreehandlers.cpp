// The tree's handlers on a real tree: the context menu of a video group,
// renaming a group from it, dropping devices and entries on video groups,
// and the removal of a deleted device's entries.
#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include "baremainwidget.h"
#include "cdatamanager.h"
#include "cdevicetreehandlers.h"
#include "cdevicetreewidget.h"
#include "cinitlanguage.h"
#include "coretestsupport.h"
#include "devicetreerules.h"
#include "groupnameanswer.h"
#include "livetestworld.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

// The tests look up nodes in a real device tree, hand them to CDeviceTreeHandlers and compare what
// the tree and the stored catalogue hold afterwards. Menu commands go through BuildMenu and
// Onmenutriggered, drops through slot_DragNode, and a deleted device through slot_DelVideoGroup.
// Each test gets a new world and widget, so its changes don't reach the next. The rename tests
// build handlers of their own, because they need callbacks that the common ones lack.
constexpr int kWatch = 5;  // the fixture's video group: Gate ch 0 first
constexpr int kGate = 6;
constexpr int kCamera = 8;

// The stored entries of a video group, as "device:channel".
QStringList StoredEntries(int group) {
  QStringList out;
  int id = 0;
  QList<Video_Channel> entries;
  CDataManager *dm = CDataManager::instance();
  // The calls walk through the stored groups one at a time, setting id and entries while they
  // return 0. The step stands in the loop header, so skipping another group still moves on.
  for (int more = dm->getGroupChannels(id, entries); more == 0;
       more = dm->nextGroupChannels(id, entries)) {
    if (id != group) continue;
    for (const Video_Channel &e : entries)
      out << QStringLiteral("%1:%2").arg(e.DevID).arg(e.Channel);
  }
  return out;
}

// The tree's entries under a video group, as "device:channel".
QStringList TreeEntries(CDeviceTreeWidget *tree, int group) {
  QStringList out;
  const Tree_Item_Node *node = tree->findNode(NODE_VIDEO_GROUP, group, 0);
  // A group missing from the tree gives the same empty list as one without entries, so callers
  // that need the group check for it themselves.
  if (!node) return out;
  auto *item = static_cast<QTreeWidgetItem *>(node->Item);
  for (int i = 0; i < item->childCount(); ++i) {
    // The order is that of the items on screen, which lets the drop tests check positions.
    const Tree_Item_Node *entry = CDeviceTreeWidget::nodeOf(item->child(i));
    out << QStringLiteral("%1:%2").arg(entry->ID).arg(entry->Channel);
  }
  return out;
}

}  // namespace

class TstDeviceTreeHandlers : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void videoGroupMenu();
  void editGroupStartsFromItsName_data();
  void editGroupStartsFromItsName();
  void renameToANameInUseIsRefused_data();
  void renameToANameInUseIsRefused();
  void dropOfAChannelAlreadyInTheGroupChangesNothing();
  void dropOnAnEntryInsertsRightAfterIt();
  void entryDroppedOnItsOwnGroupMovesFirst();
  void deletedDeviceLeavesEveryVideoGroup();

 private:
  std::unique_ptr<QTemporaryDir> m_tree;
  std::unique_ptr<livetest::World> m_world;
  std::unique_ptr<CDeviceTreeWidget> m_widget;
  // Set anew by init(). It works on m_widget, so it must not be used once cleanup() has reset
  // that.
  CDeviceTreeHandlers *m_handlers = nullptr;
};

void TstDeviceTreeHandlers::init() {
  m_tree = std::make_unique<QTemporaryDir>();
  QVERIFY(coretest::loadEnglish(*m_tree));
  // The catalogue has to be there before the widget is made: nothing else is called to fill the
  // tree, and the check at the end already expects the group in it.
  m_world = std::make_unique<livetest::World>("../../core/datastore/admin_data.xml");
  m_widget = std::make_unique<CDeviceTreeWidget>();
  // Calls() has no callbacks set, which is enough for the menu, drop and removal tests.
  m_handlers = new CDeviceTreeHandlers(m_widget.get(), CDeviceTreeHandlers::Calls());
  QVERIFY(m_widget->findNode(NODE_VIDEO_GROUP, kWatch, 0));
}

void TstDeviceTreeHandlers::cleanup() {
  // The tree goes before the world whose data it shows.
  m_widget.reset();
  m_world.reset();
}

void TstDeviceTreeHandlers::videoGroupMenu() {
  const Tree_Item_Node *group = m_widget->findNode(NODE_VIDEO_GROUP, kWatch, 0);
  // The caller owns the menu, so it is held in a unique_ptr and its actions go with it.
  std::unique_ptr<QMenu> menu(m_handlers->BuildMenu(static_cast<QTreeWidgetItem *>(group->Item)));
  QVERIFY(menu);
  QList<int> ids;
  // Each action carries its command number as data. Comparing the list checks the order of the
  // menu as well as its content.
  for (QAction *a : menu->actions()) ids << a->data().toInt();
  QCOMPARE(ids, (QList<int>{321, 313, 314, 315, 319}));
  QCOMPARE(menu->actions().first()->text(), QStringLiteral("Edit group"));
}

void TstDeviceTreeHandlers::editGroupStartsFromItsName_data() {
  QTest::addColumn<int>("nodeType");
  QTest::addColumn<int>("group");
  QTest::addColumn<QString>("name");
  // The column is declared as int, so the node type is cast; a row value of the enum's own type
  // would not match it.
  QTest::newRow("video group") << int(NODE_VIDEO_GROUP) << kWatch << QStringLiteral("Watch");
  QTest::newRow("organisation group") << int(NODE_GROUP) << 2 << QStringLiteral("East");
}

// "Edit Group" runs the name dialog on the group's name; what the operator
// makes of it names the group.
void TstDeviceTreeHandlers::editGroupStartsFromItsName() {
  QFETCH(int, nodeType);
  QFETCH(int, group);
  QFETCH(QString, name);
  // The callback below refers to this window, so it is declared before the handlers and outlives
  // them.
  BareMainWidget window;
  CDeviceTreeHandlers::Calls calls;
  calls.editGroup = [&window](GROUP_INFO g) { return window.EditGroup(g); };
  CDeviceTreeHandlers handlers(m_widget.get(), calls);
  const Tree_Item_Node *node = m_widget->findNode(nodeType, group, 0);
  QVERIFY(node);
  auto *item = static_cast<QTreeWidgetItem *>(node->Item);
  std::unique_ptr<QMenu> menu(handlers.BuildMenu(item));
  QVERIFY(menu);
  // The action is found by its command number and not by its text, so the test doesn't depend on
  // the language.
  QAction *edit = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toInt() == TREE_EDIT_GROUP) edit = a;
  QVERIFY(edit);

  // The answer must be in place before the action is triggered, because the name dialog opens and
  // closes within that call.
  GroupNameAnswer answer(QStringLiteral(" 2"));
  handlers.Onmenutriggered(edit);
  QCOMPARE(answer.shown, name);
  QVERIFY(answer.selected);  // typing replaces it
  // The answer adds its text to the name shown, so "Watch" becomes "Watch 2" in the tree.
  QCOMPARE(item->text(0), name + QStringLiteral(" 2"));
}

void TstDeviceTreeHandlers::renameToANameInUseIsRefused_data() {
  QTest::addColumn<int>("nodeType");
  QTest::addColumn<int>("group");
  QTest::addColumn<QString>("typed");  // replaces the name shown
  QTest::addColumn<bool>("refused");
  // Names are compared across both kinds of group: "Lobby" belongs to an organisation group and is
  // refused to a video group as well. A group's own name is no clash.
  QTest::newRow("organisation group to another's name")
      << int(NODE_GROUP) << 2 << QStringLiteral("West") << true;
  QTest::newRow("video group to an organisation group's name")
      << int(NODE_VIDEO_GROUP) << kWatch << QStringLiteral("Lobby") << true;
  QTest::newRow("organisation group to its own name")
      << int(NODE_GROUP) << 2 << QStringLiteral("East") << false;
}

// The tree's "Edit Group" goes through the main window's rename, which
// refuses a name another group has as the add does; the operator is told,
// and neither the item nor the catalogue changes.
void TstDeviceTreeHandlers::renameToANameInUseIsRefused() {
  QFETCH(int, nodeType);
  QFETCH(int, group);
  QFETCH(QString, typed);
  QFETCH(bool, refused);
  BareMainWidget window;
  CDeviceTreeHandlers::Calls calls;
  calls.editGroup = [&window](GROUP_INFO g) { return window.EditGroup(g); };
  // Replaces the name dialog: it puts in the typed name and passes on what the taker returns, so
  // the check for names in use runs as it would from the dialog.
  calls.askGroupName = [typed](QString *name, const GroupNameTaker &take) {
    *name = typed;
    return take(*name);
  };
  CDeviceTreeHandlers handlers(m_widget.get(), calls);
  const Tree_Item_Node *node = m_widget->findNode(nodeType, group, 0);
  QVERIFY(node);
  auto *item = static_cast<QTreeWidgetItem *>(node->Item);
  // Read before the trigger, as a refused rename must leave exactly this text.
  const QString before = item->text(0);
  std::unique_ptr<QMenu> menu(handlers.BuildMenu(item));
  QVERIFY(menu);
  QAction *edit = nullptr;
  for (QAction *a : menu->actions())
    if (a->data().toInt() == TREE_EDIT_GROUP) edit = a;
  QVERIFY(edit);
  TipsDlg::TestSeam seam;
  TipsDlg::setTestSeam(&seam);
  handlers.Onmenutriggered(edit);
  // The seam is a local object and a failed check below returns at once, so the pointer to it is
  // taken back before any of them.
  TipsDlg::setTestSeam(nullptr);
  GROUP_INFO stored;
  QCOMPARE(CDataManager::instance()->getGroup(group, stored), 0);
  if (refused) {
    // A refusal shows exactly one prompt, and both the item and the stored name are checked, since
    // either could change without the other.
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].second, CInitLanguage::GetInstance()->GetString(
                                       QStringLiteral("Tip.The group name is already used!")));
    QCOMPARE(item->text(0), before);
    QCOMPARE(FieldText(stored.OrgName, sizeof stored.OrgName), before);
  } else {
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(FieldText(stored.OrgName, sizeof stored.OrgName), typed);
  }
}

void TstDeviceTreeHandlers::dropOfAChannelAlreadyInTheGroupChangesNothing() {
  const QStringList stored = StoredEntries(kWatch);
  const QString before = m_widget->dump();
  // The drop only proves something if Gate's channel 0 is already stored in the group.
  QVERIFY(stored.contains(QStringLiteral("6:0")));
  m_handlers->slot_DragNode(m_widget->findNode(NODE_DEVICE, kGate, 0),
                            m_widget->findNode(NODE_VIDEO_GROUP, kWatch, 0));
  QCOMPARE(StoredEntries(kWatch), stored);
  // The tree is compared as a whole, so a duplicate item anywhere in it would show.
  QCOMPARE(m_widget->dump(), before);
}

void TstDeviceTreeHandlers::dropOnAnEntryInsertsRightAfterIt() {
  // The last argument names the group, as an entry is identified by the group it lies in besides
  // its device and channel.
  Tree_Item_Node *first = m_widget->findNode(NODE_VIDEO_ENTRY, kGate, 0, kWatch);
  QVERIFY(first);
  m_handlers->slot_DragNode(m_widget->findNode(NODE_DEVICE, kCamera, 0), first);
  QVERIFY(StoredEntries(kWatch).contains(QStringLiteral("8:0")));
  // Only the first two places matter: the camera comes right behind the entry it was dropped on.
  // In the store just its presence is checked.
  QCOMPARE(TreeEntries(m_widget.get(), kWatch).mid(0, 2), (QStringList{"6:0", "8:0"}));
}

void TstDeviceTreeHandlers::entryDroppedOnItsOwnGroupMovesFirst() {
  // The camera is first added behind Gate's entry, so that it has a place to move from.
  m_handlers->slot_DragNode(m_widget->findNode(NODE_DEVICE, kCamera, 0),
                            m_widget->findNode(NODE_VIDEO_ENTRY, kGate, 0, kWatch));
  const QStringList before = TreeEntries(m_widget.get(), kWatch);
  // If the camera were already first, the move below would pass without doing anything.
  QVERIFY(before.size() >= 2 && before.first() != QStringLiteral("8:0"));
  m_handlers->slot_DragNode(m_widget->findNode(NODE_VIDEO_ENTRY, kCamera, 0, kWatch),
                            m_widget->findNode(NODE_VIDEO_GROUP, kWatch, 0));
  QCOMPARE(TreeEntries(m_widget.get(), kWatch).first(), QStringLiteral("8:0"));
  // The entry is moved and not copied: it is stored once, and the tree has as many entries as
  // before.
  QCOMPARE(StoredEntries(kWatch).count(QStringLiteral("8:0")), 1);
  QCOMPARE(TreeEntries(m_widget.get(), kWatch).size(), before.size());
}

void TstDeviceTreeHandlers::deletedDeviceLeavesEveryVideoGroup() {
  Video_Channel all;
  all.DevID = kGate;
  all.GroupID = 0;
  // No single channel is meant: with -1 here and group 0 the request covers the whole device,
  // wherever its entries are.
  all.Channel = -1;
  m_handlers->slot_DelVideoGroup(all);
  // The colon keeps the test to device 6; a device 60 would not match. Store and tree are both
  // searched, because the removal has to reach both.
  for (const QString &e : StoredEntries(kWatch)) QVERIFY(!e.startsWith(QStringLiteral("6:")));
  for (const QString &e : TreeEntries(m_widget.get(), kWatch))
    QVERIFY(!e.startsWith(QStringLiteral("6:")));
}

QTEST_MAIN(TstDeviceTreeHandlers)
#include "tst_devicetreehandlers.moc"
