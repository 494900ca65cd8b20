// The LAN search of the device page against the simulated devices, with
// the real adapters staged under codes 0 (Netbridge), 3 (Modelbridge) and
// 11 (Hcbridge) and the configuration module behind the page: the rows
// found, a catalogued device in red, a serial found by two adapters shown
// once, select all + Add into the pressed group, and the network change of
// a found device.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <memory>

#include "cchangedevicenetwidget.h"
#include "cconfiguremdl.h"
#include "cdatamanager.h"
#include "cdeviceaddpage.h"
#include "cdevicemanagepage.h"
#include "cpicturebutton.h"
#include "csdkmanager.h"
#include "devicestestworld.h"
#include "loginworld.h"
#include "netbridgeharness.h"
#include "simulator.h"
#include "stagecatalog.h"
#include "textconvert.h"
#include "xmldeviceinfo.h"

using devicestest::takeOperatorLog;

namespace {

// The tests read this block as configBlock(20, -1). It is empty until a change reaches the device,
// then begins with address, mask and gateway, four bytes apiece.
constexpr int kNetCommonCommand = 20;  // the Netbridge network block on the device
// Org ID 2, "Site", in the data.xml that initTestCase writes. The catalogued device sits in group
// 1, so a record with OrgID 2 can come from the Add button alone.
constexpr int kSiteGroup = 2;

// Starts from NetbridgeDevice for the other families too, then overrides the fields the search
// reports. A field not set here keeps the value NetbridgeDevice gave it.
simdev::DeviceDef Def(const char *name, simdev::Family family, const char *address,
                      const char *serial, const char *type) {
  simdev::DeviceDef d = NetbridgeDevice(name, 1);
  d.family = family;
  d.address = address;
  d.serial = serial;
  d.type = type;
  return d;
}

// Reads top to bottom in the table's own order, so a caller that compares with a fixed list sorts
// first. QTableWidget::item is null for a cell that was not set, so column c must be filled in
// each row.
QStringList column(QTableWidget *table, int c) {
  QStringList texts;
  for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, c)->text();
  return texts;
}

// Column 3 holds the address. An address that is not listed gives -1, and QTableWidget::item of
// row -1 is null.
int rowOf(QTableWidget *table, const QString &address) {
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 3)->text() == address) return r;
  return -1;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, and the tests share the one
// search that initTestCase makes. Adding turns rows red and a network change moves a row to
// another address, so a test inserted or moved here changes what the later ones start from.
class TestDeviceSearchSim : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();

  // Has to come before the Add test, which turns the two free rows red and takes their ticks away.
  void searchShowsEachDeviceOnceAndTheCataloguedOneRed();
  void selectAllAddsIntoThePressedGroup();
  // Runs ahead of both successful changes because it checks that the device's network block is
  // still empty.
  void wrongPasswordReportsTheFailure();
  // Gives the device the address it already has, so the next test still finds the row under
  // 127.0.13.2.
  void aDeviceWithoutGatewayIsChanged();
  void networkChangeReachesTheDeviceAndTheRow();

 private:
  void search();
  // Runs the network dialog of `address`'s row with the given entries.
  bool changeNetwork(const QString &address, const QString &password, const QString &newAddress,
                     ModuleMessage *reply, const QString &gateway = "127.0.13.254");
  // The name must be one of the devices put into the world, as the result of device() is used
  // unchecked.
  QString bound(const char *name) const {
    return QString::fromStdString(m_sim->device(name)->boundAddress());
  }
  int port(const char *name) const { return m_sim->device(name)->boundPort(); }

  // Declared first so that it is destroyed last: the copied adapters, the catalogue and data.xml
  // lie in this folder, which QTemporaryDir deletes in its destructor.
  QTemporaryDir m_tree;
  std::unique_ptr<simdev::Simulator> m_sim;
  // Lent to m_configure as a plain pointer. It is declared before m_configure and outlives it.
  std::unique_ptr<CSdkManager> m_sdk;
  // Collects the messages the configuration module sends; search() and changeNetwork() wait on it
  // with take().
  MessageSink m_sink;
  std::unique_ptr<CConfigureMdl> m_configure;
  std::unique_ptr<CDeviceManagePage> m_page;
  // The data manager holds the address of this clock, so cleanupTestCase destroys that instance
  // while the clock still exists.
  CManualClock m_clock;
};

// Builds the chain from the far end: simulator, adapters, user data, configuration module, page.
// The order matters, since data.xml needs the bound address and port of a started simulator, and
// the module needs both managers.
void TestDeviceSearchSim::initTestCase() {
  simdev::World world = SmallWorld();
  // The same address and port go into data.xml below, which makes this the catalogued device whose
  // row is red.
  world.devices.push_back(Def("nb-known", simdev::Family::Netbridge, "127.0.13.1", "SER-K", "DVR"));
  world.devices.push_back(Def("nb-free", simdev::Family::Netbridge, "127.0.13.2", "SER-T", "IPC"));
  // The same serial as nb-free, found by another adapter.
  world.devices.push_back(
      Def("mb-twin", simdev::Family::Modelbridge, "127.0.13.3", "SER-T", "IPC"));
  world.devices.push_back(Def("hc-one", simdev::Family::Hcbridge, "127.0.13.4", "SER-H", "ZUD"));
  m_sim = std::make_unique<simdev::Simulator>(world);
  std::string error;
  QVERIFY2(m_sim->start(true, &error), error.c_str());
  // The value is "address:port" of the directory, so it is set after the simulator has started. It
  // precedes LoadAll because the adapters are libraries in this process and share its environment.
  qputenv("ZORV_SIMDEV_DIRECTORY",
          QByteArray::fromStdString(m_sim->directoryAddress() + ":" +
                                    std::to_string(m_sim->directoryPort())));

  // A program tree whose catalogue binds the three adapters under codes 0,
  // 3 and 11.
  const QString bin = m_tree.path() + "/bin";
  // The manager is given bin, while the paths in the catalogue are relative to this SDK folder.
  const QString sdk = bin + "/SDK";
  for (const char *folder : {"Netbridge", "Modelbridge", "Hcbridge", "Player"})
    QVERIFY(CopyTree(QStringLiteral(ZORV_RUN_DIR "/bin/SDK/") + folder, sdk + "/" + folder));
  // QFile::open creates the file but no folder; bin/SDK exists because of the copies made above.
  QFile catalogue(sdk + "/SDKInfo.xml");
  QVERIFY(catalogue.open(QIODevice::WriteOnly));
  // The fac numbers are the codes that come back as DevFac, for example 11 for the Hcbridge device
  // in the saved record. They must agree with the codes given to addType below, and each Total
  // Number with the entries under it.
  catalogue.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NetSDK>\n  <Total Number=\"3\">\n"
      "    <NetSDKName path=\"Netbridge/libNetbridge.so\" fac=\"0\" Dirpath=\"Netbridge\" "
      "Info=\"Dev.Netbridge\" decode=\"0\"/>\n"
      "    <NetSDKName path=\"Modelbridge/libModelbridge.so\" fac=\"3\" Dirpath=\"Modelbridge\" "
      "Info=\"Dev.Modelbridge\" decode=\"0\"/>\n"
      "    <NetSDKName path=\"Hcbridge/libHcbridge.so\" fac=\"11\" Dirpath=\"Hcbridge\" "
      "Info=\"Dev.Hcbridge\" decode=\"0\"/>\n  </Total>\n</NetSDK>\n<PlaySDK>\n"
      "  <Total Number=\"1\">\n    <PlaySDKName path=\"Player/libFenwyx.so\" fac=\"0\" "
      "Dirpath=\"Player\"/>\n  </Total>\n</PlaySDK>\n");
  // QFile buffers what is written, so the catalogue has to be closed before LoadAll reads it.
  catalogue.close();
  m_sdk = std::make_unique<CSdkManager>(bin);
  m_sdk->LoadAll();
  // Stops here if an adapter did not load; otherwise it would show up later as an unexplained gap
  // in the search rows.
  QCOMPARE(m_sdk->NetSdkCount(), 3);

  const QString admin = m_tree.path() + "/User/admin";
  QDir().mkpath(admin);
  QFile data(admin + "/data.xml");
  QVERIFY(data.open(QIODevice::WriteOnly));
  // Groups 1 "Root" and 2 "Site" and one device in group 1, with the address and port the
  // simulator bound for nb-known. The search test relies on both: the match makes the row red, and
  // OrgID 1 makes its group column read "Root".
  data.write(
      QStringLiteral(
          "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<GlobalID ID=\"5\" />\n<OrgInfo>\n"
          "    <Org ID=\"1\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\">\n"
          "        <Org ID=\"2\" OrgID=\"1\" OrgName=\"Site\" OrgType=\"0\" />\n"
          "    </Org>\n</OrgInfo>\n<DeviceInfo>\n"
          "    <Device ID=\"3\" bIp=\"0\" MAC=\"\" DevName=\"Known\" Adress=\"%1\" "
          "Port=\"%2\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"1\" DigitChannel=\"0\" "
          "AlarmChannel=\"0\" DevFac=\"0\" DevType=\"1\" OrgID=\"1\" />\n</DeviceInfo>\n")
          .arg(bound("nb-known"))
          .arg(port("nb-known"))
          .toUtf8());
  data.close();
  // The data manager is a process-wide instance; dropping it first gives loadAll an empty one.
  // User name, folder and clock are set before loadAll, which reads the data.xml closed above.
  CDataManager::destroyInstance();
  CDataManager *dm = CDataManager::instance();
  dm->setProgramDir(bin);
  dm->setClock(&m_clock);
  dm->setUserName("admin");
  dm->setUserFolder(admin);
  dm->loadAll();
  // Gives the three codes the names that the search table shows in column 1. They are the Info
  // texts of the catalogue.
  for (const auto &type : {std::make_pair(0, "Dev.Netbridge"), std::make_pair(3, "Dev.Modelbridge"),
                           std::make_pair(11, "Dev.Hcbridge")})
    devicestest::World::addType(type.first, type.second);

  // The sink runs before the module starts, so it is there for the first message the module sends.
  m_sink.Start(QThread::InheritPriority);
  CConfigureMdl::Services services;
  services.dataManager = dm;
  services.sdkManager = m_sdk.get();
  m_configure = std::make_unique<CConfigureMdl>(&m_sink, services);
  m_configure->Start(QThread::InheritPriority);

  m_page = std::make_unique<CDeviceManagePage>();
  CDeviceRelays relays = devicestest::World::relays();
  // The relays capture this plain pointer by value, so it is valid until m_configure is reset.
  // That is why cleanupTestCase drops the page before the module.
  CConfigureMdl *configure = m_configure.get();
  // Works on a copy, so filling in source and destination leaves the page's own message as it was.
  relays.post = [configure](ModuleMessage *body) {
    ModuleMessage m = *body;
    m.source = MODULE_UI;
    m.destination = MODULE_CONFIGURE;
    configure->Post(&m);
  };
  // Packs the two structures into a request with code 274, the code changeNetwork later waits for
  // in the reply.
  relays.modifyNetwork = [configure](QD_NET_CONFIGURE net, LOGININFO login) {
    ModuleMessage m;
    ClearModuleMessage(&m);
    m.code = 274;
    m.kind = MESSAGE_REQUEST;
    m.id = 7001;
    m.source = MODULE_UI;
    m.destination = MODULE_CONFIGURE;
    // The network block starts at byte 56 and the login at byte 312, which leaves 312 - 56 = 256
    // bytes for the block. A larger QD_NET_CONFIGURE would be partly overwritten by the login
    // copied next.
    std::memcpy(reinterpret_cast<char *>(&m) + 56, &net, sizeof net);
    std::memcpy(reinterpret_cast<char *>(&m) + 312, &login, sizeof login);
    configure->Post(&m);
  };
  m_page->setRelays(relays);
  // Kept as the last step: a QVERIFY that fails inside search() returns from search() alone and
  // would not stop statements placed after this call.
  search();
}

// Qt Test calls this even when initTestCase gave up half-way, hence the null checks. The page goes
// first because its relays point at the module, then the module that posts to the sink, then the
// sink.
void TestDeviceSearchSim::cleanupTestCase() {
  m_page.reset();
  if (m_configure) m_configure->Stop();
  m_configure.reset();
  m_sink.Stop();
  if (m_sim) m_sim->stop();
  CDataManager::destroyInstance();
}

// Plays the part between module and page: it starts the search for all makes, then passes the
// result notices on by hand until the page says it has finished.
void TestDeviceSearchSim::search() {
  CDeviceAddPage *page = m_page->addPage();
  page->findChild<QRadioButton *>("radio_All")->click();
  page->slot_Onsearch();
  // Without this check a search that did not start would skip the loop and pass the final check as
  // well.
  QVERIFY(page->searching());
  // The limit of 8 notices turns a search that does not end into a failure at the last check
  // instead of an endless loop.
  for (int i = 0; i < 8 && page->searching(); ++i) {
    ModuleMessage n;
    QVERIFY(m_sink.take(
        [](const ModuleMessage &m) {
          return m.kind == MESSAGE_NOTICE && m.code == UI_SEARCH_RESULT;
        },
        &n, 30000));
    // Called here, on the thread that owns the widgets, and not from the sink's thread.
    page->slot_searchResult(n.result, n.intAt(16), n.intAt(20));
  }
  QVERIFY(!page->searching());
}

void TestDeviceSearchSim::searchShowsEachDeviceOnceAndTheCataloguedOneRed() {
  QTableWidget *table = m_page->addPage()->searchTable();
  // Rows stand in the order the adapters answered, which can differ from run to run, so the
  // addresses are sorted first.
  QStringList addresses = column(table, 3);
  addresses.sort();
  QCOMPARE(addresses, (QStringList{"127.0.13.1", "127.0.13.2", "127.0.13.4"}));
  const int known = rowOf(table, "127.0.13.1");
  QCOMPARE(table->item(known, 0)->foreground().color(), QColor(255, 0, 0));
  // Without flags the cell cannot be ticked, so "select all" passes the catalogued device by.
  QCOMPARE(table->item(known, 0)->flags(), Qt::NoItemFlags);
  QCOMPARE(table->item(known, 6)->text(), QString("Root"));
  const int free = rowOf(table, "127.0.13.2");
  // Of the two finds with serial SER-T, the Netbridge one is the row that stays.
  QCOMPARE(table->item(free, 1)->text(), QString("Dev.Netbridge"));
  QCOMPARE(table->item(free, 2)->text(), QString("Dev.IPC"));
  QCOMPARE(table->item(free, 4)->text(), QString::number(port("nb-free")));
  QVERIFY(table->item(free, 0)->flags() & Qt::ItemIsUserCheckable);
  QCOMPARE(table->item(rowOf(table, "127.0.13.4"), 1)->text(), QString("Dev.Hcbridge"));
}

void TestDeviceSearchSim::selectAllAddsIntoThePressedGroup() {
  CDeviceAddPage *page = m_page->addPage();
  QTableWidget *table = page->searchTable();
  // Empties the log of earlier entries, so the comparison below sees just what this Add writes.
  takeOperatorLog();
  page->slot_selOrg(kSiteGroup);
  QCheckBox *all = page->findChild<QCheckBox *>("m_ckAll");
  // A real click, not setChecked, so the handlers of the button's clicked signal run as they do
  // for a user.
  all->click();
  QVERIFY(all->isChecked());
  page->slot_OnaddSelected();
  QStringList log = takeOperatorLog();
  log.sort();
  QCOMPARE(log, (QStringList{"Tip.Add device,Ip:127.0.13.2", "Tip.Add device,Ip:127.0.13.4"}));
  // The added rows turn red and can no longer be ticked.
  QCOMPARE(table->item(rowOf(table, "127.0.13.2"), 0)->flags(), Qt::NoItemFlags);
  QCOMPARE(table->item(rowOf(table, "127.0.13.4"), 3)->foreground().color(), QColor(255, 0, 0));

  CDataManager *dm = CDataManager::instance();
  // Saves and reads data.xml back through a store of its own, so the checks are about the file and
  // not about the data manager's memory.
  QCOMPARE(dm->saveDeviceFile(), 0);
  XMLDeviceInfo store;
  store.SetFullRecords(true);
  QCOMPARE(store.LoadFile((m_tree.path() + "/User/admin/data.xml").toUtf8().constData()), 0);
  QMap<QString, int> groups;
  QMap<QString, int> facs;
  DEVICE_INFO record;
  // FirstDevice and NextDevice give 0 while they deliver a record, and another value ends the
  // loop.
  for (int rc = store.FirstDevice(record); rc == 0; rc = store.NextDevice(record)) {
    groups[FieldText(record.Adress, sizeof record.Adress)] = record.OrgID;
    facs[FieldText(record.Adress, sizeof record.Adress)] = record.DevFac;
  }
  QCOMPARE(groups.value("127.0.13.2"), kSiteGroup);
  QCOMPARE(groups.value("127.0.13.4"), kSiteGroup);
  QCOMPARE(facs.value("127.0.13.4"), 11);
  QCOMPARE(groups.size(), 3);
  // The device table shows the pressed group's devices.
  QCOMPARE(page->deviceTable()->rowCount(), 2);
  // A second press finds nothing ticked.
  page->slot_OnaddSelected();
  QVERIFY(takeOperatorLog().isEmpty());
}

// False means the address has no row, no dialog opened, the dialog refused the entries, or no
// reply came. On true the module's answer is in *reply, and the caller still has to pass it to the
// page.
bool TestDeviceSearchSim::changeNetwork(const QString &address, const QString &password,
                                        const QString &newAddress, ModuleMessage *reply,
                                        const QString &gateway) {
  CDeviceAddPage *page = m_page->addPage();
  QTableWidget *table = page->searchTable();
  const int row = rowOf(table, address);
  if (row < 0) return false;
  bool filled = false;
  // Queued before the double click because that call blocks in the modal dialog. The zero timer
  // then fires in the dialog's own event loop, fills the fields and presses OK from inside.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<CChangeDeviceNetWidget *>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->findChild<QLineEdit *>("m_edPassWord")->setText(password);
    dialog->findChild<QLineEdit *>("m_edIp")->setText(newAddress);
    dialog->findChild<QLineEdit *>("m_edSubMask")->setText("255.255.255.0");
    dialog->findChild<QLineEdit *>("m_edGateWay")->setText(gateway);
    filled = true;
    dialog->slot_onbtnOk();
    if (dialog->isVisible()) {  // refused: nothing may block the test
      filled = false;
      dialog->reject();
    }
  });
  // Returns once the dialog has closed; by then the timer has set `filled`.
  page->slot_SearchItemDbClicked(table->item(row, 1));
  if (!filled) return false;
  return m_sink.take(
      [](const ModuleMessage &m) { return m.kind == MESSAGE_REPLY && m.code == 274; }, reply,
      30000);
}

// A LAN without a router: the device takes the new set-up with no gateway.
void TestDeviceSearchSim::aDeviceWithoutGatewayIsChanged() {
  devicestest::Tips tips;
  ModuleMessage reply;
  // Address and mask are ordinary values and the gateway is left empty, so the empty gateway alone
  // decides whether the dialog refuses.
  QVERIFY(changeNetwork("127.0.13.2", "nb-free-pass", "127.0.13.2", &reply, ""));
  QCOMPARE(reply.result, 0);
  const std::vector<uint8_t> block = m_sim->device("nb-free")->configBlock(kNetCommonCommand, -1);
  QVERIFY(block.size() >= 12);
  // Address, mask and gateway, first octet first.
  QCOMPARE(QByteArray(reinterpret_cast<const char *>(block.data()), 12),
           QByteArray::fromHex("7f000d02ffffff0000000000"));
  m_page->OnChangeNetReply(nullptr, &reply);
  QVERIFY(rowOf(m_page->addPage()->searchTable(), "127.0.13.2") >= 0);
  QVERIFY(tips.texts().isEmpty());
}

void TestDeviceSearchSim::networkChangeReachesTheDeviceAndTheRow() {
  devicestest::Tips tips;
  ModuleMessage reply;
  QVERIFY(changeNetwork("127.0.13.2", "nb-free-pass", "127.0.13.60", &reply));
  QCOMPARE(reply.result, 0);
  QVERIFY(!m_sim->device("nb-free")->configBlock(kNetCommonCommand, -1).empty());
  // The table changes when the page is handed the reply, so the row is looked up under its new
  // address after this call.
  m_page->OnChangeNetReply(nullptr, &reply);
  QTableWidget *table = m_page->addPage()->searchTable();
  const int row = rowOf(table, "127.0.13.60");
  QVERIFY(row >= 0);
  QCOMPARE(table->item(row, 0)->text(), QString("127.0.13.60"));
  QCOMPARE(table->item(row, 4)->text(), QString::number(port("nb-free")));
  // The stored search results must follow the table. The entry is zeroed so that the look-up sees
  // nothing but the address, and 0 means it was found.
  SearchDeviceInfo entry;
  std::memset(&entry, 0, sizeof entry);
  CopyText(entry.address, sizeof entry.address, "127.0.13.60");
  QCOMPARE(CDataManager::instance()->findSearchResultByAddress(entry), 0);
  QVERIFY(tips.texts().isEmpty());
}

void TestDeviceSearchSim::wrongPasswordReportsTheFailure() {
  devicestest::Tips tips;
  ModuleMessage reply;
  QVERIFY(changeNetwork("127.0.13.2", "not-the-password", "127.0.13.61", &reply));
  QCOMPARE(reply.result, -1);
  m_page->OnChangeNetReply(nullptr, &reply);
  // Exactly one tip, and the reply's -1 is what brings it up.
  QCOMPARE(tips.texts(), QStringList{"Tip.Change device net info error!"});
  // Nothing reached the device and the row keeps its address.
  QVERIFY(m_sim->device("nb-free")->configBlock(kNetCommonCommand, -1).empty());
  QVERIFY(rowOf(m_page->addPage()->searchTable(), "127.0.13.2") >= 0);
}

// The class with Q_OBJECT stands in this .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestDeviceSearchSim)
#include "tst_devicesearch_sim.moc"
