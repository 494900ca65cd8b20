#include <malloc.h>

#include <QtTest>
#include <cstdlib>

#include "zheappolicy.h"

namespace {
size_t mappedBytes() { return mallinfo2().hblkhd; }
}  // namespace

class TstHeapPolicy : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(zplatform::TuneHeapForManyThreads()); }

  // A picture-sized block is mapped from the system and returned to it when
  // freed, also after a larger block was freed (glibc's own rule would then
  // raise its threshold and keep later pictures in the arenas).
  void largeBlocksComeFromTheSystem_data() {
    QTest::addColumn<size_t>("bigFreedFirst");
    QTest::addColumn<size_t>("size");
    QTest::newRow("just above the threshold") << size_t(0) << size_t(zplatform::kHeapMapThreshold);
    QTest::newRow("a 640x360 picture") << size_t(0) << size_t(345600);
    QTest::newRow("after a 4K picture was freed") << size_t(12441600) << size_t(100 * 1024);
  }
  void largeBlocksComeFromTheSystem() {
    QFETCH(size_t, bigFreedFirst);
    QFETCH(size_t, size);
    if (bigFreedFirst) {
      void *big = malloc(bigFreedFirst);
      QVERIFY(big);
      static_cast<volatile char *>(big)[0] = 1;
      free(big);
    }
    const size_t before = mappedBytes();
    void *block = malloc(size);
    QVERIFY(block);
    static_cast<volatile char *>(block)[size - 1] = 1;
    QVERIFY2(mappedBytes() >= before + size, "the block came from an arena");
    free(block);
    QCOMPARE(mappedBytes(), before);
  }

  void smallBlocksStayInTheArenas() {
    const size_t before = mappedBytes();
    void *block = malloc(4096);
    QVERIFY(block);
    QCOMPARE(mappedBytes(), before);
    free(block);
  }
};

QTEST_GUILESS_MAIN(TstHeapPolicy)
#include "tst_heappolicy.moc"
