// Panes: titles, messages, speed texts, reset, pane buttons, the end-of-file
// notice and the frame sink of the render label.
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <atomic>

#include "cpanegrid.h"
#include "cpictureicon.h"
#include "crepaintbatch.h"
#include "cvideopicbutton.h"
#include "cvideowidget.h"
#include "qmylabel.h"
#include "qsubwidget.h"
#include "testutil.h"

namespace {
// Checks the single panes of a CPanegrid and the QMyLabel that paints in them: the texts they
// hold, the button reports they send, and how pictures get in through the frame sink and onto the
// screen. Calls go in through the grid with a pane index; results are read from the pane, reached
// by climbing two parents from the render label, or from signals and grabbed pixels. Picture tests
// depend on the event loop, since SwapFrame only asks for a repaint and the painting follows once
// events are processed. Tests that count repaints drain older events first.
CVideoWidget *pane(CPanegrid &grid, int i) {
  return qobject_cast<CVideoWidget *>(static_cast<QObject *>(grid.GetHWND(i))->parent()->parent());
}

// Counts the queued calls a render label receives (its repaint requests).
class PaintCounter : public QObject {
 public:
  int paints = 0;
  // Returning false lets the event go on to the label, so counting does not stop the painting.
  // grab() paints as well and would raise the count, so the tests compare the count before they
  // grab.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};
}  // namespace

// Every test makes its own grid, surface or label. What they share is the skin and the static
// background picture of QMyLabel.
class TestPanes : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { testutil::useStagedSkin(); }

  // The two parts are stored apart and joined without a separator; the space in "DVR-1 " belongs
  // to the first part. Replacing the first part therefore keeps "Camera 2".
  void titleJoinsItsTwoParts() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    grid.SetTitle(1, QStringLiteral("DVR-1 "));
    pane(grid, 1)->SendMessageInfo(WND_MSG_TITLE2, 0, QStringLiteral("Camera 2"));
    QCOMPARE(pane(grid, 1)->TitleText(), QStringLiteral("DVR-1 Camera 2"));
    grid.SetTitle(1, QStringLiteral("X:"));
    QCOMPARE(pane(grid, 1)->TitleText(), QStringLiteral("X:Camera 2"));
    QCOMPARE(pane(grid, 0)->TitleText(), QString());
  }

  void messageGoesToTheRenderLabel() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 4);
    grid.SetMessage(2, QStringLiteral("Connecting..."));
    QCOMPARE(pane(grid, 2)->RenderLabel()->Message(), QStringLiteral("Connecting..."));
  }

  // 1024 stands for normal speed, and the text is the ratio to it: 4096 / 1024 gives 4X and 256 /
  // 1024 gives 1/4X. 0 is shown as normal speed, and a value outside the list, such as 3000, gives
  // an empty text.
  void playbackSpeedTexts_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<QString>("text");
    QTest::newRow("normal") << 1024 << "1X";
    QTest::newRow("double") << 2048 << "2X";
    QTest::newRow("four") << 4096 << "4X";
    QTest::newRow("eight") << 8192 << "8X";
    QTest::newRow("half") << 512 << "1/2X";
    QTest::newRow("quarter") << 256 << "1/4X";
    QTest::newRow("eighth") << 128 << "1/8X";
    QTest::newRow("zero") << 0 << "1X";
    QTest::newRow("unknown") << 3000 << "";
  }
  void playbackSpeedTexts() {
    QFETCH(int, speed);
    QFETCH(QString, text);
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    QCOMPARE(grid.GetSpeedInfo(), QString());  // no active pane
    grid.SetShowWndNo(9);
    QCOMPARE(grid.GetSpeedInfo(), QStringLiteral("1X"));
    // Moves the pane away from its starting text first. Otherwise the rows expecting 1X would pass
    // even if the second call did nothing, and 3000 must clear the 2X rather than leave it.
    grid.SetSpeedInfo(0, 2048);
    grid.SetSpeedInfo(0, speed);
    QCOMPARE(grid.GetSpeedInfo(), text);
  }

  void onlyPlaybackPanesTakeASpeed_data() {
    QTest::addColumn<int>("type");
    QTest::newRow("live") << int(WND_TYPE_MONITOR);
    QTest::newRow("alarm") << int(WND_TYPE_ALARM);
  }
  // On live and alarm panes the speed is dropped: the speed text stays empty and the title is not
  // touched.
  void onlyPlaybackPanesTakeASpeed() {
    QFETCH(int, type);
    CPanegrid grid(nullptr, static_cast<_WND_TYPE>(type), 4);
    grid.SetShowWndNo(4);
    grid.SetTitle(0, QStringLiteral("t"));
    grid.SetSpeedInfo(0, 2048);
    QCOMPARE(grid.GetSpeedInfo(), QString());
    QCOMPARE(pane(grid, 0)->TitleText(), QStringLiteral("t"));
  }

  void resetClearsTextsAndMouseMode() {
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(9);
    grid.SetTitle(3, QStringLiteral("a"));
    grid.SetMessage(3, QStringLiteral("m"));
    grid.SetFunctionParam(3, 1);
    grid.ResetWnd(3);
    QCOMPARE(pane(grid, 3)->TitleText(), QString());
    QCOMPARE(pane(grid, 3)->RenderLabel()->Message(), QString());
    // After a reset the speed text is empty, not the 1X that a playback pane starts with.
    QCOMPARE(pane(grid, 3)->GetSpeedInfo(), QString());
    QVERIFY(!pane(grid, 3)->Surface()->IsPtzMode());
  }

  void functionParamSetsMouseMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ptz");
    QTest::addColumn<bool>("region");
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("-1") << -1 << false << false;
    QTest::newRow("1") << 1 << true << false;
    QTest::newRow("2") << 2 << false << true;
    QTest::newRow("3 keeps the mode") << 3 << true << false;
  }
  void functionParamSetsMouseMode() {
    QFETCH(int, mode);
    QFETCH(bool, ptz);
    QFETCH(bool, region);
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    // Starts from PTZ mode, so that 0 and -1 must really clear it, and 3 shows that an unknown
    // value leaves the old mode in force.
    grid.SetFunctionParam(1, 1);
    grid.SetFunctionParam(1, mode);
    QCOMPARE(pane(grid, 1)->Surface()->IsPtzMode(), ptz);
    QCOMPARE(pane(grid, 1)->Surface()->IsRegionMode(), region);
  }

  void alarmStopActivatesThenReports() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    grid.SetShowWndNo(9);
    // A shared list records the order of the two signals. Pane 0 is active after the split, so the
    // click on pane 4 has an activation to announce before the button report.
    QStringList order;
    connect(&grid, &CPanegrid::sig_activeWnd, this,
            [&](int w) { order << QStringLiteral("active %1").arg(w); });
    connect(&grid, &CPanegrid::sig_OnWndBtnClick, this, [&](int w, Btn_type_EX b) {
      order << QStringLiteral("button %1 %2").arg(w).arg(int(b));
    });
    // The cast holds only because the panes of an alarm grid are CAlarmWidget objects; the type
    // given to the grid decides this.
    static_cast<CAlarmWidget *>(pane(grid, 4))->StopButton()->click();
    QCOMPARE(order, QStringList({QStringLiteral("active 4"), QStringLiteral("button 4 0")}));
  }

  void playbackConfigButtonReportsEleven() {
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(9);
    QSignalSpy spy(&grid, &CPanegrid::sig_OnWndBtnClick);
    static_cast<CPlaybackWidget *>(pane(grid, 5))->ConfigButton()->click();
    QCOMPARE(grid.GetCurrentWnd(), 5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 5);
    QCOMPARE(spy.first().at(1).value<Btn_type_EX>(), BTN_CONFIG);
  }

  // Unlike the pane buttons, the end of a file must not move the user's selection: pane 6 reports
  // BTN_STOP while pane 0 stays active.
  void fileEndReportsStopWithoutActivating() {
    CPanegrid grid(nullptr, WND_TYPE_PLAYBACK, 9);
    grid.SetShowWndNo(9);
    QSignalSpy spy(&grid, &CPanegrid::sig_OnWndBtnClick);
    // postEvent takes ownership, so the event has to come from new. It is delivered only when the
    // events are processed below.
    QCoreApplication::postEvent(static_cast<QObject *>(grid.GetHWND(6)),
                                new QEvent(static_cast<QEvent::Type>(kFileEndEventType)));
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 6);
    QCOMPARE(spy.first().at(1).value<Btn_type_EX>(), BTN_STOP);
    QCOMPARE(grid.GetCurrentWnd(), 0);
  }

  // Page 0 of split 4 shows panes 0 to 3, so sink 1 has a size and sink 5 has none; after one page
  // turn they change places. The sink pointers are fetched once and stay usable while the panes
  // are shown and hidden.
  void hiddenOrEmptyPaneAsksForNoFrame() {
    CPanegrid grid(nullptr, WND_TYPE_ALARM, 9);
    grid.resize(600, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetShowWndNo(4);
    IFrameSink *shown = grid.GetFrameSink(1);
    IFrameSink *hidden = grid.GetFrameSink(5);
    QCOMPARE(shown->FrameSize(), pane(grid, 1)->RenderLabel()->size());
    QVERIFY(!shown->FrameSize().isEmpty());
    QVERIFY(hidden->FrameSize().isEmpty());
    grid.OnNextPage();
    QVERIFY(shown->FrameSize().isEmpty());
    QCOMPARE(hidden->FrameSize(), pane(grid, 5)->RenderLabel()->size());
  }

  // A frame covers the message, the message covers the background picture, and the picture shows
  // only when both are absent.
  void renderLabelPaintOrder_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("frame");
    QTest::addColumn<QString>("shows");
    QTest::newRow("message only") << "LOST" << false << "message";
    QTest::newRow("message under a frame") << "LOST" << true << "frame";
    QTest::newRow("frame only") << "" << true << "frame";
    QTest::newRow("neither") << "" << false << "background";
  }
  void renderLabelPaintOrder() {
    QFETCH(QString, message);
    QFETCH(bool, frame);
    QFETCH(QString, shows);
    QSubWidget surface(nullptr, 0);
    surface.resize(202, 152);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QMyLabel *label = surface.RenderLabel();
    label->SetMessage(message);
    if (frame) {
      QImage picture(label->size(), QImage::Format_RGB32);
      picture.fill(QColor(0, 200, 0));
      label->SwapFrame(picture);
    }
    const QImage shot = label->grab().toImage();
    int red = 0, green = 0, other = 0;
    const QColor flush = CPanegridStyle::GetInstance()->flushColor;
    // Starts at 2 to leave the top and left edges out of the count. The full-frame check below
    // uses the same limits, (width - 2) * (height - 2).
    for (int y = 2; y < shot.height(); ++y) {
      for (int x = 2; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // A range instead of one exact colour, because smoothed text edges mix the red with what
        // lies behind.
        if (c.red() > 150 && c.green() < 80 && c.blue() < 80) {
          ++red;
        } else if (c == QColor(0, 200, 0)) {
          ++green;
        } else if (c != flush) {
          ++other;
        }
      }
    }
    if (shows == QLatin1String("message")) {
      QVERIFY(red > 0);
      QCOMPARE(green, 0);
    } else if (shows == QLatin1String("frame")) {
      QCOMPARE(red, 0);
      QCOMPARE(green, (shot.width() - 2) * (shot.height() - 2));
    } else {
      QVERIFY(!QMyLabel::Background().isNull());
      QVERIFY(other > 0);  // the background picture, not just the fill colour
      QCOMPARE(red + green, 0);
    }
  }

  // An empty pane's picture is drawn at the screen's own resolution: on a
  // scaled screen it is not a picture of the pane's logical size enlarged
  // again, whose device pixels stand in uniform blocks (steps on its edges).
  void emptyPaneBackgroundUsesEveryDevicePixel() {
    // A bare label is used here, without a grid or surface around it, so the test loads the
    // picture itself.
    QMyLabel::LoadBackgroundOnce();
    QVERIFY(!QMyLabel::Background().isNull());
    QMyLabel label;
    label.resize(320, 240);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int ratio = qRound(shot.devicePixelRatio());
    // At ratio 1 a block is a single pixel and cannot differ within itself.
    if (ratio < 2) QSKIP("needs a scale factor of 2 or more (QT_SCALE_FACTOR)");
    int blocks = 0, uneven = 0;
    // Walks the image in blocks of ratio by ratio device pixels, one block for each logical pixel.
    // The limits leave out a block that would reach over the edge.
    for (int y = 0; y + ratio <= shot.height(); y += ratio)
      for (int x = 0; x + ratio <= shot.width(); x += ratio) {
        ++blocks;
        const QRgb first = shot.pixel(x, y);
        bool same = true;
        for (int dy = 0; dy < ratio && same; ++dy)
          for (int dx = 0; dx < ratio && same; ++dx) same = shot.pixel(x + dx, y + dy) == first;
        if (!same) ++uneven;
      }
    // Asks for more than one block in fifty to be uneven, since flat parts of a sharp picture give
    // uniform blocks as well. At ratio 2 the label has 320 * 240 = 76800 blocks, so at least 1537
    // must differ within.
    QVERIFY2(uneven * 50 > blocks, qPrintable(QStringLiteral("%1 of %2 blocks of %3 x %3 device "
                                                             "pixels differ within")
                                                  .arg(uneven)
                                                  .arg(blocks)
                                                  .arg(ratio)));
  }

  void swapHandsBackThePreviousFrame() {
    QMyLabel label;
    QImage first(8, 8, QImage::Format_RGB32);
    first.fill(Qt::red);
    // The key identifies the pixel data and is read before the swap, which leaves first null
    // because the label held no frame yet. Finding it again in second proves that the buffer
    // itself came back, not a copy.
    const qint64 firstKey = first.cacheKey();
    label.SwapFrame(first);
    QVERIFY(first.isNull());
    QImage second(8, 8, QImage::Format_RGB32);
    second.fill(Qt::green);
    label.SwapFrame(second);
    QCOMPARE(second.cacheKey(), firstKey);
    label.ClearFrame();
    // Lets queued repaint work run while the label still exists.
    QCoreApplication::processEvents();
  }

  // A paused pane's repaint hands the shown picture in again: only new
  // pictures count.
  void onlyNewPicturesAreCounted() {
    QMyLabel label;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The copy shares its pixel data with picture, so the label receives the same image again
    // later, not just one that looks alike.
    const QImage shown = picture;  // what a renderer keeps to paint again
    label.SwapFrame(picture);
    QCOMPARE(label.FramesSwapped(), 1u);
    QImage again = shown;
    label.SwapFrame(again);
    QCOMPARE(label.FramesSwapped(), 1u);
    QImage next(8, 8, QImage::Format_RGB32);
    next.fill(Qt::green);
    label.SwapFrame(next);
    QCOMPARE(label.FramesSwapped(), 2u);
    label.ClearFrame();
    // Clearing drops the picture but does not set the count back.
    QCOMPARE(label.FramesSwapped(), 2u);
    QCoreApplication::processEvents();
  }

  // Frames pushed from a decode thread: one repaint until the GUI thread paints.
  void framesFromAnotherThreadQueueOneRepaint() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetShowWndNo(4);
    auto *label = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(0)));
    // Paints still due from showing and splitting are handled now, before the counter is
    // installed.
    QCoreApplication::processEvents();
    PaintCounter counter;
    label->installEventFilter(&counter);
    IFrameSink *sink = grid.GetFrameSink(0);
    std::atomic<int> pushed{0};
    std::unique_ptr<QThread> decoder(QThread::create([sink, &pushed] {
      QImage back;
      for (int i = 0; i < 200; ++i) {
        // An empty size skips the round without counting it, so the later check for 200 also
        // proves that the visible pane offered a size every time.
        const QSize size = sink->FrameSize();
        if (size.isEmpty()) continue;
        // Rounds 0 and 1 allocate, because the first swap returns a null image. From then on two
        // buffers of the same size go back and forth.
        if (back.size() != size) back = QImage(size, QImage::Format_RGB32);
        back.fill(QColor(i % 256, 0, 0));
        sink->SwapFrame(back);
        ++pushed;
      }
    }));
    decoder->start();
    // Blocks the GUI thread until the decoder ends, so no paint can come between the frames and
    // all 200 fall into one pending repaint.
    QVERIFY(decoder->wait(5000));
    QCOMPARE(pushed.load(), 200);
    QTRY_COMPARE(counter.paints, 1);
    // Nothing more is queued: the 200 frames rode on one repaint.
    QTest::qWait(3 * CRepaintBatch::kPeriodMs);
    QCOMPARE(counter.paints, 1);
    // The next frame after the paint queues a repaint again.
    QImage frame(label->size(), QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    sink->SwapFrame(frame);
    // The last round had i = 199, hence the red value. After painting, the label still holds that
    // frame and hands it back.
    QCOMPARE(frame.pixelColor(0, 0), QColor(199, 0, 0));  // the decoder's last frame comes back
    QTRY_COMPARE(counter.paints, 2);
    QCOMPARE(label->grab().toImage().pixelColor(20, 20), QColor(10, 200, 30));
  }

  // A label closed with its repaint still queued is not reached by it; the
  // panes that stay keep being painted.
  void aLabelDeletedWithARepaintPendingIsLeftOut() {
    auto *gone = new QMyLabel;
    gone->resize(40, 30);
    gone->show();
    QVERIFY(QTest::qWaitForWindowExposed(gone));
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::red);
    gone->SwapFrame(frame);
    // Deleted before the event loop gets control again, so the repaint asked for by SwapFrame is
    // still pending; the waits below would run into it.
    delete gone;
    QMyLabel stays;
    stays.resize(40, 30);
    stays.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stays));
    QCoreApplication::processEvents();
    PaintCounter counter;
    stays.installEventFilter(&counter);
    QImage other(40, 30, QImage::Format_RGB32);
    other.fill(QColor(0, 0, 200));
    stays.SwapFrame(other);
    QTRY_COMPARE(counter.paints, 1);
    QCOMPARE(stays.grab().toImage().pixelColor(20, 15), QColor(0, 0, 200));
  }

  // The first check makes sure that the green frame really was on screen. A frame covers the
  // message, so red text afterwards means the reset dropped the frame.
  void resetDropsTheLastPictureAndShowsTheMessage() {
    CPanegrid grid(nullptr, WND_TYPE_MONITOR, 4);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.SetShowWndNo(4);
    auto *label = static_cast<QMyLabel *>(static_cast<QObject *>(grid.GetHWND(0)));
    QImage frame(label->size(), QImage::Format_RGB32);
    frame.fill(QColor(0, 200, 0));
    grid.GetFrameSink(0)->SwapFrame(frame);
    QCoreApplication::processEvents();
    QVERIFY(label->grab().toImage().pixelColor(20, 20) == QColor(0, 200, 0));
    grid.ResetWnd(0);
    // Must follow ResetWnd, which clears the message too.
    grid.SetMessage(0, QStringLiteral("CLOSED"));
    QCoreApplication::processEvents();
    const QImage shot = label->grab().toImage();
    int green = 0, red = 0;
    for (int y = 2; y < shot.height(); ++y)
      for (int x = 2; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c == QColor(0, 200, 0)) ++green;
        if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++red;
      }
    QCOMPARE(green, 0);
    QVERIFY(red > 0);
  }
};

QTEST_MAIN(TestPanes)
#include "tst_panes.moc"
