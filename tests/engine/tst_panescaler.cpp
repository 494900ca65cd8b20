// The pane surface's conversion against FFmpeg's own: flat fields keep their
// colour in every pixel at pane sizes of either parity, zoomed or not, a
// detailed picture lands where FFmpeg puts it, and no sample outside the
// picture is read.
#include <sys/mman.h>
#include <unistd.h>

#include <QtTest>
#include <cmath>
#include <cstring>

#include "cddrawrander.h"
#include "i420layout.h"
#include "picturetestutil.h"
#include "zscalerimage.h"

extern "C" {
#include <libswscale/swscale.h>
}

using namespace picturetest;

namespace {

// FFmpeg's own conversion of a whole tight picture to RGB32 at `pane` with
// the scaling `filter`, exact rounding and chroma for every pixel: what the
// pane should show.
QImage Reference(const std::vector<char> &picture, int width, int height, QSize pane,
                 const PictureColour &colour, int filter = SWS_BILINEAR) {
  const int flags = filter | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
  const I420Layout layout{width, height};
  const auto *p = reinterpret_cast<const uint8_t *>(picture.data());
  SwsContext *sws = sws_getContext(width, height, AV_PIX_FMT_YUV420P, pane.width(), pane.height(),
                                   AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr);
  if (!sws) return QImage();
  SetScalerSourceColour(sws, colour.fullRange, colour.bt709);
  QImage out = ScalerImage(pane.width(), pane.height(), QImage::Format_RGB32);
  const uint8_t *src[3] = {p, p + layout.uOffset(), p + layout.vOffset()};
  const int srcLines[3] = {width, layout.chromaWidth(), layout.chromaWidth()};
  uint8_t *dst[1] = {out.bits()};
  const int dstLines[1] = {int(out.bytesPerLine())};
  sws_scale(sws, src, srcLines, 0, height, dst, dstLines);
  sws_freeContext(sws);
  return out;
}

QString Text(QRgb c) {
  return QStringLiteral("%1,%2,%3,a%4").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// The largest difference of a colour channel, 255 when the alpha is not
// opaque (RGB32 wants 0xff there).
int Distance(QRgb got, QRgb want) {
  if (qAlpha(got) != 255) return 255;
  return qMax(qAbs(qRed(got) - qRed(want)),
              qMax(qAbs(qGreen(got) - qGreen(want)), qAbs(qBlue(got) - qBlue(want))));
}

// Bytes whose end touches a page nobody may read: a read past the picture
// faults at once.
class GuardedPicture {
 public:
  explicit GuardedPicture(const std::vector<char> &picture) : m_size(picture.size()) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t pages = (m_size + page - 1) / page;
    m_length = (pages + 1) * page;
    void *map = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    m_map = static_cast<uint8_t *>(map);
    mprotect(m_map + pages * page, page, PROT_NONE);
    m_data = m_map + pages * page - m_size;
    std::memcpy(m_data, picture.data(), m_size);
  }
  ~GuardedPicture() {
    if (m_map) munmap(m_map, m_length);
  }
  const uchar *data() const { return m_data; }

 private:
  size_t m_size = 0;
  size_t m_length = 0;
  uint8_t *m_map = nullptr;
  uint8_t *m_data = nullptr;
};

// What a pane of `pane` shows after one Render of the picture, read from
// memory that faults past it; null when the renderer failed.
QImage RenderOnce(const std::vector<char> &picture, int width, int height, QSize pane,
                  const PictureColour &colour = PictureColour(), ZRECT *zoom = nullptr) {
  GuardedPicture guarded(picture);
  if (!guarded.data()) return QImage();
  const I420Layout layout{width, height};
  FakeSink sink(pane);
  DDrawRander render;
  if (render.Init(0, static_cast<QObject *>(&sink), width, height, true) != 0) return QImage();
  render.SetPictureColour(colour);
  const uchar *p = guarded.data();
  if (render.Render(p, p + layout.uOffset(), p + layout.vOffset(), width, height, zoom) != 0)
    return QImage();
  return sink.Shown();
}

// The first pixel of `shown` farther than `tolerance` from `want`; empty
// when there is none.
QString FirstPixelOff(const QImage &shown, QRgb want, int tolerance) {
  for (int row = 0; row < shown.height(); ++row)
    for (int col = 0; col < shown.width(); ++col) {
      const QRgb got = shown.pixel(col, row);
      if (Distance(got, want) > tolerance)
        return QStringLiteral("(%1,%2) shows %3, FFmpeg %4")
            .arg(col)
            .arg(row)
            .arg(Text(got), Text(want));
    }
  return QString();
}

// A picture with detail everywhere: luma and chroma waves a few pane pixels
// long along both axes, so that a shift of a row or column shows.
std::vector<char> Detailed(int width, int height) {
  const I420Layout layout{width, height};
  std::vector<char> picture(layout.totalBytes());
  const double turn = 2 * M_PI;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture[size_t(y * width + x)] = char(
          std::lround(126 + 90 * std::sin(turn * x * 6 / width) * std::cos(turn * y * 4 / height)));
  const int cw = layout.chromaWidth(), ch = layout.chromaHeight();
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      picture[layout.uOffset() + size_t(y * cw + x)] =
          char(std::lround(128 + 40 * std::sin(turn * x / cw)));
      picture[layout.vOffset() + size_t(y * cw + x)] =
          char(std::lround(128 + 40 * std::cos(turn * y / ch)));
    }
  return picture;
}

}  // namespace

class TstPaneScaler : public QObject {
  Q_OBJECT
 private slots:
  // Every pixel of the pane, its last column and row included, shows the
  // flat field's colour as FFmpeg converts it, in each colour mode.
  void flatFieldsKeepTheirColour_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<bool>("fullRange");
    QTest::addColumn<bool>("bt709");
    struct Size {
      const char *name;
      QSize picture, pane;
    };
    const Size sizes[] = {
        {"720p to a 16-pane cell", {1280, 720}, {400, 230}},
        {"360p to a 64-pane cell", {640, 360}, {197, 110}},
        {"360p to an odd cell", {640, 360}, {193, 111}},
        {"2160p to half", {3840, 2160}, {1918, 1041}},
        {"shrunk a little", {352, 288}, {300, 251}},
        {"grown", {176, 144}, {403, 301}},
        {"same size, whole blocks", {320, 240}, {320, 240}},
        {"same size, part block", {100, 60}, {100, 60}},
        {"odd picture", {101, 61}, {64, 33}},
        {"one pixel", {64, 48}, {1, 1}},
        {"one row", {64, 48}, {37, 1}},
        {"one column", {64, 48}, {1, 29}},
    };
    struct Field {
      const char *name;
      int y, u, v;
      bool fullRange, bt709;
    };
    const Field fields[] = {
        {"red", kRed.y, kRed.u, kRed.v, false, false},
        {"green, BT.709", kGreen.y, kGreen.u, kGreen.v, false, true},
        {"grey, full range", 226, 128, 128, true, false},
        {"shadow, full range BT.709", 29, 140, 120, true, true},
        {"white", kWhite.y, kWhite.u, kWhite.v, false, false},
    };
    for (const Size &s : sizes)
      for (const Field &f : fields)
        QTest::addRow("%s, %s", s.name, f.name)
            << s.picture << s.pane << f.y << f.u << f.v << f.fullRange << f.bt709;
  }
  void flatFieldsKeepTheirColour() {
    QFETCH(QSize, picture);
    QFETCH(QSize, pane);
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(bool, fullRange);
    QFETCH(bool, bt709);
    PictureColour colour;
    colour.fullRange = fullRange;
    colour.bt709 = bt709;
    const int w = picture.width(), h = picture.height();
    const auto flat = Solid(w, h, Yuv{uint8_t(y), uint8_t(u), uint8_t(v)});
    const QImage reference = Reference(flat, w, h, QSize(8, 8), colour);
    QVERIFY(!reference.isNull());
    const QRgb want = reference.pixel(4, 4);

    const QImage shown = RenderOnce(flat, w, h, pane, colour);
    QCOMPARE(shown.size(), pane);
    const QString off = FirstPixelOff(shown, want, 3);
    QVERIFY2(off.isEmpty(), qPrintable(off));
  }

  // A zoomed pane shows only the zoomed part, to its edges: the bottom-right
  // quadrant of a picture whose quadrants differ, with the rectangle's edge
  // in the middle of the picture or at its last row and column.
  void zoomShowsOnlyItsPart_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("zoom");
    QTest::addColumn<QSize>("pane");
    QTest::newRow("quadrant to a small pane")
        << QSize(1280, 720) << QRect(QPoint(648, 368), QPoint(1279, 719)) << QSize(197, 110);
    QTest::newRow("quadrant grown")
        << QSize(640, 360) << QRect(QPoint(328, 184), QPoint(639, 359)) << QSize(801, 451);
    QTest::newRow("a corner, odd edges")
        << QSize(101, 61) << QRect(QPoint(60, 36), QPoint(100, 60)) << QSize(41, 23);
    QTest::newRow("part block, its own size")
        << QSize(200, 120) << QRect(QPoint(104, 64), QPoint(199, 119)) << QSize(96, 56);
  }
  void zoomShowsOnlyItsPart() {
    QFETCH(QSize, picture);
    QFETCH(QRect, zoom);
    QFETCH(QSize, pane);
    const int w = picture.width(), h = picture.height();
    const auto quadrants = Quadrants(w, h, kWhite, kGreen, kRed, kBlue);
    const QImage reference = Reference(Solid(8, 8, kBlue), 8, 8, QSize(8, 8), PictureColour());
    const QRgb want = reference.pixel(4, 4);
    ZRECT rect{zoom.left(), zoom.top(), zoom.right() + 1, zoom.bottom() + 1};
    const QImage shown = RenderOnce(quadrants, w, h, pane, PictureColour(), &rect);
    QCOMPARE(shown.size(), pane);
    const QString off = FirstPixelOff(shown, want, 3);
    QVERIFY2(off.isEmpty(), qPrintable(off));
  }

  // A pane of the picture's own size that is zoomed, then shown whole
  // again, keeps reading the picture's colour: full-range grey stays grey
  // whichever way the pane was converted last.
  void colourSurvivesZoomingInAndOut() {
    const int w = 96, h = 56;
    const auto grey = Solid(w, h, Yuv{226, 128, 128});
    PictureColour full;
    full.fullRange = true;
    const QRgb want = Reference(grey, w, h, QSize(8, 8), full).pixel(4, 4);
    QCOMPARE(qRed(want), 226);
    GuardedPicture guarded(grey);
    const I420Layout layout{w, h};
    FakeSink sink(QSize(w, h));
    DDrawRander render;
    QCOMPARE(render.Init(0, static_cast<QObject *>(&sink), w, h, true), 0);
    render.SetPictureColour(full);
    const uchar *p = guarded.data();
    ZRECT zoom{8, 8, 40, 40};
    for (ZRECT *z : {static_cast<ZRECT *>(nullptr), &zoom, static_cast<ZRECT *>(nullptr)}) {
      QCOMPARE(render.Render(p, p + layout.uOffset(), p + layout.vOffset(), w, h, z), 0);
      const QString off = FirstPixelOff(sink.Shown(), want, 3);
      QVERIFY2(off.isEmpty(), qPrintable(off));
    }
  }

  // A detailed picture lands where FFmpeg puts it: no shift of rows, columns
  // or chroma against luma, at sizes read every n-th row and not.
  void detailStaysInPlace_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("pane");
    QTest::addColumn<double>("meanLimit");
    // The limits sit between what the conversion gives and what a shift of
    // one row or column of the pane, or of chroma against luma, gives. Panes
    // far smaller than the picture differ most: both filters skip most
    // samples, FFmpeg's reference others than the pane's rows.
    QTest::newRow("720p to a 16-pane cell") << QSize(1280, 720) << QSize(400, 230) << 3.0;
    QTest::newRow("360p to a 64-pane cell") << QSize(640, 360) << QSize(197, 110) << 6.5;
    QTest::newRow("shrunk a little") << QSize(352, 288) << QSize(300, 251) << 2.5;
    QTest::newRow("grown") << QSize(176, 144) << QSize(403, 301) << 3.5;
    QTest::newRow("same size") << QSize(100, 60) << QSize(100, 60) << 3.5;
  }
  void detailStaysInPlace() {
    QFETCH(QSize, picture);
    QFETCH(QSize, pane);
    QFETCH(double, meanLimit);
    const int w = picture.width(), h = picture.height();
    const auto detailed = Detailed(w, h);
    // With the panes' own filter, which places the samples a little
    // differently from the plain bilinear one.
    const QImage reference = Reference(detailed, w, h, pane, PictureColour(), SWS_FAST_BILINEAR);
    const QImage shown = RenderOnce(detailed, w, h, pane);
    QCOMPARE(shown.size(), pane);
    // The two conversions round and take chroma differently: the mean of
    // the channels' differences stays small, and few pixels are far off.
    qint64 total = 0;
    int far = 0;
    for (int row = 0; row < pane.height(); ++row)
      for (int col = 0; col < pane.width(); ++col) {
        const QRgb got = shown.pixel(col, row), want = reference.pixel(col, row);
        total += qAbs(qRed(got) - qRed(want)) + qAbs(qGreen(got) - qGreen(want)) +
                 qAbs(qBlue(got) - qBlue(want));
        if (Distance(got, want) > 32) ++far;
      }
    const int pixels = pane.width() * pane.height();
    const double mean = double(total) / (3.0 * pixels);
    QVERIFY2(mean < meanLimit, qPrintable(QString::number(mean)));
    QVERIFY2(far <= pixels / 2000, qPrintable(QString::number(far)));
  }
};

QTEST_MAIN(TstPaneScaler)
#include "tst_panescaler.moc"
