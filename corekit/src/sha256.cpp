/*
 * Computes SHA-256 digests, either in one call or from data that arrives in pieces. Bytes go into
 * a running state of eight words: whole 64-byte blocks are hashed straight from the caller's
 * memory, while a partial block waits in a buffer for the bytes that complete it. Both block
 * routines take and leave the state in the same word order, so the choice between them, made at
 * run time, does not show in the result. Asking for the hex text pads and closes the message, so
 * it must come last.
 */
#include "corekit/sha256.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define COREKIT_SHA_INSTRUCTIONS 1
#endif

namespace corekit {

namespace {

constexpr std::size_t kBlockBytes = 64;

// ShaBlocks loads these four at a time from kRound[4 * step], so they must stay contiguous and in
// round order.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Block(std::array<uint32_t, 8>& h, const uint8_t* p) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
  // Each later word depends on words 2, 7, 15 and 16 places back, so the schedule has to be filled
  // in ascending order. Sums wrap modulo 2^32, as the algorithm requires.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // The eighth working variable is called k because h is already the state.
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = k + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    k = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const uint32_t out[8] = {a, b, c, d, e, f, g, k};
  for (int i = 0; i < 8; ++i) h[i] += out[i];
}

#ifdef COREKIT_SHA_INSTRUCTIONS
// Whether the processor has the SHA instructions (and the SSSE3 and SSE4.1 ones they come with).
bool HasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  const bool sse = (c & bit_SSSE3) && (c & bit_SSE4_1);
  // Leaf 7 is queried only after leaf 1 has passed, and it overwrites b, which then carries the
  // SHA bit.
  return sse && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_SHA);
}

// The same blocks on the processor's SHA instructions, four rounds a step: the state is held as
// ABEF and CDGH, each step's four words of the schedule made from the four steps before it.
__attribute__((target("sha,ssse3,sse4.1"))) void ShaBlocks(std::array<uint32_t, 8>& h, const uint8_t* p,
                                                            std::size_t blocks) {
  // Reverses the bytes within each 32-bit word, since message words are big-endian: bytes 61 62 63
  // 80 load as 0x61626380.
  const __m128i bigEndian = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0])), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4])), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; blocks > 0; --blocks, p += kBlockBytes) {
    const __m128i abefBefore = abef, cdghBefore = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), bigEndian);
    for (int step = 0; step < 16; ++step) {
      __m128i& words = w[step % 4];  // the step's four words; before it is made, those of step - 4
      if (step >= 4) {
        const __m128i& last = w[(step + 3) % 4];
        words = _mm_sha256msg2_epu32(
            _mm_add_epi32(_mm_sha256msg1_epu32(words, w[(step + 1) % 4]), _mm_alignr_epi8(last, w[(step + 2) % 4], 4)),
            last);
      }
      __m128i k = _mm_add_epi32(words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * step])));
      // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed, and it
      // lands in cdgh. The second call swaps the roles back, leaving both names right after four
      // rounds.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      // The round instruction reads only the low two words of k, so the upper two are moved down
      // for the next two rounds.
      k = _mm_shuffle_epi32(k, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, k);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  // Undoes the shuffles made on entry, putting the words back in a to h order.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), _mm_alignr_epi8(dchg, feba, 8));
}
#endif

// Whole blocks, on the processor's SHA instructions where it has them: the same digest, several
// times faster (a world file of megabytes is hashed at each load and save).
void Blocks(std::array<uint32_t, 8>& h, const uint8_t* p, std::size_t blocks) {
#ifdef COREKIT_SHA_INSTRUCTIONS
  // The processor is asked once, at the first call, and the answer is kept.
  static const bool instructions = HasShaInstructions();
  if (instructions) {
    ShaBlocks(h, p, blocks);
    return;
  }
#endif
  for (; blocks > 0; --blocks, p += kBlockBytes) Block(h, p);
}

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// On return fewer than 64 bytes are pending. For example, 100 bytes into an empty buffer hash one
// block directly and keep 36; 30 more fill that block with 28, hash it and keep 2.
void Sha256::Add(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  total_ += size;
  while (size > 0) {
    if (pendingSize_ == 0 && size >= pending_.size()) {
      const std::size_t whole = size / pending_.size();
      Blocks(state_, bytes, whole);
      bytes += whole * pending_.size();
      size -= whole * pending_.size();
      continue;
    }
    const std::size_t take = std::min(size, pending_.size() - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes, take);
    pendingSize_ += take;
    bytes += take;
    size -= take;
    if (pendingSize_ == pending_.size()) {
      Blocks(state_, pending_.data(), 1);
      pendingSize_ = 0;
    }
  }
}

// The bit count is taken first because adding the padding also raises total_. With 3 bytes
// pending, the marker and 52 zeros reach 56; with 60 pending, the zeros run through the block's
// end into a second one. The padding stays in the state, so a second call would give a different
// digest.
std::string Sha256::Hex() {
  // The 0x80 marker and the bit length close the last one or two blocks.
  const uint64_t bits = total_ * 8;
  const uint8_t marker = 0x80;
  Add(&marker, 1);
  const uint8_t zero = 0;
  while (pendingSize_ != 56) Add(&zero, 1);
  uint8_t length[8];
  // Most significant byte first; these 8 bytes fill the block exactly, which makes Add hash it.
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * (7 - i)));
  Add(length, sizeof length);
  std::string hex;
  // Eight digits and the terminating zero; %08x keeps leading zeros, so the text is 64 characters
  // long.
  char digits[9];
  for (uint32_t v : state_) {
    std::snprintf(digits, sizeof digits, "%08x", v);
    hex += digits;
  }
  return hex;
}

std::string Sha256Hex(const void* data, std::size_t size) {
  Sha256 hash;
  hash.Add(data, size);
  return hash.Hex();
}

}  // namespace corekit
