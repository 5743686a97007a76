#include <array>
#include <charconv>
#include <cstring>

#include "xtokens.h"

namespace xfile {

namespace {

Token Of(Tok kind, std::string_view text = {}) {
  Token t;
  t.kind = kind;
  t.text = text;
  return t;
}

// Blanks and the separators between values, which the parser never needs.
constexpr auto kGaps = [] {
  std::array<bool, 256> gaps{};
  for (unsigned char c : {' ', '\t', '\r', '\n', ',', ';'}) gaps[c] = true;
  return gaps;
}();
bool IsGap(char c) { return kGaps[static_cast<unsigned char>(c)]; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal numbers as exporters write them ("-0.123456", "2.5e-3") in one pass: the digits into a
// whole mantissa and a power of ten. Exact (one correctly rounded operation) while the mantissa
// stays below 2^53 and the power within 22; anything else is left to from_chars (false).
bool FastNumber(const char*& at, const char* end, double& out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = at;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  uint64_t mantissa = 0;
  int digits = 0, power = 0;
  for (; p < end && IsDigit(*p); ++p, ++digits) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  if (p < end && *p == '.') {
    for (++p; p < end && IsDigit(*p); ++p, ++digits, --power) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  }
  if (digits == 0 || digits > 18) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int e = 0, n = 0;
    for (; p < end && IsDigit(*p) && n < 4; ++p, ++n) e = e * 10 + (*p - '0');
    if (n == 0 || (p < end && IsDigit(*p))) return false;
    power += down ? -e : e;
  }
  if (mantissa > (uint64_t{1} << 53) || power < -22 || power > 22) return false;
  const double value = power < 0 ? static_cast<double>(mantissa) / kPow10[-power]
                                 : static_cast<double>(mantissa) * kPow10[power];
  out = negative ? -value : value;
  at = p;
  return true;
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNamePart(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Binary token codes.
enum : uint16_t {
  kName = 1, kString = 2, kInteger = 3, kGuid = 5, kIntegerList = 6, kFloatList = 7,
  kOpenBrace = 0x0A, kCloseBrace = 0x0B, kComma = 0x13, kSemicolon = 0x14, kTemplate = 0x1F,
};

}  // namespace

Token TextLexer::Next() {
  for (;;) {
    while (at < end && IsGap(*at)) ++at;
    if (at == end) return Of(Tok::end);
    const char c = *at;
    if (c == '#' || (c == '/' && end - at > 1 && at[1] == '/')) {
      const void* eol = std::memchr(at, '\n', static_cast<size_t>(end - at));
      at = eol ? static_cast<const char*>(eol) + 1 : end;
      continue;
    }
    if (c == '{') {
      ++at;
      return Of(Tok::open);
    }
    if (c == '}') {
      ++at;
      return Of(Tok::close);
    }
    if (c == '"' || c == '<') {
      const char close = c == '"' ? '"' : '>';
      const void* stop = std::memchr(at + 1, close, static_cast<size_t>(end - at - 1));
      if (!stop) return Of(Tok::error);
      Token t = Of(c == '"' ? Tok::string : Tok::guid,
                   std::string_view(at + 1, static_cast<size_t>(static_cast<const char*>(stop) - at - 1)));
      at = static_cast<const char*>(stop) + 1;
      return t;
    }
    // Brackets and the "..." of an open restriction appear inside templates only.
    if (c == '[' || c == ']' || c == '(' || c == ')') {
      ++at;
      return Of(Tok::other);
    }
    if (c == '.' && end - at > 2 && at[1] == '.' && at[2] == '.') {
      at += 3;
      return Of(Tok::other);
    }
    if (IsNumberStart(c)) {
      Token t = Of(Tok::number);
      if (FastNumber(at, end, t.number)) return t;
      const char* from = at + (c == '+' ? 1 : 0);
      const auto [next, ec] = std::from_chars(from, end, t.number);
      if (ec != std::errc() && ec != std::errc::result_out_of_range) return Of(Tok::error);
      at = next;
      return t;
    }
    if (IsNameStart(c)) {
      const char* start = at;
      while (at < end && IsNamePart(*at)) ++at;
      return Of(Tok::name, std::string_view(start, static_cast<size_t>(at - start)));
    }
    return Of(Tok::error);
  }
}

Token BinaryLexer::Next() {
  for (;;) {
    if (at == end) return Of(Tok::end);
    if (!Has(2)) return Of(Tok::error);
    const uint16_t code = U16(at);
    at += 2;
    switch (code) {
      case kName:
      case kString: {
        if (!Has(4)) return Of(Tok::error);
        const uint32_t n = U32(at);
        at += 4;
        if (!Has(n)) return Of(Tok::error);
        Token t = Of(code == kName ? Tok::name : Tok::string, std::string_view(reinterpret_cast<const char*>(at), n));
        at += n;
        if (code == kString) {  // a string ends with its own separator token
          if (!Has(2)) return Of(Tok::error);
          at += 2;
        }
        return t;
      }
      case kInteger:
        if (!Has(4)) return Of(Tok::error);
        at += 4;
        {
          Token t = Of(Tok::number);
          t.number = U32(at - 4);
          return t;
        }
      case kGuid:
        if (!Has(16)) return Of(Tok::error);
        at += 16;
        return Of(Tok::guid);
      case kIntegerList:
      case kFloatList: {
        if (!Has(4)) return Of(Tok::error);
        const uint32_t n = U32(at);
        at += 4;
        Token t = Of(Tok::list);
        t.floats = code == kFloatList;
        t.floatSize = floatSize;
        const size_t each = t.floats ? floatSize : 4;
        if (n > static_cast<size_t>(end - at) / each) return Of(Tok::error);
        t.list = at;
        t.count = n;
        at += n * each;
        return t;
      }
      case kOpenBrace:
        return Of(Tok::open);
      case kCloseBrace:
        return Of(Tok::close);
      case kComma:
      case kSemicolon:
        continue;
      case kTemplate:
        return Of(Tok::name, "template");
      default:
        // Punctuation and type words appear inside templates only.
        if ((code >= 0x0C && code <= 0x12) || (code >= 0x28 && code <= 0x34)) return Of(Tok::other);
        return Of(Tok::error);
    }
  }
}

void AppendList(const Token& t, std::vector<double>& out) {
  if (t.count == 0) return;  // an empty list: nothing to copy, and no buffer to copy into
  const size_t first = out.size();
  out.resize(first + t.count);
  double* o = out.data() + first;
  const uint8_t* p = t.list;
  if (!t.floats) {
    for (uint32_t i = 0; i < t.count; ++i, p += 4) o[i] = U32(p);
  } else if (t.floatSize == 4) {
    for (uint32_t i = 0; i < t.count; ++i, p += 4) {
      float f;
      std::memcpy(&f, p, 4);
      o[i] = f;
    }
  } else {
    std::memcpy(o, p, size_t{t.count} * 8);
  }
}

}  // namespace xfile
