// The TV-wall page's tour editor offscreen, with the engine's side played
// by the test: a read copies a record into the block the request names and
// the reply goes through the configuration handle, as the engine does.
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QtTest>

#include "cconfigurehandle.h"
#include "cgridpanel.h"
#include "cgridpanelitem.h"
#include "cinitlanguage.h"
#include "cmytreeforchtour.h"
#include "coretestsupport.h"
#include "cpicturebutton.h"
#include "failingreads.h"
#include "ctokenregistry.h"
#include "ctvwallpage.h"
#include "handlefixture.h"
#include "operatorlogtexts.h"
#include "tipsdlg.h"
#include "tourrecord.h"
#include "wholefileread.h"

// Each test drives a CTVWallPage that init() builds over a real CConfigureHandle whose host only
// records what is posted. A read therefore stays open until the test answers it, through
// answerRead() or with a reply built by hand, and that lets a test choose the order in which
// answers arrive. Message boxes end up in m_tips.shown instead of on the screen. The tests then
// compare the page's widgets, the record it keeps for the focused output, the posted requests and
// the layout file in the user folder.
class TestTvWallPage : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void protocolOfASlotSurvivesTheEditor_data();
  void protocolOfASlotSurvivesTheEditor();
  void aTypedRemoteChannelIsTaken();
  void aPortOutsideOneTo65535IsRefusedInWords_data();
  void aPortOutsideOneTo65535IsRefusedInWords();
  void aDayLongStayTimeIsWrittenBack();
  void aReadOfAnotherDecoderChangesNothingShown();
  void dropsBeforeAReadAreRefused();
  void screenCountOfADecoderNotLoggedInGoesBack();
  void unreadableLayoutIsToldAndKept_data();
  void unreadableLayoutIsToldAndKept();
  void aLayoutNotSavedIsToldNotLogged();
  void aLayoutTheDiskFailsToReadIsLeftAsItIs();

 private:
  // Answers the last read with `record` for its output.
  void answerRead(const DigiChTour &record, bool ok = true) {
    // 267 is the code of a tour read. Only the newest one is answered, so a test with two reads
    // open has to answer the older one itself.
    const QList<ModuleMessage> reads = m_host.of(267);
    QVERIFY(!reads.isEmpty());
    ModuleMessage request = reads.last();
    // The request carries no pointer: the 32-bit number at offset 32 is a token that the registry
    // resolves to the block the page reads its records from.
    auto *block = CTokenRegistry::instance()->ResolveAs<DigiChTourCfg>(uint32_t(request.intAt(32)),
                                                                       TOKEN_BUFFER);
    QVERIFY(block);
    // Offset 44 holds the output, which is also the index into tours. For a failed read the block
    // stays as it was and only the result tells of it.
    if (ok) block->tours[request.intAt(44)] = record;
    // Copied from the request, so that token and output stay the same and only kind and result
    // differ.
    ModuleMessage reply = request;
    reply.kind = MESSAGE_REPLY;
    reply.result = ok ? 1 : -1;
    m_handle.OnResponse(&request, &reply);
  }
  // Focuses output `channel` of the decoder and answers its read.
  void focus(int channel, const DigiChTour &record) {
    // Focusing posts the read, so it has to come before answerRead(), which takes the newest one.
    // The right side is enabled once the answer is in.
    m_page->changeFocusedChannel(m_decoder, channel);
    answerRead(record);
    QVERIFY(m_page->rightStack->isEnabled());
  }
  // All bytes zero means no slot is in use and the tour is off. The slot count has to be set on
  // top of that, because the page makes one tree row for each slot: 4 here gives 4 rows.
  static DigiChTour emptyRecord(int count = 4) {
    DigiChTour r;
    std::memset(&r, 0, sizeof r);
    tour::Set(r, tour::kSlotCount, count);
    return r;
  }

  HandleFixture m_fixture;
  RecordingHost m_host;
  CConfigureHandle m_handle;
  // Holds a plain pointer to m_handle, and some tests replace it to see what a fresh opening does.
  std::unique_ptr<CTVWallPage> m_page;
  TipsDlg::TestSeam m_tips;
  int m_decoder = 0;
};

void TestTvWallPage::init() {
  QVERIFY(m_fixture.start());
  m_decoder = m_fixture.addDevice("Decoder", 4, 7);
  // The record is borrowed from the data manager and goes back with ReleaseDevice() once its
  // fields are set.
  DEVICE_INFO *d = m_fixture.dm->getDevice(m_decoder);
  d->DevType = 4;
  d->DigitChannel = 4;
  ReleaseDevice(d);
  // The host lives as long as the test object, so requests of the test before would spoil the
  // counts taken with of().
  m_host.posted.clear();
  m_handle.SetHost(&m_host);
  m_tips = TipsDlg::TestSeam();
  // Set before the page is built, since its constructor reads the layout and may already have
  // something to tell.
  TipsDlg::setTestSeam(&m_tips);
  m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  m_page->changeEditMode(EDITMODE_TOUR);
}

// The page goes while the handle and the message seam it uses are still in place. The seam is
// unhooked last, as it points at a member of this object.
void TestTvWallPage::cleanup() {
  m_page.reset();
  TipsDlg::setTestSeam(nullptr);
}

// `code` is the protocol stored in the slot, `item` the combo box row the editor must show for it,
// and `written` the code stored after confirming with nothing changed.
void TestTvWallPage::protocolOfASlotSurvivesTheEditor_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("item");
  QTest::addColumn<int>("written");
  QTest::newRow("IPC") << 0 << 0 << 0;
  QTest::newRow("Rtsp") << 3 << 1 << 3;
  // Two codes can share one row: 1 and 3 both show row 1, and confirming stores 3. In the same way
  // 6 shows row 3 and is stored as 5.
  QTest::newRow("Rtsp stored as 1") << 1 << 1 << 3;
  QTest::newRow("QX900") << 2 << 2 << 2;
  QTest::newRow("RtspSony") << 5 << 3 << 5;
  QTest::newRow("RtspSony stored as 6") << 6 << 3 << 5;
  QTest::newRow("RtspHuangHe") << 8 << 4 << 8;
  QTest::newRow("RtspXWRJ") << 14 << 9 << 14;
  // A code without a row selects nothing (-1), and confirming must keep the 10 instead of writing
  // the code of some row.
  QTest::newRow("unknown 10") << 10 << -1 << 10;
}

void TestTvWallPage::protocolOfASlotSurvivesTheEditor() {
  QFETCH(int, code);
  QFETCH(int, item);
  QFETCH(int, written);
  DigiChTour r = emptyRecord();
  tour::SlotSet(r, 1, tour::kUsed, 1);
  tour::SlotSet(r, 1, tour::kProtocol, code);
  tour::SetSlotText(r, 1, tour::kAddress, tour::kAddressBytes, "10.1.1.1");
  tour::SlotSet(r, 1, tour::kPort, 554);
  tour::SetSlotText(r, 1, tour::kUser, tour::kUserBytes, "viewer");
  focus(0, r);
  // Row 1 of the tree stands for slot 1. Opening it turns the stack to page 1, the slot editor.
  m_page->onRomoteChannelModeUI(m_page->m_treeChannelList->model()->index(1, 0));
  QCOMPARE(m_page->rightStack->currentIndex(), 1);
  QCOMPARE(m_page->m_cbDevType->currentIndex(), item);
  QCOMPARE(m_page->m_leIP->text(), QStringLiteral("10.1.1.1"));
  m_page->on_m_determineBtn_clicked();
  // Confirming changes only the record the page holds; a write is posted by Apply. Address, port
  // and user must come through the editor unchanged.
  const DigiChTour &kept = m_page->focusedRecord();
  QCOMPARE(tour::SlotGet(kept, 1, tour::kProtocol), written);
  QCOMPARE(tour::SlotText(kept, 1, tour::kAddress, tour::kAddressBytes), QByteArray("10.1.1.1"));
  QCOMPARE(tour::SlotGet(kept, 1, tour::kPort), 554);
  QCOMPARE(tour::SlotText(kept, 1, tour::kUser, tour::kUserBytes), QByteArray("viewer"));
}

// The box counts channels from 1 and the record from 0, so a typed 7 is stored as 6. The port is
// filled in as well because a port of 0 would be refused and nothing stored.
void TestTvWallPage::aTypedRemoteChannelIsTaken() {
  focus(0, emptyRecord());
  m_page->onRomoteChannelModeUI(m_page->m_treeChannelList->model()->index(0, 0));
  m_page->m_cbRmChannel->setEditText(QStringLiteral("7"));
  m_page->m_lePort->setText(QStringLiteral("554"));  // an empty slot shows port 0
  m_page->on_m_determineBtn_clicked();
  QCOMPARE(tour::SlotGet(m_page->focusedRecord(), 0, tour::kRemoteChannel), 6);
}

void TestTvWallPage::aPortOutsideOneTo65535IsRefusedInWords_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("stored");  // 0: refused, the slot keeps 554
  QTest::newRow("zero") << "0" << 0;
  QTest::newRow("empty") << "" << 0;
  QTest::newRow("above 65535") << "70000" << 0;
  QTest::newRow("not a number") << "80a" << 0;
  QTest::newRow("lowest") << "1" << 1;
  QTest::newRow("highest") << "65535" << 65535;
  // Spaces around the number are dropped before it is checked, so this row stores 8000.
  QTest::newRow("spaces at its ends") << " 8000 " << 8000;
}

// The slot starts with port 554, a value that no row types, so a refused entry can be told from a
// stored one.
void TestTvWallPage::aPortOutsideOneTo65535IsRefusedInWords() {
  QFETCH(QString, typed);
  QFETCH(int, stored);
  DigiChTour r = emptyRecord();
  tour::SlotSet(r, 0, tour::kUsed, 1);
  tour::SetSlotText(r, 0, tour::kAddress, tour::kAddressBytes, "10.1.1.1");
  tour::SlotSet(r, 0, tour::kPort, 554);
  focus(0, r);
  m_page->onRomoteChannelModeUI(m_page->m_treeChannelList->model()->index(0, 0));
  // As the field holds it: its validator does not stop these while typing.
  m_page->m_lePort->setText(typed);
  m_page->on_m_determineBtn_clicked();
  // A reference into the page's own record, not a copy: the check after the second confirm sees
  // 8554 through it.
  const DigiChTour &kept = m_page->focusedRecord();
  if (stored == 0) {
    QCOMPARE(m_tips.shown.size(), 1);
    QCOMPARE(m_tips.shown.first().second, QStringLiteral("Tip.The port is not valid!"));
    // The editor stays open with the port as typed; the slot is untouched.
    QCOMPARE(m_page->rightStack->currentIndex(), 1);
    QCOMPARE(m_page->m_lePort->text(), typed);
    QCOMPARE(tour::SlotGet(kept, 0, tour::kPort), 554);
    // Mended, it is taken.
    m_page->m_lePort->setText(QStringLiteral("8554"));
    m_page->on_m_determineBtn_clicked();
    QCOMPARE(m_tips.shown.size(), 1);
    // Page 0 of the stack shows that the editor has closed, which happens only when the port was
    // taken.
    QCOMPARE(m_page->rightStack->currentIndex(), 0);
    QCOMPARE(tour::SlotGet(kept, 0, tour::kPort), 8554);
  } else {
    QVERIFY(m_tips.shown.isEmpty());
    QCOMPARE(m_page->rightStack->currentIndex(), 0);
    QCOMPARE(tour::SlotGet(kept, 0, tour::kPort), stored);
  }
}

// A day is 24 * 3600 = 86400 seconds, more than 16 bits hold: cut to 16 bits it would come back as
// 20864. The value has to pass whole through the spin box, the record and the written block.
void TestTvWallPage::aDayLongStayTimeIsWrittenBack() {
  DigiChTour r = emptyRecord();
  tour::Set(r, tour::kLinkMode, 1);
  tour::Set(r, tour::kStayTime, 86400);
  focus(2, r);
  QCOMPARE(m_page->m_spStayTime->value(), 86400);
  m_page->on_m_applyBtn_clicked();
  // 268 is the code of a tour write. It names its block by a token at offset 32, as a read does.
  const QList<ModuleMessage> writes = m_host.of(268);
  QCOMPARE(writes.size(), 1);
  auto *sent = CTokenRegistry::instance()->ResolveAs<DigiChTourCfg>(
      uint32_t(writes.first().intAt(32)), TOKEN_BUFFER);
  QVERIFY(sent);
  // The block has a place for every output, and the focused output 2 is found at index 2.
  QCOMPARE(tour::Get(sent->tours[2], tour::kStayTime), 86400);
  QCOMPARE(tour::Get(sent->tours[2], tour::kLinkMode), 1);
  // A second Apply waits for the first write's answer.
  m_page->on_m_applyBtn_clicked();
  QCOMPARE(m_host.of(268).size(), 1);
}

// Leaves two reads open, the other decoder's and then a new one for the first decoder, and answers
// the older one first. The page must match an answer to the decoder it shows now and not take
// whatever arrives.
void TestTvWallPage::aReadOfAnotherDecoderChangesNothingShown() {
  DigiChTour mine = emptyRecord();
  tour::Set(mine, tour::kEnable, 1);
  focus(0, mine);
  const int other = m_fixture.addDevice("Other", 4, 9);
  m_page->changeFocusedChannel(other, 1);
  m_page->changeFocusedChannel(m_decoder, 0);
  // The first decoder's new read and the other's answer cross.
  DigiChTour theirs = emptyRecord(2);
  const QList<ModuleMessage> reads = m_host.of(267);
  // The newest read is the page's own, so the other decoder's is the one before it. The device id
  // checked next makes sure of that.
  ModuleMessage otherRead = reads.at(reads.size() - 2);
  QCOMPARE(otherRead.intAt(kDeviceIdOffset), other);
  auto *block = CTokenRegistry::instance()->ResolveAs<DigiChTourCfg>(uint32_t(otherRead.intAt(32)),
                                                                     TOKEN_BUFFER);
  // This record has 2 slots and the tour off, while the first decoder's has 4 and the tour on. Had
  // the page taken it, the row count and the check box at the end would both show it.
  block->tours[1] = theirs;
  ModuleMessage reply = otherRead;
  reply.kind = MESSAGE_REPLY;
  reply.result = 1;
  m_handle.OnResponse(&otherRead, &reply);
  QVERIFY(!m_page->rightStack->isEnabled());  // still waiting for its own read
  answerRead(mine);
  QVERIFY(m_page->m_checkable->isChecked());
  QCOMPARE(m_page->m_treeChannelList->topLevelItemCount(), 4);
}

// No output has been focused, so there is no record a dropped device could go into. The page says
// so and changes nothing.
void TestTvWallPage::dropsBeforeAReadAreRefused() {
  Tree_Item_Node node;
  node.NodeType = NODE_DEVICE;
  node.ID = m_decoder;
  m_page->m_treeChannelList->dropNodes({node});
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().second, QStringLiteral("Tip.Please select a channel!"));
}

// A change of the screen count needs a login. Without one no request may go out, the user is told,
// and the monitor goes back to one screen with its switch disabled, so that the wall doesn't show
// a division the decoder never got.
void TestTvWallPage::screenCountOfADecoderNotLoggedInGoesBack() {
  m_fixture.dm->setLoginState(m_decoder, 0);
  CGridPanel *canvas = m_page->wall()->canvas();
  // addMonitor() takes its place on the canvas from this rectangle, so it is set first.
  canvas->setPendingRect(QRect(0, 0, 101, 101));
  CGridPanelItem *item = canvas->addMonitor(false);
  Tree_Item_Node node;
  node.NodeType = NODE_DEVICE;
  node.ID = m_decoder;
  item->dropNodes({node});
  item->applyScreenDivision(1);
  item->splitButton()->click();
  // 271 is the code of the request that sets the division; none may be posted here.
  QCOMPARE(m_host.of(271).size(), 0);
  QCOMPARE(m_tips.shown.size(), 1);
  QCOMPARE(m_tips.shown.first().second,
           QStringLiteral(
               "The device has been dropped or logined out!\nPlease login the device first!"));
  QCOMPARE(item->screenCount(), 1);
  QVERIFY(!item->splitButton()->isEnabled());
}

QTEST_MAIN(TestTvWallPage)
// A layout the page cannot read (cut, garbage, empty, a folder in its
// place, unreadable) is kept aside as it was and told once at opening,
// naming the kept copy; the wall starts empty, the next opening tells
// nothing and a save writes a layout in its place. A missing one is no fault.
void TestTvWallPage::unreadableLayoutIsToldAndKept_data() {
  // `shape` says what stands at the layout's path. `content` is the file's bytes or, for a folder,
  // those of a file put inside it; an empty value there leaves the folder empty.
  QTest::addColumn<QString>("shape");
  QTest::addColumn<QByteArray>("content");
  QTest::newRow("cut") << "file"
                       << QByteArray(
                              "<?xml version=\"1.0\" ?>\n<TVWALL WIDTH=\"900\" "
                              "HEIGHT=\"500\">\n <MONITOR LEFT=\"0\" TO");
  QTest::newRow("garbage") << "file" << QByteArray("\x01\x02 not a layout \xff");
  QTest::newRow("empty") << "file" << QByteArray();
  QTest::newRow("folder") << "folder" << QByteArray();
  QTest::newRow("folder holding a file") << "folder" << QByteArray("<TVWALL WIDTH=\"900\" />");
  QTest::newRow("unreadable") << "unreadable" << QByteArray("<TVWALL WIDTH=\"900\" HEIGHT=\"500\" />");
  QTest::newRow("missing") << "missing" << QByteArray();
}

void TestTvWallPage::unreadableLayoutIsToldAndKept() {
  QFETCH(QString, shape);
  QFETCH(QByteArray, content);
  if (shape == QLatin1String("unreadable") && geteuid() == 0)
    QSKIP("running as root: a file without read permission is still read");
  // The layout is read when a page is built, so the page from init() is closed and a new one
  // opened after the file is in place.
  m_page.reset();
  m_tips = TipsDlg::TestSeam();
  const QString path = m_fixture.dm->userFolder() + QStringLiteral("/TVWall.xml");
  const QString inside = QStringLiteral("/left.xml");
  QFile::remove(path);  // the layout the row before saved
  if (shape == QLatin1String("folder")) {
    QVERIFY(QDir().mkpath(path));
    if (!content.isEmpty()) QVERIFY(coretest::writeAll(path + inside, content));
  } else if (shape != QLatin1String("missing")) {
    QVERIFY(coretest::writeAll(path, content));
    // The permissions go only after the content is written, as the file could not be opened for
    // writing afterwards.
    if (shape == QLatin1String("unreadable")) QVERIFY(QFile::setPermissions(path, {}));
  }
  m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  QVERIFY(m_page->wall()->canvas()->items().isEmpty());
  if (shape == QLatin1String("missing")) {
    QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
    return;
  }
  QCOMPARE(m_tips.shown.size(), 1);
  // The rows share the folder: a later one is kept beside the first.
  const QString kept = m_tips.shown[0].second.section(QLatin1Char('\n'), -1);
  QVERIFY2(kept.startsWith(path + QLatin1Char('.')) && kept.endsWith(QStringLiteral(".bad")),
           qPrintable(m_tips.shown[0].second));
  // Moved and not copied: the path is free again, which the second opening and the save below
  // depend on.
  QVERIFY(!QFileInfo::exists(path));
  if (shape == QLatin1String("folder")) {
    QVERIFY(QFileInfo(kept).isDir());
    if (!content.isEmpty()) QCOMPARE(coretest::readAll(kept + inside), content);
  } else {
    // A moved file keeps its permissions, so the copy from the "unreadable" row has to be made
    // readable before its bytes can be compared.
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(coretest::readAll(kept), content);
  }
  m_page.reset();
  m_tips = TipsDlg::TestSeam();
  // This opening finds no layout at all, the same case as the "missing" row, so it has nothing to
  // tell.
  m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  m_page->on_m_saveBtn_clicked();
  QVERIFY(QFileInfo(path).isFile());
  QVERIFY(m_tips.shown.isEmpty());
}

// A save that fails must be told to the user and must leave no entry in the operator log, which
// would otherwise record a change that never reached the disk.
void TestTvWallPage::aLayoutNotSavedIsToldNotLogged() {
  const QString path = m_fixture.dm->userFolder() + QStringLiteral("/TVWall.xml");
  const QString logged =
      CInitLanguage::GetInstance()->GetString(QStringLiteral("Tip.Edit TVwall configure!"));
  // The result is dropped on purpose: it takes out texts left by earlier tests, so the checks
  // below see only this test's saves.
  TakeOperatorLogTexts();
  // A folder holding a file in the layout's place: the save's rename fails,
  // for the superuser too.
  QFile::remove(path);
  QVERIFY(QDir().mkpath(path));
  QVERIFY(coretest::writeAll(path + QStringLiteral("/left.xml"), "x"));
  m_page->on_m_saveBtn_clicked();
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY2(m_tips.shown[0].second.contains(path), qPrintable(m_tips.shown[0].second));
  QVERIFY(!TakeOperatorLogTexts().contains(logged));
  QVERIFY(QFileInfo(path).isDir());

  // Once the file can be written, the save is logged and nothing is told.
  QVERIFY(QDir(path).removeRecursively());
  m_tips = TipsDlg::TestSeam();
  m_page->on_m_saveBtn_clicked();
  QVERIFY(QFileInfo(path).isFile());
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  QVERIFY(TakeOperatorLogTexts().contains(logged));
}

// A read the disk keeps failing is no damage: the layout stays where it is,
// told with the error; the wall shown (empty) is not saved over it; once the
// disk reads again the page shows the layout.
void TestTvWallPage::aLayoutTheDiskFailsToReadIsLeftAsItIs() {
  const QString path = m_fixture.dm->userFolder() + QStringLiteral("/TVWall.xml");
  // One MONITOR, so a wall that was read has one item and one that was not has none.
  const QByteArray layout(
      "<?xml version=\"1.0\" ?>\n<TVWALL WIDTH=\"900\" HEIGHT=\"500\">\n"
      " <MONITOR LEFT=\"0\" TOP=\"0\" WIDTH=\"200\" HEIGHT=\"150\" DEVID=\"0\" />\n"
      "</TVWALL>\n");
  QFile::remove(path);
  QVERIFY(coretest::writeAll(path, layout));
  // Taken before the page opens: a copy put aside would turn up as an extra name when the list is
  // compared again.
  const QStringList before = QDir(m_fixture.dm->userFolder()).entryList(QDir::Files);
  m_page.reset();
  m_tips = TipsDlg::TestSeam();
  {
    // Reads fail only while this object lives. The braces end that right after the page is built,
    // so the file can be read again below.
    coretest::FailingReads disk(-1);
    m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  }
  QVERIFY(m_page->wall()->canvas()->items().isEmpty());
  QCOMPARE(m_tips.shown.size(), 1);
  const QString told = m_tips.shown[0].second;
  // The last line of the message gives the path and the reason, here EIO, the system's error for
  // failed input or output.
  QVERIFY2(told.endsWith(QLatin1Char('\n') + ReadFailureText(path, EIO)), qPrintable(told));
  QVERIFY2(!told.contains(QStringLiteral("kept aside")), qPrintable(told));
  QCOMPARE(coretest::readAll(path), layout);
  QCOMPARE(QDir(m_fixture.dm->userFolder()).entryList(QDir::Files), before);

  m_tips = TipsDlg::TestSeam();
  // The disk works again by now, so the refusal comes from the page remembering that it could not
  // read the layout. Saving the empty wall would wipe out the monitor still in the file.
  m_page->on_m_saveBtn_clicked();
  QCOMPARE(m_tips.shown.size(), 1);
  QVERIFY2(m_tips.shown[0].second.contains(path), qPrintable(m_tips.shown[0].second));
  QCOMPARE(coretest::readAll(path), layout);

  m_page.reset();
  m_tips = TipsDlg::TestSeam();
  // Only a new page reads the file again; it shows the one monitor and may save as usual.
  m_page = std::make_unique<CTVWallPage>(nullptr, &m_handle);
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  QCOMPARE(m_page->wall()->canvas()->items().size(), 1);
}

#include "tst_tvwallpage.moc"
