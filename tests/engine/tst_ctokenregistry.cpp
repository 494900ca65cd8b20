/*
 * Checks a registry that hands out 32-bit tokens for pointers and turns a token back into its
 * pointer only while it is registered. A token holds a slot index in its kMaxSlots bits and
 * further bits that differ when the slot is used again, so a kept token goes stale instead of
 * reaching the next owner. A lookup can also name a kind, and zero stands for no token. Each test
 * except the last builds its own registry, so none depends on what another left behind.
 */
#include <QtTest>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ctokenregistry.h"

class TstCTokenRegistry : public QObject {
  Q_OBJECT
 private slots:
  void tokenResolvesToItsPointerForItsKind_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("resolves");
    QTest::newRow("same kind") << int(TOKEN_WIDGET) << true;
    QTest::newRow("any kind") << int(TOKEN_ANY) << true;
    QTest::newRow("other kind") << int(TOKEN_WINDOW_HANDLE) << false;
  }
  void tokenResolvesToItsPointerForItsKind() {
    QFETCH(int, asked);
    QFETCH(bool, resolves);
    CTokenRegistry registry;
    int object = 0;
    const uint32_t token = registry.Register(&object, TOKEN_WIDGET);
    QVERIFY(token != 0);
    QCOMPARE(registry.Resolve(token, TokenKind(asked)), resolves ? &object : nullptr);
  }

  void unregisteredTokenStaysStaleAfterItsSlotIsReused() {
    CTokenRegistry registry;
    int first = 0, second = 0;
    const uint32_t old = registry.Register(&first, TOKEN_OBJECT);
    registry.Unregister(old);
    QCOMPARE(registry.Resolve(old), nullptr);
    const uint32_t fresh = registry.Register(&second, TOKEN_OBJECT);
    // The mask picks out the slot index, so equal results show that the slot was reused and that
    // the two tokens differ only in the remaining bits.
    QCOMPARE(fresh & CTokenRegistry::kMaxSlots, old & CTokenRegistry::kMaxSlots);
    QVERIFY(fresh != old);
    QCOMPARE(registry.Resolve(old), nullptr);
    QCOMPARE(registry.Resolve(fresh), &second);
    registry.Unregister(old);  // a stale token cannot remove the new owner
    QCOMPARE(registry.Resolve(fresh), &second);
  }

  void invalidInputsNeverResolve_data() {
    QTest::addColumn<uint32_t>("token");
    QTest::newRow("zero") << 0u;
    QTest::newRow("index beyond the table") << 0x00010FFFu;
    QTest::newRow("bare index without generation") << 1u;
    QTest::newRow("all bits") << 0xFFFFFFFFu;
  }
  void invalidInputsNeverResolve() {
    QFETCH(uint32_t, token);
    CTokenRegistry registry;
    int object = 0;
    // One live entry gives a careless lookup something to return; with an empty registry these
    // cases would prove little.
    registry.Register(&object, TOKEN_BUFFER);
    QCOMPARE(registry.Resolve(token), nullptr);
  }

  void nullPointerOrNoKindGetsNoToken() {
    CTokenRegistry registry;
    int object = 0;
    QCOMPARE(registry.Register(nullptr, TOKEN_WIDGET), 0u);
    QCOMPARE(registry.Register(&object, TOKEN_ANY), 0u);
    QCOMPARE(registry.Count(), 0);
  }

  void ownerForgetsAllItsTokens() {
    CTokenRegistry registry;
    int widget = 0, other = 0;
    const uint32_t a = registry.Register(&widget, TOKEN_WIDGET);
    const uint32_t b = registry.Register(&widget, TOKEN_WINDOW_HANDLE);
    const uint32_t c = registry.Register(&other, TOKEN_WIDGET);
    registry.UnregisterPointer(&widget);
    QCOMPARE(registry.Resolve(a), nullptr);
    QCOMPARE(registry.Resolve(b), nullptr);
    QCOMPARE(registry.Resolve(c), &other);
    QCOMPARE(registry.Count(), 1);
  }

  void liveTokensAreDistinct() {
    CTokenRegistry registry;
    std::vector<int> objects(1000);
    std::set<uint32_t> tokens;
    for (int &o : objects) tokens.insert(registry.Register(&o, TOKEN_OBJECT));
    QCOMPARE(tokens.size(), objects.size());
    QVERIFY(!tokens.count(0));
  }

  void fullTableRefusesInsteadOfWrapping() {
    CTokenRegistry registry;
    int object = 0;
    // Registering the same pointer again takes a new slot each time, so the loop fills the table.
    // The next call must return zero rather than take over a slot still in use.
    for (uint32_t i = 0; i < CTokenRegistry::kMaxSlots; ++i)
      QVERIFY(registry.Register(&object, TOKEN_OBJECT) != 0);
    QCOMPARE(registry.Register(&object, TOKEN_OBJECT), 0u);
  }

  void concurrentOwnersAndReaders() {
    CTokenRegistry registry;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // Failures are counted and compared after the joins, because QCOMPARE only returns from the
      // function it stands in, which here would be the lambda.
      threads.emplace_back([&registry, &wrong] {
        int objects[8];
        for (int i = 0; i < 10000; ++i) {
          int *o = &objects[i % 8];
          const uint32_t token = registry.Register(o, TOKEN_OBJECT);
          if (registry.Resolve(token, TOKEN_OBJECT) != o) ++wrong;
          registry.Unregister(token);
          // Another thread may own this slot by now, so a null answer relies on the old token no
          // longer matching it.
          if (registry.Resolve(token) != nullptr) ++wrong;
        }
      });
    }
    for (auto &t : threads) t.join();
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(registry.Count(), 0);
  }

  void processWideRegistryIsOne() {
    QCOMPARE(CTokenRegistry::instance(), CTokenRegistry::instance());
  }
};

QTEST_GUILESS_MAIN(TstCTokenRegistry)
#include "tst_ctokenregistry.moc"
