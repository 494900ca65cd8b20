#pragma once
// Blowfish block cipher (16 rounds, 64-bit blocks) with ECB, CBC and
// 64-bit CFB modes. Blocks are two big-endian 32-bit words.
#include <cstddef>
#include <cstdint>

class CBlowFish {
 public:
  enum Mode { ECB = 0, CBC = 1, CFB = 2 };

  static const size_t kMaxKeyBytes = 56;
  static const size_t kBlockBytes = 8;

  CBlowFish();
  ~CBlowFish();

  // Key schedule; a key longer than 56 bytes is cut to 56. `chain` is the
  // 8-byte initial chain block (null means all zeros).
  void Initialize(const uint8_t *key, size_t keyLength, const uint8_t *chain = nullptr);

  void EncryptBlock(uint8_t *block) const;
  void DecryptBlock(uint8_t *block) const;

  // `length` bytes from `in` to `out` (they may be the same buffer); a length
  // of 0 or not a multiple of 8 does nothing. The chain restarts each call.
  void Encrypt(const uint8_t *in, uint8_t *out, size_t length, int mode = ECB);
  void Decrypt(const uint8_t *in, uint8_t *out, size_t length, int mode = ECB);
  void Encrypt(uint8_t *buffer, size_t length, int mode = ECB);
  void Decrypt(uint8_t *buffer, size_t length, int mode = ECB);

 private:
  uint32_t F(uint32_t x) const;
  void EncryptWords(uint32_t &left, uint32_t &right) const;
  void DecryptWords(uint32_t &left, uint32_t &right) const;

  uint8_t m_initChain[kBlockBytes];
  uint8_t m_chain[kBlockBytes];
  uint32_t m_P[18];
  uint32_t m_S[4][256];
};
