// The organisation-group editor: its tree, adding and renaming through
// the main window's relays (names in use refused, with the reason),
// deleting.
#include <QComboBox>
#include <QTreeWidgetItem>
#include <QtTest>

#include "baremainwidget.h"
#include "cdatamanager.h"
#include "cgroupadddialog.h"
#include "cgroupmanagerwidget.h"
#include "livetestworld.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

// Empty parts are skipped, so a line break at the end of a dump adds no line and the list size
// equals the number of tree items.
QStringList Lines(const QString &dump) { return dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// The group editor wired to a bare main window, with tips recorded and names answered without a
// dialog. The lambdas capture this, so an Editor has to stay where it was built. Each test
// declares its World first, so the Editor is destroyed before it.
struct Editor {
  BareMainWidget window;
  CGroupManagerWidget widget;
  TipsDlg::TestSeam seam;
  // Read each time a name is asked for, so a test sets it just before calling a slot and can
  // change it between calls.
  QString answer;

  Editor() {
    CGroupRelays relays;
    relays.add = [this](GROUP_INFO *g) { return window.AddGroup(g); };
    relays.edit = [this](GROUP_INFO g) { return window.EditGroup(g); };
    relays.del = [this](GROUP_INFO g) { return window.DelGroup(g); };
    widget.setRelays(relays);
    // Stands in for the name dialog: the answer goes to take once and its verdict is passed back,
    // so a refused name ends the attempt instead of being asked for again.
    widget.setNameAsker([this](QString *name, const GroupNameTaker &take) {
      *name = answer;
      return take(*name);
    });
    TipsDlg::setTestSeam(&seam);
  }
  // The seam is a member, so the pointer handed to TipsDlg has to be withdrawn before the member
  // goes away.
  ~Editor() { TipsDlg::setTestSeam(nullptr); }

  // Makes the item with exactly this text current; the recursive flag is needed to reach items
  // below the top level, such as B under A.
  void select(const QString &text) {
    const auto found = widget.groupTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY(!found.isEmpty());
    widget.groupTree()->setCurrentItem(found.first());
  }
};

}  // namespace

class TestGroupManager : public QObject {
  Q_OBJECT

 private slots:
  void showsOrganisationGroupsOnly() {
    livetest::World world;
    Editor editor;
    // Two spaces of indent stand for one level, so B at four spaces is a child of A. The second
    // number in the brackets is the group's ID. The video group Watch has no line.
    QCOMPARE(Lines(editor.widget.dump()),
             (QStringList{"Root [0:0:0:0] icon=0.0", "  A [0:1:0:0] icon=0.0",
                          "    B [0:2:0:0] icon=0.0", "  Empty [0:3:0:0] icon=0.0"}));
  }

  // A refused add says why: the name is in use (by a group of any type),
  // or it is empty.
  void addingChecksTheNameAgainstEveryGroup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("organisation group's name") << "B"
                                               << "Tip.The group name is already used!";
    // Watch is not in the editor's tree, so this refusal can only come from a check that looks
    // beyond the tree.
    QTest::newRow("video group's name") << "Watch"
                                        << "Tip.The group name is already used!";
    QTest::newRow("the parent's own name") << "A"
                                           << "Tip.The group name is already used!";
    QTest::newRow("empty") << ""
                           << "Tip.Group name should not be empty!";
  }
  void addingChecksTheNameAgainstEveryGroup() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    livetest::World world;
    Editor editor;
    editor.select(QStringLiteral("A"));
    const QString before = editor.widget.dump();
    editor.answer = name;
    editor.widget.slot_AddGroup();
    // The count comes first: a failed compare leaves the test, so the entry read next is sure to
    // exist, and a second tip would fail too.
    QCOMPARE(editor.seam.shown.size(), 1);
    QCOMPARE(editor.seam.shown[0].first, QStringLiteral("Dev.Dev manage"));
    QCOMPARE(editor.seam.shown[0].second, tip);
    QCOMPARE(editor.widget.dump(), before);
  }

  // A name is stored whole or not at all: one longer than the 63 bytes of
  // the name field is refused with the number of its characters that fit,
  // and the tree stays as it was.
  void addedGroupIsStoredWholeOrRefusedWithWhatFits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");  // empty: stored
    // Two-byte characters: 31 take 62 bytes, 32 take 64.
    QTest::newRow("31 two-byte characters") << QString(31, QChar(0x00E9)) << QString();
    // The limit is counted in whole characters: 63 bytes hold 31 characters of two bytes, 62 in
    // all, with one byte left over.
    QTest::newRow("32 two-byte characters")
        << QString(32, QChar(0x00E9))
        << "Tip.The group name is too long: only its first 31 characters fit.";
    // The tip gives what fits, not the excess, so 80 bytes yield the same 31 as 64 bytes do.
    QTest::newRow("40 two-byte characters")
        << QString(40, QChar(0x00E9))
        << "Tip.The group name is too long: only its first 31 characters fit.";
  }
  void addedGroupIsStoredWholeOrRefusedWithWhatFits() {
    QFETCH(QString, name);
    QFETCH(QString, tip);
    livetest::World world;
    Editor editor;
    editor.select(QStringLiteral("B"));
    const QString before = editor.widget.dump();
    editor.answer = name;
    editor.widget.slot_AddGroup();
    // What a store that cut the name at the field's end would have left behind; a refusal must not
    // put it in the catalogue.
    const QString cut = QString(31, QChar(0x00E9));
    if (!tip.isEmpty()) {
      QCOMPARE(editor.seam.shown.size(), 1);
      QCOMPARE(editor.seam.shown[0].second, tip);
      QCOMPARE(editor.widget.dump(), before);
      QCOMPARE(CDataManager::instance()->groupNameExists(cut), 0);
      return;
    }
    QVERIFY(editor.seam.shown.isEmpty());
    // B sits at four spaces, so its new child is at six. The match stops before the ID, which the
    // test does not fix.
    QVERIFY(editor.widget.dump().contains(QStringLiteral("      %1 [0:").arg(name)));
    QCOMPARE(CDataManager::instance()->groupNameExists(name), 1);
  }

  void noSelectionAsksForTheParent() {
    livetest::World world;
    Editor editor;
    editor.widget.groupTree()->setCurrentItem(nullptr);
    editor.widget.slot_AddGroup();
    // value(0) gives an empty pair when no tip was shown, so that case fails as a plain mismatch
    // rather than an index out of range.
    QCOMPARE(
        editor.seam.shown.value(0),
        qMakePair(QStringLiteral("Prompt"), QStringLiteral("Tip.Please select the father group!")));
  }

  // A rename checks the name as an add does (exactly, case included), but
  // a group keeps its own name without a clash. A refused rename changes
  // neither the tree nor the catalogue.
  void renamingChecksTheNameAsAddingDoes_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("another group's name") << "Empty"
                                          << "A" << true;
    QTest::newRow("a video group's name") << "Empty"
                                          << "Watch" << true;
    QTest::newRow("the root's name") << "B"
                                     << "Root" << true;
    QTest::newRow("its own name") << "Empty"
                                  << "Empty" << false;
    // The tree holds A, so "a" passes only while names are compared with case.
    QTest::newRow("another group's name in other case") << "Empty"
                                                        << "a" << false;
    QTest::newRow("a new name") << "Empty"
                                << "Stairs" << false;
  }
  void renamingChecksTheNameAsAddingDoes() {
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    livetest::World world;
    Editor editor;
    editor.select(group);
    // The ID is taken before the rename, as the text may change; it then finds the same record in
    // the catalogue whichever way the rename ends.
    const int id =
        TreeNodeFrom(editor.widget.groupTree()->currentItem()->data(0, kTreeNodeRole))->ID;
    const QString before = editor.widget.dump();
    // Watches the window from before the rename, so a count of zero shows that a refused name was
    // never announced as an edit.
    QSignalSpy edited(&editor.window, &CMainWidget::sig_EditGroupOrg);
    editor.answer = name;
    editor.widget.slot_EditGroup();
    GROUP_INFO stored;
    QCOMPARE(CDataManager::instance()->getGroup(id, stored), 0);
    if (refused) {
      QCOMPARE(editor.seam.shown.size(), 1);
      QCOMPARE(editor.seam.shown[0],
               qMakePair(QStringLiteral("Dev.Dev manage"),
                         QStringLiteral("Tip.The group name is already used!")));
      QCOMPARE(editor.widget.dump(), before);
      QCOMPARE(FieldText(stored.OrgName, sizeof stored.OrgName), group);
      QCOMPARE(edited.count(), 0);
    } else {
      QVERIFY(editor.seam.shown.isEmpty());
      QCOMPARE(editor.widget.groupTree()->currentItem()->text(0), name);
      QCOMPARE(FieldText(stored.OrgName, sizeof stored.OrgName), name);
    }
  }

  // The root group outlives its delete whatever its id: its item stays,
  // emptied, as does its record, so a group added next goes below it.
  void deletingTheRootKeepsItsItem_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("root");
    QTest::newRow("root of id 0") << "tree_data.xml" << 0;
    QTest::newRow("root of id 1") << "../devices/devices_data.xml" << 1;
  }
  void deletingTheRootKeepsItsItem() {
    QFETCH(QString, fixture);
    QFETCH(int, root);
    livetest::World world(fixture.toUtf8().constData());
    Editor editor;
    // Spying starts before Root is selected, so the single signal expected below covers the
    // selection and the delete together.
    QSignalSpy selected(&editor.widget, &CGroupManagerWidget::sig_selOrg);
    editor.select(QStringLiteral("Root"));
    editor.widget.slot_DelGroup();
    // With root ID 1 this is "Root [0:1:0:0] icon=0.0". Being the only line left, it also shows
    // that the groups below the root are gone.
    const QString rootLine = QStringLiteral("Root [0:%1:0:0] icon=0.0").arg(root);
    QCOMPARE(Lines(editor.widget.dump()), QStringList{rootLine});
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].value<ulong>(), ulong(root));
    GROUP_INFO group;
    QCOMPARE(CDataManager::instance()->getGroup(root, group), 0);
    QVERIFY(group.ChildIDs.isEmpty());

    // Tips from the delete are dropped here, so the emptiness check below speaks for the add
    // alone.
    editor.seam.shown.clear();
    editor.answer = QStringLiteral("Annex");
    // Nothing is selected again: the add relies on the root still being current after its delete,
    // otherwise it would ask for the father group.
    editor.widget.slot_AddGroup();
    QVERIFY(editor.seam.shown.isEmpty());
    QCOMPARE(Lines(editor.widget.dump()).size(), 2);
    QVERIFY(Lines(editor.widget.dump()).at(1).startsWith(QStringLiteral("  Annex [0:")));
  }

  void videoGroupDialogOffersVideoGroups() {
    livetest::World world;
    CVideoGroupAddDialog dialog;
    // The fixture also has the organisation groups A, B and Empty; a count of one shows they are
    // left out.
    QCOMPARE(dialog.combo()->count(), 1);
    QCOMPARE(dialog.combo()->itemText(0), QStringLiteral("Watch"));
    dialog.combo()->setEditText(QStringLiteral("New"));
    dialog.slot_btnOk();
    QCOMPARE(dialog.name(), QStringLiteral("New"));
  }

  // The operator types the name at once and Return is OK; the field is wide
  // enough to read it.
  void groupDialogsTakeTheNameTypedAndReturn() {
    livetest::World world;
    CVideoGroupAddDialog video;
    CGroupAddDialog group;
    for (QDialog *dialog : {static_cast<QDialog *>(&video), static_cast<QDialog *>(&group)}) {
      dialog->show();
      // Qt reports a focus widget only while one of the application's windows is active, so the
      // wait has to come before the focus is read.
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      // Nothing has been clicked, so this is the field the dialog focuses by itself, and the keys
      // go there.
      QWidget *field = QApplication::focusWidget();
      QVERIFY(field);
      // The class name is printed on failure, to tell which field was too narrow.
      QVERIFY2(field->width() >= 130, field->metaObject()->className());
      QTest::keyClicks(field, QStringLiteral("Stairs"));
      QTest::keyClick(field, Qt::Key_Return);
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(video.name(), QStringLiteral("Stairs"));
    QCOMPARE(group.name(), QStringLiteral("Stairs"));
  }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_MAIN(TestGroupManager)
#include "tst_groupmanager.moc"
