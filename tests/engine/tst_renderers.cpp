// The renderers on their own: the software surface's outline, the image
// renderer's colour conversion, and the screens the monitors list.
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include "cddrawrander.h"
#include "cdisplaymonitors.h"
#include "cqimagerender.h"
#include "i420layout.h"
#include "picturetestutil.h"

using namespace picturetest;

// Each pane test takes one path: a FakeSink is handed to Init, a picture is built as one block of
// I420 samples, I420Layout gives the offsets of its chroma planes, Render draws it, and At reads
// single pixels back from the sink. Sink and renderer are local to each test, so no outline or
// colour setting carries over to the next. Init has to come first, since it is what ties the
// renderer to the sink.
class TstRenderers : public QObject {
  Q_OBJECT
 private slots:
  void outlineIsDrawnOnlyForARealRectangle_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("colour");
    // The probe lies on the left edge: x is 2, and row 10 is between the corners at rows 2 and 20.
    QTest::newRow("rectangle") << QPoint(2, 2) << QPoint(30, 20) << QPoint(2, 10)
                               << QColor(Qt::green);
    // Row and column 10 are well inside the same rectangle, so red here shows that it is outlined
    // and not filled.
    QTest::newRow("inside stays") << QPoint(2, 2) << QPoint(30, 20) << QPoint(10, 10)
                                  << QColor(Qt::red);
    // With both corners at (5, 5) the test passes false as SetDrawRect's first argument, and the
    // pixel there must keep the picture's red.
    QTest::newRow("from equals to")
        << QPoint(5, 5) << QPoint(5, 5) << QPoint(5, 5) << QColor(Qt::red);
  }
  void outlineIsDrawnOnlyForARealRectangle() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, probe);
    QFETCH(QColor, colour);
    FakeSink sink(QSize(40, 30));
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), 16, 16, true), 0);
    // Set before Render, because the outline is part of the frame that Render delivers.
    render.SetDrawRect(from != to, from.x(), from.y(), to.x(), to.y());
    const auto red = Solid(16, 16, kRed);
    const auto *y = reinterpret_cast<const uchar *>(red.data());
    const I420Layout layout{16, 16};
    QCOMPARE(render.Render(y, y + layout.uOffset(), y + layout.vOffset(), 16, 16, nullptr), 0);
    QVERIFY(Near(sink.At(probe.x(), probe.y()), colour));
  }

  // A picture shrunk past half its rows is read every other row: the colours
  // of each half stay where they are, chroma with its luma, to the last row.
  void shrinkingKeepsEachHalfInPlace_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("pane");
    QTest::newRow("to a tenth of the rows") << 200 << QSize(32, 20);
    // Every other row of 198 is 99, an odd count, so the last luma row has no partner to share its
    // chroma row with.
    QTest::newRow("odd rows left") << 198 << QSize(32, 21);
    QTest::newRow("to less than half") << 30 << QSize(32, 20);
  }
  void shrinkingKeepsEachHalfInPlace() {
    QFETCH(int, height);
    QFETCH(QSize, pane);
    FakeSink sink(pane);
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), 64, height, true), 0);
    const auto picture = Quadrants(64, height, kRed, kRed, kBlue, kBlue);
    const auto *y = reinterpret_cast<const uchar *>(picture.data());
    const I420Layout layout{64, height};
    QCOMPARE(render.Render(y, y + layout.uOffset(), y + layout.vOffset(), 64, height, nullptr), 0);
    const int last = pane.height() - 1;
    // For a pane of 20 rows these are 0, 1 and 8. Rows next to the middle are left out, since
    // scaling may mix the two colours there.
    for (int row : {0, 1, pane.height() / 2 - 2})
      QVERIFY2(Near(sink.At(pane.width() / 2, row), QColor(Qt::red)),
               qPrintable(QString::number(row)));
    // For 20 rows these are 12, 18 and 19. The last two would show a bottom edge left unfilled or
    // given the wrong chroma.
    for (int row : {pane.height() / 2 + 2, last - 1, last})
      QVERIFY2(Near(sink.At(pane.width() / 2, row), QColor(Qt::blue)),
               qPrintable(QString::number(row)));
  }

  // Pane widths of either parity are filled to the last column with the
  // picture's own colours.
  void everyColumnIsFilled_data() {
    QTest::addColumn<QSize>("pane");
    QTest::newRow("even") << QSize(40, 21);
    QTest::newRow("odd") << QSize(41, 21);
  }
  void everyColumnIsFilled() {
    QFETCH(QSize, pane);
    FakeSink sink(pane);
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), 64, 48, true), 0);
    const auto picture = Quadrants(64, 48, kRed, kBlue, kRed, kBlue);
    const auto *y = reinterpret_cast<const uchar *>(picture.data());
    const I420Layout layout{64, 48};
    QCOMPARE(render.Render(y, y + layout.uOffset(), y + layout.vOffset(), 64, 48, nullptr), 0);
    // Rows 0, 10 and 20 of the 21, so a fault confined to the top or bottom row shows as well.
    for (int row : {0, pane.height() / 2, pane.height() - 1}) {
      QVERIFY2(Near(sink.At(0, row), QColor(Qt::red)), qPrintable(QString::number(row)));
      // The last column is 39 in the even pane and 40 in the odd one, where a width rounded down
      // to pairs would leave it unfilled.
      QVERIFY2(Near(sink.At(pane.width() - 1, row), QColor(Qt::blue)),
               qPrintable(QString::number(row)));
    }
  }

  // The pane reads a picture's samples with its own range and matrix: a
  // full-range luma of 226 is shown as 226, not stretched to 244.
  void paneReadsThePicturesColour_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<bool>("bt709");
    QTest::addColumn<QColor>("rgb");
    // Limited range stretches 16..235 to 0..255: (226 - 16) * 255 / 219 is about 244. A v of 128
    // adds no colour.
    QTest::newRow("grey, limited") << 226 << 128 << false << false << QColor(244, 244, 244);
    QTest::newRow("grey, full range") << 226 << 128 << true << false << QColor(226, 226, 226);
    // Read as limited range, 29 would come out near 15, so this row catches a wrong stretch at the
    // dark end.
    QTest::newRow("shadow, full range") << 29 << 128 << true << false << QColor(29, 29, 29);
    // Luma gives (100 - 16) * 1.164, about 98. V is 32 above neutral, which adds 1.596 * 32 = 51
    // to red and takes 0.813 * 32 = 26 from green: 149, 72, 98.
    QTest::newRow("red cast, BT.601") << 100 << 160 << false << false << QColor(149, 72, 98);
    // Same samples, other matrix: red gains 1.793 * 32 = 57 and green loses 0.533 * 32 = 17,
    // giving 155, 81, 98.
    QTest::newRow("red cast, BT.709") << 100 << 160 << false << true << QColor(155, 81, 98);
    QTest::newRow("red cast, full range BT.709")
        << 100 << 160 << true << true << QColor(150, 85, 100);
  }
  void paneReadsThePicturesColour() {
    QFETCH(int, y);
    QFETCH(int, v);
    QFETCH(bool, fullRange);
    QFETCH(bool, bt709);
    QFETCH(QColor, rgb);
    const QSize pane(40, 30);
    FakeSink sink(pane);
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), 64, 48, true), 0);
    // Limited BT.601 first: a picture of another colour must not keep it.
    const auto picture = Solid(64, 48, Yuv{uint8_t(y), 128, uint8_t(v)});
    const auto *p = reinterpret_cast<const uchar *>(picture.data());
    const I420Layout layout{64, 48};
    QCOMPARE(render.Render(p, p + layout.uOffset(), p + layout.vOffset(), 64, 48, nullptr), 0);
    PictureColour colour;
    colour.fullRange = fullRange;
    colour.bt709 = bt709;
    render.SetPictureColour(colour);
    // The same samples are drawn again, so only the new colour description can change the result.
    QCOMPARE(render.Render(p, p + layout.uOffset(), p + layout.vOffset(), 64, 48, nullptr), 0);
    const QColor got = sink.At(pane.width() / 2, pane.height() / 2);
    QVERIFY2(
        Near(got, rgb, 3),
        qPrintable(QStringLiteral("%1,%2,%3").arg(got.red()).arg(got.green()).arg(got.blue())));
  }

  // A pane on a screen of twice the pixels: the frame has its device pixels
  // and the ratio, while the pane's size for zoom and the outline drawn
  // from mouse positions stay in the pane's own pixels.
  void scaledPaneKeepsThePanesOwnPixels() {
    FakeSink sink;
    sink.SetScaled(QSize(80, 60), 2.0);
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), 16, 16, true), 0);
    int width = 0, height = 0;
    render.GetSize(&width, &height);
    // 80 by 60 device pixels at a ratio of 2 make a pane of 40 by 30.
    QCOMPARE(QSize(width, height), QSize(40, 30));
    render.SetDrawRect(true, 2, 2, 30, 20);
    const auto red = Solid(16, 16, kRed);
    const auto *y = reinterpret_cast<const uchar *>(red.data());
    const I420Layout layout{16, 16};
    QCOMPARE(render.Render(y, y + layout.uOffset(), y + layout.vOffset(), 16, 16, nullptr), 0);
    const QImage shown = sink.Shown();
    QCOMPARE(shown.size(), QSize(80, 60));
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    // The outline's right edge at x 30 of the pane is at 60 of the frame.
    QVERIFY(Near(sink.At(60, 20), Qt::green));
    // The left edge is scaled too: pane x 2 is frame x 4, and frame row 20 is pane row 10.
    QVERIFY(Near(sink.At(4, 20), Qt::green));
    // Frame x 30 is pane x 15, inside the outline. It would be green if the right edge had been
    // drawn without scaling.
    QVERIFY(Near(sink.At(30, 20), Qt::red));
    QVERIFY(Near(sink.At(70, 20), Qt::red));
    // A paused pane's redraw keeps the ratio.
    sink.ClearFrame();
    // The sink's frame was cleared just before, so the ratio checked next must come with the
    // redrawn frame.
    QCOMPARE(render.RenderLast(), 0);
    QCOMPARE(sink.Shown().devicePixelRatio(), 2.0);
  }

  // A plain QObject cannot take frames. Init has to say so with a negative result instead of
  // leaving it to the first Render.
  void surfaceWithoutAFrameSinkFails() {
    QObject plain;
    DDrawRander render;
    QVERIFY(render.Init(0, &plain, 16, 16, true) < 0);
  }

  // The fallback image renderer reads the same colours as the pane surface.
  void imageRendererReadsThePicturesColour_data() { paneReadsThePicturesColour_data(); }
  void imageRendererReadsThePicturesColour() {
    QFETCH(int, y);
    QFETCH(int, v);
    QFETCH(bool, fullRange);
    QFETCH(bool, bt709);
    QFETCH(QColor, rgb);
    const auto picture = Solid(4, 2, Yuv{uint8_t(y), 128, uint8_t(v)});
    const auto *p = reinterpret_cast<const uchar *>(picture.data());
    const I420Layout layout{4, 2};
    uchar out[4 * 2 * 3];
    PictureColour colour;
    colour.fullRange = fullRange;
    colour.bt709 = bt709;
    QImageRender::ConvertI420ToRgb888(p, p + layout.uOffset(), p + layout.vOffset(), 4, 2, out,
                                      colour);
    // Bytes 21 to 23 are the last pixel, row 1 and column 3: (1 * 4 + 3) * 3 = 21. Checking it
    // shows that the conversion reached the end of the buffer.
    QVERIFY(Near(QColor(out[21], out[22], out[23]), rgb, 2));
  }

  void imageRendererConvertsStudioRange_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<QColor>("rgb");
    QTest::newRow("red") << 81 << 90 << 240 << QColor(255, 0, 0);
    QTest::newRow("blue") << 41 << 240 << 110 << QColor(0, 0, 255);
    QTest::newRow("white") << 235 << 128 << 128 << QColor(255, 255, 255);
    // Luma 0 is below the limited-range black of 16 and works out at about -19. It must be held at
    // 0, as wrapping in a byte would make it nearly white.
    QTest::newRow("black, clamped") << 0 << 128 << 128 << QColor(0, 0, 0);
  }
  // No colour is passed here, so these rows also fix the default: limited-range BT.601.
  void imageRendererConvertsStudioRange() {
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(QColor, rgb);
    const auto picture = Solid(4, 2, Yuv{uint8_t(y), uint8_t(u), uint8_t(v)});
    const auto *p = reinterpret_cast<const uchar *>(picture.data());
    const I420Layout layout{4, 2};
    uchar out[4 * 2 * 3];
    QImageRender::ConvertI420ToRgb888(p, p + layout.uOffset(), p + layout.vOffset(), 4, 2, out);
    QVERIFY(Near(QColor(out[21], out[22], out[23]), rgb, 3));
  }

  void monitorsListTheScreensOnce() {
    CDisplayMonitors *monitors = CDisplayMonitors::GetInstance();
    QCOMPARE(monitors->EnumerateDevices(), 0);
    QCOMPARE(monitors->Devices().size(), QGuiApplication::screens().size());
    const QRect first = QGuiApplication::screens().first()->geometry();
    // The pointer and both coordinates start with values that the call must replace, so an output
    // left unwritten fails the checks.
    ZGUID *device = reinterpret_cast<ZGUID *>(1);
    int x = -1, y = -1;
    QCOMPARE(monitors->FindMonitor(first.center(), &device, &x, &y), 0);
    QVERIFY(!device);
    QCOMPARE(QPoint(x, y), first.topLeft());
    // A point far from the screens is not an error: the call still returns 0 and gives the origin
    // as its position.
    QCOMPARE(monitors->FindMonitor(QPoint(-100000, -100000), &device, &x, &y), 0);
    QCOMPARE(QPoint(x, y), QPoint(0, 0));
  }
};

// The screens are only there once a GUI application object exists, and this macro creates it
// before the tests run.
QTEST_MAIN(TstRenderers)
#include "tst_renderers.moc"
