#pragma once
// The one process-wide map between 32-bit tokens and pointers or native
// window handles. Message bodies and other 4-byte slots carry tokens, never
// addresses: a token holds a slot index and that slot's generation, so a
// token whose object was unregistered (or whose slot was reused) resolves to
// null instead of to a dangling or foreign object.
#include <QMutex>
#include <cstdint>
#include <deque>
#include <vector>

// What a token stands for; a token resolves only for the kind it was made for.
enum TokenKind : uint8_t {
  TOKEN_ANY = 0,  // resolve without checking the kind
  TOKEN_WIDGET = 1,
  TOKEN_WINDOW_HANDLE = 2,
  TOKEN_BUFFER = 3,
  TOKEN_OBJECT = 4,
};

class CTokenRegistry {
 public:
  static CTokenRegistry *instance();

  // 0 for a null pointer, TOKEN_ANY, or when every slot is in use.
  uint32_t Register(const void *pointer, TokenKind kind);
  // Forgets the token; its slot's next token gets a new generation.
  void Unregister(uint32_t token);
  // Forgets every token registered for `pointer` (the owner's destructor).
  void UnregisterPointer(const void *pointer);
  // The pointer, or null for 0, stale, foreign or wrong-kind tokens.
  void *Resolve(uint32_t token, TokenKind kind = TOKEN_ANY) const;
  template <typename T>
  T *ResolveAs(uint32_t token, TokenKind kind) const {
    return static_cast<T *>(Resolve(token, kind));
  }

  int Count() const;

  static constexpr int kIndexBits = 16;
  static constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;  // index 0 is never used

  CTokenRegistry() = default;
  CTokenRegistry(const CTokenRegistry &) = delete;
  CTokenRegistry &operator=(const CTokenRegistry &) = delete;

 private:
  struct Slot {
    const void *pointer = nullptr;
    uint16_t generation = 0;
    TokenKind kind = TOKEN_ANY;
  };
  static uint32_t MakeToken(uint32_t index, uint16_t generation) {
    return (static_cast<uint32_t>(generation) << kIndexBits) | index;
  }

  mutable QMutex m_lock;
  std::vector<Slot> m_slots{1};  // slot 0 stays empty so no token is 0
  std::deque<uint32_t> m_free;   // oldest freed slot first: slow reuse
  int m_count = 0;
};
