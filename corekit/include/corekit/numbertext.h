// Number text of the system's files, independent of the process locale (a GUI may have set a
// decimal comma), and the lengths of numbers and segments as they are written, told without
// writing them (what weighs a record's block).
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace corekit {

// The decimals of a float in the system's files ("%.6f").
inline constexpr int kFileDecimals = 6;

// Writes value's text through write, after a '+' for a non-negative "inf" or "nan"; ends it with a
// NUL when it fits. The length written, 0 when it did not fit.
template <class F, class Write>
size_t WithSign(char* out, size_t size, F value, Write write) {
  size_t sign = 0;
  if (!std::isfinite(value) && !std::signbit(value) && size > 1) out[sign++] = '+';
  auto res = write(out + sign, out + size);
  size_t n = res.ec == std::errc() ? static_cast<size_t>(res.ptr - out) : 0;
  if (n < size) out[n] = '\0';
  return n;
}

// value in fixed-point form with the given decimals, as "%.*f" writes it in the C locale, except
// that "inf" and "nan" get a sign: the number readers take a number from a digit or a sign only,
// so a value written without one would read back as 0.
// Returns the length written; out must hold 400 characters (a float or double at its largest).
template <class F>
size_t FixedText(char* out, size_t size, F value, int decimals) {
  return WithSign(out, size, value, [&](char* first, char* last) {
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
  });
}

// The digits of a whole number, as to_chars writes it, counted without writing them.
inline size_t DecimalDigits(unsigned long long value) {
  size_t digits = 1;
  for (; value >= 10000; value /= 10000) digits += 4;
  return digits + (value >= 10) + (value >= 100) + (value >= 1000);
}

// The characters of a segment "[TAG][n]value" of a tag and a value of these lengths.
inline size_t SegmentTextLength(size_t tagLen, size_t valueLen) { return tagLen + 1 + DecimalDigits(valueLen) + 1 + valueLen; }

// The characters of a tag: five for every tag of the system's records ("[ITI]"), counted for any
// other.
inline size_t TagTextLength(const char* tag) {
  constexpr size_t kRecordTag = 5;
  return tag[0] == '[' && tag[1] && tag[2] && tag[3] && tag[4] == ']' && !tag[5] ? kRecordTag : std::strlen(tag);
}

// The characters to_chars writes for a whole number of any width, its sign among them.
template <class Whole>
size_t WholeTextLength(Whole value) {
  const bool negative = value < 0;
  // Its magnitude, also of the most negative number, in the widest unsigned type.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return (negative ? 1 : 0) + DecimalDigits(magnitude);
}

// The length FixedText writes for a float: with six decimals, told without writing it for a finite
// value below 2^24 (every coordinate, zoom and angle of a record); written out for any other.
inline size_t FixedTextLength(float value, int decimals) {
  constexpr int kDecimals = kFileDecimals;
  constexpr double kExactBelow = 16777216.0;  // 2^24: below it a float's whole part fits 32 bits
  // Six decimals carry the fraction into the next whole above 0.9999995 (no float lies on that
  // value, nor nearer to it than a double's rounding of it).
  constexpr double kCarriedAbove = 0.9999995;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (decimals != kDecimals || !(magnitude < kExactBelow)) {
    char text[400];
    return FixedText(text, sizeof text, value, decimals);
  }
  auto whole = static_cast<unsigned long>(magnitude);
  if (magnitude - static_cast<double>(whole) > kCarriedAbove) ++whole;
  size_t digits = 1;
  for (; whole >= 10; whole /= 10) ++digits;
  return (std::signbit(value) ? 1u : 0u) + digits + 1 + kDecimals;
}

// value in the shortest fixed-point form that reads back as the same value ("0.05", "2", "-1.5"),
// with FixedText's sign for "inf" and "nan". Same size rule as FixedText.
template <class F>
size_t ShortestText(char* out, size_t size, F value) {
  return WithSign(out, size, value,
                  [&](char* first, char* last) { return std::to_chars(first, last, value, std::chars_format::fixed); });
}

// The whole number the digits from p on make, up to end or the first other byte, as RUSafeATOI
// reads it: past INT_MAX it stays INT_MAX, and a negative one stops at INT_MIN. *stop: where the
// digits end.
inline int ClampedDigits(const char* p, const char* end, bool negative, const char** stop) {
  long long v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  *stop = p;
  if (negative) v = -v;
  return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

}  // namespace corekit
