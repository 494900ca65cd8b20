/*
 * Encrypts and decrypts whole 8-byte blocks with Blowfish. Initialize must run first: it mixes the
 * key into the P and S tables and stores the starting chain block. Encrypt and Decrypt then walk
 * the data block by block, combining each with the chain as the mode demands. The chain is a
 * member that both rewrite, so one object must not serve two threads at once.
 */
#include "cblowfish.h"

#include <cstring>

#include "blowfishtables.h"

namespace {

uint32_t readWord(const uint8_t *p) {
  // High byte first, whatever the machine's own order: bytes 01 02 03 04 become 0x01020304.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeWord(uint8_t *p, uint32_t w) {
  p[0] = uint8_t(w >> 24);
  p[1] = uint8_t(w >> 16);
  p[2] = uint8_t(w >> 8);
  p[3] = uint8_t(w);
}

void xorBlock(uint8_t *target, const uint8_t *with) {
  for (size_t i = 0; i < CBlowFish::kBlockBytes; ++i) target[i] ^= with[i];
}

// No padding is added: 16 bytes pass, while 0 or 12 make Encrypt and Decrypt return with the
// output untouched.
bool usableLength(size_t length) { return length != 0 && length % CBlowFish::kBlockBytes == 0; }

}  // namespace

CBlowFish::CBlowFish() {
  std::memset(m_initChain, 0, sizeof m_initChain);
  std::memset(m_chain, 0, sizeof m_chain);
  std::memcpy(m_P, blowfish_init::kP, sizeof m_P);
  std::memcpy(m_S, blowfish_init::kS, sizeof m_S);
}

CBlowFish::~CBlowFish() {
  // Key material does not outlive the object.
  volatile uint8_t *p = reinterpret_cast<volatile uint8_t *>(m_P);
  for (size_t i = 0; i < sizeof m_P; ++i) p[i] = 0;
}

void CBlowFish::Initialize(const uint8_t *key, size_t keyLength, const uint8_t *chain) {
  if (chain)
    std::memcpy(m_initChain, chain, kBlockBytes);
  else
    std::memset(m_initChain, 0, kBlockBytes);
  std::memcpy(m_chain, m_initChain, kBlockBytes);
  if (keyLength > kMaxKeyBytes) keyLength = kMaxKeyBytes;

  // Reloaded so that a second Initialize does not build on the tables of the previous key.
  std::memcpy(m_P, blowfish_init::kP, sizeof m_P);
  std::memcpy(m_S, blowfish_init::kS, sizeof m_S);

  if (key && keyLength > 0) {
    size_t k = 0;
    for (uint32_t &p : m_P) {
      uint32_t word = 0;
      for (int b = 0; b < 4; ++b) {
        word = (word << 8) | key[k];
        // The key repeats until all 18 words are covered: a 5-byte key gives bytes 0 1 2 3, then 4
        // 0 1 2.
        k = (k + 1) % keyLength;
      }
      p ^= word;
    }
  }

  // Each result is the input of the next encryption, which already uses the entries replaced so
  // far. P must therefore be filled before S, in this order.
  uint32_t left = 0, right = 0;
  for (size_t i = 0; i < 18; i += 2) {
    EncryptWords(left, right);
    m_P[i] = left;
    m_P[i + 1] = right;
  }
  for (auto &box : m_S) {
    for (size_t i = 0; i < 256; i += 2) {
      EncryptWords(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

uint32_t CBlowFish::F(uint32_t x) const {
  // The additions wrap at 32 bits, as the cipher requires.
  return ((m_S[0][x >> 24] + m_S[1][(x >> 16) & 0xFF]) ^ m_S[2][(x >> 8) & 0xFF]) +
         m_S[3][x & 0xFF];
}

void CBlowFish::EncryptWords(uint32_t &left, uint32_t &right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; ++i) {
    l ^= m_P[i];
    r ^= F(l);
    const uint32_t t = l;
    l = r;
    r = t;
  }
  // Undoes the swap of the last round before the two final subkeys are applied.
  const uint32_t t = l;
  l = r;
  r = t;
  r ^= m_P[16];
  l ^= m_P[17];
  left = l;
  right = r;
}

void CBlowFish::DecryptWords(uint32_t &left, uint32_t &right) const {
  uint32_t l = left, r = right;
  // The same rounds with the subkeys in reverse order, 17 down to 0, undo EncryptWords.
  for (int i = 17; i > 1; --i) {
    l ^= m_P[i];
    r ^= F(l);
    const uint32_t t = l;
    l = r;
    r = t;
  }
  const uint32_t t = l;
  l = r;
  r = t;
  r ^= m_P[1];
  l ^= m_P[0];
  left = l;
  right = r;
}

void CBlowFish::EncryptBlock(uint8_t *block) const {
  uint32_t l = readWord(block), r = readWord(block + 4);
  EncryptWords(l, r);
  writeWord(block, l);
  writeWord(block + 4, r);
}

void CBlowFish::DecryptBlock(uint8_t *block) const {
  uint32_t l = readWord(block), r = readWord(block + 4);
  DecryptWords(l, r);
  writeWord(block, l);
  writeWord(block + 4, r);
}

void CBlowFish::Encrypt(const uint8_t *in, uint8_t *out, size_t length, int mode) {
  if (!in || !out || !usableLength(length)) return;
  // Every call starts from the initial chain. In CBC or CFB, data split over two calls thus gives
  // a different result from one call.
  std::memcpy(m_chain, m_initChain, kBlockBytes);
  for (size_t pos = 0; pos < length; pos += kBlockBytes) {
    uint8_t block[kBlockBytes];
    std::memcpy(block, in + pos, kBlockBytes);
    if (mode == CBC) {
      xorBlock(block, m_chain);
      EncryptBlock(block);
      std::memcpy(m_chain, block, kBlockBytes);
    } else if (mode == CFB) {
      EncryptBlock(m_chain);
      xorBlock(block, m_chain);
      std::memcpy(m_chain, block, kBlockBytes);
    } else {
      // Any other mode value handles each block alone, without the chain.
      EncryptBlock(block);
    }
    std::memcpy(out + pos, block, kBlockBytes);
  }
}

void CBlowFish::Decrypt(const uint8_t *in, uint8_t *out, size_t length, int mode) {
  if (!in || !out || !usableLength(length)) return;
  std::memcpy(m_chain, m_initChain, kBlockBytes);
  for (size_t pos = 0; pos < length; pos += kBlockBytes) {
    uint8_t cipher[kBlockBytes];
    uint8_t block[kBlockBytes];
    // The next block needs this ciphertext as its chain, and when working in place the output
    // overwrites it.
    std::memcpy(cipher, in + pos, kBlockBytes);
    std::memcpy(block, cipher, kBlockBytes);
    if (mode == CBC) {
      DecryptBlock(block);
      xorBlock(block, m_chain);
      std::memcpy(m_chain, cipher, kBlockBytes);
    } else if (mode == CFB) {
      // CFB encrypts the chain in both directions; XOR with the same bytes restores the text.
      EncryptBlock(m_chain);
      xorBlock(block, m_chain);
      std::memcpy(m_chain, cipher, kBlockBytes);
    } else {
      DecryptBlock(block);
    }
    std::memcpy(out + pos, block, kBlockBytes);
  }
}

void CBlowFish::Encrypt(uint8_t *buffer, size_t length, int mode) {
  // Input and output may be the same buffer because each block is copied before it is written.
  Encrypt(buffer, buffer, length, mode);
}

void CBlowFish::Decrypt(uint8_t *buffer, size_t length, int mode) {
  Decrypt(buffer, buffer, length, mode);
}
