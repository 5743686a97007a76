// The tokens of a DirectX file, the same for its text and binary forms: a lexer hands them out one
// at a time; separators (commas, semicolons) never reach the parser. A binary number list comes
// out whole, as one token that the parser decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xfile {

enum class Tok { end, name, string, number, list, guid, open, close, other, error };

struct Token {
  Tok kind = Tok::end;
  std::string_view text;  // name or string
  double number = 0;
  // A list: count values of 4 bytes (whole numbers), or of floatSize bytes (floats).
  const uint8_t* list = nullptr;
  uint32_t count = 0;
  bool floats = false;
  size_t floatSize = 4;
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
};

// Appends a list token's values to out.
void AppendList(const Token& list, std::vector<double>& out);

}  // namespace xfile
