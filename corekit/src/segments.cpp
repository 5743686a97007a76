#include "corekit/segments.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "corekit/numbertext.h"
#include "textcopy.h"

namespace {

int WriteSegment(char* out, const char* tag, const char* value, size_t valueLen, int* written) {
  size_t tagLen = std::strlen(tag);
  std::memcpy(out, tag, tagLen);
  // to_chars rather than printf: world files hold hundreds of thousands of segments.
  char* p = out + tagLen;
  *p++ = '[';
  p = std::to_chars(p, p + 20, valueLen).ptr;
  *p++ = ']';
  size_t head = static_cast<size_t>(p - (out + tagLen));
  char* text = out + tagLen + head;
  std::memmove(text, value, valueLen);
  // Files of segments are read line by line: a line break inside a value would end its line there
  // and let the rest of the value pass for lines of the file, other records among them. Each is
  // written as a space, so the value keeps its length and the file its records.
  std::replace_if(text, text + valueLen, [](char c) { return c == '\r' || c == '\n'; }, ' ');
  size_t total = tagLen + head + valueLen;
  out[total] = '\0';
  if (written) *written = static_cast<int>(total);
  return 1;
}

template <class F>
int WriteFixed(char* out, const char* tag, F value, int decimals, int* written) {
  char text[400];
  size_t n = corekit::FixedText(text, sizeof text, value, decimals);
  return WriteSegment(out, tag, text, n, written);
}

}  // namespace

size_t RUSegmentLength(const char* tag, size_t valueLen) {
  return corekit::SegmentTextLength(corekit::TagTextLength(tag), valueLen);
}

int RUMkSpanSegment(char* out, const char* tag, const char* value, size_t valueLen, int* written) {
  return WriteSegment(out, tag, value, valueLen, written);
}

int RUMkLineSegment(char* out, const char* tag, const char* value, int* written) {
  return WriteSegment(out, tag, value, std::strlen(value), written);
}

int RUMkNumSegment(char* out, const char* tag, int value, int* written) {
  char text[16];
  size_t n = static_cast<size_t>(std::to_chars(text, text + sizeof text, value).ptr - text);
  return WriteSegment(out, tag, text, n, written);
}

int RUMkLongSegment(char* out, const char* tag, int32_t value, int* written) {
  return RUMkNumSegment(out, tag, value, written);
}

int RUMkFloatSegment(char* out, const char* tag, float value, int* written) {
  return WriteFixed(out, tag, value, 6, written);
}

int RUMkDoubleSegment(char* out, const char* tag, double value, int* written) {
  return WriteFixed(out, tag, value, 8, written);
}

int RUExtractField(const char* tag, const char* line, char* out, int max) {
  if (!tag || !line || !out || max < 0) return 0;
  const size_t len = std::strlen(line);
  const size_t tagLen = std::strlen(tag);
  size_t i = 0;
  while (i < len) {
    if (line[i] != '[') return 0;
    bool match = std::strncmp(line + i, tag, tagLen) == 0;
    const char* close = static_cast<const char*>(std::memchr(line + i, ']', len - i));
    if (!close) return 0;
    i = static_cast<size_t>(close - line) + 1;
    if (i >= len || line[i] != '[') return 0;
    ++i;
    // The length: plain decimal digits; anything else (a sign included) makes the line malformed.
    size_t n = 0;
    size_t digits = 0;
    while (i < len && line[i] >= '0' && line[i] <= '9') {
      if (n < 100000000) n = n * 10 + static_cast<size_t>(line[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || i >= len || line[i] != ']') return 0;
    ++i;
    size_t avail = len - i;
    if (match) {
      size_t take = n < avail ? n : avail;
      corekit::CopySpan(out, line + i, take, static_cast<size_t>(max));
      return 1;
    }
    if (n >= avail) return 0;
    i += n;
  }
  return 0;
}
