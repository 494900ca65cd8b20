// The tool tabs: the colour sliders and the device's colour values, the
// tour list that starts and stops monitor tasks, and the backup switch.
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include "ccolorcontrolwidget.h"
#include "cmyslider.h"
#include "cpicturebutton.h"
#include "cprocessmonitorproject.h"
#include "ctoolsmorewidget.h"
#include "ctoolswidget.h"
#include "ctourplanlist.h"
#include "ptztestworld.h"
#include "xmlmonitorscheme.h"

using ptztest::World;

namespace {

constexpr int kWindow = 0;
constexpr int kChannel = 1;
// The values are the indexes passed to slider() and valueLabel(), so they must keep the page's
// order: after slot_SetColorPose(1, 2, 3, 4) the slider at kHue stands at 4.
enum { kBrightness, kContrast, kSaturation, kHue };

// Drags a slider's handle to `value` as the operator does.
void Drag(CMySlider *slider, int value) {
  auto *bar = slider->findChild<QSlider *>(QStringLiteral("m_hSlider"));
  // The position changes while the handle counts as held, so QSlider emits sliderPressed,
  // sliderMoved and sliderReleased in turn. A plain setValue() would emit neither the press nor
  // the release.
  bar->setSliderDown(true);
  bar->setSliderPosition(value);
  bar->setSliderDown(false);
}

// Builds the notice in which a device reports its colour values. Hue sits at 44, apart from the
// other three at 20, 24 and 28, because 40 holds the device id.
ModuleMessage ColourNotice(int device, int channel, int b, int c, int s, int h) {
  ModuleMessage n;
  ClearModuleMessage(&n);
  n.code = 15;
  n.kind = MESSAGE_NOTICE;
  n.setIntAt(16, channel);
  n.setIntAt(20, b);
  n.setIntAt(24, c);
  n.setIntAt(28, s);
  n.setIntAt(40, device);
  n.setIntAt(44, h);
  return n;
}

// The colour a 166 body carries, in the order brightness, contrast,
// saturation, hue.
QList<int> ColourOf(const ModuleMessage &m) {
  // The layout differs from the notice's: saturation is at 568 and hue travels in the message's id
  // field, so the two must not be read with the same offsets.
  return {m.intAt(20), m.intAt(24), m.intAt(568), m.id};
}

// Tasks "t0", "t1", "t2" of one window each, task n touring device d's
// channel n.
void AddTasks(int device) {
  XMLMonitorScheme *scheme = CDataManager::instance()->GetMonitorScheme();
  // Clearing first makes task n the list's item n, which the tests rely on when they index
  // tourItem().
  scheme->ClearTasks();
  for (int n = 0; n < 3; ++n) {
    XMLTask *task = scheme->AddTask(QByteArray("t" + QByteArray::number(n)).constData(), 1);
    task->InitWindows(1);
    task->GetWindow(0)->AddChannel(device, n, 0, 10, -1);
  }
}

}  // namespace

// Each test makes its World before its widgets. Locals are destroyed in reverse order, so the
// widgets are gone before the World they read from.
class TestLiveTools : public QObject {
  Q_OBJECT

 private slots:
  void colourTabIsShownFirst() {
    World w;
    CToolsWidget tools;
    QVERIFY(tools.colorTab()->isChecked());
    QCOMPARE(tools.currentPage(), static_cast<QWidget *>(tools.colorPage()));
    QVERIFY(!tools.planTaskPage());
    QTest::mouseClick(tools.moreTab(), Qt::LeftButton);
    QCOMPARE(tools.currentPage(), static_cast<QWidget *>(tools.morePage()));
  }

  void movedSliderSendsAllFourValues() {
    World w;
    w.showLive(kWindow, w.device(0), kChannel);
    CToolsWidget tools;
    // Only contrast is moved, yet the one message carries the whole set: the three untouched
    // sliders contribute their middle value 64, giving {64, 100, 64, 64}.
    Drag(tools.colorPage()->slider(kContrast), 100);
    const QList<ModuleMessage> sent = w.posted(166);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(ColourOf(sent[0]), QList<int>({64, 100, 64, 64}));
    QCOMPARE(tools.colorPage()->valueLabel(kContrast)->text(), QStringLiteral("100"));
  }

  void deviceValuesAreShownWithoutBeingSentBack() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CToolsWidget tools;
    ModuleMessage notice = ColourNotice(dev, kChannel, 10, 20, 30, 40);
    // Starts at -1 so that the 0 compared below can only come from the handler having run and
    // returned it.
    int result = -1;
    ptztest::OnDispatchThread([&] { result = tools.OnDeviceEvent(&notice); });
    QCOMPARE(result, 0);
    CColorControlWidget *page = tools.colorPage();
    // The values reach the sliders through the GUI thread's event loop, hence the wait. Once hue
    // has arrived the others are compared without waiting, which needs all four to be applied in
    // one go.
    QTRY_COMPARE(page->slider(kHue)->value(), 40);
    QCOMPARE(page->slider(kBrightness)->value(), 10);
    QCOMPARE(page->slider(kContrast)->value(), 20);
    QCOMPARE(page->slider(kSaturation)->value(), 30);
    QCOMPARE(page->valueLabel(kSaturation)->text(), QStringLiteral("30"));
    // Moving the sliders from code must not look like a drag, or each report from the device would
    // be answered with a 166 setting the same values.
    QCOMPARE(w.posted(166).size(), 0);

    // A value past the slider's range: the label shows it, the slider clamps.
    notice = ColourNotice(dev, kChannel, 200, 20, 30, 40);
    ptztest::OnDispatchThread([&] { tools.OnDeviceEvent(&notice); });
    QTRY_COMPARE(page->valueLabel(kBrightness)->text(), QStringLiteral("200"));
    // 200 is above the slider's maximum of 128, so the handle stops there while the label keeps
    // the reported number.
    QCOMPARE(page->slider(kBrightness)->value(), 128);
    // Another channel's values are not the active window's.
    notice = ColourNotice(dev, kChannel + 1, 1, 1, 1, 1);
    ptztest::OnDispatchThread([&] { tools.OnDeviceEvent(&notice); });
    // Gives a wrongly accepted notice the chance to arrive; contrast would then be 1 instead of
    // the earlier 20.
    QCoreApplication::processEvents();
    QCOMPARE(page->slider(kContrast)->value(), 20);
  }

  void newActiveWindowAsksForItsColour() {
    World w;
    const int dev = w.device(0);
    w.showLive(kWindow, dev, kChannel);
    CToolsWidget tools;
    CColorControlWidget *page = tools.colorPage();
    // Values away from the middle, so that a later reset to 64 can be told from sliders that were
    // never touched.
    page->slot_SetColorPose(1, 2, 3, 4);
    tools.SetActiveWindow(kWindow);
    const QList<ModuleMessage> asked = w.posted(167);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].intAt(kDeviceIdOffset), dev);
    QCOMPARE(asked[0].intAt(16), kChannel);
    tools.SetActiveWindow(1);  // empty: back to the middle, nothing asked
    QCOMPARE(w.posted(167).size(), 1);
    for (int i = 0; i < 4; ++i) QCOMPARE(page->slider(i)->value(), 64);
    page->slot_SetColorPose(1, 2, 3, 4);
    tools.SetActiveWindow(99);  // no such window: the sliders stay
    QCOMPARE(page->slider(kHue)->value(), 4);
  }

  void startingATaskReplacesTheRunningOne() {
    World w;
    const int dev = w.device(0);
    // Task n tours channel n, so the channel in a posted 161 tells which task the runner is
    // working on.
    AddTasks(dev);
    CPlanTaskContralWidget page;
    page.show();
    CTourPlanList *list = page.list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->tourItem(2)->title(), QStringLiteral("t2"));

    list->tourItem(0)->executeButton()->click();
    CAppContext *ctx = w.fixture.context;
    QCOMPARE(ctx->m_runState.tourRunning, 1);
    QCOMPARE(ctx->m_runState.tourName, QStringLiteral("t0"));
    CProcessMonitorProject *runner = CProjectCommandHandler::GetInstance()->Project();
    QVERIFY(runner->isRunning());
    // The runner first shows the task's one window a page.
    QTRY_VERIFY(w.host.calls.contains(QStringLiteral("windows 1")));

    list->tourItem(2)->executeButton()->click();
    QVERIFY(!list->tourItem(0)->isExecuting());
    QVERIFY(list->tourItem(2)->isExecuting());
    QCOMPARE(ctx->m_runState.tourName, QStringLiteral("t2"));
    QVERIFY(runner->isRunning());
    // The runner now tours task 2: its channel is what it opens next.
    const int before = w.posted(161).size();
    QTRY_VERIFY(w.posted(161).size() > before);
    QCOMPARE(w.posted(161).last().intAt(16), 2);

    list->tourItem(2)->executeButton()->click();
    QVERIFY(!runner->isRunning());
    QCOMPARE(ctx->m_runState.tourRunning, 0);
    QVERIFY(ctx->m_runState.tourName.isEmpty());
    // Drops the shared command handler together with its runner, so the next test does not inherit
    // them.
    CProjectCommandHandler::ReleaseInstance();
  }

  void rebuiltListShowsTheRunningTask() {
    World w;
    AddTasks(w.device(0));
    // Only the name is set and no runner is started: the new list has to find its executing item
    // by comparing task names with tourName.
    w.fixture.context->m_runState.tourName = QStringLiteral("t1");
    CPlanTaskContralWidget page;
    page.show();
    QVERIFY(page.list()->tourItem(1)->isExecuting());
    QVERIFY(!page.list()->tourItem(0)->isExecuting());
  }

  void tourListNeedsTheMonitorPlanRight() {
    World w;
    AddTasks(w.device(0));
    // The tasks exist before the operator logs in, so the empty list below is due to the missing
    // right and not to an empty scheme.
    w.logInAsOperator();
    CPlanTaskContralWidget page;
    page.show();
    QCOMPARE(page.list()->count(), 0);
  }

  void storagePlanSwitchFollowsTheBackupState_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("asked");
    QTest::newRow("not running") << 0 << "launch";
    QTest::newRow("recording") << 2 << "pause";
    QTest::newRow("paused") << 3 << "start";
  }
  void storagePlanSwitchFollowsTheBackupState() {
    QFETCH(int, state);
    QFETCH(QString, asked);
    World w;
    w.fixture.context->m_runState.backupState = state;
    CToolsMoreWidget more;
    QStringList calls;
    // A launch signal carrying false is logged as "?", which fails the comparison with the
    // expected "launch".
    connect(&more, &CToolsMoreWidget::sig_backupLaunch,
            [&](bool t) { calls << (t ? "launch" : "?"); });
    connect(&more, &CToolsMoreWidget::sig_backupPause, [&] { calls << "pause"; });
    connect(&more, &CToolsMoreWidget::sig_backupStart, [&] { calls << "start"; });
    QVERIFY(more.storagePlanButton()->isEnabled());
    more.storagePlanButton()->click();
    QCOMPARE(calls, QStringList({asked}));
    // Until the program reports, the switch shows the state it had.
    QCOMPARE(more.storagePlanButton()->isChecked(), state == 2);
    // Moves to a state on the other side of the switch: 2 becomes 3 and must show unchecked, while
    // 0 and 3 become 2 and must show checked.
    w.fixture.context->m_runState.backupState = state == 2 ? 3 : 2;
    more.slot_ChangeBackUpBtn();
    QCOMPARE(more.storagePlanButton()->isChecked(), state != 2);
  }

  void moreSwitchesNeedTheirRights() {
    World w;
    w.logInAsOperator();
    CToolsMoreWidget more;
    QVERIFY(!more.storagePlanButton()->isEnabled());
    QVERIFY(!more.emapButton()->isEnabled());
    QVERIFY(!more.alarmButton()->isEnabled());
  }
};

QTEST_MAIN(TestLiveTools)
#include "tst_livetools.moc"
