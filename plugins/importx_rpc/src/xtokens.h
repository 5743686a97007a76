// The tokens of a DirectX file, the same for its text and binary forms: a lexer hands them out one
// at a time; separators (commas, semicolons) never reach the parser, and binary number lists come
// out one number at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xfile {

enum class Tok { end, name, string, number, guid, open, close, other, error };

struct Token {
  Tok kind = Tok::end;
  std::string_view text;  // name or string
  double number = 0;
};

class TextLexer {
 public:
  TextLexer(const uint8_t* data, size_t size)
      : at(reinterpret_cast<const char*>(data)), end(at + size) {}
  Token Next();

 private:
  const char* at;
  const char* end;
};

class BinaryLexer {
 public:
  BinaryLexer(const uint8_t* data, size_t size, bool doubles)
      : at(data), end(data + size), floatSize(doubles ? 8 : 4) {}
  Token Next();

 private:
  bool Has(size_t n) const { return static_cast<size_t>(end - at) >= n; }
  const uint8_t* at;
  const uint8_t* end;
  size_t floatSize;
  // A number list being handed out.
  uint32_t listLeft = 0;
  bool listOfFloats = false;
};

}  // namespace xfile
