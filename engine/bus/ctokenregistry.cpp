/*
 * Hands out 32-bit tokens for pointers and resolves them only while the registration stands.
 * Register raises the generation of a slot and packs it with the index; Resolve and Unregister
 * split the token and compare it with the slot. A freed slot keeps its generation, so its old
 * tokens fail after reuse. One mutex guards the slots, the free list and the count.
 */
#include "ctokenregistry.h"

#include <QMutexLocker>

CTokenRegistry *CTokenRegistry::instance() {
  static CTokenRegistry registry;
  return &registry;
}

uint32_t CTokenRegistry::Register(const void *pointer, TokenKind kind) {
  if (!pointer || kind == TOKEN_ANY) return 0;
  QMutexLocker lock(&m_lock);
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.front();
    m_free.pop_front();
  } else {
    // Slot 0 counts towards the size, so the last index given out is 65535, at a size of 65536.
    if (m_slots.size() > kMaxSlots) return 0;
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  Slot &slot = m_slots[index];
  // Generation 0 is skipped so that a token never equals its bare index.
  slot.generation = static_cast<uint16_t>(slot.generation + 1);
  if (slot.generation == 0) slot.generation = 1;
  slot.pointer = pointer;
  slot.kind = kind;
  ++m_count;
  // Slot 1 in generation 1 gives 65536 + 1 = 65537; the lookups split this into index 1 and
  // generation 1 again.
  return MakeToken(index, slot.generation);
}

void CTokenRegistry::Unregister(uint32_t token) {
  const uint32_t index = token & kMaxSlots;
  const uint16_t generation = static_cast<uint16_t>(token >> kIndexBits);
  QMutexLocker lock(&m_lock);
  if (index == 0 || index >= m_slots.size()) return;
  Slot &slot = m_slots[index];
  // A stale or repeated call must change nothing, or the index would enter m_free twice and two
  // objects would share a slot.
  if (!slot.pointer || slot.generation != generation) return;
  slot.pointer = nullptr;
  slot.kind = TOKEN_ANY;
  m_free.push_back(index);
  --m_count;
}

void CTokenRegistry::UnregisterPointer(const void *pointer) {
  if (!pointer) return;
  QMutexLocker lock(&m_lock);
  for (uint32_t index = 1; index < m_slots.size(); ++index) {
    Slot &slot = m_slots[index];
    // The scan goes on after a match, since one pointer may hold several tokens.
    if (slot.pointer != pointer) continue;
    slot.pointer = nullptr;
    slot.kind = TOKEN_ANY;
    m_free.push_back(index);
    --m_count;
  }
}

void *CTokenRegistry::Resolve(uint32_t token, TokenKind kind) const {
  const uint32_t index = token & kMaxSlots;
  const uint16_t generation = static_cast<uint16_t>(token >> kIndexBits);
  QMutexLocker lock(&m_lock);
  if (index == 0 || index >= m_slots.size()) return nullptr;
  const Slot &slot = m_slots[index];
  if (!slot.pointer || slot.generation != generation) return nullptr;
  if (kind != TOKEN_ANY && slot.kind != kind) return nullptr;
  return const_cast<void *>(slot.pointer);
}

int CTokenRegistry::Count() const {
  QMutexLocker lock(&m_lock);
  return m_count;
}
