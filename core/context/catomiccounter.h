#pragma once
// Id source shared by several threads: the first id drawn is 1.
#include <atomic>
#include <cstdint>

class CAtomicCounter {
 public:
  CAtomicCounter() = default;
  CAtomicCounter(const CAtomicCounter &) = delete;
  CAtomicCounter &operator=(const CAtomicCounter &) = delete;

  // Adds one and returns the new value. Past INT32_MAX the value wraps to
  // INT32_MIN, as the 32-bit interlocked increment it stands for does.
  int32_t increment() {
    const uint32_t next = m_value.fetch_add(1u, std::memory_order_relaxed) + 1u;
    return static_cast<int32_t>(next);
  }
  // The value the last increment returned, without taking one.
  int32_t current() const { return static_cast<int32_t>(m_value.load(std::memory_order_relaxed)); }

 private:
  // Unsigned so that the wrap is defined behaviour.
  std::atomic<uint32_t> m_value{0};
};
