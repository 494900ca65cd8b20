// The device search tree of the playback window while devices drop and
// return, over a catalogue of the three adapter families: the tree, its
// ticks and the day line's play come back as they were; the root group's
// row shows even when the catalogue holds no device.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QTreeWidget>
#include <QtTest>

#include "cchanneltree.h"
#include "cdatamanager.h"
#include "cdevrecordsearchwidget.h"
#include "clocalrecordsearch.h"
#include "cpanegrid.h"
#include "cplaybackdlg.h"
#include "cplaybackhandle.h"
#include "cplaybackstore.h"
#include "handlefixture.h"
#include "livetestworld.h"
#include "playbackreply.h"
#include "textconvert.h"
#include "tipsdlg.h"

namespace {

constexpr int kQueryOffset = 16;
constexpr int kPlayIdOffset = 16;
const QDate kDay(2026, 12, 13);

int32_t At(int h, int m) { return int32_t(QDateTime(kDay, QTime(h, m)).toSecsSinceEpoch()); }

int DeviceId(const QString &name) {
  CDataManager *dm = CDataManager::instance();
  int id = 0;
  for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
    if (QString::fromUtf8(d->DevName) == name) id = d->ID;
    ReleaseDevice(d);
  }
  return id;
}

int GroupOf(int device) {
  DEVICE_INFO *d = CDataManager::instance()->getDevice(device);
  const int group = d ? d->OrgID : -1;
  if (d) ReleaseDevice(d);
  return group;
}

// One line a row in tree order: its text, indented by depth, and how it
// stands (open, ticked, current, selected); then the ticked channels in
// ticking order.
QStringList TreeState(CDevRecordSearchWidget *page) {
  QTreeWidget *tree = page->Tree();
  QStringList lines;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QTreeWidgetItem *item = *it;
    int depth = 0;
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent()) ++depth;
    QString line = QString(depth * 2, QLatin1Char(' ')) + item->text(0);
    if (item->isExpanded()) line += QLatin1String(" open");
    auto *box = qobject_cast<QCheckBox *>(tree->itemWidget(item, 1));
    if (box && box->isChecked()) line += QLatin1String(" ticked");
    if (item == tree->currentItem()) line += QLatin1String(" current");
    if (item->isSelected()) line += QLatin1String(" selected");
    lines << line;
  }
  QStringList ticks;
  for (const CheckedChannel &c : page->CheckedChannels())
    ticks << QStringLiteral("%1/%2").arg(c.device).arg(c.channel + 1);
  lines << QStringLiteral("ticked in order: ") + ticks.join(QLatin1String(", "));
  return lines;
}

QTreeWidgetItem *DeviceRow(QTreeWidget *tree, int device) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (CChannelTree::KindOf(*it) == CChannelTree::kDeviceNode && CChannelTree::IdOf(*it) == device)
      return *it;
  return nullptr;
}

}  // namespace

class TstSearchTreeReturn : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void dropAndReturnKeepTheTreeAsItWas_data();
  void dropAndReturnKeepTheTreeAsItWas();
  void dayLinePlaysTheChannelAfterItsReturn_data();
  void dayLinePlaysTheChannelAfterItsReturn();
  void rootShowsWithAnEmptyCatalogue_data();
  void rootShowsWithAnEmptyCatalogue();

 private:
  // The playback window over `fixture`, every device online and shown.
  void open(const char *fixture, const char *folder);
  void tick(int device, int channel);
  void drop(int device);
  void back(int device);
  // Answers the last record query with one recording of `device`'s
  // `channel` from 09:00 to 16:00.
  void answer(int device, int channel);
  int starts() const { return m_host.of(BUS_PLAYBACK_START).size(); }

  std::unique_ptr<livetest::World> m_world;
  RecordingHost m_host;
  TipsDlg::TestSeam m_tips;
  std::unique_ptr<CPlayBackDlg> m_dlg;
};

void TstSearchTreeReturn::init() {
  for (int i = 0; i < CPlaybackHandle::kWindows; ++i)
    CAppContext::instance()->playbackWndInfo(i)->reset();
  CAppContext::instance()->m_activePlaybackWnd = 0;
  CPlaybackHandle::GetInstance()->SetHost(&m_host);
  m_host.posted.clear();
  m_tips.shown.clear();
  TipsDlg::setTestSeam(&m_tips);
}

void TstSearchTreeReturn::cleanup() {
  CPlaybackHandle::GetInstance()->StopAllWindows();
  m_dlg.reset();
  m_world.reset();
  TipsDlg::setTestSeam(nullptr);
}

void TstSearchTreeReturn::open(const char *fixture, const char *folder) {
  m_world = std::make_unique<livetest::World>(fixture, folder);
  m_dlg = std::make_unique<CPlayBackDlg>(nullptr);
  m_dlg->DevRecordSearch()->Calendar()->setSelectedDate(kDay);
  CDataManager *dm = CDataManager::instance();
  QList<int> ids;
  for (DEVICE_INFO *d = dm->firstDevice(); d; d = dm->nextDevice()) {
    ids << d->ID;
    ReleaseDevice(d);
  }
  for (int id : ids) back(id);
}

void TstSearchTreeReturn::tick(int device, int channel) {
  QCheckBox *box = m_dlg->DevRecordSearch()->ChannelBox(device, channel);
  QVERIFY(box);
  box->click();
}

void TstSearchTreeReturn::drop(int device) {
  CDataManager::instance()->setLoginState(device, 0);
  m_dlg->slot_DelGroupDev(device, GroupOf(device), 1);
}

void TstSearchTreeReturn::back(int device) {
  CDataManager::instance()->setLoginState(device, 2);
  m_dlg->slot_InsertDev(device, 0);
}

void TstSearchTreeReturn::answer(int device, int channel) {
  const QList<ModuleMessage> queries = m_host.of(BUS_PLAYBACK_QUERY);
  QVERIFY(!queries.isEmpty());
  ModuleMessage request = queries.last();
  RecordFileInfo file;
  std::memset(&file, 0, sizeof file);
  file.deviceId = device;
  file.channel = uint8_t(channel);
  file.startTime = At(9, 0);
  file.endTime = At(16, 0);
  file.fileSize = 4096;
  std::snprintf(file.fileName, sizeof file.fileName, "rec_%d_%d", device, channel);
  QD_Record_Result_Info result{};
  result.nCount = 1;
  result.pFiles = new RecordFileInfo[1]{file};
  CPlaybackStore::instance()->putQueryResult(request.intAt(kQueryOffset), &result);
  ModuleMessage reply = request;
  reply.kind = MESSAGE_REPLY;
  reply.result = 0;
  m_dlg->OnPlaybackNotice(&request, &reply);
  QCoreApplication::processEvents();
}

// The device that drops, and the device below it in its group, which the
// tree used to highlight instead.
void TstSearchTreeReturn::dropAndReturnKeepTheTreeAsItWas_data() {
  QTest::addColumn<QString>("device");
  QTest::addColumn<QString>("neighbour");
  QTest::newRow("Hcbridge recorder") << "hc-dvr"
                                     << "hc-hvr";
  QTest::newRow("Modelbridge camera") << "mb-ipc"
                                      << "mb-zud";
  QTest::newRow("Netbridge recorder") << "nb-archive"
                                      << "nb-decoder";
}

void TstSearchTreeReturn::dropAndReturnKeepTheTreeAsItWas() {
  QFETCH(QString, device);
  QFETCH(QString, neighbour);
  open("families_data.xml", "ui/record");
  const int id = DeviceId(device);
  const int next = DeviceId(neighbour);
  CDevRecordSearchWidget *page = m_dlg->DevRecordSearch();
  QTreeWidget *tree = page->Tree();
  QVERIFY(DeviceRow(tree, id) && DeviceRow(tree, next));
  // Ticked around the device's channel 1, which is chosen; both devices
  // open, one group closed.
  tick(next, 0);
  tick(id, 0);
  tick(next, 1);
  DeviceRow(tree, id)->setExpanded(true);
  DeviceRow(tree, next)->setExpanded(true);
  tree->topLevelItem(0)->child(2)->setExpanded(false);
  tree->setCurrentItem(DeviceRow(tree, id)->child(0));
  const QStringList before = TreeState(page);

  drop(id);
  QVERIFY(!DeviceRow(tree, id));
  // No other row stands chosen for the one that went.
  const QList<QTreeWidgetItem *> chosen = tree->selectedItems();
  QVERIFY2(chosen.isEmpty(), qPrintable(chosen.value(0) ? chosen.value(0)->text(0) : QString()));
  QVERIFY(!tree->currentItem());
  QCOMPARE(page->CheckedChannels().size(), 2);

  back(id);
  QCOMPARE(TreeState(page), before);
}

void TstSearchTreeReturn::dayLinePlaysTheChannelAfterItsReturn_data() {
  dropAndReturnKeepTheTreeAsItWas_data();
}

// Searched and played from the day line; the device drops mid-play and
// returns: a double click on the day line plays it again, with no new tick
// or search.
void TstSearchTreeReturn::dayLinePlaysTheChannelAfterItsReturn() {
  QFETCH(QString, device);
  open("families_data.xml", "ui/record");
  const int id = DeviceId(device);
  tick(id, 0);
  m_dlg->DevRecordSearch()->slot_btnSearch();
  answer(id, 0);
  m_dlg->Panegrid()->SetActiveWnd(0);
  m_dlg->slot_StartTimePlayback();
  QCOMPARE(starts(), 1);
  AnswerPosted(m_dlg.get(), m_host.of(BUS_PLAYBACK_START).last());

  drop(id);
  back(id);
  m_host.posted.clear();
  m_tips.shown.clear();
  m_dlg->slot_StartTimePlayback();
  QVERIFY2(m_tips.shown.isEmpty(), qPrintable(m_tips.shown.value(0).second));
  QCOMPARE(starts(), 1);
  Time_Play_Info_t session;
  std::memset(&session, 0, sizeof session);
  QVERIFY(CPlaybackStore::instance()->copyTimeSession(
      m_host.of(BUS_PLAYBACK_START).last().intAt(kPlayIdOffset), &session));
  QCOMPARE(session.nDevId, id);
  QCOMPARE(session.nChannel, 0);
}

void TstSearchTreeReturn::rootShowsWithAnEmptyCatalogue_data() {
  QTest::addColumn<bool>("local");
  QTest::newRow("device search") << false;
  QTest::newRow("local search") << true;
}

// Every device deleted and the client started again: the root's row shows
// alone, and a device added later lands under its group below that row.
void TstSearchTreeReturn::rootShowsWithAnEmptyCatalogue() {
  QFETCH(bool, local);
  open("empty_data.xml", "ui/live");
  QTreeWidget *tree = local ? m_dlg->LocalRecordSearch()->Tree() : m_dlg->DevRecordSearch()->Tree();
  QCOMPARE(tree->topLevelItemCount(), 1);
  QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Root"));
  QCOMPARE(tree->topLevelItem(0)->childCount(), 0);

  DEVICE_INFO record;
  CopyText(record.DevName, sizeof record.DevName, "First");
  CopyText(record.Adress, sizeof record.Adress, "10.0.0.20");
  record.Port = 8000;
  record.TotalChannel = 2;
  record.OrgID = 1;  // "Emptied", whose parent is the root of id 0
  const int id = CDataManager::instance()->addDevice(&record);
  QVERIFY(id > 0);
  m_dlg->slot_InsertDev(id, local ? 1 : 0);
  QCOMPARE(tree->topLevelItemCount(), 1);
  QTreeWidgetItem *group = tree->topLevelItem(0)->child(0);
  QVERIFY(group);
  QCOMPARE(group->text(0), QStringLiteral("Emptied"));
  QCOMPARE(group->child(0)->text(0), QStringLiteral("First"));
}

QTEST_MAIN(TstSearchTreeReturn)
#include "tst_searchtreereturn.moc"
