#include "corekit/textcipher.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kSize = 96;
constexpr int kMaxKey = 100;
constexpr int kMinKey = 4;

// The starting order of the alphabet: the printable characters and the tab, shuffled.
constexpr char kAlphabet[kSize + 1] =
    "q7M\t$Zk2&W.Xe;G@b0u+Av(T^y8N,Ko!I{D1}h3rQ~m]Jf6S|cB"
    "=s'lPw>E4[gL_\"iC-tY5U%x`9n*V?zO:pHa/dR<#jF )\\";
static_assert(sizeof kAlphabet == kSize + 1, "the alphabet holds 96 characters");

struct CipherState {
  char key[kMaxKey + 1];
  int keyLength;
  int chain[kMaxKey];
  int keyPosition;
  uint64_t step;
  char alphabet[kSize];
  int position[256];
  int blockCount, swapCount, reversalCount;

  CipherState() { Reset(); }

  void Reset() {
    std::memset(key, 0, sizeof key);
    keyLength = 0;
    std::memset(chain, 0, sizeof chain);
    keyPosition = 0;
    step = 0;
    std::memset(alphabet, 0, sizeof alphabet);
    for (int& p : position) p = -1;
    blockCount = swapCount = reversalCount = 0;
  }

  int PositionOf(char c) const { return position[static_cast<unsigned char>(c)]; }

  void Swap(int a, int b) {
    std::swap(alphabet[a], alphabet[b]);
    position[static_cast<unsigned char>(alphabet[a])] = a;
    position[static_cast<unsigned char>(alphabet[b])] = b;
  }

  int KeyBit(uint64_t bit) const {
    const auto c = static_cast<unsigned char>(key[bit / 8]);
    return c & (1 << (bit % 8));
  }

  int NextKeyStream() {
    const uint64_t L = static_cast<uint64_t>(keyLength);
    const uint64_t bits = 8 * L;
    const int t1 = KeyBit((L + step) % bits);
    const int t2 = KeyBit((step + 4 * L) % bits);
    const int t3 = KeyBit((5 * L + step) % bits);
    const int k = static_cast<int>((static_cast<uint64_t>(t1 + t2 + t3) + step) % kSize);
    ++step;
    return k;
  }

  int NextKeyPosition() {
    keyPosition = (keyPosition + 1) % keyLength;
    return keyPosition;
  }

  void Evolve(int k, int p) {
    if (k >= 3 && k <= 95 && kSize % k == 0) {
      if (blockCount == 4) {
        for (int start = 0; start < kSize; start += k)
          for (int i = start; i < start + k - 1; ++i) Swap(i, i + 1);  // first moves to the end
        blockCount = 0;
      }
      ++blockCount;
    } else if (p >= 3 && p <= 8) {
      if (swapCount == 2) {
        for (int i = 0; i < kSize - p; ++i) Swap(i, i + p);
        swapCount = 0;
      }
      ++swapCount;
    } else if (p >= 89 && p <= 95) {
      if (reversalCount == 0)
        for (int i = 0; i < p / 2; ++i) Swap(i, p - i);
      ++reversalCount;
    }
  }

  char Encipher(char x) {
    const int k = NextKeyStream();
    int e = PositionOf(x);
    const int j = NextKeyPosition();
    if (j != 0) {
      e = (e * 31 + chain[j]) % kSize;
      chain[j] = e;
    }
    const int p = (k + e) % kSize;
    const char out = alphabet[p];
    Evolve(k, p);
    return out;
  }

  char Decipher(char y) {
    const int k = NextKeyStream();
    const int p = PositionOf(y);
    int e = ((p - k) % kSize + kSize) % kSize;
    const int j = NextKeyPosition();
    if (j != 0) {
      // Undo e = (plain * 31 + chain) mod 96: count the steps of 31 back down to the chain value.
      int count = 0;
      int v = e;
      while (v != chain[j] && count < kSize + 1) {
        v = ((v - 31) % kSize + kSize) % kSize;
        ++count;
      }
      chain[j] = e;
      e = count % kSize;
    }
    const char out = alphabet[e];
    Evolve(k, p);
    return out;
  }
};

CipherState g_cipher;

void Report(int id, const char* message) {
  std::fprintf(stderr, "textcipher %d: ERROR: %s\n", id, message);
}

}  // namespace

int shy11(char* key) {
  g_cipher.Reset();
  const size_t len = std::strlen(key);
  if (len > static_cast<size_t>(kMaxKey)) {
    Report(310, "Encryption key is too long.");
    return 0;
  }
  if (len < static_cast<size_t>(kMinKey)) {
    Report(311, "Encryption key is too short.");
    return 0;
  }
  for (int i = 0; i < kSize; ++i) {
    g_cipher.alphabet[i] = kAlphabet[i];
    g_cipher.position[static_cast<unsigned char>(kAlphabet[i])] = i;
  }
  for (size_t i = 0; i < len; ++i) {
    if (g_cipher.PositionOf(key[i]) < 0) key[i] = ' ';
    g_cipher.key[i] = key[i];
    g_cipher.chain[i] = g_cipher.PositionOf(key[i]);
  }
  g_cipher.keyLength = static_cast<int>(len);
  return 1;
}

int shy16(char* text, int direction) {
  int count = 0;
  bool illegal = false;
  for (char* c = text; *c; ++c, ++count) {
    if (g_cipher.PositionOf(*c) < 0) continue;
    if (direction == 0) {
      *c = g_cipher.Encipher(*c);
    } else if (direction == 1) {
      *c = g_cipher.Decipher(*c);
    } else {
      *c = '\0';
      illegal = true;
    }
  }
  if (illegal) Report(312, "Illegal encryption direction.");
  return count;
}
