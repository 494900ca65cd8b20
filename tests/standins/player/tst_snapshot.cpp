// Snapshots at every picture width: each column matches FFmpeg's own
// conversion of the same picture, and the scaler's block writes stay inside
// the rows we give it.
#include <sys/mman.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "csnapshot.h"
#include "filesizelimit.h"
#include "zscalerimage.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Widths of every remainder by 16, the ones seen to fail, and HD and 4K.
void addWidths() {
  // One test row per width, named by the width itself, so a failure names the remainder at once:
  // 176 is 11 * 16, and 176 to 191 gives remainders 0 to 15.
  QTest::addColumn<int>("width");
  for (int w = 176; w < 192; ++w) QTest::addRow("%d", w) << w;
  for (int w : {360, 424, 426, 642, 648, 1278, 1920, 3840}) QTest::addRow("%d", w) << w;
}

// A test picture in tightly packed I420: the Y plane, then U, then V, with no padding between
// rows. Neighbouring columns differ in every plane, so a shifted, repeated or black column shows
// up in a comparison.
player::Picture pattern(int width, int height) {
  player::Picture p;
  p.width = width;
  p.height = height;
  p.i420.resize(player::i420Size(width, height));
  // Chroma sizes round up, so an odd width keeps a chroma sample for its last column: 177x18 has
  // chroma planes of 89x9.
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  uint8_t *y = p.i420.data(), *u = y + size_t(width) * height, *v = u + size_t(cw) * ch;
  // The remainders keep the samples in video range: luma 16 to 235, chroma 16 to 239.
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) y[r * width + c] = uint8_t(16 + (c * 7 + r * 13) % 220);
  for (int r = 0; r < ch; ++r)
    for (int c = 0; c < cw; ++c) {
      u[r * cw + c] = uint8_t(16 + (c * 3 + r * 5) % 224);
      v[r * cw + c] = uint8_t(16 + (c * 11 + r) % 224);
    }
  return p;
}

// FFmpeg's conversion into rows far wider than any block it writes.
std::vector<uint8_t> reference(const player::Picture &p, int *stride) {
  // The stride rounds the width up to 64 pixels and adds 256 bytes. For 426 that is 448 * 3 + 256
  // = 1600 bytes, where the picture's own row takes 1278, so block writes past the last column
  // land in padding and not in the next row.
  const int w = p.width, h = p.height, cw = (w + 1) / 2, ch = (h + 1) / 2;
  *stride = ((w + 63) & ~63) * 3 + 256;
  // Two spare rows do the same for writes that run past the end of the last row.
  std::vector<uint8_t> rgb(size_t(*stride) * (h + 2));
  SwsContext *sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_RGB24, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  const uint8_t *src[3] = {p.i420.data(), p.i420.data() + size_t(w) * h,
                           p.i420.data() + size_t(w) * h + size_t(cw) * ch};
  const int srcLines[3] = {w, cw, cw};
  uint8_t *dst[1] = {rgb.data()};
  const int dstLines[1] = {*stride};
  sws_scale(sws, src, srcLines, 0, h, dst, dstLines);
  sws_freeContext(sws);
  return rgb;
}

// `bytes` of memory that end where a page that may not be touched begins.
struct GuardedBuffer {
  uint8_t *map = nullptr;
  size_t mapped = 0;
  uint8_t *data = nullptr;
  // Rounds the size up to whole pages, maps one page more and takes all access from that last
  // page. With 4096-byte pages, 5000 bytes give a body of 8192 and a mapping of 12288.
  explicit GuardedBuffer(size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t body = (bytes + page - 1) / page * page;
    mapped = body + page;
    void *m = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure `data` stays null, which the caller has to check before use, and the destructor
    // has nothing to unmap.
    if (m == MAP_FAILED) return;
    map = static_cast<uint8_t *>(m);
    mprotect(map + body, page, PROT_NONE);
    // The slack from rounding goes in front of the data (3192 bytes in the example above), so that
    // the first byte past the end is already on the forbidden page.
    data = map + body - bytes;
  }
  ~GuardedBuffer() {
    if (map) munmap(map, mapped);
  }
};

}  // namespace

class TstSnapshot : public QObject {
  Q_OBJECT
 private slots:
  void everyColumnMatchesFfmpeg_data() { addWidths(); }
  void everyColumnMatchesFfmpeg() {
    QFETCH(int, width);
    const int height = 18;
    const player::Picture picture = pattern(width, height);
    QTemporaryDir dir;
    const QString path = dir.filePath("shot.bmp");
    // Written as BMP, not JPEG: it loses nothing, so the pixels can be compared exactly.
    QVERIFY(player::writeSnapshot(picture, path.toStdString(), false));
    // RGB888 has the byte order R, G, B, the same as the reference's RGB24.
    const QImage shot = QImage(path).convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shot.size(), QSize(width, height));
    int stride = 0;
    const std::vector<uint8_t> want = reference(picture, &stride);
    // Rows are compared pixel by pixel, since the two buffers have different strides and their
    // padding is not part of the picture.
    for (int row = 0; row < height; ++row) {
      const uint8_t *got = shot.constScanLine(row);
      const uint8_t *ref = want.data() + size_t(row) * stride;
      for (int col = 0; col < width; ++col) {
        if (std::memcmp(got + col * 3, ref + col * 3, 3) != 0)
          QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3,%4,%5 instead of %6,%7,%8")
                               .arg(row)
                               .arg(col)
                               .arg(got[col * 3])
                               .arg(got[col * 3 + 1])
                               .arg(got[col * 3 + 2])
                               .arg(ref[col * 3])
                               .arg(ref[col * 3 + 1])
                               .arg(ref[col * 3 + 2])));
      }
    }
  }

  // The rows of ScalerImage hold everything the scaler writes, the last row
  // included: the buffer ends at a page that may not be touched. Same-size
  // conversions (snapshots) and scaled ones (panes) alike.
  void scalerWritesStayInsideThePaddedRows_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("sourceWidth");
    for (int w = 176; w < 192; ++w) {
      QTest::addRow("snapshot %d", w) << w << int(AV_PIX_FMT_RGB24) << w;
      QTest::addRow("pane %d", w) << w << int(AV_PIX_FMT_RGB32) << 352;
    }
    // From 704 columns the panes at 426 and 642 shrink the picture and the wider ones enlarge it.
    for (int w : {426, 642, 1278, 1920, 3840}) {
      QTest::addRow("snapshot %d", w) << w << int(AV_PIX_FMT_RGB24) << w;
      QTest::addRow("pane %d", w) << w << int(AV_PIX_FMT_RGB32) << 704;
    }
  }
  void scalerWritesStayInsideThePaddedRows() {
    QFETCH(int, width);
    QFETCH(int, format);
    QFETCH(int, sourceWidth);
    const int height = 8;
    const int bytesPerPixel = format == AV_PIX_FMT_RGB24 ? 3 : 4;
    const int rowBytes = ScalerRowBytes(width, bytesPerPixel);
    // The picture's rows, then the spare row ScalerImage keeps.
    GuardedBuffer buffer(size_t(rowBytes) * (height + 1));
    QVERIFY(buffer.data);
    const player::Picture source = pattern(sourceWidth, height);
    const int cw = (sourceWidth + 1) / 2;
    SwsContext *sws =
        sws_getContext(sourceWidth, height, AV_PIX_FMT_YUV420P, width, height,
                       AVPixelFormat(format), SWS_BILINEAR, nullptr, nullptr, nullptr);
    QVERIFY(sws);
    // Plane starts in the packed source: at 352x8, Y takes 2816 bytes, so U starts at 2816 and V
    // at 2816 + 176 * 4 = 3520.
    const uint8_t *src[3] = {
        source.i420.data(), source.i420.data() + size_t(sourceWidth) * height,
        source.i420.data() + size_t(sourceWidth) * height + size_t(cw) * ((height + 1) / 2)};
    const int srcLines[3] = {sourceWidth, cw, cw};
    uint8_t *dst[1] = {buffer.data};
    const int dstLines[1] = {rowBytes};
    // The return value is the number of rows written. A write past the buffer does not reach this
    // comparison: it hits the protected page and ends the program.
    QCOMPARE(sws_scale(sws, src, srcLines, 0, height, dst, dstLines), height);
    sws_freeContext(sws);
  }

  // A picture that cannot be written whole is not taken: the picture
  // writer's own flush and close are checked, the cause is given, and
  // nothing is left behind.
  void snapshotThatCannotBeWrittenIsNotTaken_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("jpeg");
    QTest::addColumn<int>("error");
    // A file size limit stands in for the full disk, hence EFBIG and not ENOSPC.
    QTest::newRow("JPEG, disk full") << "shot.jpg" << true << EFBIG;
    QTest::newRow("BMP, disk full") << "shot.bmp" << false << EFBIG;
    QTest::newRow("JPEG below a plain file") << "plain/shot.jpg" << true << ENOTDIR;
  }
  void snapshotThatCannotBeWrittenIsNotTaken() {
    QFETCH(QString, target);
    QFETCH(bool, jpeg);
    QFETCH(int, error);
    QTemporaryDir dir;
    // An ordinary file where the third row's path needs a directory, which gives ENOTDIR. It is
    // made before the limit is set.
    QFile plain(dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = dir.filePath(target);
    int got = 0;
    bool taken = false;
    {
      // The limit surrounds the write alone. Either format needs far more than 64 bytes for a
      // 352x288 picture, so the write cannot complete.
      FileSizeLimit limit(64);
      QVERIFY(limit.set());
      taken = player::writeSnapshot(pattern(352, 288), path.toStdString(), jpeg, &got);
    }
    QVERIFY2(!taken, "a picture that could not be written was taken");
    QCOMPARE(got, error);
    QVERIFY(!QFileInfo::exists(path));
  }

  void scalerImageIsPaddedAndOwned() {
    const QImage image = ScalerImage(426, 240, QImage::Format_RGB888);
    QCOMPARE(image.size(), QSize(426, 240));
    // 426 rounded up to a multiple of 64 is 448, so a row has at least 448 * 3 + 64 = 1408 bytes,
    // against 1278 for its pixels.
    QVERIFY(image.bytesPerLine() >= 448 * 3 + 64);
    QCOMPARE(image.bytesPerLine() % 64, 0);
    // An empty size gives a null image.
    QVERIFY(ScalerImage(0, 10, QImage::Format_RGB32).isNull());
  }
};

QTEST_GUILESS_MAIN(TstSnapshot)
#include "tst_snapshot.moc"
