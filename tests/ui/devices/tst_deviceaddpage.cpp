// The device page offscreen on a fixture catalogue: the managed-device
// table, the device dialog's defaults, checks and saves, delete, and the
// group editor's rename.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>
#include <climits>

#include "baremainwidget.h"
#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cgroupmanagerwidget.h"
#include "datafilefault.h"
#include "deviceinfopage.h"
#include "devicepagerules.h"
#include "devicestestworld.h"
#include "groupnameanswer.h"
#include "qmytreewidget.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

using devicestest::takeOperatorLog;

namespace {

// Searches the whole child tree by object name and by type T. A name that matches nothing is
// logged before null comes back, so a caller that uses the pointer at once leaves the missing name
// in the test output as its last trace.
template <typename T>
T *child(QWidget *parent, const char *name) {
  T *w = parent->findChild<T *>(QLatin1String(name));
  if (!w) qWarning("no widget %s", name);
  return w;
}

// Reads one column from top to bottom. A cell without an item reads as "-", so a comparison tells
// a cell that was left out from one whose text is empty.
QStringList column(QTableWidget *table, int c) {
  QStringList texts;
  for (int r = 0; r < table->rowCount(); ++r)
    texts << (table->item(r, c) ? table->item(r, c)->text() : "-");
  return texts;
}

// Chooses a model as the operator does (the activated signal).
void chooseModel(DeviceInfoPage &dialog, int fac) {
  QComboBox *model = child<QComboBox>(&dialog, "m_cmbDevModel");
  const int index = model->findData(qlonglong(fac));
  // A failed QVERIFY returns from this helper alone, not from the test that called it. The test
  // runs on with the former model, and its later comparisons fail as well.
  QVERIFY(index >= 0);
  model->setCurrentIndex(index);
  // QComboBox emits activated for a choice the user makes, not for setCurrentIndex, so the signal
  // is sent by hand. Without it the code that reacts to a chosen model, such as the one that sets
  // the port, would not run.
  emit model->activated(index);
}

// Replaces the whole text of the field. QLineEdit::setText emits textChanged but not textEdited,
// so code that waits for textEdited does not see this as typing.
void fill(DeviceInfoPage &dialog, const char *field, const QString &text) {
  child<QLineEdit>(&dialog, field)->setText(text);
}

// Walks the login types in turn, `typed` going into the port field under the
// first, then saves: the port field must read `port` and the device be stored
// with it and the last type, as `fac`'s model.
void SaveAfterLoginTypes(devicestest::World &world, DeviceInfoPage &dialog, int fac,
                         const QList<int> &modes, const QString &typed, const QString &port) {
  devicestest::Tips tips;
  QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
  // The first type is chosen before the port is typed, so `typed` belongs to that type and has to
  // live through the switches that follow. With modes {1, 0, 1} and "6002" the port is typed under
  // type 1, then 0 and 1 are chosen in turn.
  login->setCurrentIndex(login->findData(qlonglong(modes.first())));
  if (!typed.isEmpty()) fill(dialog, "m_devPort", typed);
  for (int mode : modes.mid(1)) {
    login->setCurrentIndex(login->findData(qlonglong(mode)));
    // findData gives -1 for a type the list does not offer, and the combo box would then have no
    // current entry. This check stops the helper there instead of saving under a type that was not
    // asked for.
    QCOMPARE(login->currentData().toInt(), mode);
  }
  // Compared before name and address are filled in and before the save, so a difference here comes
  // from the login type switches alone.
  QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), port);
  fill(dialog, "m_devName", "Porter");
  fill(dialog, "m_devIp", "127.0.9.88");
  dialog.onOkClicked();
  QCOMPARE(tips.texts(), QStringList());
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  DEVICE_INFO *added = world.dm()->getDeviceByAddress("127.0.9.88:" + port);
  QVERIFY(added);
  QCOMPARE(added->DevFac, fac);
  QCOMPARE(added->bIp, modes.last());
  // A device that getDevice or getDeviceByAddress hands out is given back with ReleaseDevice once
  // the test has read it. New checks on its fields belong above this call.
  ReleaseDevice(added);
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. Callers that
// compare two reads therefore rely on the first one having found the file.
QByteArray readFile(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A refused save: the dialog still open with `field` as typed, nothing
// logged, and data.xml (`path`) as it was (`before`).
void ExpectRefusedAndKept(DeviceInfoPage &dialog, const char *field, const QString &typed,
                          const QString &path, const QByteArray &before) {
  // The dialog must have been shown by the caller before Save was pressed. One that was never
  // shown is not visible either, and would look like one that closed.
  QVERIFY(dialog.isVisible());
  QVERIFY(dialog.result() != QDialog::Accepted);
  QCOMPARE(child<QLineEdit>(&dialog, field)->text(), typed);
  QVERIFY(takeOperatorLog().isEmpty());
  // The catalogue is saved first so that a change the refused dialog left in memory would reach
  // the file and show up in the comparison. Callers take `before` after a save of their own, so
  // both sides come from the same writer and not from the fixture's layout.
  QCOMPARE(CDataManager::instance()->saveDeviceFile(), 0);
  QCOMPARE(readFile(path), before);
}

// The device and group relays of a main window, as the client sets them.
CDeviceRelays WindowRelays(BareMainWidget &window) {
  // Starts from the plain relays and puts the window's own add, update and delete in their place.
  // The lambdas keep a reference to the window, so it must outlive the dialog or page that gets
  // them; the tests declare the window first for that reason.
  CDeviceRelays relays = devicestest::World::relays();
  relays.addDevices = [&window](const QList<DEVICE_INFO> &d) { return window.AddDevices(d); };
  relays.updateDevice = [&window](DEVICE_INFO d) { return window.UpdateDevice(d); };
  relays.delDevice = [&window](DEVICE_INFO d) { return window.DelDevice(d); };
  return relays;
}

// The table row of device `id`, made current; -1 when it has none.
int SelectDeviceRow(QTableWidget *table, int id) {
  for (int r = 0; r < table->rowCount(); ++r) {
    // The device's id is kept in the first cell under WhatsThisRole, so the search does not depend
    // on the row order or on the shown name, which an edit changes.
    if (table->item(r, 0)->data(Qt::WhatsThisRole).toLongLong() != id) continue;
    // Making the row current is more than a by-product: the page's edit and delete slots are
    // called without an id, and the tests aim them by the current row.
    table->setCurrentCell(r, 0);
    return r;
  }
  return -1;
}

// What the operator met in the device dialog the page opened: after `name`
// (or each of `fields`) was typed and Save pressed, whether the dialog stayed
// and what its name field held; then it is cancelled, or left to close when
// it was accepted.
struct EditAnswer {
  // Must be created before the slot that opens the dialog, because that slot does not return until
  // the dialog closes. The two results are read after the slot returns. If no device dialog was
  // open when the timer fired, they keep these first values.
  bool stayed = false;
  QString shownName;
  // The short form for a plain rename: it hands a map with the one entry "m_devName" to the
  // constructor below.
  explicit EditAnswer(const QString &name) : EditAnswer(QMap<QString, QString>{{"m_devName", name}}) {}
  // An empty map types nothing and presses Save on what the dialog already shows; the test of a
  // single found device uses it that way.
  explicit EditAnswer(const QMap<QString, QString> &fields) {
    // A zero timer fires in the next event loop to run, which is the modal dialog's own loop
    // inside the slot under test. The lambda keeps `this`, so the object must stay in place until
    // the timer has fired.
    QTimer::singleShot(0, [this, fields] {
      // Without an open device dialog the callback ends here and types nothing. A slot that
      // refused to open the dialog then shows up as an empty `shownName`.
      auto *dialog = qobject_cast<DeviceInfoPage *>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (auto f = fields.cbegin(); f != fields.cend(); ++f)
        child<QLineEdit>(dialog, qPrintable(f.key()))->setText(f.value());
      dialog->onOkClicked();
      // Save has already run to its end here, with its message box answered by the Tips object of
      // the test. Visible and not accepted together mean that the dialog refused and waits for the
      // operator.
      stayed = dialog->isVisible() && dialog->result() != QDialog::Accepted;
      shownName = child<QLineEdit>(dialog, "m_devName")->text();
      // A refused dialog would keep the modal loop running and the slot under test would never
      // return, so it is cancelled. The name was read one line earlier, while the dialog still
      // held what was typed.
      if (stayed) dialog->onCancelClicked();
    });
  }
};

// Joins the group editor to the window's group functions. The add passes a pointer to the group
// while edit and delete pass it by value, and the window is kept by reference, so it must outlive
// the editor's use of these relays.
CGroupRelays WindowGroupRelays(BareMainWidget &window) {
  CGroupRelays relays;
  relays.add = [&window](GROUP_INFO *g) { return window.AddGroup(g); };
  relays.edit = [&window](GROUP_INFO g) { return window.EditGroup(g); };
  relays.del = [&window](GROUP_INFO g) { return window.DelGroup(g); };
  return relays;
}

}  // namespace

// Each test builds its own World, which replaces the one shared data manager, and then drives a
// dialog or page through named child widgets and slots. Results are read in up to four places: the
// message texts, the operator log, the catalogue in memory and data.xml. The World has to come
// first, since dialogs and pages work on the current data manager. Functions ending in _data
// supply the rows for the test of the same name.
class TestDeviceAddPage : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this before every test function and every data row. The operator log sits in an
  // inbox that outlives a single test, so it is emptied here; otherwise the exact log comparisons
  // would also see entries of an earlier row.
  void init() { takeOperatorLog(); }

  void tableShowsEveryDeviceWithItsTexts() {
    devicestest::World world;
    CDeviceManagePage page;
    QTableWidget *table = page.addPage()->deviceTable();
    // The order of these five rows is relied on further down, where rows are picked by number. The
    // second one shows an address as its text, and it is the device with id 11 that the delete
    // test removes.
    QCOMPARE(column(table, 0),
             (QStringList{"Yard", "127.0.9.2", "Gate two", "Cloud cam", "Store"}));
    QCOMPARE(column(table, 1), (QStringList{"Dev.Netbridge", "Dev.Hcbridge", "Dev.Hcbridge",
                                            "Dev.Modelbridge", "Dev.Modelbridge"}));
    QCOMPARE(column(table, 2),
             (QStringList{"Dev.DVR", "Dev.IPC", "Dev.HVR", "Dev.IPC", "Dev.ZUD"}));
    // The cloud device has no port and shows "0", not an empty cell.
    QCOMPARE(column(table, 4), (QStringList{"6001", "8000", "8000", "0", "37777"}));
    QCOMPARE(column(table, 6), (QStringList{"Root", "East gate", "East gate", "West", "West"}));
    // Fixes where the table keeps a device's id: under WhatsThisRole in the first column.
    // SelectDeviceRow and the delete test depend on it.
    QCOMPARE(table->item(2, 0)->data(Qt::WhatsThisRole).toLongLong(), 12LL);
  }

  void skinPutsTheGroupPanelOnEitherSide_data() {
    QTest::addColumn<int>("leftRight");
    QTest::newRow("left") << 0;
    QTest::newRow("right") << 1;
  }
  void skinPutsTheGroupPanelOnEitherSide() {
    QFETCH(int, leftRight);
    devicestest::World world;
    // The side is set before the page is built and put back to 0 right after, so the page has to
    // take it over in its constructor. Resetting at once also keeps a failed check further down
    // from leaving the value to the tests that follow.
    CAppContext::instance()->m_leftRight = leftRight;
    CDeviceManagePage page;
    CAppContext::instance()->m_leftRight = 0;
    page.resize(1000, 600);
    page.show();
    // Positions are settled when the window has been laid out and exposed. Reading them earlier
    // could compare coordinates that mean nothing yet.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QWidget *panel = child<QWidget>(&page, "option");
    // The device page may sit deeper in the widget tree, so its left edge is mapped to the outer
    // page first. The panel lies to the right exactly when its x is larger, which is expected for
    // 1 and not for 0.
    QCOMPARE(panel->x() > page.addPage()->mapTo(&page, QPoint()).x(), leftRight != 0);
  }

  void pressedGroupShowsItsSubtree() {
    devicestest::World world;
    CDeviceManagePage page;
    CDeviceAddPage *devices = page.addPage();
    // Pressing a parent group lists the devices of the groups below it too. The group column still
    // names the group that really holds the device, here "East gate" and not "East".
    devices->slot_selOrg(2);  // East holds nothing itself; East gate holds two
    QCOMPARE(column(devices->deviceTable(), 0), (QStringList{"127.0.9.2", "Gate two"}));
    QCOMPARE(column(devices->deviceTable(), 6), (QStringList{"East gate", "East gate"}));
    // An id that no longer exists must give an empty table. Falling back to the full list would
    // show devices under a group that is gone.
    devices->slot_selOrg(99);  // a group deleted meanwhile
    QCOMPARE(devices->deviceTable()->rowCount(), 0);
  }

  void addedDeviceIsInDataXmlAndLogged() {
    devicestest::World world;
    devicestest::Tips tips;
    {
      // The inner block destroys the dialog before world.load() replaces the data manager, so no
      // dialog is left that was built on the old one.
      DeviceInfoPage dialog;
      dialog.setRelays(devicestest::World::relays());
      // Group 1, no record and not a found device: this opens the dialog for adding by hand.
      dialog.SetDeviceInfo(1, nullptr, false);
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString());
      chooseModel(dialog, 4);
      // The port comes from choosing the model: code 4 fills in 8000. The device is looked up
      // under this port further down although the test never types one.
      QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString("8000"));
      // No device password is offered from built-in defaults.
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString());
      // A pasted line break or other control character reads as a space.
      fill(dialog, "m_devName", QStringLiteral("  Back \u0007  door\n"));
      fill(dialog, "m_devIp", " 127.0.9.77 ");
      // User name and password are taken literally. Spaces at the ends and in the middle may
      // belong to the login, so both are expected back exactly as typed, unlike the name and the
      // address.
      fill(dialog, "m_userName", " op er ");
      fill(dialog, "m_passWord", "p  w ");
      // Index and id differ here: the list follows the tree as Root, East, East gate, West, so
      // West is at index 3 while its group id is 4, the value checked below.
      child<QComboBox>(&dialog, "m_cmbGroupName")->setCurrentIndex(3);  // West
      dialog.onOkClicked();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(tips.texts().isEmpty());
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Add device,Ip:127.0.9.77"});
    // Loading destroys the old data manager and reads data.xml again, so the checks below see what
    // reached the file. Device pointers taken before this call must not be used after it.
    world.load();  // a fresh data manager reads what was saved
    DEVICE_INFO *added = world.dm()->getDeviceByAddress("127.0.9.77:8000");
    QVERIFY(added);
    // The name is trimmed and each inner run of blanks becomes one space: the space, the control
    // character and the two spaces between the words end up as a single one, which gives "Back
    // door".
    QCOMPARE(FieldText(added->DevName, sizeof added->DevName), QString("Back door"));
    QCOMPARE(FieldText(added->UserName, sizeof added->UserName), QString(" op er "));
    QCOMPARE(FieldText(added->PassWord, sizeof added->PassWord), QString("p  w "));
    QCOMPARE(added->OrgID, 4);
    QCOMPARE(added->DevFac, 4);
    ReleaseDevice(added);
  }

  // Every refused add says its own reason, and the dialog stays open with
  // what was typed.
  void refusedAddSaysWhy_data() {
    // The rows combine two ways into the dialog, by hand and from a found device, with three
    // causes: an address that is taken, a group that has vanished, and no id left to give.
    QTest::addColumn<bool>("found");  // the dialog of a found device
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("tip");
    QTest::newRow("address in use")
        << false << "127.0.9.1"
        << ""
        << "Tip.The device has not been added: Tip.It has the address and port of the managed "
           "device Yard.";
    QTest::newRow("found device's address in use")
        << true << "127.0.9.1"
        << ""
        << "Tip.The device has not been added: Tip.It has the address and port of the managed "
           "device Yard.";
    QTest::newRow("group deleted while the dialog was open")
        << false << "127.0.9.50"
        << "group gone"
        << "Tip.The group of the device does not exist!";
    QTest::newRow("found device's group deleted") << true << "127.0.9.50"
                                                  << "group gone"
                                                  << "Tip.The group of the device does not exist!";
    QTest::newRow("no id left") << false << "127.0.9.51"
                                << "no id"
                                << "Tip.Add device error!";
  }
  void refusedAddSaysWhy() {
    QFETCH(bool, found);
    QFETCH(QString, address);
    QFETCH(QString, cause);
    QFETCH(QString, tip);
    devicestest::World world;
    devicestest::Tips tips;
    BareMainWidget window;
    DeviceInfoPage dialog;
    dialog.setRelays(WindowRelays(window));
    DEVICE_INFO record;
    CopyText(record.Adress, sizeof record.Adress, address);
    CopyText(record.DevName, sizeof record.DevName, "Twin");
    record.Port = 6001;
    // The record is prepared in any case but handed over just for the rows with `found`. Both
    // kinds then get the same name, address and port typed in, so the expected refusal is the
    // same.
    dialog.SetDeviceInfo(1, found ? &record : nullptr, found);
    fill(dialog, "m_devName", "Twin");
    fill(dialog, "m_devIp", address);
    fill(dialog, "m_devPort", "6001");
    QComboBox *group = child<QComboBox>(&dialog, "m_cmbGroupName");
    // Chosen by group id and not by position, then checked by name, so a changed fixture is
    // noticed here and not as a puzzling refusal later.
    group->setCurrentIndex(group->findData(4LL));  // West
    QCOMPARE(group->currentText(), QString("West"));
    // Deleted after the dialog has filled its group list. The dialog still offers West with id 4,
    // and the refusal has to come from the add itself.
    if (cause == QLatin1String("group gone")) world.dm()->deleteGroup(4, true);
    // With the next id at the largest int there is no further id to hand out, so the add must fail
    // instead of overflowing into a negative id.
    if (cause == QLatin1String("no id")) world.dm()->deviceStore()->setNextId(INT_MAX);
    // Shown without exec(), so the test keeps control and isVisible() can later tell whether the
    // refusal left the dialog open.
    dialog.show();
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), QStringList{tip});
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(child<QLineEdit>(&dialog, "m_devName")->text(), QString("Twin"));
    QVERIFY(takeOperatorLog().isEmpty());
    DEVICE_INFO *added = world.dm()->getDeviceByAddress(address + QStringLiteral(":6001"));
    QCOMPARE(added && added->OrgID == 4, false);
    if (added) ReleaseDevice(added);
  }

  // A device added by hand is refused when it is a managed device by any
  // identity the client holds: its stored host and port, where a logged-in
  // device was reached (a domain name resolved, a serial number looked up).
  // The refusal names the managed device and the dialog stays open.
  void handAddOfAManagedDeviceIsRefusedWithTheReason_data() {
    // The login type by number as the dialog's list stores it: 0 for an address, 1 for a domain
    // name, and 3 and 5 for the two cloud types that can be offered.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("tip");  // empty: added
    QTest::newRow("same host and port")
        << 0 << "127.0.9.1"
        << "6001"
        << "Tip.The device has not been added: Tip.It has the address and port of the managed "
           "device Yard.";
    QTest::newRow("a domain name in another case")
        << 1 << "LOCALHOST"
        << "36921"
        << "Tip.The device has not been added: Tip.It has the address and port of the managed "
           "device Lobby.";
    QTest::newRow("localhost added as 127.0.0.1")
        << 0 << "127.0.0.1"
        << "36921"
        << "Tip.The device has not been added: Tip.It is the managed device Lobby.";
    QTest::newRow("where a domain-name device was reached")
        << 0 << "127.0.9.60"
        << "37777"
        << "Tip.The device has not been added: Tip.It is the managed device Hall.";
    QTest::newRow("where a serial-number device was found")
        << 0 << "127.0.9.40"
        << "6003"
        << "Tip.The device has not been added: Tip.It has the address and port of the managed "
           "device Vault.";
    QTest::newRow("reached address, another port") << 0 << "127.0.9.60"
                                                   << "37778"
                                                   << "";
    QTest::newRow("127.0.0.1 at another port") << 0 << "127.0.0.1"
                                               << "36922"
                                               << "";
    // Cloud login types: the address is the cloud id, typed without a port.
    QTest::newRow("cloud id stored with a port")
        << 3 << "NBP2P0070"
        << ""
        << "Tip.The device has not been added: Tip.It has the cloud ID of the managed device "
           "Roof.";
    // Roof is stored under login type 3 and typed here under type 5. The id alone identifies a
    // cloud device, whichever cloud type it was added with.
    QTest::newRow("cloud id under another login kind")
        << 5 << "NBP2P0070"
        << ""
        << "Tip.The device has not been added: Tip.It has the cloud ID of the managed device "
           "Roof.";
    QTest::newRow("cloud id of a login kind 3 device")
        << 3 << "NBP2P0071"
        << ""
        << "Tip.The device has not been added: Tip.It has the cloud ID of the managed device "
           "Attic.";
    QTest::newRow("cloud id stored without a port")
        << 3 << "CLOUD0013"
        << ""
        << "Tip.The device has not been added: Tip.It has the cloud ID of the managed device "
           "Cloud cam.";
    QTest::newRow("another cloud id") << 3 << "NBP2P0072"
                                      << ""
                                      << "";
    // The typed text is Yard's host, but under a cloud type it is read as a cloud id. Hosts and
    // cloud ids are matched apart, so this add goes through.
    QTest::newRow("a managed host is no cloud id") << 5 << "127.0.9.1"
                                                   << ""
                                                   << "";
  }
  void handAddOfAManagedDeviceIsRefusedWithTheReason() {
    QFETCH(int, mode);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(QString, tip);
    devicestest::World world;
    devicestest::Tips tips;
    BareMainWidget window;
    CDataManager *dm = world.dm();
    // Managed by name, logged in: where each login reached it.
    auto addManaged = [dm](int mode, const char *name, const char *address, int port,
                           const char *serial) {
      DEVICE_INFO d;
      d.bIp = mode;
      d.OrgID = 4;
      CopyText(d.DevName, sizeof d.DevName, name);
      CopyText(d.Adress, sizeof d.Adress, address);
      CopyText(d.MAC, sizeof d.MAC, serial);
      d.Port = port;
      const int id = dm->addDevice(&d);
      // The lambda returns the id, so QVERIFY, which leaves with a plain return, cannot be used in
      // it. A failed add is logged by name instead, and the comparisons after it then fail.
      if (id <= 0) qWarning("%s not added", name);
      return id;
    };
    // Stands in for a login: it tells the data manager at which host and port the device with this
    // id was reached. No serial number is reported here, so a match can come from the address
    // alone.
    dm->setReportedIdentity(addManaged(kConnectDomain, "Lobby", "localhost", 36921, ""),
                            QStringLiteral("127.0.0.1:36921"), QString());
    dm->setReportedIdentity(addManaged(kConnectDomain, "Hall", "cam.example.test", 37777, ""),
                            QStringLiteral("127.0.9.60:37777"), QString());
    // A serial-number device's login writes the address its look-up found
    // into the table.
    const int vault = addManaged(kConnectSerial, "Vault", "", 0, "SN0040");
    if (DEVICE_INFO *found = dm->getDevice(vault)) {
      CopyText(found->Adress, sizeof found->Adress, "127.0.9.40");
      found->Port = 6003;
      ReleaseDevice(found);
    }
    dm->setReportedIdentity(vault, QStringLiteral("127.0.9.40:6003"), QString());
    // Reached by cloud id, stored with the port another dialog or an older
    // file gave them.
    addManaged(kConnectCloud1, "Roof", "NBP2P0070", 6004, "");
    addManaged(kConnectCloud3, "Attic", "NBP2P0071", 34567, "");
    // Saved and read after the managed devices are in place, so `before` holds them too. A later
    // save may then differ only by what the dialog under test has left behind.
    QCOMPARE(dm->saveDeviceFile(), 0);
    const QByteArray before = readFile(world.data());

    CAppContext::instance()->m_p2pEnabled = 3;  // both cloud login types offered
    DeviceInfoPage dialog;
    // The flag belongs to the shared application context and is put back as soon as the dialog is
    // built. The dialog must read it in its constructor; the check of the login type below fails
    // if the type was not offered.
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(WindowRelays(window));
    dialog.SetDeviceInfo(1, nullptr, false);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    login->setCurrentIndex(login->findData(qlonglong(mode)));
    QCOMPARE(login->currentData().toInt(), mode);
    // Under a cloud type the id is typed into the MAC-row field, not the address field. The name
    // is kept because the refusal check has to look at the same field again.
    const char *addressField = IsCloudMode(mode) ? "m_macAdd" : "m_devIp";
    fill(dialog, "m_devName", "Twin");
    fill(dialog, addressField, address);
    fill(dialog, "m_devPort", port);
    dialog.show();
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), tip.isEmpty() ? QStringList() : QStringList{tip});
    int twins = 0;
    // Walks the whole catalogue without stopping at a hit. This gives back every record that the
    // walk hands out, and it would also count a device that was stored twice.
    for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
      if (FieldText(d->DevName, sizeof d->DevName) == QLatin1String("Twin")) ++twins;
      ReleaseDevice(d);
    }
    // One "Twin" when the add is allowed and none when it is refused. A refusal that had stored
    // the device all the same would give 1 here.
    QCOMPARE(twins, tip.isEmpty() ? 1 : 0);
    if (tip.isEmpty()) return;
    // Reached by the refused rows alone. An accepted dialog has closed and data.xml has gained a
    // device, so none of these checks would hold for it.
    ExpectRefusedAndKept(dialog, addressField, address, world.data(), before);
  }

  // Deleting the root group on the device page keeps it, in the tree and
  // in data.xml, with nothing below it; a device added next goes into it.
  void deletedRootStaysAndTakesTheNextDevice() {
    devicestest::World world;
    devicestest::Tips tips;  // OK to the delete question
    BareMainWidget window;
    CDeviceManagePage page;
    CGroupManagerWidget *groups = page.groupWidget();
    groups->setRelays(WindowGroupRelays(window));
    // Without MatchRecursive the search covers top-level items only, which is where the root group
    // has to be.
    const auto root = groups->groupTree()->findItems(QStringLiteral("Root"), Qt::MatchExactly);
    QCOMPARE(root.size(), 1);
    groups->groupTree()->setCurrentItem(root.first());
    groups->slot_DelGroup();
    QCOMPARE(groups->groupTree()->topLevelItemCount(), 1);
    QCOMPARE(groups->groupTree()->topLevelItem(0)->text(0), QString("Root"));
    QCOMPARE(groups->groupTree()->topLevelItem(0)->childCount(), 0);
    QCOMPARE(page.addPage()->deviceTable()->rowCount(), 0);
    // Looks at the raw file and not at a reloaded catalogue. A loader could put a missing root
    // group back, and the test would not notice that it was not written.
    QCOMPARE(world.dm()->saveDeviceFile(), 0);
    const QByteArray file = readFile(world.data());
    QVERIFY2(file.contains("<Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\""), file.constData());
    // The blank after "<Device" keeps longer tag names that begin the same way from matching.
    QVERIFY2(!file.contains("<Device ") && !file.contains("East"), file.constData());

    // Drops the text of the delete question, so that the comparison with an empty list further
    // down speaks for the add alone.
    tips.clear();
    {
      DeviceInfoPage dialog;
      dialog.setRelays(WindowRelays(window));
      // The id is asked from the data manager instead of written as 1, so this also checks that
      // the data manager still knows a root group after the delete.
      dialog.SetDeviceInfo(world.dm()->rootGroupId(), nullptr, false);
      QCOMPARE(child<QComboBox>(&dialog, "m_cmbGroupName")->currentText(), QString("Root"));
      // The deleted Yard's address is free again.
      fill(dialog, "m_devName", "Yard again");
      fill(dialog, "m_devIp", "127.0.9.1");
      fill(dialog, "m_devPort", "6001");
      dialog.onOkClicked();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(tips.texts(), QStringList());
    // This dialog was opened by the test and not by the page, so the table is filled again by hand
    // before it is read.
    page.addPage()->FillDeviceTable();
    QCOMPARE(column(page.addPage()->deviceTable(), 0), QStringList{"Yard again"});
    QCOMPARE(column(page.addPage()->deviceTable(), 6), QStringList{"Root"});
    world.load();
    DEVICE_INFO *added = world.dm()->getDeviceByAddress(QStringLiteral("127.0.9.1:6001"));
    QVERIFY(added);
    QCOMPARE(added->OrgID, 1);
    ReleaseDevice(added);
  }

  void checksInOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("tip");
    // Name and address are both blank here, and the message is about the address. That shows the
    // address is looked at before the name.
    QTest::newRow("both empty") << ""
                                << "  "
                                << "80"
                                << "Tip.DomainName or Ip address error";
    QTest::newRow("no port") << "n"
                             << "1.2.3.4"
                             << ""
                             << "Tip.Port cann't be null";
    QTest::newRow("spaces name") << "   "
                                 << "1.2.3.4"
                                 << "80"
                                 << "Tip.Name cann't be null";
  }
  void checksInOrder() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, port);
    devicestest::World world;
    devicestest::Tips tips;
    DeviceInfoPage dialog;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    fill(dialog, "m_devName", name);
    fill(dialog, "m_devIp", address);
    fill(dialog, "m_devPort", port);
    dialog.onOkClicked();
    // The first failed check ends the save. With several faults in the input the operator still
    // gets one message, not a row of them.
    QCOMPARE(tips.texts().size(), 1);
    // QTEST reads the expected value from the column of that name in the current row, which is why
    // `tip` is not fetched above.
    QTEST(tips.texts().first(), "tip");
  }

  // A hand add takes ports 1 to 65535; anything else is refused in words,
  // the dialog stays open with what was typed and nothing is stored. A
  // cloud login type takes no port and stores 0.
  void portOutsideOneTo65535IsRefused_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("port");
    // The value is the port expected in the catalogue. As 0 already stands for a refusal, the
    // cloud row uses -1 to say that the device is added and holds port 0.
    QTest::addColumn<int>("stored");  // 0: refused
    QTest::newRow("letters") << 0 << "abc" << 0;
    QTest::newRow("above 65535") << 0 << "70000" << 0;
    // The first value past the range. In 16 bits it would wrap to 0, so the check has to work on
    // the full number.
    QTest::newRow("65536") << 0 << "65536" << 0;
    QTest::newRow("zero") << 0 << "0" << 0;
    QTest::newRow("negative") << 0 << "-80" << 0;
    // Reading just the leading digits would give 80 and accept this row, as it would the next one.
    // The whole text has to be a number.
    QTest::newRow("digits and letters") << 0 << "80a" << 0;
    QTest::newRow("two numbers") << 0 << "80 81" << 0;
    QTest::newRow("domain name, above 65535") << 1 << "99999" << 0;
    QTest::newRow("lowest") << 0 << "1" << 1;
    QTest::newRow("highest") << 0 << "65535" << 65535;
    QTest::newRow("spaces at the ends") << 0 << " 8000 " << 8000;
    QTest::newRow("domain name") << 1 << "37777" << 37777;
    QTest::newRow("cloud id, no port") << 3 << "" << -1;  // -1: added with port 0
  }
  void portOutsideOneTo65535IsRefused() {
    QFETCH(int, mode);
    QFETCH(QString, port);
    QFETCH(int, stored);
    devicestest::World world;
    devicestest::Tips tips;
    CDataManager *dm = world.dm();
    // Saving first makes the later comparison fair: the file is then in the form this program
    // writes, and a second save without changes has to give the same bytes.
    QCOMPARE(dm->saveDeviceFile(), 0);
    const QByteArray before = readFile(world.data());
    CAppContext::instance()->m_p2pEnabled = 1;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    login->setCurrentIndex(login->findData(qlonglong(mode)));
    QCOMPARE(login->currentData().toInt(), mode);
    fill(dialog, "m_devName", "Porter");
    // The cloud row types an id that no fixture device has. With Cloud cam's "CLOUD0013" the add
    // would be refused as a duplicate, and the row would say nothing about ports.
    fill(dialog, IsCloudMode(mode) ? "m_macAdd" : "m_devIp",
         IsCloudMode(mode) ? "CLOUD0099" : "127.0.9.88");
    // Under a cloud type the port field is left alone, since the row is about a device that is
    // stored without one.
    if (!IsCloudMode(mode)) fill(dialog, "m_devPort", port);
    dialog.show();
    dialog.onOkClicked();
    if (stored == 0) {
      QCOMPARE(tips.texts(), QStringList{"Tip.The port is not valid!"});
      ExpectRefusedAndKept(dialog, "m_devPort", port, world.data(), before);
      return;
    }
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    world.load();
    // The walk keeps the first "Porter" and gives back the other records on the way. The kept one
    // is released at the end, after its port and login type are compared.
    DEVICE_INFO *added = nullptr;
    for (DEVICE_INFO *d = world.dm()->firstDevice(); d; d = world.dm()->nextDevice()) {
      if (!added && FieldText(d->DevName, sizeof d->DevName) == QLatin1String("Porter"))
        added = d;
      else
        ReleaseDevice(d);
    }
    QVERIFY(added);
    // Turns the marker -1 back into the port that is really stored, 0; the other rows are compared
    // as they stand.
    QCOMPARE(added->Port, stored < 0 ? 0 : stored);
    QCOMPARE(added->bIp, mode);
    ReleaseDevice(added);
  }

  // Only the fields of the login type chosen last are stored and matched:
  // what the MAC-row field took under a cloud login type (a managed
  // device's serial number here) is neither the MAC of a device added by
  // its address nor matched as one. The MAC typed for an address login
  // type stays its own, and a found device keeps its reported MAC.
  void onlyTheChosenLoginTypesFieldsAreStored_data() {
    QTest::addColumn<bool>("found");  // the dialog of a found device
    QTest::addColumn<QString>("foundMac");
    QTest::addColumn<QString>("macFirst");    // typed under IP before any switch
    QTest::addColumn<QString>("cloudTyped");  // typed under a cloud type; empty: no switch
    QTest::addColumn<int>("mode");            // the login type chosen last
    QTest::addColumn<QString>("tip");         // empty: added
    QTest::addColumn<QString>("storedMac");
    const QString vault =
        "Tip.The device has not been added: Tip.It has the serial number of the managed device "
        "Vault.";
    // The rows are kept as plain data and turned into test rows by the loop below. `refused`
    // stands for the one message that can come up here, the one naming Vault, so the long text is
    // written once.
    const struct {
      const char *row;
      bool found;
      const char *foundMac, *macFirst, *cloudTyped;
      int mode;
      bool refused;
      const char *storedMac;
    } rows[] = {
        {"a serial under the cloud type, then IP", false, "", "", "SN0040", 0, false, ""},
        {"a serial under the cloud type, then the domain type", false, "", "", "SN0040", 1, false,
         ""},
        {"a MAC under IP, then a serial under the cloud type, then IP", false, "",
         "00:11:22:33:44:55", "SN0040", 0, false, ""},
        {"a MAC under IP, then the domain type", false, "", "00:11:22:33:44:55", "", 1, false,
         "00:11:22:33:44:55"},
        {"the managed serial as the MAC under IP", false, "", "SN0040", "", 0, true, ""},
        {"found device without a MAC, a serial under the cloud type, then IP", true, "", "",
         "SN0040", 0, false, ""},
        {"found device keeps its MAC over a cloud type and back", true, "AA:BB:CC:00:00:01", "",
         "SN0040", 0, false, "AA:BB:CC:00:00:01"},
    };
    for (const auto &r : rows)
      QTest::newRow(r.row) << r.found << QString(r.foundMac) << QString(r.macFirst)
                           << QString(r.cloudTyped) << r.mode << (r.refused ? vault : QString())
                           << QString(r.storedMac);
  }
  void onlyTheChosenLoginTypesFieldsAreStored() {
    QFETCH(bool, found);
    QFETCH(QString, foundMac);
    QFETCH(QString, macFirst);
    QFETCH(QString, cloudTyped);
    QFETCH(int, mode);
    QFETCH(QString, tip);
    QFETCH(QString, storedMac);
    devicestest::World world;
    devicestest::Tips tips;
    CDataManager *dm = world.dm();
    // Vault is the managed device whose serial number the rows type into the MAC-row field. It is
    // matched only where that text really counts as the new device's MAC.
    DEVICE_INFO vault;
    vault.bIp = kConnectSerial;
    vault.OrgID = 4;
    CopyText(vault.DevName, sizeof vault.DevName, "Vault");
    CopyText(vault.MAC, sizeof vault.MAC, "SN0040");
    QVERIFY(dm->addDevice(&vault) > 0);
    QCOMPARE(dm->saveDeviceFile(), 0);
    const QByteArray before = readFile(world.data());

    CAppContext::instance()->m_p2pEnabled = 1;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    DEVICE_INFO record;
    CopyText(record.Adress, sizeof record.Adress, "127.0.9.78");
    CopyText(record.MAC, sizeof record.MAC, foundMac);
    record.Port = 6078;
    record.OrgID = 1;
    dialog.SetDeviceInfo(1, found ? &record : nullptr, found);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    // Typed before a login type is chosen, so it goes in under the type the dialog starts with,
    // which the rows take to be the plain address.
    if (!macFirst.isEmpty()) fill(dialog, "m_macAdd", macFirst);
    if (!cloudTyped.isEmpty()) {
      // The same field now takes a cloud id. What is typed here must neither be stored as a MAC
      // nor replace the MAC given for the address type before, which has to be back when the type
      // returns.
      login->setCurrentIndex(login->findData(qlonglong(kConnectCloud1)));
      QVERIFY(child<QLineEdit>(&dialog, "m_macAdd")->isEnabled());
      fill(dialog, "m_macAdd", cloudTyped);
    }
    login->setCurrentIndex(login->findData(qlonglong(mode)));
    QCOMPARE(login->currentData().toInt(), mode);
    fill(dialog, "m_devName", "Fresh");
    fill(dialog, "m_devIp", "127.0.9.78");
    fill(dialog, "m_devPort", "6078");
    dialog.show();
    dialog.onOkClicked();
    // Joining the texts checks their number as well: no message gives an empty string, one gives
    // the tip itself, and two would show up with a bar between them.
    QCOMPARE(tips.texts().join(QLatin1Char('|')), tip);  // the texts told, if any
    if (!tip.isEmpty()) {
      QVERIFY(dialog.isVisible());
      QCOMPARE(dm->saveDeviceFile(), 0);
      QCOMPARE(readFile(world.data()), before);
      return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    world.load();
    DEVICE_INFO *added = world.dm()->getDeviceByAddress(QStringLiteral("127.0.9.78:6078"));
    QVERIFY(added);
    QCOMPARE(added->bIp, mode);
    // Read after a reload, so this is the MAC as data.xml holds it. In the row with both entries
    // it is 00:11:22:33:44:55 from the address type and not SN0040 from the cloud type.
    QCOMPARE(FieldText(added->MAC, sizeof added->MAC), storedMac);
    ReleaseDevice(added);
  }

  // An edit is matched as a hand add is, by every identity and across the
  // cloud kinds, the device itself passed over: a cloud id another device
  // holds is refused naming that device, and the dialog stays open with
  // nothing saved.
  void editToAnotherDevicesIdentityIsRefusedNamingIt_data() {
    QTest::addColumn<QString>("edited");   // the device's name
    QTest::addColumn<QString>("cloudId");  // typed over its cloud id; empty: only renamed
    QTest::addColumn<QString>("tip");      // empty: saved
    // The text for a refused edit, with a place for the name of the device that holds the id. Its
    // first half differs from the refused add, so the operator can tell which step failed.
    const QString saved =
        "Tip.The device has not been saved: Tip.It has the cloud ID of the managed device %1.";
    QTest::newRow("P2P 3 to a P2P 1 device's id") << "Attic"
                                                  << "NBP2P0070" << saved.arg("Roof");
    QTest::newRow("P2P 1 to a P2P 3 device's id") << "Roof"
                                                  << "NBP2P0071" << saved.arg("Attic");
    QTest::newRow("P2P 1 to another P2P 1 device's id") << "Roof"
                                                        << "CLOUD0013" << saved.arg("Cloud cam");
    QTest::newRow("its own id") << "Attic"
                                << "NBP2P0071"
                                << "";
    QTest::newRow("a new id") << "Attic"
                              << "NBP2P0099"
                              << "";
    // Yard's reported place equals its own stored address. If the device being edited were not
    // passed over in the search, this plain rename would be refused as a duplicate of itself.
    QTest::newRow("renamed where its own login reached it") << "Yard"
                                                            << ""
                                                            << "";
  }
  void editToAnotherDevicesIdentityIsRefusedNamingIt() {
    QFETCH(QString, edited);
    QFETCH(QString, cloudId);
    QFETCH(QString, tip);
    devicestest::World world;
    devicestest::Tips tips;
    BareMainWidget window;
    CDataManager *dm = world.dm();
    auto addCloud = [dm](int mode, const char *name, const char *cloudId) {
      DEVICE_INFO d;
      d.bIp = mode;
      d.OrgID = 4;
      CopyText(d.DevName, sizeof d.DevName, name);
      CopyText(d.Adress, sizeof d.Adress, cloudId);
      return dm->addDevice(&d);
    };
    QVERIFY(addCloud(kConnectCloud1, "Roof", "NBP2P0070") > 0);
    QVERIFY(addCloud(kConnectCloud3, "Attic", "NBP2P0071") > 0);
    // Device 10 is Yard. It gets a reported place and a serial number, as after a login, so that
    // the rename row has an identity of its own to run into.
    dm->setReportedIdentity(10, QStringLiteral("127.0.9.1:6001"), QStringLiteral("SN0010"));
    QCOMPARE(dm->saveDeviceFile(), 0);
    const QByteArray before = readFile(world.data());
    int id = 0;
    // The rows name the device, and the id is looked up here because the cloud devices get theirs
    // when they are added. Without a match the id stays 0 and the check of `stored` below stops
    // the test.
    for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
      if (FieldText(d->DevName, sizeof d->DevName) == edited) id = d->ID;
      ReleaseDevice(d);
    }
    DEVICE_INFO *stored = dm->getDevice(id);
    QVERIFY(stored);

    CAppContext::instance()->m_p2pEnabled = 3;  // both cloud login types offered
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(WindowRelays(window));
    dialog.SetDeviceInfo(1, stored, false);
    ReleaseDevice(stored);
    if (!cloudId.isEmpty()) {
      QVERIFY(child<QLineEdit>(&dialog, "m_macAdd")->isEnabled());
      fill(dialog, "m_macAdd", cloudId);
    }
    // The name is changed in every row, so an accepted edit can be told from a dialog that closed
    // without storing anything.
    fill(dialog, "m_devName", edited + " 2");
    dialog.show();
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), tip.isEmpty() ? QStringList() : QStringList{tip});
    if (tip.isEmpty()) {
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      DEVICE_INFO *saved = dm->getDevice(id);
      QCOMPARE(FieldText(saved->DevName, sizeof saved->DevName), edited + " 2");
      if (!cloudId.isEmpty()) QCOMPARE(FieldText(saved->Adress, sizeof saved->Adress), cloudId);
      ReleaseDevice(saved);
      return;
    }
    ExpectRefusedAndKept(dialog, "m_macAdd", cloudId, world.data(), before);
    // A failed check inside ExpectRefusedAndKept leaves that helper only. Without this line the
    // test would go on with a dialog that may already be closed.
    if (QTest::currentTestFailed()) return;
    // Mended in the same dialog, the edit is saved.
    fill(dialog, "m_macAdd", "NBP2P0098");
    // Saved a second time through the same dialog. A refusal must leave it able to work, with the
    // id of the device it edits still known.
    dialog.onOkClicked();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    DEVICE_INFO *saved = dm->getDevice(id);
    QCOMPARE(FieldText(saved->Adress, sizeof saved->Adress), QString("NBP2P0098"));
    ReleaseDevice(saved);
  }

  // A port typed for a device stays when the login type goes between an
  // address and a domain name; one coming back from a cloud type starts
  // from the default port, as that type emptied it.
  void typedPortStaysBetweenAddressTypes_data() {
    QTest::addColumn<QList<int>>("modes");  // chosen in turn; the port is typed under the first
    QTest::addColumn<QString>("port");      // the field afterwards, and stored
    QTest::newRow("domain to IP") << QList<int>{kConnectDomain, kConnectIp} << "6002";
    QTest::newRow("IP to domain") << QList<int>{kConnectIp, kConnectDomain} << "6002";
    QTest::newRow("domain, IP, domain")
        << QList<int>{kConnectDomain, kConnectIp, kConnectDomain} << "6002";
    // The cloud type empties the port field, so 6002 is gone on the way back and the model's
    // default 34567 takes its place. The rows above never leave the address types and keep 6002.
    QTest::newRow("IP, cloud, IP") << QList<int>{kConnectIp, kConnectCloud1, kConnectIp} << "34567";
  }
  void typedPortStaysBetweenAddressTypes() {
    QFETCH(QList<int>, modes);
    QFETCH(QString, port);
    devicestest::World world;
    CAppContext::instance()->m_p2pEnabled = 1;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    // No model is chosen in this test, so the expected one is read from the dialog's own
    // preselection.
    const int fac = child<QComboBox>(&dialog, "m_cmbDevModel")->currentData().toInt();
    SaveAfterLoginTypes(world, dialog, fac, modes, "6002", port);
  }

  // Coming back from a cloud login type to an address type the port field
  // gets the chosen model's port, as choosing the model does; a port typed
  // before the cloud type counts as one given up with the address.
  void cloudRoundTripGivesTheModelsPort_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<QList<int>>("modes");  // chosen in turn after the model
    QTest::addColumn<QString>("typed");     // into the port field under the first
    QTest::addColumn<QString>("port");      // the field afterwards, and stored
    const struct {
      int fac;
      const char *name, *port;
    } models[] = {{0, "Netbridge", "34567"},
                  {4, "Hcbridge", "8000"},
                  {13, "Modelbridge", "34567"},
                  {6, "code 6", "6666"}};
    // One declaration makes two arrays of the same unnamed type: the cloud types to pass through
    // and the address types to start from and return to.
    const struct {
      int mode;
      const char *name;
    } clouds[] = {{kConnectCloud1, "P2P 1"}, {kConnectCloud3, "P2P 3"}},
      addresses[] = {{kConnectIp, "IP"}, {kConnectDomain, "domain"}};
    // Four models, two cloud types and two address types give 16 rows. The address type appears
    // twice in the name, as in "Hcbridge: IP, P2P 1, IP", because the round trip ends where it
    // began.
    for (const auto &m : models)
      for (const auto &c : clouds)
        for (const auto &a : addresses)
          QTest::newRow(qPrintable(QStringLiteral("%1: %2, %3, %2").arg(m.name, a.name, c.name)))
              << m.fac << QList<int>{a.mode, c.mode, a.mode} << QString() << QString(m.port);
    QTest::newRow("Hcbridge: IP, P2P 1, domain")
        << 4 << QList<int>{kConnectIp, kConnectCloud1, kConnectDomain} << QString() << "8000";
    // Goes through both cloud types in a row. The step from one cloud type to the other must not
    // lose track of the port the model needs at the end.
    QTest::newRow("Hcbridge: domain, P2P 1, P2P 3, IP")
        << 4 << QList<int>{kConnectDomain, kConnectCloud1, kConnectCloud3, kConnectIp} << QString()
        << "8000";
    // The typed 9000 is not brought back: the field shows the model's 8000 after the cloud type,
    // the same as if nothing had been typed.
    QTest::newRow("Hcbridge: 9000 typed, IP, P2P 3, IP")
        << 4 << QList<int>{kConnectIp, kConnectCloud3, kConnectIp} << "9000"
        << "8000";
    QTest::newRow("Netbridge: 9000 typed, domain, P2P 1, domain")
        << 0 << QList<int>{kConnectDomain, kConnectCloud1, kConnectDomain} << "9000"
        << "34567";
  }
  void cloudRoundTripGivesTheModelsPort() {
    QFETCH(int, fac);
    QFETCH(QList<int>, modes);
    QFETCH(QString, typed);
    QFETCH(QString, port);
    devicestest::World world;
    // The world registers the types 0, 4 and 13 itself. The rows with code 6 need this further
    // record, and it has to be there before the dialog is built.
    devicestest::World::addType(6, "Dev.Sixbridge");
    CAppContext::instance()->m_p2pEnabled = 3;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, nullptr, false);
    // The model is chosen before the login types are walked, so the expected port must come from
    // this choice and not from the model the dialog starts with.
    chooseModel(dialog, fac);
    SaveAfterLoginTypes(world, dialog, fac, modes, typed, port);
  }

  // A found device that came with a cloud or serial login type, switched to
  // an address type, gets its model's port.
  void foundDeviceBackFromACloudTypeGetsItsModelsPort_data() {
    QTest::addColumn<int>("fac");
    // The login type the found device arrives with. Each row begins with a type that uses no port
    // and ends with one that needs it, and the test itself does not choose the model.
    QTest::addColumn<int>("found");  // the found record's connect mode
    QTest::addColumn<int>("mode");   // chosen
    QTest::addColumn<QString>("port");
    QTest::newRow("Hcbridge: P2P 1 to IP") << 4 << int(kConnectCloud1) << int(kConnectIp) << "8000";
    QTest::newRow("Hcbridge: P2P 3 to domain")
        << 4 << int(kConnectCloud3) << int(kConnectDomain) << "8000";
    QTest::newRow("Hcbridge: serial number to IP")
        << 4 << int(kConnectSerial) << int(kConnectIp) << "8000";
    QTest::newRow("Netbridge: P2P 1 to IP")
        << 0 << int(kConnectCloud1) << int(kConnectIp) << "34567";
  }
  void foundDeviceBackFromACloudTypeGetsItsModelsPort() {
    QFETCH(int, fac);
    QFETCH(int, found);
    QFETCH(int, mode);
    QFETCH(QString, port);
    devicestest::World world;
    devicestest::Tips tips;
    CAppContext::instance()->m_p2pEnabled = 3;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    // The record is given no port of its own, so the port checked below has to come from its
    // DevFac: code 4 leads to 8000 and code 0 to 34567.
    DEVICE_INFO record;
    record.bIp = found;
    record.DevFac = fac;
    record.DevType = 2;
    record.OrgID = 1;
    CopyText(record.Adress, sizeof record.Adress, "FOUND0001");
    dialog.SetDeviceInfo(1, &record, true);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    login->setCurrentIndex(login->findData(qlonglong(mode)));
    QCOMPARE(login->currentData().toInt(), mode);
    // Nothing was typed into the port field, so this shows what the switch itself put there. The
    // same text is then used to look up the stored device.
    QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), port);
    fill(dialog, "m_devName", "Found");
    fill(dialog, "m_devIp", "127.0.9.89");
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    DEVICE_INFO *added = world.dm()->getDeviceByAddress("127.0.9.89:" + port);
    QVERIFY(added);
    QCOMPARE(added->bIp, mode);
    ReleaseDevice(added);
  }

  // A cloud id finds its device without a port: a cloud device is stored
  // with none (Port 0), whichever of model and cloud type was chosen first,
  // for every model and cloud type, added by hand or found; an edit keeps
  // what the stored record holds, also a port an older file wrote.
  void cloudDeviceStoresNoPortWhateverTheOrder_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("order");  // "model first", "cloud first", "found", "edit"
    QTest::addColumn<int>("before");     // the found or stored record's port
    QTest::addColumn<int>("port");       // stored
    const struct {
      int fac;
      const char *name;
    } models[] = {{0, "Netbridge"}, {4, "Hcbridge"}, {13, "Modelbridge"}, {6, "code 6"}};
    const struct {
      int mode;
      const char *name;
    } clouds[] = {{kConnectCloud1, "P2P 1"}, {kConnectCloud3, "P2P 3"}};
    // Four models with two cloud types and four ways to reach the dialog give 32 rows, and the
    // single row after the loop makes 33.
    for (const auto &m : models)
      for (const auto &c : clouds) {
        for (const char *order : {"model first", "cloud first"})
          QTest::addRow("%s, %s, %s", m.name, c.name, order)
              << m.fac << c.mode << QString(order) << 0 << 0;
        // The found record brings port 6078 and is stored with 0. A found device counts as a new
        // one, so its port is dropped as it is for one added by hand.
        QTest::addRow("%s, %s, found with a port", m.name, c.name)
            << m.fac << c.mode << "found" << 6078 << 0;
        QTest::addRow("%s, %s, edited, another model", m.name, c.name)
            << m.fac << c.mode << "edit" << 0 << 0;
      }
    // The counterpart to the found rows: the record is already stored with 8000, and an edit must
    // not change a port the operator cannot see under a cloud type.
    QTest::newRow("Hcbridge, P2P 1, edited, a port an older file wrote")
        << 4 << int(kConnectCloud1) << "edit" << 8000 << 8000;
  }
  void cloudDeviceStoresNoPortWhateverTheOrder() {
    QFETCH(int, fac);
    QFETCH(int, mode);
    QFETCH(QString, order);
    QFETCH(int, before);
    QFETCH(int, port);
    devicestest::World world;
    devicestest::World::addType(6, "Dev.Sixbridge");
    devicestest::Tips tips;
    const QString cloudId = QStringLiteral("NBP2P0123");
    DEVICE_INFO record;
    record.bIp = mode;
    record.DevFac = fac;
    record.DevType = 2;
    record.OrgID = 1;
    record.Port = before;
    CopyText(record.Adress, sizeof record.Adress, cloudId);
    CopyText(record.DevName, sizeof record.DevName, QStringLiteral("Cloudy"));
    // Stored beforehand for an edit only. In the other orders an existing device with this cloud
    // id would make the add a duplicate.
    if (order == QLatin1String("edit")) QVERIFY(world.dm()->addDevice(&record) > 0);
    CAppContext::instance()->m_p2pEnabled = 3;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    // Shared by the two orders that add by hand. A failed check in a lambda returns from the
    // lambda alone, which is why the test asks for a failure after the branches.
    auto chooseCloud = [&] {
      login->setCurrentIndex(login->findData(qlonglong(mode)));
      QCOMPARE(login->currentData().toInt(), mode);
    };
    if (order == QLatin1String("model first")) {
      dialog.SetDeviceInfo(1, nullptr, false);
      chooseModel(dialog, fac);
      chooseCloud();
    } else if (order == QLatin1String("cloud first")) {
      dialog.SetDeviceInfo(1, nullptr, false);
      chooseCloud();
      chooseModel(dialog, fac);
    } else if (order == QLatin1String("found")) {
      dialog.SetDeviceInfo(1, &record, true);
    } else {
      dialog.SetDeviceInfo(1, &record, false);
      // Picks a model other than the stored one: code 4 goes to 0, and codes 0, 6 and 13 go to 4.
      // The change of model would set a port under an address type and must not do so here.
      chooseModel(dialog, fac == 4 ? 0 : 4);
    }
    if (QTest::currentTestFailed()) return;
    fill(dialog, "m_macAdd", cloudId);
    fill(dialog, "m_devName", "Cloudy");
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    world.load();
    // Looked up by cloud id after the reload, because there is no host and port to search by.
    const int id = world.dm()->findCloudDevice(cloudId);
    DEVICE_INFO *saved = world.dm()->getDevice(id);
    QVERIFY(saved);
    // The values are copied out and the record is given back before they are compared. A failed
    // QCOMPARE returns from the test at once and would skip a release placed after it.
    const int stored = saved->Port, storedMode = saved->bIp;
    ReleaseDevice(saved);
    QCOMPARE(stored, port);
    QCOMPARE(storedMode, mode);
  }

  // The edit dialog shows the device's login type, also one the list does
  // not offer; the device keeps it, and its identity stays locked but for
  // a cloud id.
  void editShowsTheDevicesLoginType_data() {
    QTest::addColumn<int>("mode");
    // Decides which cloud types the list offers. The rows with 0 offer none, so a cloud device's
    // type has to be shown although it is not among the choices.
    QTest::addColumn<int>("p2p");  // the P2P flag of Config.ini
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("identity");  // the MAC-row field
    QTest::addColumn<bool>("editable");
    QTest::newRow("serial number") << 2 << 3 << "Dev.Serial number"
                                   << "SN0077" << false;
    QTest::newRow("serial number, no cloud offered") << 2 << 0 << "Dev.Serial number"
                                                     << "SN0077" << false;
    QTest::newRow("cloud kind 2") << 4 << 3 << "Dev.P2P_V2"
                                  << "NBP2P0077" << true;
    QTest::newRow("cloud kind 1, hidden") << 3 << 0 << "Dev.P2P_V1"
                                          << "NBP2P0077" << true;
    QTest::newRow("cloud kind 3, offered") << 5 << 3 << "Dev.P2P_V3"
                                           << "NBP2P0077" << true;
    QTest::newRow("domain name") << 1 << 0 << "Dev.Domain"
                                 << "" << false;
  }
  void editShowsTheDevicesLoginType() {
    QFETCH(int, mode);
    QFETCH(int, p2p);
    QFETCH(QString, shown);
    QFETCH(QString, identity);
    QFETCH(bool, editable);
    devicestest::World world;
    devicestest::Tips tips;
    DEVICE_INFO d;
    d.bIp = mode;
    d.OrgID = 4;
    d.DevFac = 4;
    CopyText(d.DevName, sizeof d.DevName, "Keep");
    // Where the identity is stored depends on the login type: the serial number in MAC, the cloud
    // id in the address field, and a domain name in the address field together with a port.
    if (mode == kConnectSerial) {
      CopyText(d.MAC, sizeof d.MAC, identity);
    } else if (IsCloudMode(mode)) {
      CopyText(d.Adress, sizeof d.Adress, identity);
    } else {
      CopyText(d.Adress, sizeof d.Adress, "cam.example.test");
      d.Port = 6077;
    }
    const int id = world.dm()->addDevice(&d);
    QVERIFY(id > 0);
    DEVICE_INFO *stored = world.dm()->getDevice(id);
    CAppContext::instance()->m_p2pEnabled = p2p;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, stored, false);
    ReleaseDevice(stored);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    QCOMPARE(login->currentText(), shown);
    QCOMPARE(login->currentData().toInt(), mode);
    // The login type is locked while editing. It could otherwise turn the stored identity into one
    // of another kind.
    QVERIFY(!login->isEnabled());
    QCOMPARE(child<QLineEdit>(&dialog, "m_macAdd")->text(), identity);
    QCOMPARE(child<QLineEdit>(&dialog, "m_macAdd")->isEnabled(), editable);
    fill(dialog, "m_devName", "Kept");
    dialog.onOkClicked();
    QCOMPARE(tips.texts(), QStringList());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    DEVICE_INFO *saved = world.dm()->getDevice(id);
    QCOMPARE(saved->bIp, mode);
    QCOMPARE(FieldText(saved->DevName, sizeof saved->DevName), QString("Kept"));
    // Reads the identity back from the field it was stored in. For the domain row the `identity`
    // column describes the MAC-row field and not the host, so the host is compared with its own
    // text.
    QCOMPARE(FieldText(mode == kConnectSerial ? saved->MAC : saved->Adress,
                       mode == kConnectSerial ? sizeof saved->MAC : sizeof saved->Adress),
             mode == kConnectDomain ? QString("cam.example.test") : identity);
    ReleaseDevice(saved);
  }

  void cloudLoginTypeHidesAddressAndPort() {
    devicestest::World world;
    CAppContext::instance()->m_p2pEnabled = 1;
    DeviceInfoPage dialog;
    CAppContext::instance()->m_p2pEnabled = 0;
    dialog.SetDeviceInfo(1, nullptr, false);
    QComboBox *login = child<QComboBox>(&dialog, "m_cmbLoginType");
    // With the flag at 1 the list holds the address, the domain name and one cloud type, so index
    // 2 below is the cloud type.
    QCOMPARE(login->count(), 3);
    login->setCurrentIndex(2);
    // The dialog is never shown in this test, so isVisible() would be false for each field.
    // isVisibleTo() asks whether the field would appear if the dialog did.
    QVERIFY(!child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
    QVERIFY(!child<QLineEdit>(&dialog, "m_devPort")->isVisibleTo(&dialog));
    QVERIFY(child<QLineEdit>(&dialog, "m_macAdd")->isEnabled());
    QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString());
    login->setCurrentIndex(0);
    QVERIFY(child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
  }

  void modelChangeWhileEditingKeepsStoredLogin() {
    devicestest::World world;
    devicestest::Tips tips;
    // Device 14 is Store, with port 37777, a user name and a password of its own. They differ from
    // what choosing another model would fill in, so an overwrite would be seen.
    DEVICE_INFO *stored = world.dm()->getDevice(14);
    QVERIFY(stored);
    {
      DeviceInfoPage dialog;
      dialog.setRelays(devicestest::World::relays());
      dialog.SetDeviceInfo(1, stored, false);
      QCOMPARE(dialog.mode(), int(kModeEdit));
      chooseModel(dialog, 4);
      // In a new device the choice of model 4 sets the port to 8000. While editing, the stored
      // 37777 has to stay, and the login with it.
      QCOMPARE(child<QLineEdit>(&dialog, "m_devPort")->text(), QString("37777"));
      QCOMPARE(child<QLineEdit>(&dialog, "m_userName")->text(), QString("keeper"));
      QCOMPARE(child<QLineEdit>(&dialog, "m_passWord")->text(), QString("s3cret"));
      fill(dialog, "m_devName", "Store 2");
      dialog.onOkClicked();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    ReleaseDevice(stored);
    DEVICE_INFO *saved = world.dm()->getDevice(14);
    QCOMPARE(FieldText(saved->DevName, sizeof saved->DevName), QString("Store 2"));
    QCOMPARE(saved->Port, 37777);
    QCOMPARE(FieldText(saved->PassWord, sizeof saved->PassWord), QString("s3cret"));
    QCOMPARE(saved->DevFac, 4);
    // The dialog was opened with group 1, yet the device stays in group 4. The record's own group
    // wins over the group passed in.
    QCOMPARE(saved->OrgID, 4);
    ReleaseDevice(saved);
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Edit device,Ip:127.0.9.5"});
  }

  // A change or delete of a device that data.xml cannot take (a full disk,
  // a read-only folder, a folder in the file's place) is told once naming
  // the file and why, never logged; an edit's dialog keeps what was typed,
  // the device and the table stay as stored, and nothing is left for a later
  // save to write unseen. With room again the same step is stored and logged
  // once.
  void deviceChangeNotStoredIsToldAndKeptAsStored_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("logged");
    const QString edit = "Tip.The change of the device could not be stored";
    const QString del = "Tip.The device could not be deleted from the device list";
    // Shared by the edit and the delete rows, which makes six rows. For the folder fault no reason
    // is expected, so that row rests on the headline and the file's path.
    const struct {
      const char *row, *fault, *cause;
    } faults[] = {{"full disk", "full", "The disk is full"},
                  {"read-only folder", "read-only", "The folder cannot be written"},
                  {"folder in the file's place", "folder", ""}};
    for (const auto &f : faults) {
      QTest::addRow("edit, %s", f.row)
          << "edit" << f.fault << f.cause << edit << "Tip.Edit device,Ip:127.0.9.5";
      QTest::addRow("delete, %s", f.row)
          << "delete" << f.fault << f.cause << del << "Tip.Del device,Ip:127.0.9.5";
    }
  }
  void deviceChangeNotStoredIsToldAndKeptAsStored() {
    QFETCH(QString, action);
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    QFETCH(QString, headline);
    QFETCH(QString, logged);
    const bool edit = action == QLatin1String("edit");
    devicestest::World world;
    devicestest::Tips tips;
    BareMainWidget window;
    CDeviceManagePage page;
    page.setRelays(WindowRelays(window));
    CDeviceAddPage *devices = page.addPage();
    QTableWidget *table = devices->deviceTable();
    const int rows = table->rowCount();
    QVERIFY(SelectDeviceRow(table, 14) >= 0);
    const QByteArray before = readFile(world.data());
    // Made after the page is filled and `before` is read, so both still come from a healthy file.
    // From here until mend() a save of data.xml is meant to fail.
    devicestest::DataFileFault broken(world, fault);
    if (!broken.ready()) QSKIP("this process may not mount a file system of its own");
    // The window announces a change through these signals. Counting them shows whether other parts
    // of the client would have been told of a step that was not stored.
    QSignalSpy updated(&window, &CMainWidget::sig_UpdateDevice);
    QSignalSpy deleted(&window, &CMainWidget::sig_DelDevice);
    // Remembered instead of assumed, because loading alone may leave changes waiting. The refused
    // step must bring this mark back to what it was, whichever that is.
    const bool owed = world.dm()->deviceStore()->hasUnsavedChanges();
    // The step as the operator takes it: Modify with a new name typed and
    // Save, or Delete and Yes.
    auto step = [&] {
      if (!edit) return devices->slot_Ondel();
      EditAnswer answer(QStringLiteral("Store 2"));
      devices->slot_Onedit();
      QCOMPARE(answer.stayed, !tips.texts().isEmpty());
      QCOMPARE(answer.shownName, QStringLiteral("Store 2"));
    };

    step();
    // A delete asks its question first, so the first text is skipped there. After that both
    // actions must have told exactly one thing.
    const QStringList told = tips.texts().mid(edit ? 0 : 1);
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(headline), qPrintable(told.first()));
    QVERIFY2(told.first().contains(world.data()), qPrintable(told.first()));
    QVERIFY2(told.first().contains(cause), qPrintable(told.first()));
    QVERIFY(takeOperatorLog().isEmpty());
    QCOMPARE(updated.count() + deleted.count(), 0);
    QCOMPARE(table->rowCount(), rows);
    // Finds the row again and makes it current, which the second try further down needs to act on
    // the same device.
    const int row = SelectDeviceRow(table, 14);
    QVERIFY(row >= 0);
    QCOMPARE(table->item(row, 0)->text(), QStringLiteral("Store"));
    DEVICE_INFO *kept = world.dm()->getDevice(14);
    QVERIFY(kept);
    QCOMPARE(FieldText(kept->DevName, sizeof kept->DevName), QStringLiteral("Store"));
    ReleaseDevice(kept);
    QCOMPARE(world.dm()->deviceStore()->hasUnsavedChanges(), owed);
    // With the folder fault there are no bytes to compare, since a directory now has the file's
    // name. With the two disk faults the file must be untouched to the last byte.
    if (fault != QLatin1String("folder")) QCOMPARE(readFile(world.data()), before);

    // Room again: nothing of the refused step reaches the file unasked; the
    // operator's second try does, logged once.
    QVERIFY(broken.mend());
    // Saves without a new step by the operator. If the refused change had stayed in memory, this
    // save would write it, and the old name would be missing from the file below.
    QCOMPARE(world.dm()->saveDeviceFile(), 0);
    QVERIFY(readFile(world.data()).contains("DevName=\"Store\""));
    tips.clear();
    step();
    // A stored edit tells nothing, while a delete still leaves the one text of its question.
    QCOMPARE(tips.texts().size(), edit ? 0 : 1);
    QCOMPARE(takeOperatorLog(), QStringList{logged});
    QCOMPARE(updated.count() + deleted.count(), 1);
    const QByteArray file = readFile(world.data());
    // The closing quote is part of the search, so "Store 2" does not count as "Store". The old
    // entry must be gone after the edit as well as after the delete.
    QVERIFY(!file.contains("DevName=\"Store\""));
    QCOMPARE(file.contains("DevName=\"Store 2\""), edit);
    QCOMPARE(table->rowCount(), edit ? rows : rows - 1);
    if (edit)
      QCOMPARE(table->item(SelectDeviceRow(table, 14), 0)->text(), QStringLiteral("Store 2"));
  }

  // An add data.xml cannot take -- a typed device, one found device through
  // its dialog, several found devices at once -- is told once naming the
  // file and why, never logged; the devices are in neither the catalogue,
  // the table, the live lists nor the file, a dialog stays with what was
  // typed, the found rows stay ticked, and no later save writes the devices
  // unseen. With room again the same add is stored and logged once each.
  void deviceAddNotStoredIsToldAndLeavesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause");
    const struct {
      const char *row, *fault, *cause;
    } faults[] = {{"full disk", "full", "The disk is full"},
                  {"read-only folder", "read-only", "The folder cannot be written"},
                  {"folder in the file's place", "folder", ""}};
    // Three faults with three ways to add give nine rows.
    for (const auto &f : faults)
      for (const char *path : {"typed", "one found", "several found"})
        QTest::addRow("%s, %s", path, f.row) << path << f.fault << f.cause;
  }
  void deviceAddNotStoredIsToldAndLeavesNothing() {
    QFETCH(QString, path);
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    const bool typed = path == QLatin1String("typed");
    const bool several = path == QLatin1String("several found");
    const QStringList addresses = typed     ? QStringList{"127.0.9.88"}
                                  : several ? QStringList{"127.0.9.41", "127.0.9.43"}
                                            : QStringList{"127.0.9.41"};
    const QString headline =
        several ? "Tip.The devices could not be stored in the device list; they have not been "
                  "added."
                : "Tip.The device could not be stored in the device list; it has not been added.";
    devicestest::World world;
    // Put in before the page is built, so that the search table is filled from the start. The two
    // results have different models, which is why the step for several devices needs all makers
    // shown.
    devicestest::addResult(4, "127.0.9.41", 8000, "B");
    devicestest::addResult(13, "127.0.9.43", 37777, "C");
    devicestest::Tips tips;
    QStringList notices;
    BareMainWidget window;
    CDeviceManagePage page;
    CDeviceRelays relays = WindowRelays(window);
    // Messages can reach the operator as a message box or through this relay. Both are collected,
    // and their sum is compared, so that one failure told in both ways would be noticed.
    relays.showTip = [&notices](const QString &text) { notices << text; };
    page.setRelays(relays);
    CDeviceAddPage *devices = page.addPage();
    QTableWidget *table = devices->deviceTable();
    QTableWidget *found = devices->searchTable();
    QCOMPARE(found->rowCount(), 2);
    const int rows = table->rowCount();
    const QByteArray before = readFile(world.data());
    devicestest::DataFileFault broken(world, fault);
    if (!broken.ready()) QSKIP("this process may not mount a file system of its own");
    QSignalSpy added(&window, &CMainWidget::sig_AddDevice);
    // The add as the operator makes it: Add with a device typed and Save;
    // one row ticked and Save in its dialog; or select all of every maker.
    if (!typed) found->item(0, 0)->setCheckState(Qt::Checked);
    // Shows the results of all makers and then ticks all of them. Two ticked rows make the page
    // add them together instead of opening the dialog for one.
    if (several) {
      child<QRadioButton>(devices, "radio_All")->click();
      child<QCheckBox>(devices, "m_ckAll")->click();
    }
    auto step = [&] {
      // Several devices are added without a dialog, so there is no answer to prepare. One made
      // here would have no device dialog to fill in.
      if (several) return devices->slot_OnaddSelected();
      const QString name = typed ? QStringLiteral("Porch") : QString();
      EditAnswer answer(typed ? QMap<QString, QString>{{"m_devName", name},
                                                       {"m_devIp", addresses.first()},
                                                       {"m_devPort", "8000"}}
                              : QMap<QString, QString>{});
      typed ? devices->slot_Onaddnew() : devices->slot_OnaddSelected();
      QCOMPARE(answer.stayed, !tips.texts().isEmpty());
      if (typed) QCOMPARE(answer.shownName, name);
    };

    step();
    const QStringList told = tips.texts() + notices;
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().startsWith(headline), qPrintable(told.first()));
    QVERIFY2(told.first().contains(world.data()), qPrintable(told.first()));
    QVERIFY2(told.first().contains(cause), qPrintable(told.first()));
    QVERIFY(takeOperatorLog().isEmpty());
    QCOMPARE(added.count(), 0);
    QCOMPARE(table->rowCount(), rows);
    for (const QString &address : addresses)
      QVERIFY2(!column(table, 3).contains(address), qPrintable(address));
    // The address is copied and the record given back before the check, since a failed QVERIFY2
    // leaves the test in the middle of the walk.
    for (DEVICE_INFO *d = world.dm()->firstDevice(); d; d = world.dm()->nextDevice()) {
      const QString address = FieldText(d->Adress, sizeof d->Adress);
      ReleaseDevice(d);
      QVERIFY2(!addresses.contains(address), qPrintable(address));
    }
    // The found rows must stay ticked and enabled, so that the operator can repeat the add without
    // choosing again. For a typed device the loop runs zero times.
    for (int r = 0; r < (typed ? 0 : addresses.size()); ++r) {
      QCOMPARE(found->item(r, 0)->checkState(), Qt::Checked);
      QVERIFY(found->item(r, 0)->flags() & Qt::ItemIsEnabled);
    }
    if (fault != QLatin1String("folder")) QCOMPARE(readFile(world.data()), before);

    // Room again: nothing of the refused add reaches the file unasked; the
    // operator's second try does, each device logged once.
    QVERIFY(broken.mend());
    QCOMPARE(world.dm()->saveDeviceFile(), 0);
    for (const QString &address : addresses)
      QVERIFY2(!readFile(world.data()).contains(address.toUtf8()), qPrintable(address));
    tips.clear();
    // Both collections are emptied, since the second try is judged by whether it adds a message to
    // them.
    notices.clear();
    step();
    QCOMPARE(tips.texts(), QStringList());
    QStringList expected;
    for (const QString &address : addresses) expected << "Tip.Add device,Ip:" + address;
    QStringList logged = takeOperatorLog();
    logged.sort();
    QCOMPARE(logged, expected);
    QCOMPARE(added.count(), addresses.size());
    // One row more for a typed or a single found device, two for several. A device added twice
    // would show here even if its address is found in the file.
    QCOMPARE(table->rowCount(), rows + addresses.size());
    const QByteArray file = readFile(world.data());
    for (const QString &address : addresses)
      QVERIFY2(file.contains(address.toUtf8()), qPrintable(address));
  }

  void editingKeepsAConnectModeTheListDoesNotOffer() {
    devicestest::World world;
    devicestest::Tips tips;
    DEVICE_INFO *cloud = world.dm()->getDevice(13);  // P2P 1, not offered without the flag
    DeviceInfoPage dialog;
    dialog.setRelays(devicestest::World::relays());
    dialog.SetDeviceInfo(1, cloud, false);
    ReleaseDevice(cloud);
    // Shown, though the list offers it only with the flag.
    QCOMPARE(child<QComboBox>(&dialog, "m_cmbLoginType")->currentData().toInt(),
             int(kConnectCloud1));
    QCOMPARE(child<QLineEdit>(&dialog, "m_macAdd")->text(), QString("CLOUD0013"));
    QVERIFY(!child<QLineEdit>(&dialog, "m_devIp")->isVisibleTo(&dialog));
    // Saved without a single change. The dialog must write back a login type it shows but does not
    // offer, and not the first entry of its list.
    dialog.onOkClicked();
    QVERIFY(tips.texts().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    DEVICE_INFO *saved = world.dm()->getDevice(13);
    QCOMPARE(saved->bIp, int(kConnectCloud1));
    QCOMPARE(FieldText(saved->Adress, sizeof saved->Adress), QString("CLOUD0013"));
    ReleaseDevice(saved);
  }

  void deletingRowTwoOfFiveSelectsTheDeviceThatMovedUp() {
    devicestest::World world;
    // The argument is the answer to the question box: 1 confirms the delete, and 0 in the test
    // further down declines it.
    devicestest::Tips tips(1);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    CDeviceAddPage *devices = page.addPage();
    QTableWidget *table = devices->deviceTable();
    QCOMPARE(table->rowCount(), 5);
    table->setCurrentCell(1, 0);
    devices->slot_Ondel();
    QCOMPARE(tips.texts(), QStringList{"Tip.Are you sure to delete the device?"});
    QCOMPARE(table->rowCount(), 4);
    // The row number stays 1 while the device under it changes: id 11 is gone and id 12 has moved
    // up. Pressing Delete again would therefore act on the next device.
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->item(1, 0)->data(Qt::WhatsThisRole).toLongLong(), 12LL);
    QCOMPARE(takeOperatorLog(), QStringList{"Tip.Del device,Ip:127.0.9.2"});
    // The id must no longer be known to the data manager, so the result is null and there is
    // nothing to release.
    QVERIFY(!world.dm()->getDevice(11));
  }

  void deletingTheLastRowLeavesNoneSelected() {
    devicestest::World world;
    devicestest::Tips tips(1);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    QTableWidget *table = page.addPage()->deviceTable();
    // Row 4 is the last of five. Nothing moves up into its place, and the selection must not jump
    // to the row above, where a second press of Delete would hit a device nobody chose.
    table->setCurrentCell(4, 0);
    page.addPage()->slot_Ondel();
    QCOMPARE(table->rowCount(), 4);
    QVERIFY(table->selectedItems().isEmpty());
  }

  void cancelledDeleteKeepsTheDevice() {
    devicestest::World world;
    devicestest::Tips tips(0);
    CDeviceManagePage page;
    page.setRelays(devicestest::World::relays());
    QTableWidget *table = page.addPage()->deviceTable();
    table->setCurrentCell(0, 0);
    page.addPage()->slot_Ondel();
    QCOMPARE(table->rowCount(), 5);
    // The question alone must not be logged. An entry is written for a delete that was carried
    // out.
    QVERIFY(takeOperatorLog().isEmpty());
  }

  // The group editor's "Edit Group" opens the name dialog on the group's
  // name, selected; what the operator makes of it names the group, and a
  // cancel leaves the name as it was.
  void editGroupStartsFromItsName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accept");
    QTest::newRow("nested group") << "East gate" << true;
    QTest::newRow("root group") << "Root" << true;
    QTest::newRow("cancelled") << "West" << false;
  }
  void editGroupStartsFromItsName() {
    QFETCH(QString, name);
    QFETCH(bool, accept);
    devicestest::World world;
    CDeviceManagePage page;
    CGroupManagerWidget *groups = page.groupWidget();
    CGroupRelays relays;
    // Sets the edit relay alone, straight to the data manager. This test never adds or deletes a
    // group, so the other two stay unset.
    relays.edit = [](GROUP_INFO g) { return CDataManager::instance()->modifyGroup(g); };
    groups->setRelays(relays);
    // The search has to go down the tree, because "East gate" lies below "East". Exact matching
    // keeps "East gate" from being found for "East".
    const auto found = groups->groupTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    groups->groupTree()->setCurrentItem(found.first());

    // Made before the slot is called, as the slot opens the name dialog and returns after it is
    // answered. It adds " 2" to the name shown and then accepts or cancels.
    GroupNameAnswer answer(QStringLiteral(" 2"), accept);
    groups->slot_EditGroup();
    QCOMPARE(answer.shown, name);
    QVERIFY(answer.selected);
    const QString now = accept ? name + " 2" : name;
    QCOMPARE(found.first()->text(0), now);
    QCOMPARE(world.dm()->groupNameExists(now), 1);
    // The old name must be free after a rename and still taken after a cancel. In the cancelled
    // row `now` equals `name`, so both checks ask for the same group.
    QCOMPARE(world.dm()->groupNameExists(name), accept ? 0 : 1);
  }

  // The group editor's add and rename refuse a name another group has, and
  // say so; a group keeps its own name.
  void groupNameInUseIsRefusedWithTheReason_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("typed");  // replaces the name shown
    QTest::addColumn<QString>("tip");
    QTest::newRow("rename to another group's name") << "edit"
                                                    << "West"
                                                    << "East"
                                                    << "Tip.The group name is already used!";
    // The group itself holds the name, so a search that does not pass it over would refuse a
    // rename that changes nothing.
    QTest::newRow("rename to its own name") << "edit"
                                            << "West"
                                            << "West" << QString();
    QTest::newRow("add with another group's name") << "add"
                                                   << "West"
                                                   << "East gate"
                                                   << "Tip.The group name is already used!";
    QTest::newRow("add with a new name") << "add"
                                         << "West"
                                         << "West annex" << QString();
  }
  void groupNameInUseIsRefusedWithTheReason() {
    QFETCH(QString, action);
    QFETCH(QString, group);
    QFETCH(QString, typed);
    QFETCH(QString, tip);
    devicestest::World world;
    devicestest::Tips tips;
    BareMainWidget window;
    CDeviceManagePage page;
    CGroupManagerWidget *groups = page.groupWidget();
    groups->setRelays(WindowGroupRelays(window));
    const auto found = groups->groupTree()->findItems(group, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    groups->groupTree()->setCurrentItem(found.first());
    const int before = found.first()->childCount();
    // Takes the place of the name dialog: it writes the typed name and hands it to `take`, which
    // decides whether the name is accepted. The result goes back to the editor as the dialog's own
    // would.
    groups->setNameAsker([typed](QString *name, const GroupNameTaker &take) {
      *name = typed;
      return take(*name);
    });
    if (action == QLatin1String("edit"))
      groups->slot_EditGroup();
    else
      groups->slot_AddGroup();
    QCOMPARE(tips.texts(), tip.isEmpty() ? QStringList() : QStringList{tip});
    QCOMPARE(world.dm()->saveDeviceFile(), 0);
    const QByteArray file = readFile(world.data());
    // The quotes on both sides make the count exact: "West" does not count "West annex", nor
    // "East" the group "East gate".
    const int named = file.count(QStringLiteral("OrgName=\"%1\"").arg(typed).toUtf8().constData());
    if (action == QLatin1String("edit")) {
      // Both edit rows end with the old name in the tree: one is refused, the other renames West
      // to West.
      QCOMPARE(found.first()->text(0), group);  // unchanged or renamed to itself
      QCOMPARE(named, 1);
    } else {
      // An accepted add puts one new item below the chosen group. A refused one must not leave an
      // item in the tree that the catalogue does not have.
      QCOMPARE(found.first()->childCount(), before + (tip.isEmpty() ? 1 : 0));
      // One in either case: "East gate" is the existing group whose twin was refused, and "West
      // annex" is the newly added one.
      QCOMPARE(named, 1);
    }
  }
};

QTEST_MAIN(TestDeviceAddPage)
#include "tst_deviceaddpage.moc"
