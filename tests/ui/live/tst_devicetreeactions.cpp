// The device tree's actions against the live-video handle: a double click
// opens into the active window with the stream rules and moves the active
// window on; "open all" fills the page from the active window, then the
// page's windows before it, and tells what found no window and what
// belongs to a device offline; questions can cancel.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include "cappcontext.h"
#include "cdatamanager.h"
#include "cdevicetreeactions.h"
#include "chandlehost.h"
#include "cinitlanguage.h"
#include "coretestsupport.h"
#include "cplaywndinfo.h"
#include "crealplayhandle.h"
#include "displayrules.h"
#include "livetestworld.h"
#include "modulemessage.h"
#include "tipsdlg.h"
#include "tree_item_node.h"

// The tests call CDeviceTreeActions while the real CRealPlayHandle singleton works behind it, with
// a host that only records what would have gone out. A test sets the active window and the page
// size, runs one action, then reads the recorded messages, the windows made active, the page sizes
// asked for and the prompts shown. The application context, the data manager and the handle are
// shared by the whole run, so init() puts the state the tests depend on back to a known start.
// cleanup() undoes what single tests change in the two devices.
Q_DECLARE_METATYPE(QList<int>)

// The "open all" actions of a device and of a video group.
enum class OpenAll { Channels, MainStream, SubStream, Group, GroupMain, GroupSub };
// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so the enum has to be
// declared to it. The macro specialises a Qt template and therefore stands at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(OpenAll)

// How Gate is offline: never logged in, or its connection lost (the handle
// kept until the engine logs it out, the state already saying so).
enum class Away { NeverIn, Lost };
Q_DECLARE_METATYPE(Away)

namespace {

constexpr const char *kCatalogue = "../../core/datastore/admin_data.xml";
constexpr int kGate = 6;  // 4 channels, maker 1
constexpr int kLift = 7;  // 16 channels, maker 2
// cleanup() puts this count back after a test has edited Lift, and
// openAllAsksForWindowsThenFillsThePage relies on it for its 16 windows.
constexpr int kLiftChannels = 16;
// init() resets the state of channels 0 to 89 only, so this must not be smaller than the largest
// count in a data row. A longer row would run on channels that no test has set up.
constexpr int kMostChannels = 90;  // Lift's count in the longest row

// Takes the main window's place behind the handle. Both lists keep the order of the calls, so a
// test can check the sequence as well as the content.
class RecordingHost : public CHandleHost {
 public:
  // The cast is unchecked: body has to point at a ModuleMessage. The list holds the message itself
  // and not the pointer, so it doesn't depend on how long the sender keeps its object.
  int PostModuleMessage(void *body) override {
    posted << *static_cast<ModuleMessage *>(body);
    return 0;
  }
  void EmitSetActiveWnd(int window) override { activeWindows << window; }
  QList<ModuleMessage> posted;
  QList<int> activeWindows;
};

// The channels `from` to `to` (counted from 1) as the tree names them.
QStringList Entries(const char *device, int from, int to) {
  // The names count from 1 while channel numbers count from 0: channel 2 of Gate is "Gate:Channel
  // 3". Both ends are included, so from 2 to 2 gives one name.
  QStringList names;
  for (int n = from; n <= to; ++n) names << QStringLiteral("%1:Channel %2").arg(device).arg(n);
  return names;
}
QStringList LiftEntries(int from, int to) { return Entries("Lift & Hall", from, to); }
QStringList GateEntries(int from, int to) { return Entries("Gate", from, to); }

// Window indexes count from 0 and both ends are included: Windows(0, 3) is a full page of four. A
// fill that wraps is written as two ranges, such as Windows(5, 63) + Windows(0, 4).
QList<int> Windows(int from, int to) {
  QList<int> windows;
  for (int w = from; w <= to; ++w) windows << w;
  return windows;
}

// Sets just the three fields given, so a double click can be tested without a tree widget or an
// item in it.
Tree_Item_Node Node(int type, int id, int channel) {
  Tree_Item_Node node;
  node.NodeType = type;
  node.ID = id;
  node.Channel = channel;
  return node;
}

}  // namespace

// The world, the host and the prompt seam last for the whole run, while m_actions is built anew
// for each test. The handle and TipsDlg are given pointers to members of this object, so
// cleanupTestCase() has to detach them before the members are destroyed.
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
  void openAllMainGoesOnBeforeTheActiveWindow();
  void openAllFillsThePageFromTheSelectedWindow_data();
  void openAllFillsThePageFromTheSelectedWindow();
  void openAllTellsTheChannelsOfADeviceOffline_data();
  void openAllTellsTheChannelsOfADeviceOffline();

 private:
  QList<ModuleMessage> posted(int code) const;
  QList<int> openedWindows() const;
  void run(OpenAll action, int device, const QList<Video_Channel> &entries);
  // One prompt, once the fill has ended, naming the entries of devices
  // offline, then those that found no window; none when both are empty.
  void expectTold(const QStringList &offline, const QStringList &noWindow);

  QTemporaryDir m_tree;
  std::unique_ptr<livetest::World> m_world;
  RecordingHost m_host;
  // Its answer is what a question gets, 1 to go on and 0 to cancel; shown collects title and text
  // of each prompt.
  TipsDlg::TestSeam m_seam;
  std::unique_ptr<CDeviceTreeActions> m_actions;
  // The page sizes the actions asked for, before rounding to a real split. It stays empty when the
  // page already had windows enough.
  QList<int> m_askedWindows;
};

void TstDeviceTreeActions::initTestCase() {
  // The expected prompts are looked up in the loaded language, so this comes first. A failure here
  // makes QtTest skip the test functions.
  QVERIFY(coretest::loadEnglish(m_tree));
  m_world = std::make_unique<livetest::World>(kCatalogue);
  // Both devices start logged in, which takes a login handle (106 and 107) as well as the login
  // state. The offline tests later change one or both of them for Gate.
  for (int id : {kGate, kLift}) {
    livetest::World::editDevice(id, [id](DEVICE_INFO &d) { d.LoginHandle = 100 + id; });
    CDataManager::instance()->setLoginState(id, 2);
  }
  CRealPlayHandle::GetInstance()->SetHost(&m_host);
  // With the seam set, prompts are recorded and answered from m_seam, so no dialog waits for a
  // click.
  TipsDlg::setTestSeam(&m_seam);
}

void TstDeviceTreeActions::cleanupTestCase() {
  // The setup is undone in reverse: first the seam, then the handle that was given the host, and
  // last the world whose devices they worked on.
  TipsDlg::setTestSeam(nullptr);
  CRealPlayHandle::ReleaseInstance();
  m_world.reset();
}

void TstDeviceTreeActions::init() {
  CAppContext *context = CAppContext::instance();
  // Opening a channel writes into the window's record in the shared context. Without this reset a
  // later test would find windows taken by an earlier one.
  for (int i = 0; i < CAppContext::kLiveWnds; ++i) context->liveWndInfo(i)->reset();
  // Window 3 is the last of the first page of four. A fill of more than one channel therefore
  // wraps to window 0, and a single open moves on to window 4, beyond the page.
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
  // Channel states and recording flags live in the data manager singleton, so the values a test
  // sets, such as the streaming channel's, are overwritten here for the next one.
  for (int channel = 0; channel < kMostChannels; ++channel) {
    for (int id : {kGate, kLift}) {
      dm->setChannelState(CDataManager::channelKey(id, channel),
                          ChannelStateValues{{0, 0, 0, 1, 0, 1}});
      dm->setRecordingFlag(CDataManager::channelKey(id, channel), 0);
    }
  }
  // As the display does: the split that holds the count (64 at most), and
  // the grid's first window made active when the active one lies beyond it.
  m_actions = std::make_unique<CDeviceTreeActions>(context, dm, [this, context](int count) {
    // The raw count is noted before the split is chosen, so a test sees the 70 that was asked for
    // and not the 64 windows it led to.
    m_askedWindows << count;
    context->m_liveWndsPerPage = WholeSplitFor(count);
    if (context->m_activeLiveWnd >= context->m_liveWndsPerPage) context->m_activeLiveWnd = 0;
  });
}

void TstDeviceTreeActions::cleanup() {
  // QtTest calls cleanup() after a failed test too, so the edits below are undone even when a
  // comparison returned early. The actions go first, as they hold a callback into this object.
  m_actions.reset();
  livetest::World::editDevice(kLift, [](DEVICE_INFO &d) { d.TotalChannel = kLiftChannels; });
  livetest::World::editDevice(kGate, [](DEVICE_INFO &d) { d.LoginHandle = 100 + kGate; });
  CDataManager::instance()->setLoginState(kGate, 2);
}

// Picks the messages of one code in the order they were posted.
QList<ModuleMessage> TstDeviceTreeActions::posted(int code) const {
  QList<ModuleMessage> out;
  for (const ModuleMessage &m : m_host.posted)
    if (m.code == code) out << m;
  return out;
}

QList<int> TstDeviceTreeActions::openedWindows() const {
  QList<int> windows;
  // Offset 48 of an open message holds the window. The order of posting is kept, so comparing this
  // list also checks the direction of the fill and where it wraps.
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) windows << m.intAt(48);
  return windows;
}

void TstDeviceTreeActions::doubleClickOpensIntoActiveWindowAndMovesOn() {
  // Channel 1 is Gate's second channel, as nodes count from 0.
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
  // The window after 3 is made active although the page holds only windows 0 to 3: the single open
  // moves on without wrapping, unlike a fill.
  QCOMPARE(m_host.activeWindows, QList<int>{4});
  // The window's record is filled by the time DoubleClick returns. No answer from an engine is
  // simulated here.
  const CPlayWndInfo *record = CAppContext::instance()->liveWndInfo(3);
  QCOMPARE(record->lDevID, kGate);
  QCOMPARE(record->nOpenType, 1);
}

void TstDeviceTreeActions::doubleClickOnStreamingChannelClosesIt() {
  // A running stream is known in two places, the window's record and the channel's state, so both
  // are set up: window 0 shows Gate's channel 2.
  CAppContext::instance()->liveWndInfo(0)->lDevID = kGate;
  CAppContext::instance()->liveWndInfo(0)->nChannel = 2;
  CAppContext::instance()->liveWndInfo(0)->nState = 1;
  CDataManager::instance()->setChannelState(CDataManager::channelKey(kGate, 2),
                                            ChannelStateValues{{1, 2, 1, 1, 1, 1}});
  // The node is a video group's entry and not the device's channel, yet it has to find the same
  // running stream.
  m_actions->DoubleClick(Node(NODE_VIDEO_ENTRY, kGate, 2));
  QVERIFY(posted(BUS_LIVE_OPEN).isEmpty());
  const QList<ModuleMessage> closes = posted(BUS_LIVE_CLOSE_WINDOW);
  QCOMPARE(closes.size(), 1);
  // The close names window 0, where the stream runs, and not the active window 3. Nothing was
  // opened, so the active window stays where it is.
  QCOMPARE(closes.first().intAt(20), 0);
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::doubleClickOnLastWindowKeepsItActive() {
  // From window 3 an open moves on to 4. From 74 there is no further window, so the channel opens
  // there and no activation follows.
  CAppContext::instance()->m_activeLiveWnd = 74;
  m_actions->DoubleClick(Node(NODE_CHANNEL, kGate, 0));
  QCOMPARE(openedWindows(), QList<int>{74});
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::recordQuestionCancelledChangesNothing() {
  // Window 3 is the active one, so the open would replace a picture that is being recorded, and
  // that raises the question.
  CAppContext::instance()->liveWndInfo(3)->bRecord = true;
  m_seam.answer = 0;
  m_actions->DoubleClick(Node(NODE_CHANNEL, kGate, 1));
  QCOMPARE(m_seam.shown.size(), 1);
  // Cancelling must come before any effect: neither a close of the recording window nor an open
  // may have been posted, and the active window hasn't moved.
  QVERIFY(m_host.posted.isEmpty());
  QVERIFY(m_host.activeWindows.isEmpty());
}

void TstDeviceTreeActions::openAllAsksForWindowsThenFillsThePage() {
  CAppContext::instance()->m_activeLiveWnd = 2;
  m_actions->OpenAllChannels(kLift);
  // Lift's 16 channels don't fit the page of 4, so a larger page is asked for once. Windows 2 to
  // 15 then take the first 14 channels and windows 0 and 1 the last two.
  QCOMPARE(m_askedWindows, QList<int>{16});
  // From the active window to the page's end, then the page's first windows.
  QCOMPARE(openedWindows(), Windows(2, 15) + QList<int>({0, 1}));
  // The window after the last one filled becomes active. The fill ended in window 1, so that is
  // window 2 again.
  QCOMPARE(m_host.activeWindows, QList<int>{2});
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) QCOMPARE(m.intAt(20), 2);
  QVERIFY(m_seam.shown.isEmpty());
}

void TstDeviceTreeActions::openAllMainGoesOnBeforeTheActiveWindow() {
  CAppContext::instance()->m_activeLiveWnd = 70;
  CAppContext::instance()->m_liveWndsPerPage = 25;
  m_actions->OpenAllWithStream(kLift, 1);
  // With 25 windows a page, window 70 lies on the page from 50 to 74. Five channels go into 70 to
  // 74 and the other eleven into 50 to 60, not to window 0, which belongs to another page.
  QCOMPARE(openedWindows(), Windows(70, 74) + Windows(50, 60));
  for (const ModuleMessage &m : posted(BUS_LIVE_OPEN)) {
    QCOMPARE(m.intAt(20), 1);
    // A stream chosen by the operator doesn't follow the layout, so this is 0 where the double
    // click has 1.
    QCOMPARE(m.intAt(52), 0);
  }
  // The last channel went into window 60, so 61 is next.
  QCOMPARE(m_host.activeWindows, QList<int>{61});
}

// Device actions use only the device and group actions only the entries, so callers may pass both
// and let the row decide. Stream 1 is the main stream and 2 the sub stream.
void TstDeviceTreeActions::run(OpenAll action, int device, const QList<Video_Channel> &entries) {
  switch (action) {
    case OpenAll::Channels:
      m_actions->OpenAllChannels(device);
      break;
    case OpenAll::MainStream:
      m_actions->OpenAllWithStream(device, 1);
      break;
    case OpenAll::SubStream:
      m_actions->OpenAllWithStream(device, 2);
      break;
    case OpenAll::Group:
      m_actions->OpenGroupEntries(entries);
      break;
    case OpenAll::GroupMain:
      m_actions->OpenGroupEntriesWithStream(entries, 1);
      break;
    case OpenAll::GroupSub:
      m_actions->OpenGroupEntriesWithStream(entries, 2);
      break;
  }
}

// A failed QCOMPARE returns from this helper only and the calling test goes on. Both callers
// therefore use it as their last step.
void TstDeviceTreeActions::expectTold(const QStringList &offline, const QStringList &noWindow) {
  if (offline.isEmpty() && noWindow.isEmpty()) {
    QCOMPARE(m_seam.shown, (QList<QPair<QString, QString>>()));
    return;
  }
  // Both lists share one prompt. This check also guards the index below, as it returns when
  // nothing was shown.
  QCOMPARE(m_seam.shown.size(), 1);
  CInitLanguage *language = CInitLanguage::GetInstance();
  QCOMPARE(m_seam.shown[0].first, language->GetString(QStringLiteral("System.Prompt")));
  // Each part: its words on a line, then the entries; a blank line between.
  QStringList want;
  if (!offline.isEmpty())
    want << language->GetString(QStringLiteral(
                "Tip.The devices of these channels are offline; they were not opened:"))
         << offline.join(QStringLiteral(", "));
  if (!offline.isEmpty() && !noWindow.isEmpty()) want << QString();
  if (!noWindow.isEmpty())
    want << language->GetString(QStringLiteral(
                "Tip.No window of the page was left for these channels; they were not opened:"))
         << noWindow.join(QStringLiteral(", "));
  // With both parts the text has five lines: words, entries, an empty line, words, entries.
  // Comparing them as a list points at the line that differs.
  QCOMPARE(m_seam.shown[0].second.split(QLatin1Char('\n')), want);
}

void TstDeviceTreeActions::openAllFillsThePageFromTheSelectedWindow_data() {
  QTest::addColumn<OpenAll>("action");
  QTest::addColumn<int>("active");
  QTest::addColumn<int>("perPage");
  QTest::addColumn<int>("count");         // Lift's channels, or the group's entries of them
  QTest::addColumn<QList<int>>("asked");  // windows per page asked for
  QTest::addColumn<QList<int>>("windows");
  QTest::addColumn<QList<int>>("activated");
  QTest::addColumn<QStringList>("told");

  // Row values must have exactly the column's type, so an empty list is passed as a QList<int>. It
  // serves for no page asked for and for no window made active.
  const QList<int> none;
  QTest::newRow("device, first of four windows")
      << OpenAll::Channels << 0 << 4 << 4 << none << Windows(0, 3) << QList<int>{0}
      << QStringList();
  QTest::newRow("device, second of four windows")
      << OpenAll::Channels << 1 << 4 << 4 << none << QList<int>{1, 2, 3, 0} << QList<int>{1}
      << QStringList();
  // Two channels from window 1 fill 1 and 2, and window 3 becomes active; the page isn't filled,
  // so nothing wraps.
  QTest::newRow("device, half a page") << OpenAll::Channels << 1 << 4 << 2 << none
                                       << QList<int>{1, 2} << QList<int>{3} << QStringList();
  // 70 channels are asked for but the page grows to 64. Windows 5 to 63 take 59 channels and 0 to
  // 4 take five, which leaves channels 65 to 70 to be told.
  QTest::newRow("device, more channels than the largest split")
      << OpenAll::Channels << 5 << 4 << 70 << QList<int>{70} << Windows(5, 63) + Windows(0, 4)
      << QList<int>{5} << LiftEntries(65, 70);
  // 64 of the 90 channels find a window. Of the 26 left the prompt names the first 16, 65 to 80,
  // and ends in an ellipsis.
  QTest::newRow("device, a long list told cut")
      << OpenAll::Channels << 0 << 64 << kMostChannels << QList<int>{kMostChannels}
      << Windows(0, 63) << QList<int>{0} << LiftEntries(65, 80) + QStringList{QStringLiteral("…")};
  QTest::newRow("device main stream, second window")
      << OpenAll::MainStream << 1 << 4 << 4 << none << QList<int>{1, 2, 3, 0} << QList<int>{1}
      << QStringList();
  // The same fill as the main stream row above, but the sub stream action makes no window active.
  QTest::newRow("device sub stream, second window")
      << OpenAll::SubStream << 1 << 4 << 4 << none << QList<int>{1, 2, 3, 0} << none
      << QStringList();
  // The page grows from 49 to 64 and window 40 stays active: 24 channels go into 40 to 63, 40 into
  // 0 to 39, and two are left.
  QTest::newRow("device sub stream, beyond the grown split")
      << OpenAll::SubStream << 40 << 49 << 66 << QList<int>{66} << Windows(40, 63) + Windows(0, 39)
      << none << LiftEntries(65, 66);
  // Group actions leave the active window alone in these rows, whatever the stream.
  QTest::newRow("video group, third of four windows")
      << OpenAll::Group << 2 << 4 << 3 << none << QList<int>{2, 3, 0} << none << QStringList();
  QTest::newRow("video group, more entries than the largest split")
      << OpenAll::Group << 0 << 4 << 66 << QList<int>{66} << Windows(0, 63) << none
      << LiftEntries(65, 66);
  QTest::newRow("video group main stream, second window")
      << OpenAll::GroupMain << 1 << 4 << 4 << none << QList<int>{1, 2, 3, 0} << none
      << QStringList();
  QTest::newRow("video group sub stream, more entries than the largest split")
      << OpenAll::GroupSub << 3 << 4 << 66 << QList<int>{66} << Windows(3, 63) + Windows(0, 2)
      << none << LiftEntries(65, 66);
}

void TstDeviceTreeActions::openAllFillsThePageFromTheSelectedWindow() {
  QFETCH(OpenAll, action);
  QFETCH(int, active);
  QFETCH(int, perPage);
  QFETCH(int, count);
  QFETCH(QList<int>, asked);
  QFETCH(QList<int>, windows);
  QFETCH(QList<int>, activated);
  QFETCH(QStringList, told);
  CAppContext::instance()->m_activeLiveWnd = active;
  CAppContext::instance()->m_liveWndsPerPage = perPage;
  // The device actions take their number of channels from here, the group actions from the entries
  // built below. Both are given the same count, so one row format serves them all.
  livetest::World::editDevice(kLift, [count](DEVICE_INFO &d) { d.TotalChannel = count; });
  QList<Video_Channel> entries;
  for (int channel = 0; channel < count; ++channel) {
    Video_Channel entry;
    entry.DevID = kLift;
    entry.Channel = channel;
    entries << entry;
  }
  run(action, kLift, entries);
  QCOMPARE(m_askedWindows, asked);
  QCOMPARE(openedWindows(), windows);
  QCOMPARE(m_host.activeWindows, activated);
  // Lift is logged in throughout, so only channels without a window may be told.
  expectTold(QStringList(), told);
}

// Gate offline: a device's "open all" opens nothing, asks for no windows and
// names every channel; a group's entries of Gate use no window and are
// named in the prompt that names what found no window.
void TstDeviceTreeActions::openAllTellsTheChannelsOfADeviceOffline_data() {
  QTest::addColumn<OpenAll>("action");
  QTest::addColumn<Away>("away");
  QTest::addColumn<QString>("entries");  // the group's: Lift's ("L") and Gate's ("G") channels
  QTest::addColumn<int>("lift");         // Lift's entries added at the end
  QTest::addColumn<QList<int>>("asked");
  QTest::addColumn<QList<int>>("windows");
  QTest::addColumn<QStringList>("offline");
  QTest::addColumn<QStringList>("noWindow");

  const QList<int> none;
  // One unnamed struct types both arrays. Crossed with the two ways of being offline they give
  // twelve rows, and two special cases follow.
  const struct {
    OpenAll action;
    const char *name;
  } devices[] = {{OpenAll::Channels, "device"},
                 {OpenAll::MainStream, "device main stream"},
                 {OpenAll::SubStream, "device sub stream"}},
    groups[] = {{OpenAll::Group, "video group"},
                {OpenAll::GroupMain, "video group main stream"},
                {OpenAll::GroupSub, "video group sub stream"}};
  const struct {
    Away away;
    const char *name;
  } aways[] = {{Away::NeverIn, "never logged in"}, {Away::Lost, "its connection lost"}};
  // In the group rows "G0 L0 G2 L1" has four entries for four windows, so no page is asked for.
  // Gate's entries are passed over without leaving a gap: L0 takes window 3 and L1 wraps to window
  // 0.
  for (const auto &a : aways) {
    for (const auto &d : devices)
      QTest::addRow("%s, Gate %s", d.name, a.name)
          << d.action << a.away << QString() << 0 << none << none << GateEntries(1, 4)
          << QStringList();
    // From window 4 of 4: Lift's entries take windows 4 and 1.
    for (const auto &g : groups)
      QTest::addRow("%s, Gate %s", g.name, a.name)
          << g.action << a.away << QStringLiteral("G0 L0 G2 L1") << 0 << none << QList<int>{3, 0}
          << QStringList{QStringLiteral("Gate:Channel 1"), QStringLiteral("Gate:Channel 3")}
          << QStringList();
  }
  // Gate's entry still counts in the page asked for, 1 + 66 = 67, though it takes no window.
  // Lift's first 64 channels fill the page from window 3, so the prompt has both parts.
  QTest::newRow("video group, Gate offline and more entries than the largest split")
      << OpenAll::Group << Away::Lost << QStringLiteral("G1") << 66 << QList<int>{67}
      << Windows(3, 63) + Windows(0, 2) << GateEntries(2, 2) << LiftEntries(65, 66);
  // Of the 18 entries 17 are Gate's. Sixteen are named, repeats included, and the seventeenth
  // becomes the ellipsis. L0 still gets the active window, however many offline entries precede
  // it.
  QTest::newRow("video group sub stream, a long list of Gate's entries told cut")
      << OpenAll::GroupSub << Away::NeverIn
      << QStringLiteral("G0 G1 G2 G3 G0 G1 G2 G3 G0 G1 G2 G3 G0 G1 G2 G3 G0 L0") << 0
      << QList<int>{18} << QList<int>{3}
      << GateEntries(1, 4) + GateEntries(1, 4) + GateEntries(1, 4) + GateEntries(1, 4) +
             QStringList{QStringLiteral("…")}
      << QStringList();
}

void TstDeviceTreeActions::openAllTellsTheChannelsOfADeviceOffline() {
  QFETCH(OpenAll, action);
  QFETCH(Away, away);
  QFETCH(QString, entries);
  QFETCH(int, lift);
  QFETCH(QList<int>, asked);
  QFETCH(QList<int>, windows);
  QFETCH(QStringList, offline);
  QFETCH(QStringList, noWindow);
  if (away == Away::NeverIn)
    livetest::World::editDevice(kGate, [](DEVICE_INFO &d) { d.LoginHandle = 0; });
  // A lost connection keeps the login handle set in cleanup() or at the start, so the state alone
  // has to mark the device as offline.
  CDataManager::instance()->setLoginState(kGate, away == Away::NeverIn ? 0 : 3);
  // The rows use Lift's channels 0 and 1 even when lift is 0, so the device has at least two.
  livetest::World::editDevice(kLift, [lift](DEVICE_INFO &d) { d.TotalChannel = qMax(lift, 2); });
  QList<Video_Channel> group;
  // "G2" means Gate's channel 2, counted from 0. Device rows have an empty string, and skipping
  // empty parts turns that into no entries at all.
  for (const QString &e : entries.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    Video_Channel entry;
    entry.DevID = e.startsWith(QLatin1Char('G')) ? kGate : kLift;
    entry.Channel = e.mid(1).toInt();
    group << entry;
  }
  // These follow the listed entries, so Gate's entry comes first in the row with 66 of them.
  for (int channel = 0; channel < lift; ++channel) {
    Video_Channel entry;
    entry.DevID = kLift;
    entry.Channel = channel;
    group << entry;
  }
  run(action, kGate, group);
  QCOMPARE(m_askedWindows, asked);
  QCOMPARE(openedWindows(), windows);
  // A device offline opens nothing, and the group actions don't move the active window, so no row
  // here expects an activation.
  QVERIFY(m_host.activeWindows.isEmpty());
  expectTold(offline, noWindow);
}

QTEST_MAIN(TstDeviceTreeActions)
#include "tst_devicetreeactions.moc"
