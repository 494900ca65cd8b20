// The adapter's handle pool: 1000 handles from 1000, the lowest free slot
// first, both directions of the link kept in step.
#include <QtTest>

#include "handlepool.h"

using hcbridge::HandlePool;

// Allocate takes the vendor's handle and returns the adapter's, which is 1000 plus the slot. Each
// test starts from a fresh pool.
class TestHandlePool : public QObject {
  Q_OBJECT
 private slots:
  void exhaustionAndLowestSlotReuse_data();
  void exhaustionAndLowestSlotReuse();
  void linksFollowAllocationAndRelease();
  void unknownHandleFreesNothing();
};

void TestHandlePool::exhaustionAndLowestSlotReuse_data() {
  QTest::addColumn<QList<int>>("released");
  QTest::addColumn<int>("reused");
  QTest::newRow("one") << QList<int>{1500} << 1500;
  // 1003 is released last yet comes back first, so the slot number decides and not the order of
  // release.
  QTest::newRow("lowest of two") << QList<int>{1700, 1003} << 1003;
  QTest::newRow("first and last") << QList<int>{1999, 1000} << 1000;
}

void TestHandlePool::exhaustionAndLowestSlotReuse() {
  QFETCH(QList<int>, released);
  HandlePool pool;
  // Fills the pool: vendor handle 5000 gets 1000, and 5999 gets 1999.
  for (int i = 0; i < HandlePool::kSlots; ++i) QCOMPARE(pool.Allocate(5000 + i), 1000 + i);
  // A full pool answers 0, which is no handle, and the lookup below must find no link left by the
  // refused call.
  QCOMPARE(pool.Allocate(9999), 0);
  int32_t handle = 0;
  QVERIFY(!pool.ToAdapter(9999, &handle));
  for (int h : released) pool.Release(h);
  QTEST(int(pool.Allocate(7777)), "reused");
}

void TestHandlePool::linksFollowAllocationAndRelease() {
  HandlePool pool;
  const int32_t a = pool.Allocate(42);
  const int32_t b = pool.Allocate(43);
  int32_t v = 0, h = 0;
  QVERIFY(pool.ToVendor(a, &v));
  QCOMPARE(v, 42);
  QVERIFY(pool.ToAdapter(43, &h));
  QCOMPARE(h, b);
  // Releasing one handle drops its link in both directions and leaves the other handle's alone.
  pool.Release(a);
  QVERIFY(!pool.ToVendor(a, &v));
  QVERIFY(!pool.ToAdapter(42, &h));
  QVERIFY(pool.ToVendor(b, &v));
}

void TestHandlePool::unknownHandleFreesNothing() {
  HandlePool pool;
  const int32_t a = pool.Allocate(1);
  // With a at 1000, 1001 is in range but free, and 6000 lies past the last slot.
  pool.Release(a + 1);  // never issued
  pool.Release(a + 5000);
  QCOMPARE(pool.Allocate(2), a + 1);
  int32_t v = 0;
  QVERIFY(pool.ToVendor(a, &v));
}

QTEST_GUILESS_MAIN(TestHandlePool)
#include "tst_handlepool.moc"
