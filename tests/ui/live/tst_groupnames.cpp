// Every path that names a group follows one rule: the group editor's add
// and rename (the devices page), the live tree's Edit Group and a live
// window's Save as video group store the name as one line (a line break or
// other control character a space, the ends trimmed), refuse a blank name,
// another group's name and a name the field cannot hold whole, and say
// why; a refusal leaves data.xml as it was, and keeps the name dialog
// open with the name as typed.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QtTest>

#include "baremainwidget.h"
#include "cappcontext.h"
#include "cclock.h"
#include "cdatamanager.h"
#include "cdevicetreehandlers.h"
#include "cdevicetreewidget.h"
#include "cdisplaywidget.h"
#include "cgroupadddialog.h"
#include "cgroupmanagerwidget.h"
#include "cplaywndinfo.h"
#include "devicetreerules.h"
#include "livetestworld.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

constexpr int kEast = 2;   // organisation group below the root
constexpr int kWatch = 5;  // the fixture's video group
constexpr int kGate = 6;   // a device of four channels
constexpr int kWindow = 4;
constexpr int kSaveAsVideoGroup = 7;  // the window menu's entry
const char kBlank[] = "Tip.Group name should not be empty!";
const char kInUse[] = "Tip.The group name is already used!";
// The refusal of a name longer than the 63 bytes of the name field: the
// number of its characters that fit.
QString TooLong(int fitting) {
  return QStringLiteral("Tip.The group name is too long: only its first %1 characters fit.")
      .arg(fitting);
}

QByteArray SavedCatalogue() {
  CDataManager *dm = CDataManager::instance();
  if (dm->saveDeviceFile() != 0) return QByteArray();
  QFile file(dm->userFolder() + QStringLiteral("/data.xml"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A typed name as a row of the table shows it: control characters as
// escapes ("\x0a").
QByteArray RowText(const char *typed) {
  QByteArray text;
  for (const char *p = typed; *p; ++p) {
    if (uchar(*p) < 0x20)
      text += "\\x" + QByteArray::number(uchar(*p), 16).rightJustified(2, '0');
    else
      text += *p;
  }
  return text;
}

QAction *MenuAction(QMenu *menu, int value) {
  for (QAction *a : menu->actions())
    if (a->data().toInt() == value) return a;
  return nullptr;
}

bool HoldsChannel(int group, int device, int channel) {
  CDataManager *dm = CDataManager::instance();
  int id = 0;
  QList<Video_Channel> entries;
  for (int more = dm->getGroupChannels(id, entries); more == 0;
       more = dm->nextGroupChannels(id, entries)) {
    if (id != group) continue;
    for (const Video_Channel &e : entries)
      if (e.DevID == device && e.Channel == channel) return true;
  }
  return false;
}

// A name dialog that answers `typed` at once: an operator who then cancels
// a dialog that refused it.
GroupNameAsker FixedAnswer(const QString &typed) {
  return [typed](QString *name, const GroupNameTaker &take) {
    *name = typed;
    return take(*name);
  };
}

// Answers the real name dialog (either kind) once it runs modally: types
// `typed` over its name and presses OK; while the dialog is still open
// afterwards, notes what its field shows, types `mended` and presses OK.
class RefusedThenMended {
 public:
  RefusedThenMended(const QString &typed, const QString &mended) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, typed, mended] {
      QPointer<QWidget> dialog = QApplication::activeModalWidget();
      QLineEdit *edit = nullptr;
      std::function<void()> ok;
      if (auto *named = qobject_cast<CGroupAddDialog *>(dialog)) {
        edit = named->nameEdit();
        ok = [named] { named->slot_btnOk(); };
      } else if (auto *video = qobject_cast<CVideoGroupAddDialog *>(dialog)) {
        edit = video->combo()->lineEdit();
        ok = [video] { video->slot_btnOk(); };
      } else {
        return;  // not open yet
      }
      m_timer.stop();
      edit->selectAll();
      QTest::keyClicks(edit, typed);
      ok();
      openAfterRefusal =
          dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog;
      if (!openAfterRefusal) return;
      shownAfterRefusal = edit->text();
      edit->selectAll();
      QTest::keyClicks(edit, mended);
      ok();
    });
    m_timer.start(5);
  }

  bool openAfterRefusal = false;
  QString shownAfterRefusal;

 private:
  QTimer m_timer;
};

}  // namespace

class TstGroupNames : public QObject {
  Q_OBJECT

 private slots:
  void everyPathNamesGroupsByOneRule_data();
  void everyPathNamesGroupsByOneRule();
  void refusedNameKeepsItsDialogOpenAsTyped_data();
  void refusedNameKeepsItsDialogOpenAsTyped();

 private:
  // The catalogue every row starts from (see the rows), and data.xml as
  // saved then; empty when it could not be made.
  QByteArray prepare(BareMainWidget &window);
  // Runs `path` with `ask` as the name dialog (the path's own when empty);
  // answers the text of the item it names afterwards (an add: empty when
  // no item was added).
  QString runPath(const QString &path, BareMainWidget &window, const GroupNameAsker &ask);
  // Each runs one path and answers as runPath.
  QString editorAdd(BareMainWidget &window, const GroupNameAsker &ask);
  QString editorEdit(BareMainWidget &window, const GroupNameAsker &ask);
  QString treeEdit(BareMainWidget &window, int nodeType, int group, const GroupNameAsker &ask);
  void saveAsVideoGroup(const GroupNameAsker &ask);
};

void TstGroupNames::everyPathNamesGroupsByOneRule_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("tip");     // language key told, empty for none
  QTest::addColumn<QString>("stored");  // the name stored, empty on a refusal
  // "Yard" is an organisation group made before each row, "Watch" the
  // fixture's video group, "East" the group the renames start from; an
  // older version stored the video group "Cams " and the organisation group
  // "Old<line feed>Gate".
  const struct {
    const char *path;
    const char *typed;
    const char *tip;
    const char *stored;
  } rows[] = {
      {"editor add", "   ", kBlank, ""},
      {"editor add", "Yard ", kInUse, ""},
      {"editor add", " Yard", kInUse, ""},
      {"editor add", "Yard", kInUse, ""},
      {"editor add", "Watch\t", kInUse, ""},
      {"editor add", "yard", "", "yard"},
      {"editor add", "  Court  ", "", "Court"},
      {"editor edit", "   ", kBlank, ""},
      {"editor edit", "Yard ", kInUse, ""},
      {"editor edit", " Watch", kInUse, ""},
      {"editor edit", " East ", "", "East"},
      {"editor edit", "Court ", "", "Court"},
      {"tree edit group", "", kBlank, ""},
      {"tree edit group", "  ", kBlank, ""},
      {"tree edit group", " Yard", kInUse, ""},
      {"tree edit group", "Court  ", "", "Court"},
      {"tree edit video group", "   ", kBlank, ""},
      {"tree edit video group", "Yard ", kInUse, ""},
      {"tree edit video group", "East", kInUse, ""},
      {"tree edit video group", " Watch ", "", "Watch"},
      {"tree edit video group", " Night shift ", "", "Night shift"},
      {"save as video group", "   ", kBlank, ""},
      {"save as video group", "Yard", kInUse, ""},
      {"save as video group", "Yard ", kInUse, ""},
      {"save as video group", "East", kInUse, ""},
      {"save as video group", " Watch ", "", "Watch"},  // the existing group takes it
      {"save as video group", " Court ", "", "Court"},
      {"editor add", "Gate\nNorth", "", "Gate North"},
      {"editor add", "Gate\r\n\tNorth\x01", "", "Gate North"},
      {"editor add", "Old Gate", kInUse, ""},
      {"editor add", "Yard\n", kInUse, ""},
      {"editor edit", "East\ngate", "", "East gate"},
      {"tree edit group", "Gate\nNorth", "", "Gate North"},
      {"tree edit video group", "Night\r\nshift", "", "Night shift"},
      {"save as video group", "Night\nshift", "", "Night shift"},
      {"save as video group", "Watch\n", "", "Watch"},  // the existing group takes it
      {"save as video group", "Cams ", "", "Cams "},    // ... as an older version stored it
      {"save as video group", "Cams", "", "Cams "},
      {"save as video group", "Old Gate", kInUse, ""},
  };
  for (const auto &row : rows)
    QTest::addRow("%s '%s'", row.path, RowText(row.typed).constData())
        << QString::fromLatin1(row.path) << QString::fromUtf8(row.typed)
        << QString::fromLatin1(row.tip) << QString::fromUtf8(row.stored);
  // Names measured in the field's UTF-8 bytes: 63 Latin letters fit, 31
  // Cyrillic ones (two bytes each), 21 Chinese ones (three bytes each).
  const QString latin(63, QLatin1Char('a'));
  const QString cyrillic(31, QChar(0x0436));
  const QString chinese(21, QChar(0x95e8));
  const struct {
    const char *row;
    const char *path;
    QString typed;
    QString tip;
    QString stored;
  } longRows[] = {
      {"300 letters", "editor add", QString(300, QLatin1Char('a')), TooLong(63), ""},
      {"63 letters", "editor add", latin, "", latin},
      {"63 letters and spaces at the ends", "editor add", "  " + latin + "  ", "", latin},
      {"64 letters", "editor add", latin + "b", TooLong(63), ""},
      {"40 Cyrillic letters", "editor add", QString(40, QChar(0x0436)), TooLong(31), ""},
      {"31 Cyrillic letters", "editor add", cyrillic, "", cyrillic},
      {"a long name that starts as another does", "editor add", latin + "c", TooLong(63), ""},
      {"64 letters", "editor edit", latin + "b", TooLong(63), ""},
      {"300 letters", "tree edit group", QString(300, QLatin1Char('a')), TooLong(63), ""},
      {"22 Chinese letters", "tree edit video group", chinese + chinese.left(1), TooLong(21), ""},
      {"21 Chinese letters", "tree edit video group", chinese, "", chinese},
      {"300 letters", "save as video group", QString(300, QLatin1Char('a')), TooLong(63), ""},
  };
  for (const auto &row : longRows)
    QTest::addRow("%s %s", row.path, row.row)
        << QString::fromLatin1(row.path) << row.typed << row.tip << row.stored;
}

void TstGroupNames::everyPathNamesGroupsByOneRule() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(QString, tip);
  QFETCH(QString, stored);
  livetest::World world("../../core/datastore/admin_data.xml");
  CDataManager *dm = CDataManager::instance();
  BareMainWidget window;
  const QByteArray before = prepare(window);
  QVERIFY(!before.isEmpty());

  TipsDlg::TestSeam seam;
  TipsDlg::setTestSeam(&seam);
  const QString shown = runPath(path, window, FixedAnswer(typed));
  TipsDlg::setTestSeam(nullptr);
  if (QTest::currentTestFailed()) return;

  const QByteArray after = SavedCatalogue();
  // What the item a path names shows when nothing changed.
  QString unchanged;
  if (path == QLatin1String("tree edit video group"))
    unchanged = QStringLiteral("Watch");
  else if (path == QLatin1String("editor edit") || path == QLatin1String("tree edit group"))
    unchanged = QStringLiteral("East");
  if (stored.isEmpty()) {
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].second, tip);
    QCOMPARE(after, before);
    QCOMPARE(shown, unchanged);
    return;
  }
  QCOMPARE(seam.shown, (QList<QPair<QString, QString>>{}));
  // Stored once, trimmed, and shown as stored.
  const QByteArray attribute = QStringLiteral("OrgName=\"%1\"").arg(stored).toUtf8();
  QCOMPARE(after.count(attribute.constData()), 1);
  if (path != QLatin1String("save as video group")) {
    QCOMPARE(shown, stored);
  } else {
    GROUP_INFO group;
    CopyText(group.OrgName, sizeof group.OrgName, stored);
    QVERIFY(dm->findVideoGroupByName(group));
    QVERIFY(HoldsChannel(group.ID, kGate, 1));
  }
}

void TstGroupNames::refusedNameKeepsItsDialogOpenAsTyped_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("typed");   // refused
  QTest::addColumn<QString>("tip");     // the refusal told
  QTest::addColumn<QString>("mended");  // typed next in the same dialog, and stored
  const QString tooLong = QString(64, QLatin1Char('a'));
  QTest::newRow("editor add, too long") << "editor add" << tooLong << TooLong(63) << "Court";
  QTest::newRow("editor add, in use") << "editor add"
                                      << "Yard" << kInUse << "Yard 2";
  QTest::newRow("editor edit, too long") << "editor edit" << tooLong << TooLong(63) << "East gate";
  QTest::newRow("tree edit group, in use") << "tree edit group"
                                           << "Yard" << kInUse << "Court";
  QTest::newRow("tree edit video group, blank") << "tree edit video group"
                                                << "   " << kBlank << "Night shift";
  QTest::newRow("save as video group, too long")
      << "save as video group" << QString(300, QLatin1Char('b')) << TooLong(63) << "Court";
  QTest::newRow("save as video group, another kind's name") << "save as video group"
                                                            << "East" << kInUse << "Court";
}

// A name the rule refuses is told, and the dialog stays open with the name
// as the operator typed it, so it can be mended there; the mended name is
// stored.
void TstGroupNames::refusedNameKeepsItsDialogOpenAsTyped() {
  QFETCH(QString, path);
  QFETCH(QString, typed);
  QFETCH(QString, tip);
  QFETCH(QString, mended);
  livetest::World world("../../core/datastore/admin_data.xml");
  BareMainWidget window;
  QVERIFY(!prepare(window).isEmpty());

  TipsDlg::TestSeam seam;
  TipsDlg::setTestSeam(&seam);
  RefusedThenMended answer(typed, mended);
  const QString shown = runPath(path, window, GroupNameAsker());
  TipsDlg::setTestSeam(nullptr);
  if (QTest::currentTestFailed()) return;

  QCOMPARE(seam.shown.size(), 1);
  QCOMPARE(seam.shown[0].second, tip);
  QVERIFY(answer.openAfterRefusal);
  QCOMPARE(answer.shownAfterRefusal, typed);
  const QByteArray attribute = QStringLiteral("OrgName=\"%1\"").arg(mended).toUtf8();
  QCOMPARE(SavedCatalogue().count(attribute.constData()), 1);
  if (path == QLatin1String("save as video group")) {
    GROUP_INFO group;
    CopyText(group.OrgName, sizeof group.OrgName, mended);
    QVERIFY(CDataManager::instance()->findVideoGroupByName(group));
    QVERIFY(HoldsChannel(group.ID, kGate, 1));
  } else {
    QCOMPARE(shown, mended);
  }
}

QByteArray TstGroupNames::prepare(BareMainWidget &window) {
  CDataManager *dm = CDataManager::instance();
  dm->systemConfig().videogroup = true;
  GROUP_INFO yard;
  yard.OrgID = dm->rootGroupId();
  CopyText(yard.OrgName, sizeof yard.OrgName, QStringLiteral("Yard"));
  if (window.AddGroup(&yard) != 0) return QByteArray();
  // Names an older version stored as they were typed.
  GROUP_INFO cams;
  cams.OrgID = dm->rootGroupId();
  cams.OrgType = kVideoGroup;
  CopyText(cams.OrgName, sizeof cams.OrgName, QStringLiteral("Cams "));
  if (dm->addGroup(cams) <= 0) return QByteArray();
  GROUP_INFO oldGate;
  oldGate.OrgID = dm->rootGroupId();
  CopyText(oldGate.OrgName, sizeof oldGate.OrgName, QStringLiteral("Old\nGate"));
  if (dm->addGroup(oldGate) <= 0) return QByteArray();
  return SavedCatalogue();
}

QString TstGroupNames::runPath(const QString &path, BareMainWidget &window,
                               const GroupNameAsker &ask) {
  if (path == QLatin1String("editor add")) return editorAdd(window, ask);
  if (path == QLatin1String("editor edit")) return editorEdit(window, ask);
  if (path == QLatin1String("tree edit group")) return treeEdit(window, NODE_GROUP, kEast, ask);
  if (path == QLatin1String("tree edit video group"))
    return treeEdit(window, NODE_VIDEO_GROUP, kWatch, ask);
  saveAsVideoGroup(ask);
  return QString();
}

QString TstGroupNames::editorAdd(BareMainWidget &window, const GroupNameAsker &ask) {
  CGroupManagerWidget widget;
  CGroupRelays relays;
  relays.add = [&window](GROUP_INFO *g) { return window.AddGroup(g); };
  widget.setRelays(relays);
  if (ask) widget.setNameAsker(ask);
  QTreeWidgetItem *root = widget.groupTree()->topLevelItem(0);
  if (!root) return QString();
  widget.groupTree()->setCurrentItem(root);
  const int children = root->childCount();
  widget.slot_AddGroup();
  return root->childCount() > children ? root->child(children)->text(0) : QString();
}

QString TstGroupNames::editorEdit(BareMainWidget &window, const GroupNameAsker &ask) {
  CGroupManagerWidget widget;
  CGroupRelays relays;
  relays.edit = [&window](GROUP_INFO g) { return window.EditGroup(g); };
  widget.setRelays(relays);
  if (ask) widget.setNameAsker(ask);
  const auto found = widget.groupTree()->findItems(QStringLiteral("East"),
                                                   Qt::MatchExactly | Qt::MatchRecursive);
  if (found.size() != 1) return QString();
  widget.groupTree()->setCurrentItem(found.first());
  widget.slot_EditGroup();
  return found.first()->text(0);
}

QString TstGroupNames::treeEdit(BareMainWidget &window, int nodeType, int group,
                                const GroupNameAsker &ask) {
  CDeviceTreeWidget tree;
  CDeviceTreeHandlers::Calls calls;
  calls.editGroup = [&window](GROUP_INFO g) { return window.EditGroup(g); };
  calls.askGroupName = ask;
  CDeviceTreeHandlers handlers(&tree, calls);
  const Tree_Item_Node *node = tree.findNode(nodeType, group, 0);
  if (!node) return QString();
  auto *item = static_cast<QTreeWidgetItem *>(node->Item);
  std::unique_ptr<QMenu> menu(handlers.BuildMenu(item));
  QAction *edit = menu ? MenuAction(menu.get(), TREE_EDIT_GROUP) : nullptr;
  if (!edit) return QString();
  handlers.Onmenutriggered(edit);
  return item->text(0);
}

void TstGroupNames::saveAsVideoGroup(const GroupNameAsker &ask) {
  CManualClock clock{0};
  CDisplayWidget display(nullptr, &clock);
  if (ask) display.SetGroupNameDialog(ask);
  CAppContext *context = CAppContext::instance();
  CPlayWndInfo *record = context->liveWndInfo(kWindow);
  {
    CPlayWndInfo::Guard guard(record);
    record->nState = 1;
    record->nPlayStatus = 1;
    record->nOpenType = 1;
    record->lDevID = kGate;
    record->nChannel = 1;
    record->nStreamType = 2;
  }
  context->m_activeLiveWnd = kWindow;
  std::unique_ptr<QMenu> menu(display.BuildWindowMenu(kWindow));
  QAction *save = menu ? MenuAction(menu.get(), kSaveAsVideoGroup) : nullptr;
  QVERIFY(save);
  display.slot_OnMenuTriggered(save);
  record->reset();
}

QTEST_MAIN(TstGroupNames)
#include "tst_groupnames.moc"
