// The PTZ pad: what its buttons post for the active window, how it follows
// the window's device and cached PTZ state, and the replies it applies.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "ccolorcontrolwidget.h"
#include "cdevicetreeactions.h"
#include "celasticwnd.h"
#include "cmyslider.h"
#include "cptzfuncsetwidgetex.h"
#include "cpushbutton.h"
#include "crtmonitoroption.h"
#include "ctoolswidget.h"
#include "displayrules.h"
#include "livewndview.h"
#include "ptzcontralwidget.h"
#include "ptzresults.h"
#include "ptztestworld.h"
#include "tipsdlg.h"
#include "tree_item_node.h"

using ptztest::World;

namespace {

constexpr int kWindow = 0;
// Not zero, so a request that lost its channel and carries 0 fails the comparison.
constexpr int kChannel = 1;

// Press and Release are separate so that a test can look at what was posted while the button is
// still held.
void Press(CPushButton *b) { QTest::mousePress(b, Qt::LeftButton, {}, QPoint(2, 2)); }
void Release(CPushButton *b) { QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(2, 2)); }
void Click(CPushButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(2, 2)); }

// The text expected after a reply of -1; kAway is the one expected after kResultDeviceOffline.
const QString kRefusal = QStringLiteral("Tip.The camera did not carry out the PTZ command!");
const QString kAway = QStringLiteral("Tip.The device is not online!");

// The prompts (title, text) the pad shows when the reply with `result`
// to `request` comes back through the dispatch thread.
QList<QPair<QString, QString>> ToldAfterReply(PTZContralWidget &pad, const ModuleMessage &request,
                                              int result) {
  // The seam lives on this stack frame and TipsDlg holds only its address, so it has to be taken
  // out again before the function returns.
  TipsDlg::TestSeam seam;
  TipsDlg::setTestSeam(&seam);
  const ModuleMessage reply = ptztest::Reply(request, result);
  // Request and reply are passed by address from this frame, so the dispatch call has to be over
  // before the function returns.
  ptztest::OnDispatchThread([&] { pad.OnCommandResult(&request, &reply); });
  QCoreApplication::processEvents();  // the reply handed to the GUI thread
  TipsDlg::setTestSeam(nullptr);
  return seam.shown;
}

// The prompts the pad shows as the replies with `result` to `requests`
// come back one by one; `toldAt` gets, for each prompt, the index of the
// reply that brought it.
QList<QPair<QString, QString>> ToldAfterReplies(PTZContralWidget &pad,
                                                const QList<ModuleMessage> &requests, int result,
                                                QList<int> *toldAt) {
  TipsDlg::TestSeam seam;
  TipsDlg::setTestSeam(&seam);
  for (int i = 0; i < requests.size(); ++i) {
    const ModuleMessage reply = ptztest::Reply(requests[i], result);
    ptztest::OnDispatchThread([&] { pad.OnCommandResult(&requests[i], &reply); });
    // Taken before the GUI thread handles reply i, so every prompt added by processEvents()
    // belongs to that reply. If two replies bring one prompt at the second, toldAt receives just
    // 1.
    const int before = seam.shown.size();
    QCoreApplication::processEvents();
    // Indexes are appended and the list is never cleared here, so a caller that reuses one list
    // collects them over several calls.
    for (int n = before; n < seam.shown.size(); ++n) toldAt->append(i);
  }
  TipsDlg::setTestSeam(nullptr);
  return seam.shown;
}

// The main window's relay: a change of the selected window reaches the
// side panel's pad.
class PanelHost : public RecordingHost {
 public:
  // Takes the place of the World's host, so requests posted from now on are found in this object
  // and not in w.host. The pad is not owned and must outlive the host: declare the pad first.
  explicit PanelHost(PTZContralWidget *pad) : m_pad(pad) {
    CRealPlayHandle::GetInstance()->SetHost(this);
  }
  // Unregisters itself so that the singleton is not left pointing at a destroyed host. The earlier
  // host is not put back.
  ~PanelHost() override { CRealPlayHandle::GetInstance()->SetHost(nullptr); }
  void EmitFreshRtMonitor(int window) override {
    // Changes in other windows are dropped, because the pad shows the selected window only.
    if (window == CAppContext::instance()->m_activeLiveWnd) m_pad->SetActiveWindow(window);
  }

 private:
  PTZContralWidget *m_pad;
};

// How a window came to play: the ways an operator opens a channel.
enum class OpenPath { VideoGroup, AllOfDevice, ChosenStream, Tour };

// Opens a channel by one of the four paths. Only Tour uses `window`; the other paths choose the
// window themselves, which is what the caller tests. AllOfDevice ignores `channel` too, so its
// caller passes the channel it expects in the selected window.
void OpenChannelInto(OpenPath path, int device, int channel, int window) {
  // The display's answer to a layout asked for: the split that holds it.
  CDeviceTreeActions actions(CAppContext::instance(), CDataManager::instance(), [](int count) {
    CAppContext::instance()->m_liveWndsPerPage = WholeSplitFor(count);
  });
  Tree_Item_Node node;
  // Only OpenWithStream() takes this node; the other paths are given the device and channel
  // directly.
  node.NodeType = NODE_CHANNEL;
  node.ID = device;
  node.Channel = channel;
  switch (path) {
    case OpenPath::VideoGroup: {
      Video_Channel entry;
      entry.DevID = device;
      entry.Channel = channel;
      actions.OpenGroupEntries({entry});
      break;
    }
    case OpenPath::AllOfDevice:
      actions.OpenAllChannels(device);
      break;
    case OpenPath::ChosenStream:
      actions.OpenWithStream(node, 1);
      break;
    case OpenPath::Tour:
      CRealPlayHandle::GetInstance()->OpenVideo(device, channel, 1, window,
                                                CRealPlayHandle::kSchemeWnd, 0, 0, 0, 0, 0);
      break;
  }
}

bool PadEnabled(PTZContralWidget &pad) {
  // One direction button, the preset call and the set-up button stand for the pad. The result is
  // true only if all three are enabled, so a false result means that at least one is greyed, not
  // that all are.
  return pad.button(PadControl::Left)->isEnabled() &&
         pad.button(PadControl::PresetCall)->isEnabled() && pad.configButton()->isEnabled();
}

}  // namespace

// QTest::addColumn and QFETCH keep their values in a QVariant, which needs the enum declared as a
// metatype.
Q_DECLARE_METATYPE(PadControl)
Q_DECLARE_METATYPE(OpenPath)

class TestPtzPad : public QObject {
  Q_OBJECT

 private slots:
  // Directions go out as request 259 and lens buttons as 260; the code column is the command
  // number expected at offset 20.
  void holdPostsStartThenStop_data() {
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("code");
    QTest::newRow("up") << PadControl::Up << 259 << 0;
    QTest::newRow("down-right") << PadControl::DownRight << 259 << 35;
    QTest::newRow("zoom plus") << PadControl::ZoomAdd << 260 << 4;
    QTest::newRow("iris minus") << PadControl::IrisDec << 260 << 9;
  }
  void holdPostsStartThenStop() {
    QFETCH(PadControl, control);
    QFETCH(int, request);
    QFETCH(int, code);
    World w;
    QVERIFY(w.ok);
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);

    Press(pad.button(control));
    // Checked before the release: the start must go out as soon as the button is down, not
    // together with the stop.
    QCOMPARE(w.posted(request).size(), 1);
    Release(pad.button(control));
    const QList<ModuleMessage> sent = w.posted(request);
    QCOMPARE(sent.size(), 2);
    // Start and stop must agree in device, channel, code and speed. Only offset 48 differs, 0 in
    // the first request and 1 in the second, so the loop index serves as the expected value.
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(sent[i].intAt(kDeviceIdOffset), dev);
      QCOMPARE(sent[i].intAt(16), kChannel);
      QCOMPARE(sent[i].intAt(20), code);
      QCOMPARE(sent[i].intAt(24), 8);  // the slider's speed at start
      QCOMPARE(sent[i].intAt(48), i);  // start, then stop
    }
  }

  void presetCallSendsTheItemsNumberOnce() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    // The names are cached before the pad looks at the window, so SetActiveWindow() can label the
    // items at once without waiting for a reply.
    ptztest::CachePresets(dev, kChannel, {ptztest::Point(3, "Door")});
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    // Items count from 0 and presets from 1, so preset 3 is item 2.
    QCOMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3-Door"));
    pad.presetCombo()->setCurrentIndex(2);

    Press(pad.button(PadControl::PresetCall));
    Release(pad.button(PadControl::PresetCall));
    const QList<ModuleMessage> sent = w.posted(261);
    // A preset call has no stop: press and release together give one request, with command 11 at
    // offset 20 and the preset number, not the item index, at 24.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(20), 11);
    QCOMPARE(sent[0].intAt(24), 3);
  }

  void typedPresetNumberChoosesItsItem() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    ptztest::CachePresets(dev, kChannel, {ptztest::Point(7, "Gate")});
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QComboBox *combo = pad.presetCombo();
    combo->lineEdit()->setText(QStringLiteral("7"));
    // setText() does not emit editingFinished, so the test emits it as the end of typing would.
    // The number 7 then selects item 6, whose text includes the name.
    emit combo->lineEdit()->editingFinished();
    QCOMPARE(combo->currentIndex(), 6);
    QCOMPARE(combo->currentText(), QStringLiteral("7-Gate"));
    combo->lineEdit()->setText(QStringLiteral("gate"));  // no number: nothing changes
    emit combo->lineEdit()->editingFinished();
    QCOMPARE(combo->currentIndex(), 6);
    // An editable combo box can add typed text as a new item; the count shows that neither "7" nor
    // "gate" was added.
    QCOMPARE(combo->count(), PTZContralWidget::kPresets);
    Press(pad.button(PadControl::PresetCall));
    // The number sent is that of the item chosen by typing; the rejected "gate" has not disturbed
    // it.
    QCOMPARE(w.posted(261).at(0).intAt(24), 7);
  }

  // Both switches share the on and off commands 53 and 54; the parameter at offset 24 tells the
  // light (2) from the wiper (1).
  void switchTogglesPostOnAndOff_data() {
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("parameter");
    QTest::newRow("light") << PadControl::Light << 2;
    QTest::newRow("wiper") << PadControl::Wiper << 1;
  }
  void switchTogglesPostOnAndOff() {
    QFETCH(PadControl, control);
    QFETCH(int, parameter);
    World w;
    w.showLive(kWindow, w.device(0), kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    Press(pad.button(control));
    QCOMPARE(w.posted(261).size(), 0);  // a toggle reports its release only
    Release(pad.button(control));
    // The first press and release turned the switch on, so this click turns it off and the second
    // request carries 54.
    Click(pad.button(control));
    const QList<ModuleMessage> sent = w.posted(261);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].intAt(20), 53);
    QCOMPARE(sent[1].intAt(20), 54);
    QCOMPARE(sent[0].intAt(24), parameter);
    QCOMPARE(sent[1].intAt(24), parameter);
  }

  // The mode column is the cached run mode: 1 scan, 2 pattern, 4 auto-pan, 0 nothing running. A
  // toggle whose own mode is cached must send its stop command, so scan gives 45 with mode 1 and
  // 44 with mode 0.
  void runToggleSendsStopWhenTheCacheSaysRunning_data() {
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code");
    QTest::newRow("scan running") << PadControl::Scan << 1 << 45;
    QTest::newRow("scan idle") << PadControl::Scan << 0 << 44;
    QTest::newRow("pattern running") << PadControl::Pattern << 2 << 49;
    QTest::newRow("auto-pan running") << PadControl::Centre << 4 << 41;
  }
  void runToggleSendsStopWhenTheCacheSaysRunning() {
    QFETCH(PadControl, control);
    QFETCH(int, mode);
    QFETCH(int, code);
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);  // nothing cached yet: all toggles off
    const int32_t state[4] = {mode, 0, dev, 0};
    // The cache changes without the pad being told, so the button still shows off. A pad that went
    // by the button would send a start; the expected code comes out only if the cache is read at
    // the click.
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), state);
    QVERIFY(!pad.button(control)->isChecked());
    Click(pad.button(control));
    const QList<ModuleMessage> sent = w.posted(261);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(20), code);
  }

  void activeWindowShowsTheCachedState() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    // The first integer is the run mode, here 3 for cruise, and the third is the device id.
    int32_t state[4] = {3, 0, dev, 0};
    // The switch states are single bytes inside the second integer, the light in the first of
    // them, so the byte is set through a pointer.
    reinterpret_cast<uint8_t *>(&state[1])[0] = 1;  // light on
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), state);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QVERIFY(pad.button(PadControl::Cruise)->isChecked());
    QVERIFY(!pad.button(PadControl::Scan)->isChecked());
    QVERIFY(pad.button(PadControl::Light)->isChecked());
    QVERIFY(!pad.button(PadControl::Wiper)->isChecked());
    QCOMPARE(w.host.posted.size(), 0);  // showing the cache sends nothing
  }

  // What stays usable for this manufacturer is movement, lens, preset call and set-up; the run
  // toggles and the light and wiper switches are greyed even though the window plays.
  void manufacturerOneHasNoRunToggles() {
    World w;
    w.showLive(kWindow, w.device(1), kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    for (PadControl c : {PadControl::Up, PadControl::ZoomAdd, PadControl::PresetCall})
      QVERIFY(pad.button(c)->isEnabled());
    QVERIFY(pad.configButton()->isEnabled());
    for (PadControl c : {PadControl::Cruise, PadControl::Scan, PadControl::Pattern,
                         PadControl::Light, PadControl::Wiper})
      QVERIFY(!pad.button(c)->isEnabled());
  }

  void emptyWindowDisablesAndRestoresNumbers() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    ptztest::CachePresets(dev, kChannel, {ptztest::Point(3, "Door")});
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QCOMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3-Door"));
    // Opens a second device with a different manufacturer code in window 1, so the pad changes
    // between two playing windows before it meets an empty one.
    w.showLive(1, w.device(0, "other"), 0);
    pad.SetActiveWindow(1);  // another manufacturer keeps the names
    QCOMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3-Door"));
    w.fixture.context->m_activeLiveWnd = 2;  // an empty window
    pad.SetActiveWindow(2);
    // With no device behind the pad the name is dropped and the item goes back to its bare number.
    QCOMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3"));
    QVERIFY(!pad.button(PadControl::Up)->isEnabled());
    // Compared as a difference, so the check does not depend on what was posted earlier in the
    // test.
    const int before = w.host.posted.size();
    CRealPlayHandle::GetInstance()->SendPtzCommand(0, 0, 0);
    QCOMPARE(w.host.posted.size(), before);
    QCOMPARE(w.posted(252).size(), 0);  // cached names are not read again
  }

  void readPresetsReplyRenamesTheActiveChannelsItems() {
    World w;
    const int dev = w.device(2);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;  // made over the active window, which it reads
    const QList<ModuleMessage> asked = w.posted(252);
    QCOMPARE(asked.size(), 1);  // nothing cached: the names are read
    QCOMPARE(asked[0].intAt(16), kChannel);
    QCOMPARE(asked[0].intAt(kDeviceIdOffset), dev);

    // The names are put into the cache before any reply is delivered: the reply only tells the pad
    // that they can be read there.
    ptztest::CachePresets(dev, kChannel, {ptztest::Point(3, "Door")});
    ModuleMessage other = asked[0];
    other.setIntAt(16, kChannel + 1);  // a channel no window shows
    const ModuleMessage reply = ptztest::Reply(asked[0]);
    const ModuleMessage otherReply = ptztest::Reply(other);
    ptztest::OnDispatchThread([&] { pad.OnCommandResult(&other, &otherReply); });
    QCoreApplication::processEvents();
    // "Door" is already cached for the shown channel, so an item still reading "3" proves that the
    // reply for the other channel caused no refresh.
    QCOMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3"));
    ptztest::OnDispatchThread([&] { pad.OnCommandResult(&asked[0], &reply); });
    QTRY_COMPARE(pad.presetCombo()->itemText(2), QStringLiteral("3-Door"));
    // The item's data stays the plain preset number when its text gains a name.
    QCOMPARE(pad.presetCombo()->itemData(2).toInt(), 3);
  }

  void runReplyShowsTheCachedMode() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    const int32_t state[4] = {1, 0, dev, 0};
    // Cached only after the pad has taken the window, so the scan toggle can come on only through
    // the reply below.
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), state);
    const ModuleMessage request = ptztest::PtzOther(44, dev, kChannel);
    const ModuleMessage reply = ptztest::Reply(request);
    ptztest::OnDispatchThread([&] { pad.OnCommandResult(&request, &reply); });
    QTRY_VERIFY(pad.button(PadControl::Scan)->isChecked());
    QVERIFY(!pad.button(PadControl::Pattern)->isChecked());
  }

  // A command the camera refused, or that never reached it, is told; the
  // run toggles go back to the last state the camera took, a light or
  // wiper toggle to the state it had.
  void refusedCommandIsTold_data() {
    QTest::addColumn<int>("fac");
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("mode");  // the cached run mode before the click
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("checkedAfter");
    QTest::newRow("scan, code 4") << 4 << PadControl::Scan << 0 << 44 << false;
    QTest::newRow("pattern, code 4") << 4 << PadControl::Pattern << 0 << 48 << false;
    QTest::newRow("scan, code 13") << 13 << PadControl::Scan << 0 << 44 << false;
    QTest::newRow("pattern, code 13") << 13 << PadControl::Pattern << 0 << 48 << false;
    // The one row that starts with the pattern running: the click asks for a stop and turns the
    // toggle off, and the refusal must turn it on again.
    QTest::newRow("pattern stop") << 4 << PadControl::Pattern << 2 << 49 << true;
    QTest::newRow("light on") << 13 << PadControl::Light << 0 << 53 << false;
  }
  void refusedCommandIsTold() {
    QFETCH(int, fac);
    QFETCH(PadControl, control);
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(bool, checkedAfter);
    World w;
    const int dev = w.device(fac);
    w.showLive(kWindow, dev, kChannel);
    const int32_t state[4] = {mode, 0, dev, 0};
    // The cache is filled before the pad takes the window, so the toggle starts in the state the
    // row assumes and the click flips it.
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), state);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    Click(pad.button(control));
    // Until a reply arrives the pad shows what was asked for, the opposite of what the refusal
    // will bring back.
    QCOMPARE(pad.button(control)->isChecked(), !checkedAfter);  // as the operator left it
    QCOMPARE(w.posted(261).size(), 1);
    const ModuleMessage request = w.posted(261).at(0);
    QCOMPARE(request.intAt(20), code);

    // A result of -1 is a refusal by a camera that was reached, so the prompt must be kRefusal and
    // not the offline text.
    const auto told = ToldAfterReply(pad, request, -1);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].first, QStringLiteral("Prompt"));
    QCOMPARE(told[0].second, kRefusal);
    QCOMPARE(pad.button(control)->isChecked(), checkedAfter);
  }

  // A device that is not connected is told as such, once per action: a
  // held direction or lens button (a start and a stop) once, after the
  // release; a preset call, cruise or scan click once. A run toggle turns
  // back to what the camera runs.
  void awayDeviceIsToldOncePerAction_data() {
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("requests");  // the requests the action sends
    // Held buttons send two requests, and both come back as offline. The second number lets the
    // test expect a single prompt from them.
    QTest::newRow("left held") << PadControl::Left << 259 << 2;
    QTest::newRow("up-right held") << PadControl::UpRight << 259 << 2;
    QTest::newRow("zoom held") << PadControl::ZoomAdd << 260 << 2;
    QTest::newRow("preset call") << PadControl::PresetCall << 261 << 1;
    QTest::newRow("cruise") << PadControl::Cruise << 261 << 1;
    QTest::newRow("scan") << PadControl::Scan << 261 << 1;
    QTest::newRow("pattern") << PadControl::Pattern << 261 << 1;
    QTest::newRow("light") << PadControl::Light << 261 << 1;
  }
  void awayDeviceIsToldOncePerAction() {
    QFETCH(PadControl, control);
    QFETCH(int, request);
    QFETCH(int, requests);
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    Press(pad.button(control));
    Release(pad.button(control));
    const QList<ModuleMessage> sent = w.posted(request);
    QCOMPARE(sent.size(), requests);
    QList<int> toldAt;
    // The replies are delivered only after the release, one at a time, so the index of the reply
    // that raised the prompt can be recorded.
    const auto told = ToldAfterReplies(pad, sent, kResultDeviceOffline, &toldAt);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].first, QStringLiteral("Prompt"));
    QCOMPARE(told[0].second, kAway);
    // For a held button with two requests this is {1}, the reply to the stop; for a single request
    // it is {0}.
    QCOMPARE(toldAt, QList<int>{requests - 1});  // a held button: at its release's reply
    QVERIFY(!pad.button(control)->isChecked());
  }

  // A move refused by a connected camera is not told (as before); the
  // next held button to a device that went away is told again.
  void refusedMoveIsNotToldAndEachHoldIsItsOwnAction() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QList<int> toldAt;
    Click(pad.button(PadControl::Down));
    QCOMPARE(ToldAfterReplies(pad, w.posted(259), -1, &toldAt).size(), 0);
    // Empties the record so that the next w.posted(259) returns only the start and stop of the
    // following hold.
    w.host.posted.clear();
    for (int hold = 0; hold < 2; ++hold) {
      Click(pad.button(PadControl::Down));
      // One prompt per hold, on both rounds: having told the operator once must not silence the
      // pad for the next action.
      QCOMPARE(ToldAfterReplies(pad, w.posted(259), kResultDeviceOffline, &toldAt).size(), 1);
      w.host.posted.clear();
    }
  }

  // A direction or lens move the camera took while it ran a pattern ended
  // the pattern (the engine's cache says so): the pattern toggle turns off,
  // and the next click on it runs the pattern again.
  void moveThatEndedThePatternTurnsItsToggleOff_data() {
    QTest::addColumn<PadControl>("control");
    QTest::addColumn<int>("request");
    QTest::newRow("left") << PadControl::Left << 259;
    QTest::newRow("zoom minus") << PadControl::ZoomDec << 260;
  }
  void moveThatEndedThePatternTurnsItsToggleOff() {
    QFETCH(PadControl, control);
    QFETCH(int, request);
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    const QString key = CDataManager::channelKey(dev, kChannel);
    const int32_t running[4] = {2, 0, dev, 0};
    // Cached before SetActiveWindow(), which is how the pattern toggle comes to be on without a
    // click.
    w.fixture.dm->setPtzState(key, running);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QVERIFY(pad.button(PadControl::Pattern)->isChecked());

    // Only the press so far, so the start is the one request answered below; the toggle has to
    // turn off while the button is still held.
    Press(pad.button(control));
    const int32_t ended[4] = {0, 0, dev, 0};  // what the engine caches after the move
    w.fixture.dm->setPtzState(key, ended);
    QList<int> toldAt;
    QCOMPARE(ToldAfterReplies(pad, w.posted(request), 0, &toldAt).size(), 0);
    QVERIFY(!pad.button(PadControl::Pattern)->isChecked());
    Release(pad.button(control));

    // With mode 0 cached the click has to start the pattern. Had the pad kept the old running
    // state, it would send the stop command instead.
    Click(pad.button(PadControl::Pattern));
    const QList<ModuleMessage> sent = w.posted(261);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].intAt(20), int(PTZ_TRACK_RUN));
    QVERIFY(pad.button(PadControl::Pattern)->isChecked());
  }

  // A move reply of a channel the pad no longer shows leaves its toggles.
  void moveReplyOfAnotherChannelLeavesTheToggles() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    const int32_t running[4] = {2, 0, dev, 0};
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), running);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    // PtzOther() builds the request and the next line changes its code to 259, making it a
    // direction move. No state is cached here for this channel, so a pad that applied it to its
    // own toggles would turn the pattern off.
    ModuleMessage other = ptztest::PtzOther(PTZ_PAN_LEFT, dev, kChannel + 1);
    other.code = 259;
    QList<int> toldAt;
    QCOMPARE(ToldAfterReplies(pad, {other}, 0, &toldAt).size(), 0);
    QVERIFY(pad.button(PadControl::Pattern)->isChecked());
  }

  // A command the camera carried out is not told.
  void acceptedCommandIsNotTold() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    Click(pad.button(PadControl::Pattern));
    const ModuleMessage request = w.posted(261).at(0);
    const int32_t running[4] = {2, 0, dev, 0};  // what the engine caches on success
    // The reply carries no run mode, so the cache has to say "running" before it is delivered, or
    // the pad would have nothing to keep the toggle on for.
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), running);
    QCOMPARE(ToldAfterReply(pad, request, 0).size(), 0);
    QVERIFY(pad.button(PadControl::Pattern)->isChecked());
  }

  // The set-up dialog's line-scan and pattern-recording buttons go out
  // through the pad: their refusal is told as well.
  void refusedSetupCommandIsTold() {
    World w;
    const int dev = w.device(13);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QTest::mouseClick(pad.configButton(), Qt::LeftButton);
    QVERIFY(pad.setupDialog()->isVisible());
    // Calls the dialog's slot directly; the request still has to appear as a 261 and its refusal
    // has to reach the pad's prompt.
    pad.setupDialog()->slot_OnBtnStartSet();
    QCOMPARE(w.posted(261).size(), 1);
    const ModuleMessage request = w.posted(261).at(0);
    QCOMPARE(request.intAt(20), 46);
    const auto told = ToldAfterReply(pad, request, -1);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].second, kRefusal);
  }

  void setupButtonOpensTheDialogOfTheDevice() {
    World w;
    const int dev = w.device(4);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    pad.SetActiveWindow(kWindow);
    QTest::mouseClick(pad.configButton(), Qt::LeftButton);
    QVERIFY(pad.setupDialog()->isVisible());
    // The dialog must take its target from the window the pad shows, not from values of its own.
    QCOMPARE(pad.setupDialog()->target().device, dev);
    QCOMPARE(pad.setupDialog()->target().channel, kChannel);
    pad.SetActiveWindow(1);  // a window change hides it
    QVERIFY(!pad.setupDialog()->isVisible());
  }

  void withoutThePtzRightNothingMoves() {
    World w;
    w.showLive(kWindow, w.device(0), kChannel);
    // Logged in before the panel is built, because the section's visibility is checked straight
    // after construction.
    w.logInAsOperator();
    CRTMonitorOption panel;
    // The panel is never shown, so isVisible() would be false for every section. isHidden() tells
    // a section that was hidden on purpose from one whose parent is merely not shown yet.
    QVERIFY(panel.ptzSection()->isHidden());
    QVERIFY(!panel.deviceSection()->isHidden());
    QVERIFY(!panel.toolsSection()->isHidden());
    // PTZ by mouse in a pane goes the same way as the pad.
    CRealPlayHandle::GetInstance()->SendPtzCommand(0, 0, 0);
    QCOMPARE(w.host.posted.size(), 0);
  }

  void panelPassesRepliesAndColourValuesOn() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CRTMonitorOption panel;
    panel.SetActiveWindow(kWindow);
    const int32_t state[4] = {2, 0, dev, 0};
    // Set after SetActiveWindow(), so the pattern toggle can come on only if the panel hands the
    // command reply to its pad.
    w.fixture.dm->setPtzState(CDataManager::channelKey(dev, kChannel), state);
    const ModuleMessage request = ptztest::PtzOther(48, dev, kChannel);
    const ModuleMessage reply = ptztest::Reply(request);
    ModuleMessage colour;
    ClearModuleMessage(&colour);
    colour.code = UI_COLOR;
    colour.kind = MESSAGE_NOTICE;
    colour.setIntAt(16, kChannel);
    colour.setIntAt(kDeviceIdOffset, dev);
    // All four colour values are 30, away from the middle value, so finding it on slider 0 shows
    // that the notice reached the colour page.
    for (int offset : {20, 24, 28, 44}) colour.setIntAt(offset, 30);
    ptztest::OnDispatchThread([&] {
      panel.OnCommandResult(&request, &reply);
      panel.OnDeviceEvent(&colour);
    });
    QTRY_VERIFY(panel.ptzPad()->button(PadControl::Pattern)->isChecked());
    QTRY_COMPARE(panel.toolsWidget()->colorPage()->slider(0)->value(), 30);
  }

  // Each row uses a different channel, so a request sent with a fixed or leftover channel fails in
  // the other rows. Opening all channels is expected to put channel 0 in the selected window.
  void padFollowsAChannelOpenedIntoTheEmptySelectedWindow_data() {
    QTest::addColumn<OpenPath>("path");
    QTest::addColumn<int>("channel");
    QTest::newRow("video group") << OpenPath::VideoGroup << 1;
    QTest::newRow("all channels of a device") << OpenPath::AllOfDevice << 0;
    QTest::newRow("main stream of a channel") << OpenPath::ChosenStream << 2;
    QTest::newRow("tour") << OpenPath::Tour << 3;
  }

  void padFollowsAChannelOpenedIntoTheEmptySelectedWindow() {
    QFETCH(OpenPath, path);
    QFETCH(int, channel);
    World w;
    QVERIFY(w.ok);
    const int dev = w.device(0);
    PTZContralWidget pad;
    // Declared after the pad so that it is destroyed first and never relays a change to a pad that
    // is gone.
    PanelHost host(&pad);
    w.fixture.context->m_activeLiveWnd = kWindow;
    pad.SetActiveWindow(kWindow);  // the operator selects the empty window
    QVERIFY(!PadEnabled(pad));

    OpenChannelInto(path, dev, channel, kWindow);
    // Checked before the pad, so a path that failed to fill the selected window is not mistaken
    // for a pad that failed to follow. Nothing here calls SetActiveWindow() again; the host's
    // relay has to do it.
    QVERIFY(ReadActiveLiveWnd().live);
    QVERIFY(PadEnabled(pad));
    Press(pad.button(PadControl::Left));
    Release(pad.button(PadControl::Left));
    // Read from this host and not from w.posted(), since PanelHost took over as the receiver of
    // requests.
    const QList<ModuleMessage> sent = host.of(259);
    QCOMPARE(sent.size(), 2);
    for (const ModuleMessage &m : sent) {
      QCOMPARE(m.intAt(kDeviceIdOffset), dev);
      QCOMPARE(m.intAt(16), channel);
    }
  }

  void padGreysWhenTheSelectedWindowStopsPlaying_data() {
    QTest::addColumn<bool>("wholeDevice");
    QTest::newRow("close all video") << false;
    QTest::newRow("device's windows closed") << true;
  }

  void padGreysWhenTheSelectedWindowStopsPlaying() {
    QFETCH(bool, wholeDevice);
    World w;
    QVERIFY(w.ok);
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    PTZContralWidget pad;
    PanelHost host(&pad);
    pad.SetActiveWindow(kWindow);
    QVERIFY(PadEnabled(pad));
    CRealPlayHandle *live = CRealPlayHandle::GetInstance();
    if (wholeDevice) {
      // Closes by device and leaves the choice of windows to the handle, whereas the other branch
      // closes each window by its index, empty ones included.
      live->CloseDeviceVideos(dev, 7, 0);
    } else {
      for (int i = 0; i < CAppContext::kLiveWnds; ++i) live->CloseVideo(i, 1);
    }
    // The test does not touch the pad after closing, so the greying depends on the close being
    // reported through EmitFreshRtMonitor().
    QVERIFY(!PadEnabled(pad));
  }

  // Before any window changes (just after the login), the pad already
  // stands as the active window does: greyed while it plays nothing.
  void padStartsAsTheActiveWindowStands_data() {
    QTest::addColumn<bool>("playing");
    QTest::newRow("active window empty") << false;
    QTest::newRow("active window playing") << true;
  }

  void padStartsAsTheActiveWindowStands() {
    QFETCH(bool, playing);
    World w;
    QVERIFY(w.ok);
    if (playing) w.showLive(kWindow, w.device(0), kChannel);
    // Set before the pad is made, because the constructor reads the active window and the test
    // never calls SetActiveWindow().
    w.fixture.context->m_activeLiveWnd = kWindow;
    PTZContralWidget pad;
    QCOMPARE(PadEnabled(pad), playing);
    QCOMPARE(pad.button(PadControl::Up)->isEnabled(), playing);
  }

  void panelStartsWithTheTreeOpenAndTheToolsClosed() {
    World w;
    CRTMonitorOption panel;
    // Asked with isHidden() because the panel itself is not shown; being expanded is a separate
    // state, so a section can be present and still closed, as the tools are.
    QVERIFY(!panel.ptzSection()->isHidden());
    QVERIFY(panel.deviceSection()->isExpanded());
    QVERIFY(panel.ptzSection()->isExpanded());
    QVERIFY(!panel.toolsSection()->isExpanded());
  }
};

QTEST_MAIN(TestPtzPad)
#include "tst_ptzpad.moc"
