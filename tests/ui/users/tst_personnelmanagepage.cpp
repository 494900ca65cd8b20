// The user page on a temporary User tree: adding a user with rights and
// devices chosen through a group check, editing the system manager,
// deleting, refused names and a save that fails.
#include <unistd.h>

#include <QAbstractButton>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStandardItem>
#include <QTreeView>
#include <QtTest>

#include "cappcontext.h"
#include "corefixtures.h"
#include "coretestsupport.h"
#include "cpersonnelmanagepage.h"
#include "cuserdevicemodel.h"
#include "cuserinfowidget.h"
#include "faultyfolder.h"
#include "modulemessage.h"
#include "operatorlogtexts.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "tree_item_node.h"
#include "userprompts.h"
#include "userrights.h"
#include "userstestworld.h"
#include "xmldeviceinfo.h"

using userstest::text;

namespace {

constexpr int kMonitorBit = 1 << 0;
constexpr int kPtzBit = 1 << 2;

template <typename T>
T *child(QWidget *page, const char *name) {
  T *widget = page->findChild<T *>(QLatin1String(name));
  if (!widget) qWarning("no widget %s", name);
  return widget;
}

QList<int> storeDeviceIds(const QString &path) {
  XMLDeviceInfo store;
  QList<int> ids;
  if (store.LoadFile(path.toUtf8().constData()) != 0) return ids;
  DEVICE_INFO record;
  for (int rc = store.FirstDevice(record); rc == 0; rc = store.NextDevice(record)) ids << record.ID;
  return ids;
}

// Whether the administrator's userlist.xml on disk names the user.
bool listedOnDisk(const userstest::World &world, const char *name) {
  XMLUserList list;
  return list.Load((world.folder("admin") + "/userlist.xml").toUtf8().constData()) == 0 &&
         list.HasUser(name);
}

QStringList cardNames(CPersonnelManagePage &page) {
  QStringList names;
  for (CUserInfoWidget *card : page.cards()) names << QString::fromUtf8(card->userInfo().UserName);
  return names;
}

QStandardItem *groupItem(const QString &name) {
  const QList<QStandardItem *> hits =
      CUserDeviceModel::instance()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
  return hits.isEmpty() ? nullptr : hits.first();
}

// A click on an item's check box: the state flips, then the view reports it.
void clickCheck(CPersonnelManagePage &page, QStandardItem *item) {
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  QTreeView *tree = child<QTreeView>(&page, "m_deviceTree");
  QVERIFY(tree->isEnabled());
  emit tree->clicked(item->index());
}

void fillForm(CPersonnelManagePage &page, const QString &name, const QString &password,
              const QString &check) {
  child<QLineEdit>(&page, "m_editUserName")->setText(name);
  child<QLineEdit>(&page, "m_edPassword")->setText(password);
  child<QLineEdit>(&page, "m_edPasswordCheck")->setText(check);
}

// Adds `name` (with an empty password) by the page's Add and OK; the
// messages shown, none when the user was added. A refused add is cancelled.
QStringList addThroughPage(CPersonnelManagePage &page, const QString &name) {
  userstest::Tips tips;
  page.slot_OnBtnAdd();
  fillForm(page, name, "", "");
  page.slot_OnBtnOK();
  if (!tips.texts().isEmpty()) page.slot_OnBtnCancel();
  return tips.texts();
}

// What the link at `path` holds; empty when it is none.
QByteArray linkText(const QString &path) {
  char text[256];
  const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
  return length > 0 ? QByteArray(text, int(length)) : QByteArray();
}

// The id `user`'s record holds; -1 when it does not load.
int recordId(const userstest::World &world, const QString &user) {
  UserInfo record;
  const QByteArray path = (world.folder(user) + "/userinfo.xml").toUtf8();
  return record.LoadFile(path.constData()) == 0 ? record.UserID : -1;
}

// Users `other` (id 2) and `edited` (id 3) listed after the administrator,
// and a hand edit that puts `nameInFile` into the edited one's
// userinfo.xml.
bool putHandEditedPair(userstest::World &world, const QString &other, const QString &edited,
                       const QString &nameInFile) {
  if (!world.putAdmin("a1", {other, edited}) ||
      !world.putUser("User/" + other, "o1", nullptr, kUserNormal, 0, 2) ||
      !world.putUser("User/" + edited, "e1", nullptr, kUserNormal, 0, 3))
    return false;
  const QByteArray file = (world.folder(edited) + "/userinfo.xml").toUtf8();
  UserInfo record;
  if (record.LoadFile(file.constData()) != 0) return false;
  record.SetUserName(nameInFile.toUtf8().constData());
  return record.SaveFile(file.constData()) == 0;
}

}  // namespace

class TestPersonnelManagePage : public QObject {
  Q_OBJECT
 private slots:
  void init() { TakeOperatorLog(); }
  void cleanup() {
    CUserDeviceModel::destroyInstance();
    CDataManager::destroyInstance();
  }

  void addsUserWithRightsAndGroupDevices() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"guard1"}));
    QVERIFY(world.putUser("User/guard1", "g1", "user_data.xml", kUserNormal, 0, 2));
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"guard1", "admin"}));
    TakeOperatorLog();

    userstest::Tips tips;
    page.slot_OnBtnAdd();
    QVERIFY(child<QWidget>(&page, "m_editWidget")->isVisibleTo(&page));
    fillForm(page, "guard2", "pw2", "pw2");
    child<QAbstractButton>(&page, "m_btnMonitor")->setChecked(true);
    child<QAbstractButton>(&page, "m_btnPtz")->setChecked(true);
    QStandardItem *east = groupItem("East");
    QVERIFY(east);
    clickCheck(page, east);
    QCOMPARE(page.editCard()->shownDeviceIds(), (QList<int>{6, 7}));
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(), QStringList());

    UserInfo saved;
    QCOMPARE(saved.LoadFile((world.folder("guard2") + "/userinfo.xml").toUtf8().constData()), 0);
    QCOMPARE(saved.UserPower, kMonitorBit | kPtzBit);
    QCOMPARE(saved.UserType, int(kUserNormal));
    QVERIFY(PasswordMatches(saved.UserPassword, "pw2"));
    QCOMPARE(storeDeviceIds(world.folder("guard2") + "/data.xml"), (QList<int>{6, 7}));
    QCOMPARE(cardNames(page), (QStringList{"guard2", "guard1", "admin"}));
    QVERIFY(!page.selectedCard());
    QVERIFY(!child<QTreeView>(&page, "m_deviceTree")->isEnabled());
    const auto log = TakeOperatorLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().first, 10);
    QCOMPARE(log.first().second, text("User.Add user") + "guard2");
    QVERIFY(listedOnDisk(world, "guard2"));
  }

  // Unchecking a group takes every device below it off the card again; a
  // click that changed nothing reports nothing.
  void groupUncheckRemovesItsDevices() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    world.login("admin");
    CPersonnelManagePage page;
    page.slot_OnBtnAdd();
    QStandardItem *root = groupItem("Root");
    QVERIFY(root);
    QSignalSpy singles(&page, &CPersonnelManagePage::sig_SingleDevice);
    clickCheck(page, root);
    QCOMPARE(page.editCard()->shownDeviceIds(), (QList<int>{6, 7, 8, 9}));
    QCOMPARE(singles.size(), 4);
    emit child<QTreeView>(&page, "m_deviceTree")->clicked(root->index());
    QCOMPARE(singles.size(), 4);
    clickCheck(page, groupItem("East"));
    QCOMPARE(page.editCard()->shownDeviceIds(), (QList<int>{8, 9}));
  }

  void editingTheSystemManagerLocksRightsAndTree() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    world.login("admin");
    CPersonnelManagePage page;
    CUserInfoWidget *admin = page.cards().value(0);
    QVERIFY(admin);
    page.slot_activeWidger(admin);
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    QVERIFY(!child<QTreeView>(&page, "m_deviceTree")->isEnabled());
    QVERIFY(!child<QLineEdit>(&page, "m_editUserName")->isEnabled());
    for (const char *name :
         {"m_btnMonitor", "m_btnPlayback", "m_btnPtz", "m_btnBackUp", "m_btnAlarm", "m_btnEmap"}) {
      QAbstractButton *button = child<QAbstractButton>(&page, name);
      QVERIFY2(button->isChecked() && !button->isEnabled(), name);
    }
    // The stored password stays masked in both fields.
    for (const char *name : {"m_edPassword", "m_edPasswordCheck"}) {
      QLineEdit *edit = child<QLineEdit>(&page, name);
      QCOMPARE(edit->echoMode(), QLineEdit::Password);
      QVERIFY(edit->displayText() != QLatin1String("a1"));
    }
    const QString catalogue = world.folder("admin") + "/data.xml";
    const QByteArray before = coretest::readAll(catalogue);
    fillForm(page, "admin", "a2", "a2");
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(), QStringList());
    // His card lists every device of the catalogue: its save leaves the
    // groups, full records and channels of his data.xml as they were.
    QCOMPARE(coretest::readAll(catalogue), before);
    UserInfo saved;
    QCOMPARE(saved.LoadFile((world.folder("admin") + "/userinfo.xml").toUtf8().constData()), 0);
    QCOMPARE(saved.UserPower, 255);
    QCOMPARE(QSettings(world.config(), QSettings::IniFormat).value("Login/PW").toString(),
             QString::fromLatin1(saved.UserPassword));
    QCOMPARE(TakeOperatorLog().value(0).second, text("User.Edit user") + "admin");
  }

  void deleteRemovesFolderAndCard() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"guard1"}));
    QVERIFY(world.putUser("User/guard1", "g1", "user_data.xml", kUserNormal, 0, 2));
    QVERIFY(QDir().mkpath(world.folder("guard1") + "/sub/deeper"));
    world.login("admin");
    CPersonnelManagePage page;
    userstest::Tips tips;
    page.slot_OnBtdDel();
    QCOMPARE(tips.texts(), QStringList{text("Tip.Please select one user!")});
    CUserInfoWidget *guard = page.cards().value(0);
    page.slot_activeWidger(guard);
    page.slot_OnBtdDel();
    QVERIFY(!QFileInfo::exists(world.folder("guard1")));
    QCOMPARE(cardNames(page), QStringList{"admin"});
    QVERIFY(!page.selectedCard());
    QVERIFY(!listedOnDisk(world, "guard1"));
    QVERIFY(listedOnDisk(world, "admin"));
    QCOMPARE(TakeOperatorLog().value(0).second, text("User.Del user") + "guard1");
  }

  // bob (his file says id 2) and bobby (his file says id 5) listed under one
  // id: the list gives one of them a new id at load. Deleting bobby removes
  // bobby, his entry and his log tables, and leaves bob as he was.
  void deleteRemovesTheShownUserOfARepairedList_data() {
    QTest::addColumn<int>("listedId");
    QTest::newRow("both listed under bobby's id") << 5;
    QTest::newRow("both listed under bob's id") << 2;
  }
  void deleteRemovesTheShownUserOfARepairedList() {
    QFETCH(int, listedId);
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    QVERIFY(world.putUser("User/bob", "b1", nullptr, kUserNormal, 0, 2));
    QVERIFY(world.putUser("User/bobby", "b2", nullptr, kUserNormal, 0, 5));
    QFile list(world.folder("admin") + "/userlist.xml");
    QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
    list.write(
        QStringLiteral("<Userinfo><GlobalID ID=\"6\" /><User UserID=\"1\" UserName=\"admin\" />"
                       "<User UserID=\"%1\" UserName=\"bob\" />"
                       "<User UserID=\"%1\" UserName=\"bobby\" /></Userinfo>")
            .arg(listedId)
            .toUtf8());
    list.close();
    CDataManager *dm = world.login("admin");
    QStringList dropped;
    dm->setDropUserTables([&](const QString &name) { dropped << name; });
    {
      CPersonnelManagePage page;
      QCOMPARE(cardNames(page), (QStringList{"bobby", "bob", "admin"}));
      page.slot_activeWidger(page.cards().value(0));
      userstest::Tips tips;
      page.slot_OnBtdDel();
      QCOMPARE(tips.texts(), QStringList{text("Tip.Are you sure to delete the user :") + "bobby"});
      QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    }
    QCOMPARE(dropped, QStringList{"bobby"});
    QVERIFY(!QFileInfo::exists(world.folder("bobby")));
    QVERIFY(QFileInfo::exists(world.folder("bob") + "/userinfo.xml"));
    QVERIFY(listedOnDisk(world, "bob"));
    QVERIFY(!listedOnDisk(world, "bobby"));
    // The next start lists bob, and deleting him now drops his tables.
    dm = world.login("admin");
    dropped.clear();
    dm->setDropUserTables([&](const QString &name) { dropped << name; });
    CPersonnelManagePage again;
    QCOMPARE(cardNames(again), (QStringList{"bob", "admin"}));
    again.slot_activeWidger(again.cards().value(0));
    userstest::Tips tips;
    again.slot_OnBtdDel();
    QCOMPARE(dropped, QStringList{"bob"});
    QCOMPARE(cardNames(again), QStringList{"admin"});
    QVERIFY(!listedOnDisk(world, "bob"));
  }

  // A record whose name is not its list entry's (hand-edited, or a folder
  // copied from another user): the edit lands in the folder of the entry
  // whose card was edited, and no other user's folder is written or made.
  void editSavesIntoTheListEntrysFolder_data() {
    QTest::addColumn<QString>("nameInFile");
    QTest::newRow("another user's name") << "alice";
    QTest::newRow("a name nobody has") << "carol";
    QTest::newRow("no name") << "";
    QTest::newRow("own name in another case") << "Bob";
  }
  void editSavesIntoTheListEntrysFolder() {
    QFETCH(QString, nameInFile);
    userstest::World world;
    QVERIFY(putHandEditedPair(world, "alice", "bob", nameInFile));
    const QByteArray bobFile = (world.folder("bob") + "/userinfo.xml").toUtf8();
    const QString aliceFile = world.folder("alice") + "/userinfo.xml";
    const QByteArray alice = coretest::readAll(aliceFile);
    world.login("admin");
    CPersonnelManagePage page;
    CUserInfoWidget *bob = page.cards().value(0);
    QVERIFY(bob);
    QCOMPARE(bob->userInfo().UserID, 3);
    page.slot_activeWidger(bob);
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    fillForm(page, nameInFile, "b2", "b2");
    child<QAbstractButton>(&page, "m_btnPtz")->setChecked(true);
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(), QStringList());
    UserInfo saved;
    QCOMPARE(saved.LoadFile(bobFile.constData()), 0);
    QVERIFY(PasswordMatches(saved.UserPassword, "b2"));
    QCOMPARE(saved.UserPower, kPtzBit);
    QCOMPARE(saved.UserID, 3);
    QCOMPARE(coretest::readAll(aliceFile), alice);
    QCOMPARE(QDir(world.users()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"admin", "alice", "bob"}));
  }

  // A hand edit that puts another name into bobby's userinfo.xml: his
  // card, the edit field, the edit's and the delete's log entries and the
  // delete prompt name bobby, the list entry's user, and the delete takes
  // his folder alone.
  void cardAndLogNameTheListEntrysUser_data() {
    QTest::addColumn<QString>("nameInFile");
    QTest::newRow("another user's name") << "bob";
    QTest::newRow("a name nobody has") << "carol";
    QTest::newRow("no name") << "";
  }
  void cardAndLogNameTheListEntrysUser() {
    QFETCH(QString, nameInFile);
    userstest::World world;
    QVERIFY(putHandEditedPair(world, "bob", "bobby", nameInFile));
    const QByteArray bob = coretest::readAll(world.folder("bob") + "/userinfo.xml");
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"bobby", "bob", "admin"}));
    CUserInfoWidget *bobby = page.cards().value(0);
    QCOMPARE(child<QLabel>(bobby, "m_lbUserName")->text(), QString("bobby"));
    TakeOperatorLog();

    page.slot_activeWidger(bobby);
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    QCOMPARE(child<QLineEdit>(&page, "m_editUserName")->text(), QString("bobby"));
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(TakeOperatorLog().value(0).second, text("User.Edit user") + "bobby");
    QCOMPARE(child<QLabel>(bobby, "m_lbUserName")->text(), QString("bobby"));

    page.slot_OnBtdDel();
    QCOMPARE(tips.texts(), QStringList{text("Tip.Are you sure to delete the user :") + "bobby"});
    QCOMPARE(TakeOperatorLog().value(0).second, text("User.Del user") + "bobby");
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    QVERIFY(!QFileInfo::exists(world.folder("bobby")));
    QCOMPARE(coretest::readAll(world.folder("bob") + "/userinfo.xml"), bob);
    QVERIFY(listedOnDisk(world, "bob"));
    QVERIFY(!listedOnDisk(world, "bobby"));
  }

  void namesThatCannotBeFoldersAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("empty") << "";
    QTest::newRow("separator") << "a/b";
    QTest::newRow("hidden") << ".guard";
  }
  void namesThatCannotBeFoldersAreRefused() {
    QFETCH(QString, name);
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    world.login("admin");
    CPersonnelManagePage page;
    const QStringList before =
        QDir(world.users()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    userstest::Tips tips;
    page.slot_OnBtnAdd();
    fillForm(page, name, "p", "p");
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(), QStringList{text("Tip.Please input the user name!")});
    QCOMPARE(cardNames(page), QStringList{"admin"});
    QCOMPARE(QDir(world.users()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(child<QWidget>(&page, "m_editWidget")->isVisibleTo(&page));
    QVERIFY(TakeOperatorLog().isEmpty());
  }

  void failedSaveShowsErrorAndAddsNoCard_data() {
    QTest::addColumn<bool>("readOnlyRoot");
    QTest::addColumn<bool>("listBlocked");  // the user list's file cannot be written
    QTest::newRow("read-only User folder") << true << false;
    QTest::newRow("a file where the folder would go") << false << false;
    QTest::newRow("a folder in the user list's place") << false << true;
  }
  void failedSaveShowsErrorAndAddsNoCard() {
    QFETCH(bool, readOnlyRoot);
    QFETCH(bool, listBlocked);
    if (readOnlyRoot && geteuid() == 0)
      QSKIP("running as root: a read-only folder does not stop root from writing");
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    world.login("admin");
    CPersonnelManagePage page;
    const QString list = world.folder("admin") + "/userlist.xml";
    if (readOnlyRoot) {
      QVERIFY(QFile::setPermissions(world.users(), QFile::ReadOwner | QFile::ExeOwner));
    } else if (listBlocked) {
      // Its rename fails, for the superuser too.
      QFile::remove(list);
      QVERIFY(QDir().mkpath(list + "/left"));
    } else {
      QVERIFY(QFile(world.folder("guard2")).open(QIODevice::WriteOnly));
    }
    userstest::Tips tips;
    page.slot_OnBtnAdd();
    fillForm(page, "guard2", "p", "p");
    page.slot_OnBtnOK();
    if (readOnlyRoot)
      QFile::setPermissions(world.users(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(tips.texts().size(), 1);
    const QString told = tips.texts().first();
    if (listBlocked) {
      QVERIFY2(told.startsWith(text("Tip.Save the user failed!") + "\n") && told.contains(list),
               qPrintable(told));
      QVERIFY(!QFileInfo::exists(world.folder("guard2")));
    } else {
      QCOMPARE(told, text("Tip.Save the user failed!"));
    }
    QCOMPARE(cardNames(page), QStringList{"admin"});
    QVERIFY(!CDataManager::instance()->userList().HasUser("guard2"));
    QVERIFY(TakeOperatorLog().isEmpty());
    // The operator may correct the cause and press OK again.
    QVERIFY(child<QWidget>(&page, "m_editWidget")->isVisibleTo(&page));
  }

  void onlyTheAdministratorSeesCards() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"guard1"}));
    QVERIFY(world.putUser("User/guard1", "g1", "user_data.xml", kUserNormal, 0, 2));
    world.login("guard1");
    CPersonnelManagePage page;
    QVERIFY(page.cards().isEmpty());
  }

  // A listed user without its record disappears from the list, which is
  // written once.
  void listedUserWithoutRecordIsDropped() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"ghost", "guard1"}));
    QVERIFY(world.putUser("User/guard1", "g1", nullptr, kUserNormal, 0, 3));
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"guard1", "admin"}));
    QVERIFY(!listedOnDisk(world, "ghost"));
    QVERIFY(listedOnDisk(world, "guard1"));
  }

  // A folder made where names ignore case ("Guard1", listed as the login
  // keeps names: "guard1") is the user's folder: card and entry stay.
  void listedUserInAFolderOfAnotherCaseStays() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"guard1"}));
    QVERIFY(world.putUser("User/Guard1", "g1", nullptr, kUserNormal, 0, 3));
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"Guard1", "admin"}));
    QVERIFY(listedOnDisk(world, "guard1"));
  }

  // A user list that cannot be read loses no user: bob's card is there,
  // the next user added takes an id no record holds, and adding "bob"
  // again, or dave, whose record does not read, is refused with their
  // records as they were.
  void lostListKeepsEveryUser_data() {
    QTest::addColumn<QString>("damage");
    for (const char *damage : kStoreDamages) QTest::newRow(damage) << damage;
  }
  void lostListKeepsEveryUser() {
    QFETCH(QString, damage);
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", "user_data.xml", kUserNormal, 3, 2));
    QVERIFY(world.putUser("User/dave", "d1", nullptr, kUserNormal, 1, 5));
    const QByteArray dave = world.damageRecord("dave", "cut");
    QVERIFY(damageStoreFile(world.folder("admin") + "/userlist.xml", damage));
    const QByteArray bob = coretest::readAll(world.folder("bob") + "/userinfo.xml");
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));

    QCOMPARE(addThroughPage(page, "carol"), QStringList());
    QCOMPARE(recordId(world, "carol"), 3);
    for (const char *name : {"admin", "bob", "carol"}) QVERIFY2(listedOnDisk(world, name), name);
    for (const char *name : {"bob", "Bob", "dave"})
      QCOMPARE(addThroughPage(page, name),
               QStringList{text("Tip.The user exists,please change another name!")});
    QCOMPARE(coretest::readAll(world.folder("bob") + "/userinfo.xml"), bob);
    QCOMPARE(coretest::readAll(world.folder("dave") + "/userinfo.xml"), dave);
    QCOMPARE(cardNames(page), (QStringList{"carol", "bob", "admin"}));
  }

  // A user the list does not name (lost by hand, or his record did not read
  // when the list was made again) still has his record: he is listed again
  // at the administrator's login, and his name and his id are not given to
  // a new user.
  void unlistedRecordKeepsItsNameAndId() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    QVERIFY(world.putUser("User/bob", "b1", nullptr, kUserNormal, 3, 2));
    const QByteArray bob = coretest::readAll(world.folder("bob") + "/userinfo.xml");
    world.login("admin");
    CPersonnelManagePage page;
    // He is listed again, to be seen, edited or deleted.
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    QVERIFY(listedOnDisk(world, "bob"));
    QCOMPARE(addThroughPage(page, "bob"),
             QStringList{text("Tip.The user exists,please change another name!")});
    QCOMPARE(coretest::readAll(world.folder("bob") + "/userinfo.xml"), bob);
    QCOMPARE(addThroughPage(page, "carol"), QStringList());
    QCOMPARE(recordId(world, "carol"), 3);
  }

  // A listed user whose record cannot be read: his card says so instead of
  // showing no rights, and the log names the file; so does the card being
  // edited; his name cannot be added again; and the save keeps the
  // unreadable file aside (a folder whole, a link as the link it is), named
  // once, before it writes the rights and password the administrator set:
  // the record is whole again, under his id.
  void unreadableRecordIsToldOnItsCard_data() {
    QTest::addColumn<QString>("damage");
    for (const char *damage :
         {"cut", "garbage", "empty", "folder", "link to itself", "link to nowhere"})
      QTest::newRow(damage) << damage;
  }
  void unreadableRecordIsToldOnItsCard() {
    QFETCH(QString, damage);
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", nullptr, kUserNormal, 3, 2));
    const QString record = world.folder("bob") + "/userinfo.xml";
    const QByteArray linkTarget = damage == "link to itself" ? "userinfo.xml" : "gone.xml";
    if (damage == "folder") {
      QVERIFY(damageStoreFile(record, damage));
    } else if (damage.startsWith("link")) {
      QVERIFY(QFile::remove(record));
      QCOMPARE(::symlink(linkTarget.constData(), QFile::encodeName(record).constData()), 0);
    } else {
      world.damageRecord("bob", damage);
    }
    const QByteArray damaged = coretest::readAll(record);
    world.login("admin");
    QTest::ignoreMessage(
        QtWarningMsg, qPrintable("user record unreadable, his card says so: \"" + record + "\""));
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    QVERIFY(listedOnDisk(world, "bob"));
    QCOMPARE(addThroughPage(page, "bob"),
             QStringList{text("Tip.The user exists,please change another name!")});
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    const QString unread =
        text("User.This user's record could not be read; the rights are not known.");
    CUserInfoWidget *bobCard = page.cards().value(0);
    QCOMPARE(child<QLabel>(bobCard, "m_lbPower")->text(), unread);
    CUserInfoWidget *adminCard = page.cards().value(1);
    QCOMPARE(child<QLabel>(adminCard, "m_lbPower")->text(), UserRightsText(255));

    page.slot_activeWidger(bobCard);
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    QCOMPARE(child<QLabel>(page.editCard(), "m_lbPower")->text(), unread);
    fillForm(page, "bob", "b2", "b2");
    child<QAbstractButton>(&page, "m_btnMonitor")->setChecked(true);
    child<QAbstractButton>(&page, "m_btnPtz")->setChecked(true);
    page.slot_OnBtnOK();
    const QString aside = record + ".bad";
    QCOMPARE(tips.texts(), QStringList{text("Tip.This user's record could not be read; it is kept "
                                            "aside and a new one is written.") +
                                       "\n" + aside});
    if (damage == "folder")
      QVERIFY(QFileInfo(aside).isDir());
    else if (damage.startsWith("link"))
      QCOMPARE(linkText(aside), linkTarget);
    else
      QCOMPARE(coretest::readAll(aside), damaged);
    UserInfo saved;
    QCOMPARE(saved.LoadFile(record.toUtf8().constData()), 0);
    QCOMPARE(saved.UserPower, kMonitorBit | kPtzBit);
    QCOMPARE(saved.UserID, 2);
    QVERIFY(PasswordMatches(saved.UserPassword, "b2"));
    QCOMPARE(child<QLabel>(bobCard, "m_lbPower")->text(), UserRightsText(kMonitorBit | kPtzBit));

    // The record reads now: a second save keeps nothing more aside.
    page.slot_OnBtnEdit();
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts().size(), 1);
    // System: a link to nowhere is listed too.
    QCOMPARE(QDir(world.folder("bob")).entryList({"*.bad"}, QDir::AllEntries | QDir::System),
             QStringList{"userinfo.xml.bad"});
  }

  // bob's folder is a link to a folder elsewhere, which a delete never
  // follows: his record cannot be taken away, so the delete is told and he
  // keeps his card, his entry and his log tables, and the next login lists
  // him as before, with his rights. The files behind the link stay.
  void deleteThatCannotTakeTheRecordIsToldAndKeepsTheUser() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("elsewhere/bob", "b1", nullptr, kUserNormal, 3, 2));
    const QString real = world.root() + "/elsewhere/bob";
    QCOMPARE(::symlink(QFile::encodeName(real).constData(),
                       QFile::encodeName(world.folder("bob")).constData()),
             0);
    const QByteArray bob = coretest::readAll(real + "/userinfo.xml");
    CDataManager *dm = world.login("admin");
    QStringList dropped;
    dm->setDropUserTables([&](const QString &name) { dropped << name; });
    {
      CPersonnelManagePage page;
      QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
      page.slot_activeWidger(page.cards().value(0));
      TakeOperatorLog();
      userstest::Tips tips;
      QTest::ignoreMessage(
          QtWarningMsg, qPrintable("user folder could not be removed, the user is not deleted: \"" +
                                   world.folder("bob") + "\""));
      page.slot_OnBtdDel();
      QCOMPARE(tips.texts(),
               (QStringList{text("Tip.Are you sure to delete the user :") + "bob",
                            text("Tip.The user's folder could not be removed, so the user is not "
                                 "deleted:") +
                                "\n" + world.folder("bob")}));
      QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
      QVERIFY(TakeOperatorLog().isEmpty());
    }
    QVERIFY(dropped.isEmpty());
    QVERIFY(listedOnDisk(world, "bob"));
    QCOMPARE(coretest::readAll(real + "/userinfo.xml"), bob);
    world.login("admin");
    CPersonnelManagePage again;
    QCOMPARE(cardNames(again), (QStringList{"bob", "admin"}));
    QCOMPARE(again.cards().value(0)->userInfo().UserPower, 3);
  }

  // A deleted user whose folder went is not listed again by the next login.
  void deletedUserDoesNotComeBack() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", nullptr, kUserNormal, 3, 2));
    world.login("admin");
    {
      CPersonnelManagePage page;
      page.slot_activeWidger(page.cards().value(0));
      userstest::Tips tips;
      page.slot_OnBtdDel();
      QCOMPARE(tips.texts(), QStringList{text("Tip.Are you sure to delete the user :") + "bob"});
    }
    world.login("admin");
    CPersonnelManagePage again;
    QCOMPARE(cardNames(again), QStringList{"admin"});
    QVERIFY(!listedOnDisk(world, "bob"));
  }

  // The user list cannot be written without bob (a full disk, a read-only
  // one): the delete is told once, naming the list, and bob stays as he
  // was, listed, with his folder, record and log tables; nothing is logged.
  // With room again the same delete goes through.
  void deleteTheListCannotStoreKeepsTheUser_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full disk") << "full"
                               << "Tip.The disk is full, so this file could not be saved; the "
                                  "changes it should hold are not kept:";
    QTest::newRow("read-only disk") << "read-only"
                                    << "Tip.The folder cannot be written, so this file could not "
                                       "be saved; the changes it should hold are not kept:";
  }
  void deleteTheListCannotStoreKeepsTheUser() {
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    // As in the client: a failure the page does not take is told apart.
    InstallSaveFailureNotice();
    const auto quiet = qScopeGuard([] { SetSaveFailureNotifier(nullptr); });
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", "user_data.xml", kUserNormal, 3, 2));
    const QByteArray record = coretest::readAll(world.folder("bob") + "/userinfo.xml");
    const QString list = world.folder("admin") + "/userlist.xml";
    CDataManager *dm = world.login("admin");
    QStringList dropped;
    dm->setDropUserTables([&](const QString &name) { dropped << name; });
    CPersonnelManagePage page;
    page.slot_activeWidger(page.cards().value(0));
    QCOMPARE(page.selectedCard()->userInfo().UserName, "bob");
    TakeOperatorLog();
    const QString ask = text("Tip.Are you sure to delete the user :") + "bob";
    {
      FaultyFolder disk(world.folder("admin"), fault);
      if (!disk.ready()) QSKIP("this process may not mount a file system of its own");
      userstest::Tips tips;
      QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not deleted"));
      page.slot_OnBtdDel();
      QCoreApplication::processEvents();  // a notice told apart would show now
      const QStringList told = tips.texts();
      QCOMPARE(told.size(), 2);
      QCOMPARE(told.first(), ask);
      QVERIFY2(told.last().startsWith(text("Tip.The user could not be deleted from the user list; "
                                           "he is kept as he was.") +
                                      "\n") &&
                   told.last().contains(text(qPrintable(cause))) && told.last().contains(list),
               qPrintable(told.last()));
      QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
      QVERIFY(dm->userList().HasUser("bob"));
      QVERIFY(listedOnDisk(world, "bob"));
      QCOMPARE(coretest::readAll(world.folder("bob") + "/userinfo.xml"), record);
      QVERIFY(QFileInfo::exists(world.folder("bob") + "/data.xml"));
      QVERIFY(dropped.isEmpty());
      QVERIFY(TakeOperatorLog().isEmpty());

      // Room again: the same delete goes through, untold but for the ask.
      tips.clear();
      QVERIFY(disk.mend());
      page.slot_OnBtdDel();
      QCoreApplication::processEvents();
      QCOMPARE(tips.texts(), QStringList{ask});
      QCOMPARE(cardNames(page), QStringList{"admin"});
      QVERIFY(!listedOnDisk(world, "bob"));
      QVERIFY(listedOnDisk(world, "admin"));
    }
    QVERIFY(!QFileInfo::exists(world.folder("bob")));
    QCOMPARE(dropped, QStringList{"bob"});
    QCOMPARE(TakeOperatorLogTexts(), QStringList{text("User.Del user") + "bob"});
  }

  // Both the record and the device list unreadable: one notice names both.
  void unreadableRecordAndDeviceListAreToldOnce() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", "user_data.xml", kUserNormal, 3, 2));
    world.damageRecord("bob", "cut");
    QVERIFY(damageStoreFile(world.folder("bob") + "/data.xml", "random bytes"));
    world.login("admin");
    CPersonnelManagePage page;
    page.slot_activeWidger(page.cards().value(0));
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    fillForm(page, "bob", "b2", "b2");
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts(),
             QStringList{text("Tip.This user's record could not be read; it is kept aside and a "
                              "new one is written.") +
                         "\n" + world.folder("bob") + "/userinfo.xml.bad\n" +
                         text("Tip.This user's device list could not be read; it is kept aside "
                              "and a new one is written.") +
                         "\n" + world.folder("bob") + "/data.xml.bad"});
  }

  // A listed user's device list that cannot be read: his card says so
  // instead of showing an empty table, so does the card being edited, and
  // the save keeps the unreadable file aside, named, before it writes the
  // devices now ticked (none included).
  void unreadableDeviceListIsToldAndKeptAside_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("tick");
    for (const char *damage : {"random bytes", "cut", "empty", "folder"})
      QTest::newRow(damage) << damage << true;
    QTest::newRow("cut, nothing ticked") << "cut" << false;
  }
  void unreadableDeviceListIsToldAndKeptAside() {
    QFETCH(QString, damage);
    QFETCH(bool, tick);
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", "user_data.xml", kUserNormal, 3, 2));
    const QString list = world.folder("bob") + "/data.xml";
    QVERIFY(damageStoreFile(list, damage));
    const QByteArray damaged = coretest::readAll(list);
    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    CUserInfoWidget *bobCard = page.cards().value(0);
    QLabel *note = child<QLabel>(bobCard, "m_lbDevicesUnread");
    QVERIFY(note);
    QCOMPARE(note->text(),
             text("User.This user's device list could not be read; it is kept aside when you "
                  "save."));
    QVERIFY(!note->isHidden());
    QVERIFY(child<QLabel>(page.cards().value(1), "m_lbDevicesUnread")->isHidden());

    page.slot_activeWidger(bobCard);
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    QVERIFY(!child<QLabel>(page.editCard(), "m_lbDevicesUnread")->isHidden());
    fillForm(page, "bob", "b1", "b1");
    if (tick) clickCheck(page, groupItem("East"));
    page.slot_OnBtnOK();
    const QString aside = list + ".bad";
    QCOMPARE(tips.texts(), QStringList{text("Tip.This user's device list could not be read; it "
                                            "is kept aside and a new one is written.") +
                                       "\n" + aside});
    if (damage == "folder")
      QVERIFY(QFileInfo(aside).isDir());
    else
      QCOMPARE(coretest::readAll(aside), damaged);
    XMLDeviceInfo saved;
    QCOMPARE(saved.LoadFile(list.toUtf8().constData()), 0);
    QCOMPARE(storeDeviceIds(list), tick ? (QList<int>{6, 7}) : QList<int>());
    QVERIFY(note->isHidden());

    // The list reads now: a second save keeps nothing more aside.
    QCOMPARE(page.selectedCard(), bobCard);
    page.slot_OnBtnEdit();
    QVERIFY(child<QLabel>(page.editCard(), "m_lbDevicesUnread")->isHidden());
    page.slot_OnBtnOK();
    QCOMPARE(tips.texts().size(), 1);
    QCOMPARE(world.filesOf("bob").filter(".bad"),
             damage == "folder" ? QStringList() : QStringList{"data.xml.bad"});
  }

  // The card edits another user's granted devices only: his groups, video
  // channels, id counter and devices the catalogue lacks stay in his
  // data.xml, which reads as his own store would have written the change.
  void cardSaveKeepsTheRestOfTheDeviceList_data() {
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QString>("tickGroup");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("nothing changed") << QList<int>() << QString() << QList<int>{6, 9, 42};
    QTest::newRow("one off, a group on") << QList<int>{9} << "East" << QList<int>{6, 42, 7};
    QTest::newRow("all off") << QList<int>{6, 9} << QString() << QList<int>{42};
  }
  void cardSaveKeepsTheRestOfTheDeviceList() {
    QFETCH(QList<int>, untick);
    QFETCH(QString, tickGroup);
    QFETCH(QList<int>, ids);
    userstest::World world;
    QVERIFY(world.putAdmin("a1", {"bob"}));
    QVERIFY(world.putUser("User/bob", "b1", nullptr, kUserNormal, 3, 2));
    const QString list = world.folder("bob") + "/data.xml";
    const QByteArray original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
        "<GlobalID ID=\"31\" />\n"
        "<OrgInfo>\n"
        "    <Org ID=\"21\" OrgID=\"0\" OrgName=\"Yard\" OrgType=\"1\" />\n"
        "</OrgInfo>\n"
        "<DeviceInfo>\n"
        "    <Device ID=\"6\" />\n"
        "    <Device ID=\"9\" />\n"
        "    <Device ID=\"42\" />\n"
        "</DeviceInfo>\n"
        "<VideoChannelInfo>\n"
        "    <Video ID=\"9\" ChannelNo=\"1\" OrgID=\"21\" />\n"
        "</VideoChannelInfo>\n";
    {
      QFile file(list);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(original), qint64(original.size()));
    }
    // The same change made by the store itself.
    QTemporaryDir other;
    const QString expectedPath = other.filePath("data.xml");
    QVERIFY(QFile::copy(list, expectedPath));
    XMLDeviceInfo expected;
    QCOMPARE(expected.LoadFile(expectedPath.toUtf8().constData()), 0);
    QCOMPARE(expected.ReadGlobalID(nullptr), 0);
    for (const int id : untick) QCOMPARE(expected.DeleteDevice(id), 0);
    for (const int id : ids) {
      if (id == 6 || id == 9 || id == 42) continue;
      DEVICE_INFO added;
      added.ID = id;
      QVERIFY(expected.AddDevice(added));
    }
    QCOMPARE(expected.SaveFile(), 0);

    world.login("admin");
    CPersonnelManagePage page;
    QCOMPARE(cardNames(page), (QStringList{"bob", "admin"}));
    CUserInfoWidget *bobCard = page.cards().value(0);
    page.slot_activeWidger(bobCard);
    userstest::Tips tips;
    for (int round = 0; round < 2; ++round) {
      page.slot_OnBtnEdit();
      fillForm(page, "bob", "b1", "b1");
      if (round == 0) {
        CUserDeviceModel *model = CUserDeviceModel::instance();
        for (const int id : untick) {
          DEVICE_INFO *known = CDataManager::instance()->getDevice(id);
          QVERIFY(known);
          const int org = known->OrgID;
          ReleaseDevice(known);
          clickCheck(page, model->findDeviceItem(id, org));
        }
        if (!tickGroup.isEmpty()) clickCheck(page, groupItem(tickGroup));
      }
      page.slot_OnBtnOK();
      QCOMPARE(tips.texts(), QStringList());
      // A second save of the card as it stands changes nothing.
      QCOMPARE(coretest::readAll(list), coretest::readAll(expectedPath));
    }
    QCOMPARE(storeDeviceIds(list), ids);
    if (untick.isEmpty() && tickGroup.isEmpty()) QCOMPARE(coretest::readAll(list), original);
    XMLDeviceInfo saved;
    QCOMPARE(saved.LoadFile(list.toUtf8().constData()), 0);
    GROUP_INFO group;
    QCOMPARE(saved.FirstOrg(group), 0);
    QCOMPARE(group.ID, 21);
    Video_Channel video;
    QCOMPARE(saved.FirstVideo(video), 0);
    QCOMPARE(video.DevID, 9);
    int counter = 0;
    QCOMPARE(saved.ReadGlobalID(&counter), 0);
    QCOMPARE(counter, 31);
    QVERIFY(world.filesOf("bob").filter(".bad").isEmpty());
  }

  void selectingTheSelectedCardClearsTheSelection() {
    userstest::World world;
    QVERIFY(world.putAdmin("a1"));
    world.login("admin");
    CPersonnelManagePage page;
    CUserInfoWidget *admin = page.cards().value(0);
    page.slot_activeWidger(admin);
    QCOMPARE(page.selectedCard(), admin);
    page.slot_activeWidger(admin);
    QVERIFY(!page.selectedCard());
    userstest::Tips tips;
    page.slot_OnBtnEdit();
    QCOMPARE(tips.texts(), QStringList{text("Tip.Please select one user!")});
  }
};

QTEST_MAIN(TestPersonnelManagePage)
#include "tst_personnelmanagepage.moc"
