// Bounded copies that never split a UTF-8 character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace corekit {

// How many of the first n bytes of text can be kept without cutting a UTF-8 sequence in two.
// Kept out of line: inlined into a copy of a short literal, g++ 12 warns of reads past its end on
// the path that the length check rules out.
[[gnu::noinline]] inline size_t CharBoundary(const char* text, size_t len, size_t n) {
  if (n >= len) return len;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  if ((s[n] & 0xC0) != 0x80) return n;  // the cut falls before a lead or ASCII byte
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    unsigned char c = s[n - back];
    if ((c & 0xC0) == 0x80) continue;
    size_t seq = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return seq > back ? n - back : n;
  }
  return n;
}

// Copies at most max bytes of src (cut on a character boundary) and a terminator; returns the
// number of bytes copied. out must hold max + 1 bytes. out and src may overlap.
inline size_t CopyBounded(char* out, const char* src, size_t max) {
  size_t len = strnlen(src, max + 4);
  size_t n = CharBoundary(src, len, max);
  std::memmove(out, src, n);
  out[n] = '\0';
  return n;
}

// The same into a string held as long as it is.
inline void AssignBounded(std::string& out, const char* src, size_t max) {
  out.assign(src, CharBoundary(src, strnlen(src, max + 4), max));
}

// Copies at most max bytes of src that are exactly srcLen long (not necessarily terminated).
inline size_t CopySpan(char* out, const char* src, size_t srcLen, size_t max) {
  size_t n = CharBoundary(src, srcLen, max);
  std::memmove(out, src, n);
  out[n] = '\0';
  return n;
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace corekit
