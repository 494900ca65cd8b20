// The monitor bar, the playback bar, the progress slider and the picture button.
#include <QMenu>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "../ui/scaledpicture.h"
#include "ciniTextfile.h"
#include "clinsliderwidget.h"
#include "cmonitortoolbar.h"
#include "cpanegrid.h"
#include "cpictureicon.h"
#include "cplaybacksliderwidget.h"
#include "cplaybacktoolbar.h"
#include "ctimerline.h"
#include "ctimerslider.h"
#include "cvideopicbutton.h"
#include "cvideowidget.h"
#include "testutil.h"

namespace {
// Flattens the recorded emissions into plain ints, one per signal and in order, so that one
// QCOMPARE checks both the codes and their number: an extra or missing emission changes the list's
// length.
QList<int> buttonCodes(const QSignalSpy &spy) {
  QList<int> codes;
  for (const QList<QVariant> &args : spy) codes << int(args.at(0).value<Btn_type_EX>());
  return codes;
}
}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row and reads its columns with
// QFETCH. Each test builds its own bar, grid or button, so checks and slider values do not leak
// from one row to the next.
class TestToolBars : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls this once before the other slots, so skin and language are set before any widget
  // is built. ZORV_RUN_DIR has to expand to a string literal, because it is joined to the path by
  // literal concatenation.
  void initTestCase() {
    testutil::useStagedSkin();
    CPanegrid::SetLanguageFile(QStringLiteral(ZORV_RUN_DIR "/Language/English.ini"));
  }

  void splitButtonsReportTheirSplit_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("split");
    // The order matters: the first six splits belong to the buttons in splitBtns, the last three
    // to the actions of moreMenu. Reordering either one means reordering this list.
    const int splits[] = {1, 4, 6, 8, 9, 16, 25, 36, 64};
    for (int i = 0; i < 9; ++i) QTest::addRow("%d", splits[i]) << i << splits[i];
  }
  void splitButtonsReportTheirSplit() {
    QFETCH(int, entry);
    QFETCH(int, split);
    CMonitorToolBar bar;
    QSignalSpy pages(&bar, &CMonitorToolBar::changePageNum);
    QSignalSpy buttons(&bar, &CMonitorToolBar::wndBtnClicked);
    if (entry < 6) {
      bar.Form().splitBtns[entry]->click();
    } else {
      // Menu actions count from 0 again, so entry 6 is action 0 (25) and entry 8 is action 2 (64).
      // The text is compared first, which proves that the row and the action belong together
      // before it is triggered.
      QAction *action = bar.Form().moreMenu->actions().at(entry - 6);
      QCOMPARE(action->text(), QString::number(split));
      action->trigger();
    }
    // Choosing a split is reported once, through changePageNum alone. It must not also arrive as a
    // window button.
    QCOMPARE(pages.count(), 1);
    QCOMPARE(pages.first().at(0).toInt(), split);
    QCOMPARE(buttons.count(), 0);
    // The bar shows the split chosen: its own button, or the menu's.
    QToolButton *shown = entry < 6 ? bar.Form().splitBtns[entry] : bar.Form().moreBtn;
    // findChildren searches the whole bar, so this also requires the stop, capture, audio and page
    // buttons to be unchecked, not just the other splits.
    for (QToolButton *b : bar.findChildren<QToolButton *>())
      QVERIFY2(b->isChecked() == (b == shown), qPrintable(b->objectName()));
  }

  void showWndNoChecksOneButton_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("menuEntryChecked");
    QTest::newRow("9") << 9 << "split 4" << false;
    QTest::newRow("1") << 1 << "split 0" << false;
    // 36 checks the menu button together with its entry, 49 checks the menu button with no entry
    // behind it, and 7 leaves everything unchecked.
    QTest::newRow("36") << 36 << "more" << true;
    QTest::newRow("49") << 49 << "more" << false;
    QTest::newRow("7") << 7 << "" << false;
  }
  void showWndNoChecksOneButton() {
    QFETCH(int, n);
    QFETCH(QString, checked);
    QFETCH(bool, menuEntryChecked);
    CMonitorToolBar bar;
    // 16 is set first and is the number of none of the rows, so a check left behind by the
    // previous split would show up in the result.
    bar.SetShowWndNo(16);
    bar.SetShowWndNo(n);
    // Names of all checked buttons are joined with commas. Two checked at once would give
    // something like "split 4,more" and fail, and the empty string stands for none.
    QStringList nowChecked;
    for (int i = 0; i < 6; ++i) {
      if (bar.Form().splitBtns[i]->isChecked()) nowChecked << QStringLiteral("split %1").arg(i);
    }
    if (bar.Form().moreBtn->isChecked()) nowChecked << QStringLiteral("more");
    QCOMPARE(nowChecked.join(QLatin1Char(',')), checked);
    bool anyMenuChecked = false;
    for (QAction *a : bar.Form().moreMenu->actions()) anyMenuChecked |= a->isChecked();
    QCOMPARE(anyMenuChecked, menuEntryChecked);
  }

  void windowButtonsReport_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::newRow("stop") << "stop" << int(BTN_STOP);
    QTest::newRow("capture") << "capture" << int(BTN_CAPTURE);
    QTest::newRow("record all") << "record" << int(BTN_RECORD);
    QTest::newRow("stop all") << "stopall" << int(BTN_STOP_ALL_RECORD);
    QTest::newRow("audio") << "audio" << int(BTN_AUDIO);
    QTest::newRow("previous page") << "prev" << int(BTN_PREV_PAGE);
    QTest::newRow("next page") << "next" << int(BTN_NEXT_PAGE);
  }
  void windowButtonsReport() {
    QFETCH(QString, button);
    QFETCH(int, code);
    CMonitorToolBar bar;
    const MonitorToolBarForm &ui = bar.Form();
    // Ties the short names of the data table to the form's buttons. QMap::value() gives a null
    // pointer for an unknown key, so a new row needs an entry here as well.
    const QMap<QString, QToolButton *> buttons = {
        {"stop", ui.stopBtn},       {"capture", ui.captureBtn}, {"record", ui.recordAllBtn},
        {"stopall", ui.stopAllBtn}, {"audio", ui.audioBtn},     {"prev", ui.prevBtn},
        {"next", ui.nextBtn}};
    QSignalSpy spy(&bar, &CMonitorToolBar::wndBtnClicked);
    buttons.value(button)->click();
    // Comparing with a list of one code also fails when a click is reported twice or not at all.
    QCOMPARE(buttonCodes(spy), QList<int>{code});
  }

  // A narrow grid's bar drops the button texts instead of overlapping them,
  // and takes them back when it grows.
  void narrowBarShowsPicturesOnly() {
    CMonitorToolBar bar;
    const MonitorToolBarForm &ui = bar.Form();
    const QList<QToolButton *> texts = {ui.stopBtn, ui.captureBtn, ui.recordAllBtn, ui.stopAllBtn,
                                        ui.audioBtn};
    // Compares each widget with its right neighbour, so the row has to be listed in the order the
    // bar lays it out. QRect::right() is left + width - 1: a button at 0 that is 100 wide ends at
    // 99, and a neighbour starting at 100 passes.
    const auto noOverlap = [&] {
      QList<QWidget *> row(texts.begin(), texts.end());
      row << ui.volumeSlider << ui.splitBtns[0];
      for (int i = 1; i < row.size(); ++i) {
        if (row[i - 1]->geometry().right() >= row[i]->geometry().left()) return false;
      }
      return true;
    };
    bar.resize(1400, bar.height());
    bar.show();
    // The geometry checks below need a laid out window, so the test waits until it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(!bar.IsCompact());
    QCOMPARE(ui.recordAllBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(noOverlap());

    bar.resize(640, bar.height());
    // The switch to compact form may need a turn of the event loop after the resize, so the
    // condition is polled instead of being read once.
    QTRY_VERIFY(bar.IsCompact());
    QTRY_VERIFY(noOverlap());
    for (QToolButton *b : texts) {
      QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
      // With the text gone, the tip is what still tells the user what the button does.
      QVERIFY(!b->toolTip().isEmpty());
    }

    bar.resize(1400, bar.height());
    QTRY_VERIFY(!bar.IsCompact());
    QCOMPARE(ui.recordAllBtn->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  }

  void audioClickTurnsSoundOn() {
    CMonitorToolBar bar;
    const MonitorToolBarForm &ui = bar.Form();
    // A new bar starts silent, with the "unaudio" icon and the volume button disabled. The click
    // must change check mark, icon and volume button together.
    QCOMPARE(ui.audioBtn->IconName(), QStringLiteral("unaudio"));
    QVERIFY(!ui.volumeBtn->isEnabled());
    ui.audioBtn->click();
    QVERIFY(ui.audioBtn->isChecked());
    QCOMPARE(ui.audioBtn->IconName(), QStringLiteral("audio"));
    QVERIFY(ui.volumeBtn->isEnabled());
    // State 0 set by the program must take the bar back just as a click would, volume button
    // included.
    bar.setWndBtnState(BTN_AUDIO, 0);
    QVERIFY(!ui.audioBtn->isChecked());
    QVERIFY(!ui.volumeBtn->isEnabled());
  }

  // An empty icon name in a row means that the call leaves that button's icon alone, since the
  // test blanks both icons beforehand. Recording on touches only the record button's icon;
  // recording off and stop all touch only the stop button's.
  void monitorButtonStates_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("recordIcon");
    QTest::addColumn<QString>("stopAllIcon");
    QTest::addColumn<bool>("recordPressed");  // the record button shows recordings running
    QTest::newRow("recording on") << int(BTN_RECORD) << 1 << "record"
                                  << "" << true;
    QTest::newRow("recording off") << int(BTN_RECORD) << 0 << ""
                                   << "unrecord" << false;
    QTest::newRow("stop all") << int(BTN_STOP_ALL_RECORD) << 0 << ""
                              << "unrecord" << false;
    QTest::newRow("capture changes nothing") << int(BTN_CAPTURE) << 1 << ""
                                             << "" << false;
  }
  void monitorButtonStates() {
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, recordIcon);
    QFETCH(QString, stopAllIcon);
    QFETCH(bool, recordPressed);
    CMonitorToolBar bar;
    const MonitorToolBarForm &ui = bar.Form();
    // Mark the icons so that only the ones set now show a name.
    ui.recordAllBtn->SetIcon(QString(), false, QString());
    ui.stopAllBtn->SetIcon(QString(), false, QString());
    bar.setWndBtnState(static_cast<Btn_type_EX>(type), state);
    QCOMPARE(ui.recordAllBtn->IconName(), recordIcon);
    QCOMPARE(ui.stopAllBtn->IconName(), stopAllIcon);
    QCOMPARE(ui.recordAllBtn->isChecked(), recordPressed);
  }

  void voiceValueMovesBothSliders() {
    CMonitorToolBar bar;
    QSignalSpy spy(&bar, &CMonitorToolBar::voiceChanged);
    bar.setVoiceValue(3);
    // Each change of the value is reported twice: 3 brings the count to 2, the repeated 3 adds
    // nothing, and 5 brings it to 4. Code listening to voiceChanged therefore has to cope with the
    // same value arriving twice.
    QCOMPARE(spy.count(), 2);
    bar.setVoiceValue(3);
    QCOMPARE(spy.count(), 2);
    bar.setVoiceValue(5);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.last().at(0).toInt(), 5);
    QCOMPARE(bar.Form().voiceMenu->Slider()->value(), 5);
  }

  void monitorEnableStates() {
    CMonitorToolBar bar;
    const MonitorToolBarForm &ui = bar.Form();
    // The two flags work separately. With (false, true) stop and capture go off while record all
    // and audio stay on; with (true, false) stop comes back while audio and volume go off.
    bar.SetToolBtnEnable(false, true);
    QVERIFY(!ui.stopBtn->isEnabled());
    QVERIFY(!ui.captureBtn->isEnabled());
    QVERIFY(ui.recordAllBtn->isEnabled());
    QVERIFY(ui.audioBtn->isEnabled());
    bar.SetToolBtnEnable(true, false);
    QVERIFY(ui.stopBtn->isEnabled());
    QVERIFY(!ui.audioBtn->isEnabled());
    QVERIFY(!ui.volumeBtn->isEnabled());
    QCOMPARE(ui.stopBtn->text(), translate(QStringLiteral("Panegrid.Stop")));
    // Guards the comparison above: if the language entry were missing and both sides held the bare
    // key, they would be equal and prove nothing.
    QVERIFY(ui.stopBtn->text() != QStringLiteral("Panegrid.Stop"));
  }

  void playbackButtonsReport_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::newRow("play") << "m_playBtn" << int(BTN_PLAY_PAUSE);
    QTest::newRow("slow") << "m_slowBtn" << int(BTN_SLOW);
    QTest::newRow("stop") << "m_stopBtn" << int(BTN_STOP);
    QTest::newRow("fast") << "m_quickBtn" << int(BTN_FAST);
    QTest::newRow("open") << "m_openBtn" << int(BTN_OPEN_FILE);
    QTest::newRow("snapshot") << "m_screenshotBtn" << int(BTN_CAPTURE);
    QTest::newRow("save") << "m_saveBtn" << int(BTN_RECORD);
    QTest::newRow("audio") << "m_audioBtn" << int(BTN_AUDIO);
    QTest::newRow("switch") << "m_typeBtn" << int(BTN_SWITCH_BAR);
    QTest::newRow("four") << "m_btn4" << int(BTN_PLAYBACK4);
    QTest::newRow("eight") << "m_btn8" << int(BTN_PLAYBACK8);
  }
  void playbackButtonsReport() {
    QFETCH(QString, button);
    QFETCH(int, code);
    CPlaybackToolBar bar;
    QSignalSpy spy(&bar, &CPlaybackToolBar::wndBtnClicked);
    // The button is looked up by its object name, so the strings in the table have to match those
    // names exactly. findChild() returns null for an unknown name, and the click would then crash
    // the test.
    bar.findChild<QToolButton *>(button)->click();
    QCOMPARE(buttonCodes(spy), QList<int>{code});
  }

  void switchButtonTogglesTheLowerRow() {
    CPlaybackToolBar bar;
    // isVisible() is false for children of a hidden window, so the bar has to be shown before the
    // rows can be told apart.
    bar.show();
    QVERIFY(bar.m_timerTypeWidget->isVisible());
    bar.m_typeBtn->click();
    QVERIFY(bar.m_fileTypeWidget->isVisible());
    QVERIFY(!bar.m_timerTypeWidget->isVisible());
    bar.m_typeBtn->click();
    QVERIFY(bar.m_timerTypeWidget->isVisible());
    // Types 0 and 2 both show m_fileTypeWidget. The next click, from 2 to 0, therefore changes
    // nothing on screen, and only ViewType() reveals it.
    bar.SetViewType(2);
    QVERIFY(bar.m_fileTypeWidget->isVisible());
    bar.m_typeBtn->click();  // type 2 is not 0: the switch goes to 0
    QCOMPARE(bar.ViewType(), 0);
    QVERIFY(bar.m_fileTypeWidget->isVisible());
    bar.m_typeBtn->click();
    QCOMPARE(bar.ViewType(), 1);
  }

  void progressStaysUnderTheUsersHand() {
    CPlaybackToolBar bar;
    QSignalSpy spy(&bar, &CPlaybackToolBar::playposeChanged);
    QSlider *slider = bar.m_fileTypeWidget->Slider();
    // Stands in for the user holding the handle. While it is down, the program's 500 must not
    // replace the user's 300.
    slider->setSliderDown(true);
    slider->setValue(300);
    bar.SetProgressValue(500);
    QCOMPARE(bar.m_fileTypeWidget->value(), 300);
    slider->setSliderDown(false);
    // The whole drag yields one report, carrying the 300 the user chose; the refused 500 is not
    // reported. After the release the same call with 500 is accepted.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 300);
    bar.SetProgressValue(500);
    QCOMPARE(bar.m_fileTypeWidget->value(), 500);
  }

  void saveButtonDisabledUntilPlaying() {
    CPlaybackToolBar bar;
    bar.m_saveBtn->setChecked(true);
    // State -1 disables the button but keeps its check mark, while state 0 also clears the mark.
    // Neither enables it again: that takes SetToolBtnEnable.
    bar.setWndBtnState(BTN_RECORD, -1);
    QVERIFY(!bar.m_saveBtn->isEnabled());
    QVERIFY(bar.m_saveBtn->isChecked());
    bar.setWndBtnState(BTN_RECORD, 0);
    QVERIFY(!bar.m_saveBtn->isEnabled());
    QVERIFY(!bar.m_saveBtn->isChecked());
    bar.SetToolBtnEnable(true, true);
    QVERIFY(bar.m_saveBtn->isEnabled());
  }

  void stoppingResetsPlayButKeepsSound() {
    CPlaybackToolBar bar;
    bar.setWndBtnState(BTN_AUDIO, 1);
    bar.setWndBtnState(BTN_PLAY_PAUSE, 1);
    bar.m_saveBtn->setChecked(true);
    bar.SetProgressValue(700);
    // One colour for each second of a day, 24 * 60 * 60 = 86400. SetTimerPeriod receives a bare
    // pointer without a length, so the buffer must hold the full day.
    std::vector<QRgb> red(86400, qRgb(255, 0, 0));
    bar.SetTimerPeriod(red.data());
    bar.SetTimerSliderPose(5, 6, 7);
    // Play state, save mark, progress, selected time and day colours are all set by now, so each
    // reset checked below is a real change. The second flag stays true, which is why the sound
    // controls survive.
    bar.SetToolBtnEnable(false, true);
    QVERIFY(!bar.m_playBtn->isChecked());
    QVERIFY(!bar.m_saveBtn->isChecked());
    QCOMPARE(bar.m_fileTypeWidget->value(), 0);
    short h1, m1, s1, h2, m2, s2;
    bar.GetSelectedTime(h1, m1, s1, h2, m2, s2);
    QCOMPARE(QList<int>({h1, m1, s1}), QList<int>({0, 0, 0}));
    // Index 43200 is noon, 12 * 3600. It was red before the stop and must be back to grey.
    QCOMPARE(bar.m_timerTypeWidget->DayLine()->Bar()->Colors()[43200], qRgb(128, 128, 128));
    QVERIFY(bar.m_audioBtn->isChecked());
    QVERIFY(bar.m_audioBtn->isEnabled());
    QVERIFY(bar.m_audioSlider->isEnabled());
    QVERIFY(!bar.m_playBtn->isEnabled());
    QVERIFY(bar.m_openBtn->isEnabled());
  }

  void speedToolTips_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<QString>("tip");
    QTest::newRow("double speed") << 0 << "2X";
    QTest::newRow("no active pane") << -1 << "";
  }
  void speedToolTips() {
    QFETCH(int, active);
    QFETCH(QString, tip);
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    if (active >= 0) grid.SetActiveWnd(active);
    // Pane 0 gets its speed in both rows, but the bar shows it only when pane 0 is active. Without
    // an active pane the tip is the translated prefix with nothing after it.
    grid.SetSpeedInfo(0, 2048);
    auto *bar = grid.findChild<CPlaybackToolBar *>();
    QCOMPARE(bar->ToolTipFor(bar->m_quickBtn), translate(QStringLiteral("Wnd.Quick:")) + tip);
    QCOMPARE(bar->ToolTipFor(bar->m_slowBtn), translate(QStringLiteral("Wnd.Slow:")) + tip);
    QCOMPARE(bar->ToolTipFor(bar->m_playBtn), translate(QStringLiteral("Wnd.Play")));
    // The play button has two tips, chosen by its check mark: "Play" while unchecked and "Pause"
    // while checked.
    bar->m_playBtn->setChecked(true);
    QCOMPARE(bar->ToolTipFor(bar->m_playBtn), translate(QStringLiteral("Wnd.Pause")));
  }

  // A button's tip shows while its bar is on screen, never once the bar's
  // window has gone: an Enter that comes late would put a tip up alone (and
  // the new window would keep the application from quitting).
  void toolTipOnlyWhileTheBarShows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("tip");
    QTest::newRow("shown") << "shown" << true;
    QTest::newRow("closed") << "closed" << false;
    QTest::newRow("never shown") << "never shown" << false;
  }
  void toolTipOnlyWhileTheBarShows() {
    QFETCH(QString, window);
    QFETCH(bool, tip);
    // The tool tip belongs to the whole application, and hiding it can take a moment. A tip left
    // from an earlier row would otherwise be mistaken for this row's.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QWidget top;
    auto *bar = new CPlaybackToolBar(&top);
    if (window != QLatin1String("never shown")) {
      top.show();
      QVERIFY(QTest::qWaitForWindowExposed(&top));
    }
    if (window == QLatin1String("closed")) QVERIFY(top.close());
    // The event is sent straight to the button, so it arrives even when the window is closed or
    // was never shown, which a real mouse could not bring about.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(bar->m_stopBtn, &enter);
    QCOMPARE(QToolTip::isVisible(), tip);
    if (tip) QCOMPARE(QToolTip::text(), translate(QStringLiteral("Wnd.Stop")));
    QToolTip::hideText();
  }

  void gridRelaysPlaybackBar() {
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(9);
    grid.SetActiveWnd(3);
    auto *bar = grid.findChild<CPlaybackToolBar *>();
    QSignalSpy slider(&grid, &CPanegrid::sig_SliderMoved);
    QSignalSpy voice(&grid, &CPanegrid::sig_VoiceChanged);
    QSignalSpy buttons(&grid, &CPanegrid::sig_OnWndBtnClick);
    grid.SetProgressValue(3, 420);
    // Pane 3 is active, so its 420 must reach the slider and the 10 for pane 2 must not. The
    // release below then reports {3, 420}, which checks both the value and the pane number the
    // grid adds.
    grid.SetProgressValue(2, 10);  // not the active pane
    bar->m_fileTypeWidget->Slider()->setSliderDown(true);
    bar->m_fileTypeWidget->Slider()->setSliderDown(false);
    grid.SetVoiceValue(3, 8);
    bar->m_quickBtn->click();
    // Setting the state from the program checks the play button but must not count as a click: the
    // button signal is still expected just once, from m_quickBtn.
    grid.SetWndBtnState(3, BTN_PLAY_PAUSE, 1);
    QCOMPARE(slider.count(), 1);
    QCOMPARE(slider.first(), QList<QVariant>({3, 420}));
    QCOMPARE(voice.count(), 1);
    QCOMPARE(voice.first(), QList<QVariant>({3, 8}));
    QCOMPARE(buttons.count(), 1);
    QCOMPARE(buttons.first().at(0).toInt(), 3);
    QVERIFY(bar->m_playBtn->isChecked());
    grid.ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    QCOMPARE(bar->ViewType(), 0);
  }

  void progressScale() {
    CLinSliderWidget slider;
    slider.setRange(0, 1000);
    slider.resize(432, 85);
    slider.show();
    // grab() renders the widget at once, so layout and painting are done before the ticks are
    // read, with no wait for the event loop.
    slider.grab();
    // A width of 432 less a margin of 16 on both sides leaves 400, and 20 steps make that 20
    // pixels each: tick 0 lies at 16 and tick 20 at 416.
    for (int i = 0; i <= 20; ++i) QCOMPARE(slider.TickX(i), 16 + 20 * i);
    QCOMPARE(slider.Slider()->geometry().left(), 16);
    QCOMPARE(slider.Slider()->geometry().width(), 400);
    slider.setScale(false, 20);
    QCOMPARE(slider.Slider()->geometry().width(), 432 - 32);
  }

  // afterResize is an index into the picture list. The unchecked pictures are 0 to 3 and the
  // checked ones 4 to 7, with the disabled picture last in each group, so checked and disabled
  // gives 4 + 3 = 7.
  void pictureButtonStates_data() {
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("afterResize");
    QTest::newRow("plain") << false << false << true << 0;
    QTest::newRow("disabled") << false << false << false << 3;
    QTest::newRow("checked") << true << true << true << 4;
    QTest::newRow("checked and disabled") << true << true << false << 7;
  }
  void pictureButtonStates() {
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    QFETCH(bool, enabled);
    QFETCH(int, afterResize);
    CVideoPicButton button;
    button.setCheckable(checkable);
    button.setChecked(checked);
    button.setSkin(QStringLiteral("Panegrid_save_Chk"), true, QStringLiteral("PicSetting.Conf"));
    // A checkable button needs a second group of four pictures for its checked states.
    QCOMPARE(button.pictures().size(), checkable ? 8 : 4);
    button.setBtnEnabled(enabled);
    button.resize(30, 30);
    button.show();
    QCOMPARE(button.shownState(), afterResize);
    QVERIFY(button.styleSheet().contains(button.pictures().at(afterResize)));
  }

  // The bar's play and clip buttons are checked and unchecked by the window
  // as its pane plays, pauses and clips: the button then shows the resting
  // picture of its new state, not the pressed one it shows under the mouse.
  void checkedByTheProgramShowsTheRestingPicture() {
    CVideoPicButton button;
    button.setCheckable(true);
    button.setSkin(QStringLiteral("Panegrid_playpause_Chk"), true,
                   QStringLiteral("PicSetting.Conf"));
    button.resize(27, 27);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCOMPARE(button.shownState(), 0);
    // No mouse event is involved, so the picture has to follow the change of the check mark alone,
    // and at once.
    button.setChecked(true);
    QCOMPARE(button.shownState(), 4);
    button.setChecked(false);
    QCOMPARE(button.shownState(), 0);
  }

  // Each button of the playback bar shows its picture whole, stretched
  // over it, at any scale factor (the test runs at several).
  // The playback bar's buttons take their pictures as border images, the
  // alarm pane's stop button draws its own: both whole on a scaled screen.
  void barPicturesAreScaledWhole_data() {
    QTest::addColumn<bool>("alarmPane");
    QTest::addColumn<int>("least");  // picture buttons expected
    QTest::newRow("playback bar") << false << 8;
    QTest::newRow("alarm pane's stop button") << true << 1;
  }

  void barPicturesAreScaledWhole() {
    QFETCH(bool, alarmPane);
    QFETCH(int, least);
    std::unique_ptr<QWidget> holder;
    if (alarmPane)
      holder = std::make_unique<CAlarmWidget>(nullptr, 0);
    else
      holder = std::make_unique<CPlaybackToolBar>();
    holder->resize(900, alarmPane ? 400 : 60);
    holder->show();
    QVERIFY(QTest::qWaitForWindowExposed(holder.get()));
    const QList<CVideoPicButton *> buttons = holder->findChildren<CVideoPicButton *>();
    QVERIFY(buttons.size() >= least);
    int compared = 0;
    for (CVideoPicButton *button : buttons) {
      // Hidden buttons cannot be compared, and a state of -1 means no picture is shown and would
      // be an invalid index into pictures().
      if (!button->isVisible() || button->shownState() < 0) continue;
      const QString picture = button->pictures().at(button->shownState());
      const double difference = scaledpicture::differenceFromPicture(button, picture);
      QVERIFY2(difference < 8, qPrintable(QStringLiteral("%1 differs from %2 by %3")
                                              .arg(button->objectName(), picture)
                                              .arg(difference)));
      ++compared;
    }
    // Buttons may be skipped in the loop, so finding enough of them is not sufficient: enough must
    // really have been compared, or the test could pass without looking at any.
    QVERIFY(compared >= least);
  }

  void tooFewPicturesShowNothing() {
    CVideoPicButton button;
    // Three pictures do not fill a group of four, so every state from 0 to 7 is refused and
    // shownState() stays at -1.
    button.setPictures({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    for (int s = 0; s < 8; ++s) button.setState(s);
    QCOMPARE(button.shownState(), -1);
    // Four pictures and a checked state asked for: no picture past the list.
    button.setPictures(
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    // State 6 lies in the checked group, 4 to 7, which a list of four does not have. The button
    // ends up at 0, not at the matching unchecked state 2.
    button.setState(6);
    QCOMPARE(button.shownState(), 0);
  }
};

// Provides main() with an application object and runs the slots. The .moc include after it is
// needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestToolBars)
#include "tst_toolbars.moc"
