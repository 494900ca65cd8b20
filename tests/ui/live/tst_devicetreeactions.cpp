// The device tree's actions against the live-video handle: a double click
// opens into the active window with the stream rules and moves the active
// window on; "open all" fills the page; questions can cancel.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdevicetreeactions.h"
#include "chandlehost.h"
#include "coretestsupport.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "livetestworld.h"
#include "modulemessage.h"
#include "tipsdlg.h"
#include "tree_item_node.h"

Q_DECLARE_METATYPE(QList<int>)

namespace {

constexpr const char *kCatalogue = "../../core/datastore/admin_data.xml";
constexpr int kGate = 6;  // 4 channels, maker 1
constexpr int kLift = 7;  // 16 channels, maker 2

class RecordingHost : public CHandleHost {
 public:
  int PostModuleMessage(void *body) override {
    posted << *static_cast<ModuleMessage *>(body);
    return 0;
  }
  void EmitSetActiveWnd(int window) override { activeWindows << window; }
  QList<ModuleMessage> posted;
  QList<int> activeWindows;
};

Tree_Item_Node Node(int type, int id, int channel) {
  Tree_Item_Node node;
  node.NodeType = type;
  node.ID = id;
  node.Channel = channel;
  return node;
}

}  // namespace

class TstDeviceTreeActions : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void cleanup();
  void doubleClickOpensIntoActiveWindowAndMovesOn();
  void doubleClickOnStreamingChannelClosesIt();
  void doubleClickOnLastWindowKeepsItActive();
  void recordQuestionCancelledChangesNothing();
  void openAllAsksForWindowsThenFillsThePage();
  void openAllMainStopsAtTheLastWindow();

 private:
  QList<ModuleMessage> posted(int code) const;
  QList<int> openedWindows() const;

  QTemporaryDir m_tree;
  std::unique_ptr<livetest::World> m_world;
  RecordingHost m_host;
  TipsDlg::TestSeam m_seam;
  std::unique_ptr<CDeviceTreeActions> m_actions;
  QList<int> m_askedWindows;
};

void TstDeviceTreeActions::initTestCase() {
  QVERIFY(coretest::loadEnglish(m_tree));
  m_world = std::make_unique<livetest::World>(kCatalogue);
  for (int id : {kGate, kLift}) {
    livetest::World::editDevice(id, [id](DEVICE_INFO &d) { d.LoginHandle = 100 + id; });
    CDataManager::instance()->setLoginState(id, 2);
  }
  CRealPlayHandle::GetInstance()->SetHost(&m_host);
  TipsDlg::setTestSeam(&m_seam);
}

void TstDeviceTreeActions::cleanupTestCase() {
  TipsDlg::setTestSeam(nullptr);
  CRealPlayHandle::ReleaseInstance();
  m_world.reset();
}

void TstDeviceTreeActions::init() {
  CAppContext *context = CAppContext::instance();
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) context->liveWndInfo(i)->reset();
  context->m_activeLiveWnd = 3;
  context->m_liveWndsPerPage = 4;
  context->m_liveShowMode = 0;
  context->m_runState.tourRunning = 0;
  m_host.posted.clear();
  m_host.activeWindows.clear();
  m_seam.answer = 1;
  m_seam.shown.clear();
  m_askedWindows.clear();
  CDataManager *dm = CDataManager::instance();
  for (int channel = 0; channel < 16; ++channel) {
    for (int id : {kGate, kLift}) {
      dm->setChannelState(CDataManager::channelKey(id, channel),
                          ChannelStateValues{{0, 0, 0, 1, 0, 1}});
      dm->setRecordingFlag(CDataManager::channelKey(id, channel), 0);
    }
  }
  m_actions = std::make_unique<CDeviceTreeActions>(context, dm, [this, context](int count) {
    m_askedWindows << count;
    context->m_liveWndsPerPage = count;
  });
}

void TstDeviceTreeActions::cleanup() { m_actions.reset(); }

QList<ModuleMessage> TstDeviceTreeActions::posted(int code) const {
  QList<ModuleMessage> out;
  for (const ModuleMessage &m : m_host.posted)
    if (m.code == code) out << m;
  return out;
}

QList<int> TstDeviceTreeActions::openedWindows() const {
  QList<int> windows;
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) windows << m.intAt(48);
  return windows;
}

void TstDeviceTreeActions::doubleClickOpensIntoActiveWindowAndMovesOn() {
  m_actions->DoubleClick(Node(NODE_CHANNEL, kGate, 1));
  const QList<ModuleMessage> opens = posted(BUS_LIVE_OPEN);
  QCOMPARE(opens.size(), 1);
  const ModuleMessage &open = opens.first();
  QCOMPARE(open.intAt(16), 1);      // channel
  QCOMPARE(open.intAt(20), 2);      // sub stream in a grid of 4
  QCOMPARE(open.intAt(24), 1);      // opened by the operator into the live grid
  QCOMPARE(open.intAt(40), kGate);  // device
  QCOMPARE(open.intAt(48), 3);      // the active window
  QCOMPARE(open.intAt(52), 1);      // follows the layout
  QCOMPARE(m_host.activeWindows, QList<int>{4});
  const CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(3);
  QCOMPARE(record->lDevID, kGate);
  QCOMPARE(record->nOpenType, 1);
}

void TstDeviceTreeActions::doubleClickOnStreamingChannelClosesIt() {
  CAppContext::instance()->liveWndInfo(0)->lDevID = kGate;
  CAppContext::instance()->liveWndInfo(0)->nChannel = 2;
  CAppContext::instance()->liveWndInfo(0)->nState = 1;
  CDataManager::instance()->setChannelState(CDataManager::channelKey(kGate, 2),
                                            ChannelStateValues{{1, 2, 1, 1, 1, 1}});
  m_actions->DoubleClick(Node(NODE_VIDEO_ENTRY, kGate, 2));
  QVERIFY(posted(BUS_LIVE_OPEN).isEmpty());
  const QList<ModuleMessage> closes = posted(BUS_LIVE_CLOSE_WINDOW);
  QCOMPARE(closes.size(), 1);
  QCOMPARE(closes.first().intAt(20), 0);
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::doubleClickOnLastWindowKeepsItActive() {
  CAppContext::instance()->m_activeLiveWnd = 74;
  m_actions->DoubleClick(Node(NODE_CHANNEL, kGate, 0));
  QCOMPARE(openedWindows(), QList<int>{74});
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::recordQuestionCancelledChangesNothing() {
  CAppContext::instance()->liveWndInfo(3)->bRecord = true;
  m_seam.answer = 0;
  m_actions->DoubleClick(Node(NODE_CHANNEL, kGate, 1));
  QCOMPARE(m_seam.shown.size(), 1);
  QVERIFY(m_host.posted.isEmpty());
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::openAllAsksForWindowsThenFillsThePage() {
  CAppContext::instance()->m_activeLiveWnd = 2;
  m_actions->OpenAllChannels(kLift);
  QCOMPARE(m_askedWindows, QList<int>{16});
  QList<int> expected;
  for (int w = 2; w < 16; ++w) expected << w;  // from the active window to the page's end
  QCOMPARE(openedWindows(), expected);
  QCOMPARE(m_host.activeWindows, QList<int>{0});
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) QCOMPARE(m.intAt(20), 2);
}

void TstDeviceTreeActions::openAllMainStopsAtTheLastWindow() {
  CAppContext::instance()->m_activeLiveWnd = 70;
  CAppContext::instance()->m_liveWndsPerPage = 25;
  m_actions->OpenAllWithStream(kLift, 1);
  QCOMPARE(openedWindows(), (QList<int>{70, 71, 72, 73, 74}));
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) {
    QCOMPARE(m.intAt(20), 1);
    QCOMPARE(m.intAt(52), 0);
  }
}

QTEST_MAIN(TstDeviceTreeActions)
#include "tst_devicetreeactions.moc"
