// The PTZ cache's look-up from a reader thread while the configuration
// module's thread deletes and re-adds the same preset, run under
// AddressSanitizer: a reader must never touch a node after it is erased.
#include <QtTest>
#include <atomic>
#include <cstring>
#include <thread>

#include "cptzcache.h"

namespace {
const QString kKey = QStringLiteral("7:0");
constexpr int kPresetNo = 5;
constexpr int kWriterCycles = 200000;

// Every name says the speed it was stored with, so a copy mixed from two
// stores shows.
PTZ_POINT storedPoint(int cycle) {
  PTZ_POINT p;
  std::memset(&p, 0, sizeof p);
  p.byPresetNo = kPresetNo;
  p.byParam1 = static_cast<uint8_t>(cycle);
  std::snprintf(p.szName, sizeof p.szName, "Preset speed %03d", p.byParam1);
  return p;
}

bool whole(const PTZ_POINT &p) {
  char expected[sizeof p.szName];
  std::snprintf(expected, sizeof expected, "Preset speed %03d", p.byParam1);
  return p.byPresetNo == kPresetNo && std::strcmp(p.szName, expected) == 0;
}
}  // namespace

class TestPtzCacheThreads : public QObject {
  Q_OBJECT
 private slots:
  void copyWhileTheModuleReplacesThePreset() {
    CPtzCache cache;
    cache.putPreset(kKey, storedPoint(0));
    std::atomic<bool> reading{false}, writing{true};
    std::thread module([&] {
      while (!reading) std::this_thread::yield();  // both run together from the start
      for (int i = 1; i <= kWriterCycles; ++i) {
        const PTZ_POINT p = storedPoint(i);
        cache.deletePreset(kKey, p);  // as a reply to 254 does
        cache.putPreset(kKey, p);     // and a reply to 253
      }
      writing = false;
    });
    int copies = 0, broken = 0;
    reading = true;
    while (writing || copies == 0) {
      PTZ_POINT copy;
      std::memset(&copy, 0, sizeof copy);
      ++copies;
      if (!cache.copyPreset(kKey, kPresetNo, &copy)) continue;
      if (!whole(copy)) ++broken;
    }
    module.join();
    QCOMPARE(broken, 0);
    PTZ_POINT last;
    QVERIFY(cache.copyPreset(kKey, kPresetNo, &last));
    QVERIFY(whole(last));
    QCOMPARE(int(last.byParam1), kWriterCycles % 256);
  }
};

QTEST_GUILESS_MAIN(TestPtzCacheThreads)
#include "tst_ptzcachethreads_asan.moc"
