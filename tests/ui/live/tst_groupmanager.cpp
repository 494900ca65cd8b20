// The organisation-group editor: its tree, adding through the main
// window's relay (duplicate names refused), renaming, deleting.
#include <QComboBox>
#include <QTreeWidgetItem>
#include <QtTest>

#include "cdatamanager.h"
#include "cgroupadddialog.h"
#include "cgroupmanagerwidget.h"
#include "cmainwidget.h"
#include "livetestworld.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

class BareMainWidget : public CMainWidget {
 public:
  BareMainWidget() : CMainWidget(SignalsOnly{}) {}
};

QStringList Lines(const QString &dump) { return dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

struct Editor {
  BareMainWidget window;
  CGroupManagerWidget widget;
  TipsDlg::TestSeam seam;
  QString answer;

  Editor() {
    CGroupRelays relays;
    relays.add = [this](GROUP_INFO *g) { return window.AddGroup(g); };
    relays.edit = [this](GROUP_INFO g) { return window.EditGroup(g); };
    relays.del = [this](GROUP_INFO g) { return window.DelGroup(g); };
    widget.setRelays(relays);
    widget.setNameAsker([this](QString *name) {
      *name = answer;
      return true;
    });
    TipsDlg::setTestSeam(&seam);
  }
  ~Editor() { TipsDlg::setTestSeam(nullptr); }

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
    QCOMPARE(Lines(editor.widget.dump()),
             (QStringList{"Root [0:0:0:0] icon=0.0", "  A [0:1:0:0] icon=0.0",
                          "    B [0:2:0:0] icon=0.0", "  Empty [0:3:0:0] icon=0.0"}));
  }

  void addingChecksTheNameAgainstEveryGroup_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("organisation group's name") << "B"
                                               << "Tip.Add Group error!";
    QTest::newRow("video group's name") << "Watch"
                                        << "Tip.Add Group error!";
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
    QCOMPARE(editor.seam.shown.size(), 1);
    QCOMPARE(editor.seam.shown[0].first, QStringLiteral("Dev.Dev manage"));
    QCOMPARE(editor.seam.shown[0].second, tip);
    QCOMPARE(editor.widget.dump(), before);
  }

  void addedGroupIsStoredAndShownCutToItsField() {
    livetest::World world;
    Editor editor;
    editor.select(QStringLiteral("B"));
    // 40 two-byte characters: 80 bytes, cut to 31 characters (62 bytes).
    editor.answer = QString(40, QChar(0x00E9));
    editor.widget.slot_AddGroup();
    QVERIFY(editor.seam.shown.isEmpty());
    const QString stored = QString(31, QChar(0x00E9));
    QVERIFY(editor.widget.dump().contains(QStringLiteral("      %1 [0:").arg(stored)));
    QCOMPARE(CDataManager::instance()->groupNameExists(stored), 1);
  }

  void noSelectionAsksForTheParent() {
    livetest::World world;
    Editor editor;
    editor.widget.groupTree()->setCurrentItem(nullptr);
    editor.widget.slot_AddGroup();
    QCOMPARE(
        editor.seam.shown.value(0),
        qMakePair(QStringLiteral("Prompt"), QStringLiteral("Tip.Please select the father group!")));
  }

  void renamingMayRepeatAName() {
    livetest::World world;
    Editor editor;
    editor.select(QStringLiteral("Empty"));
    editor.answer = QStringLiteral("A");
    editor.widget.slot_EditGroup();
    QVERIFY(editor.seam.shown.isEmpty());
    GROUP_INFO group;
    QCOMPARE(CDataManager::instance()->getGroup(3, group), 0);
    QCOMPARE(FieldText(group.OrgName, sizeof group.OrgName), QStringLiteral("A"));
  }

  void deletingTheRootKeepsItsItem() {
    livetest::World world;
    Editor editor;
    QSignalSpy selected(&editor.widget, &CGroupManagerWidget::sig_selOrg);
    editor.select(QStringLiteral("Root"));
    editor.widget.slot_DelGroup();
    QCOMPARE(Lines(editor.widget.dump()), QStringList{"Root [0:0:0:0] icon=0.0"});
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected[0][0].value<ulong>(), 0ul);
  }

  void videoGroupDialogOffersVideoGroups() {
    livetest::World world;
    CVideoGroupAddDialog dialog;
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
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      QWidget *field = QApplication::focusWidget();
      QVERIFY(field);
      QVERIFY2(field->width() >= 130, field->metaObject()->className());
      QTest::keyClicks(field, QStringLiteral("Stairs"));
      QTest::keyClick(field, Qt::Key_Return);
      QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(video.name(), QStringLiteral("Stairs"));
    QCOMPARE(group.name(), QStringLiteral("Stairs"));
  }
};

QTEST_MAIN(TestGroupManager)
#include "tst_groupmanager.moc"
