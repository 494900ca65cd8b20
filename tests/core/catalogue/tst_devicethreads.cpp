// Eight threads getting, releasing, walking, deleting and adding devices at
// once. Run under ThreadSanitizer by run_tsan.sh; here it checks the counts.
#include <QtTest>
#include <atomic>
#include <thread>
#include <vector>

#include "cdatamanager.h"
#include "datamanagertree.h"
#include "textconvert.h"

namespace {

const int kThreads = 8;
const int kRounds = 1500;
const int kFirstId = 6;
const int kLastId = 9;
const int kKeptPerChurner = 3;

// Small deterministic generator per thread (no shared state).
struct Lcg {
  quint32 state;
  int next(int bound) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % quint32(bound));
  }
};

void reader(CDataManager *m, Lcg rng, std::atomic<long> &seen, int lastId) {
  for (int i = 0; i < kRounds; ++i) {
    DEVICE_INFO *d = m->getDevice(kFirstId + rng.next(lastId - kFirstId + 1));
    if (!d) continue;
    if (d->DevName[0] != 0 || d->Port >= 0) seen.fetch_add(1, std::memory_order_relaxed);
    ReleaseDevice(d);
  }
}

void walker(CDataManager *m, std::atomic<long> &seen) {
  for (int i = 0; i < kRounds / 10; ++i) {
    for (DEVICE_INFO *d = m->firstDevice(); d; d = m->nextDevice()) {
      seen.fetch_add(d->TotalChannel >= 0 ? 1 : 0, std::memory_order_relaxed);
      ReleaseDevice(d);
    }
    QList<GroupTreeDevice> tree;
    m->getGroupDeviceTree(1, tree);
  }
}

// Deletes and re-adds devices under its own addresses.
void churner(CDataManager *m, int index) {
  QList<int> mine;
  for (int i = 0; i < kRounds / 5; ++i) {
    DEVICE_INFO d;
    d.OrgID = 3;
    CopyText(d.DevName, sizeof d.DevName, QStringLiteral("churn %1").arg(index));
    CopyText(d.Adress, sizeof d.Adress,
             QStringLiteral("10.%1.%2.%3").arg(index).arg(i / 250).arg(i % 250));
    d.Port = 80;
    const int id = m->addDevice(&d);
    if (id > 0) mine << id;
    if (mine.size() > kKeptPerChurner) m->deleteDevice(mine.takeFirst());
  }
}

}  // namespace

class DeviceThreadsTest : public QObject {
  Q_OBJECT

 private slots:
  void getReleaseDeleteFromEightThreads() {
    coretest::UserTree tree;
    QVERIFY(tree.put(QStringLiteral("admin"), "admin_data.xml"));
    CManualClock clock;
    CDataManager *m = tree.login(QStringLiteral("admin"), &clock);
    DEVICE_INFO *held = m->getDevice(kFirstId);  // kept across its deletion
    std::atomic<long> seen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      if (t < 4)
        threads.emplace_back(reader, m, Lcg{quint32(t + 1)}, std::ref(seen), 60);
      else if (t == 4)
        threads.emplace_back(walker, m, std::ref(seen));
      else if (t == 5)
        threads.emplace_back([m] {
          for (int id = kFirstId; id <= kLastId; ++id) m->deleteDevice(id);
        });
      else
        threads.emplace_back(churner, m, t);
    }
    for (std::thread &t : threads) t.join();
    QVERIFY(seen.load() > 0);
    QCOMPARE(held->RefCount.load(), 1);  // only this holder is left
    QCOMPARE(QByteArray(held->DevName), QByteArray("Gate"));
    ReleaseDevice(held);
    // Every record left in the table holds exactly the table's reference.
    int count = 0;
    for (DEVICE_INFO *d = m->firstDevice(); d; d = m->nextDevice()) {
      QCOMPARE(d->RefCount.load(), 2);
      ++count;
      ReleaseDevice(d);
    }
    QCOMPARE(count, 2 * kKeptPerChurner);  // the originals are deleted
    CDataManager::destroyInstance();
  }
};

QTEST_GUILESS_MAIN(DeviceThreadsTest)
#include "tst_devicethreads.moc"
