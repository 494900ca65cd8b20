// The pane surface's pictures in a real pane, at the screen's own scale
// (run at QT_SCALE_FACTOR 1, 1.5 and 2): a picture as fine as the screen is
// shown with every device pixel of its own, not scaled to the pane's
// logical size and enlarged again.
#include <QApplication>
#include <QtTest>
#include <cstring>

#include "cddrawrander.h"
#include "i420layout.h"
#include "picturetestutil.h"
#include "qmylabel.h"

class TstPaneDetail : public QObject {
  Q_OBJECT
 private slots:
  void finestLinesKeepEveryDevicePixel() {
    QMyLabel label;
    label.resize(160, 120);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    const qreal ratio = label.devicePixelRatioF();
    const QSize frame = label.FrameSize();
    QCOMPARE(frame, (QSizeF(label.size()) * ratio).toSize());
    QCOMPARE(label.FrameRatio(), ratio);

    // Columns one device pixel wide, black and white in turn, grey chroma.
    const int w = frame.width(), h = frame.height();
    const I420Layout layout{w, h};
    std::vector<uchar> picture(layout.totalBytes(), 128);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture[size_t(y * w + x)] = x % 2 ? 235 : 16;
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&label), w, h, true), 0);
    const uchar *y = picture.data();
    QCOMPARE(render.Render(y, y + layout.uOffset(), y + layout.vOffset(), w, h, nullptr), 0);
    QCOMPARE(label.FramesSwapped(), 1u);

    const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), frame);
    // The picture starts two pane pixels in; every neighbouring pair of
    // device columns after that differs from black to white.
    const int first = qCeil(2 * ratio) + 1, row = shot.height() / 2;
    int pairs = 0, contrasting = 0;
    for (int x = first; x + 1 < shot.width(); ++x) {
      ++pairs;
      if (qAbs(qGray(shot.pixel(x, row)) - qGray(shot.pixel(x + 1, row))) > 200) ++contrasting;
    }
    QVERIFY2(contrasting == pairs,
             qPrintable(QStringLiteral("%1 of %2 neighbouring device columns at ratio %3 keep "
                                       "the lines apart")
                            .arg(contrasting)
                            .arg(pairs)
                            .arg(ratio)));
  }
};

QTEST_MAIN(TstPaneDetail)
#include "tst_panedetail.moc"
