#include "corekit/texthelp.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "corekit/numbertext.h"
#include "textcopy.h"

using corekit::CopyBounded;
using corekit::CopySpan;
using platform::sys::IsSeparator;
using corekit::Upper;

int RUNoNewLine(char* text) {
  char* p = std::strpbrk(text, "\r\n");
  if (!p) return 0;
  for (; *p; ++p)
    if (*p == '\r' || *p == '\n') *p = '\0';
  return 1;
}

int RUSafeStrncpy(char* out, const char* text, int n) {
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  CopyBounded(out, text, static_cast<size_t>(n));
  return 1;
}

int RUstrNIcmp(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    char ca = a[i], cb = b[i];
    if (IsSeparator(ca) && IsSeparator(cb)) continue;
    if (Upper(ca) != Upper(cb)) return 0;
    if (ca == '\0') return 1;  // both ended together
  }
  return 1;
}

int RUGetLastPathElement(char* out, const char* path) {
  size_t len = strnlen(path, RU_MAX_PATH);
  if (len == 0) {
    out[0] = '\0';
    return 0;
  }
  size_t start = 0;
  for (size_t i = 0; i + 1 < len; ++i)  // a separator in the last position does not count
    if (IsSeparator(path[i])) start = i + 1;
  CopySpan(out, path + start, len - start, RU_MAX_PATH);
  return 1;
}

int RUIsAllSpaces(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return 0;
  return 1;
}

int RUSafeATOI(const char* text, int* value) {
  char c = text[0];
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-')) {
    *value = 0;
    return 0;
  }
  const char* p = (c == '+' || c == '-') ? text + 1 : text;
  const char* stop = nullptr;
  *value = corekit::ClampedDigits(p, p + std::strlen(p), c == '-', &stop);
  return 1;
}

int RUSafeATOF(const char* text, float* value) {
  char c = text[0];
  if (!((c >= '0' && c <= '9') || c == '+' || c == '-' )) {
    *value = 0.0f;
    return 0;
  }
  // from_chars reads the C locale's form whatever the process locale; it takes no leading '+'.
  const char* p = c == '+' ? text + 1 : text;
  float v = 0.0f;
  auto res = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
  // A number out of range, or a sign without a number ("+", "-" or "-x"), reads as 0.
  if (res.ec != std::errc()) v = 0.0f;
  *value = v;
  return 1;
}

int RUEncloseInQuotes(char* text) {
  if (text[0] == '"') return 0;
  size_t len = std::strlen(text);
  std::memmove(text + 1, text, len);
  text[0] = '"';
  text[len + 1] = '"';
  text[len + 2] = '\0';
  return 1;
}

int RUStripQuotes(char* text) {
  if (text[0] != '"') return 1;
  size_t len = std::strlen(text);
  if (len < 2 || text[len - 1] != '"') return 0;
  std::memmove(text, text + 1, len - 2);
  text[len - 2] = '\0';
  return 1;
}

int RUReverse(char* out, const char* text) {
  size_t len = std::strlen(text);
  if (len < 2) {
    std::memmove(out, text, len + 1);
    return 1;
  }
  std::string copy(text, len);
  out[0] = copy[0];
  for (size_t i = 1; i + 1 < len; ++i) out[i] = copy[len - 1 - i];
  out[len - 1] = copy[len - 1];
  out[len] = '\0';
  return 1;
}

int RUSubstitute(char* text, const char* prefix, const char* replacement) {
  size_t prefixLen = std::strlen(prefix);
  if (!text[0] || prefixLen == 0) return 0;
  if (std::strlen(text) < prefixLen || !RUstrNIcmp(text, prefix, static_cast<int>(prefixLen))) return 0;
  std::string result = std::string(replacement) + (text + prefixLen);
  CopyBounded(text, result.c_str(), RU_MAX_PATH);
  return 1;
}

int RUStringContains(const char* pattern, const char* text) {
  return std::strstr(text, pattern) != nullptr ? 1 : 0;
}

int RUCommandSubstitue(const char* text, const char* pattern, const char* replacement, char* out) {
  const char* at = pattern[0] ? std::strstr(text, pattern) : nullptr;
  if (!at) {
    CopyBounded(out, text, RU_MAX_PATH);
    return 0;
  }
  std::string result(text, static_cast<size_t>(at - text));
  result += replacement;
  result += at + std::strlen(pattern);
  CopyBounded(out, result.c_str(), RU_MAX_PATH);
  return 1;
}

int RUGetSimpleArgument(const char* commandLine, char* out) {
  out[0] = '\0';
  if (!commandLine[0]) return 0;
  char first = commandLine[0];
  const char* end = nullptr;
  if (first == '"' || first == '\'') {
    end = std::strchr(commandLine + 1, first);
  } else {
    end = std::strpbrk(commandLine + 1, " \t");
  }
  if (!end) return 0;
  const char* rest = end + 1;
  if (*rest == ' ' || *rest == '\t') ++rest;
  if (!*rest) return 0;
  CopyBounded(out, rest, RU_MAX_PATH);
  return 1;
}

int RUGetPathFromFile(char* out, const char* path) {
  size_t len = std::strlen(path);
  size_t keep = 0;
  for (size_t i = 0; i < len; ++i)
    if (IsSeparator(path[i])) keep = i + 1;
  if (keep == 0 && len >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    keep = 2;  // "C:name": the drive alone
  CopySpan(out, path, keep, RU_MAX_PATH);
  return 1;
}

int RUCutString(const char* text, char separator, int index, char* out) {
  out[0] = '\0';
  if (index < 0) return 0;
  size_t len = strnlen(text, RU_MAX_PATH);
  size_t start = 0;
  for (int field = 0; field < index; ++field) {
    const void* sep = std::memchr(text + start, separator, len - start);
    if (!sep) return 0;
    start = static_cast<size_t>(static_cast<const char*>(sep) - text) + 1;
  }
  if (start >= len) return 0;  // the text ends before the field begins
  const void* sep = std::memchr(text + start, separator, len - start);
  size_t end = sep ? static_cast<size_t>(static_cast<const char*>(sep) - text) : len;
  CopySpan(out, text + start, end - start, RU_MAX_PATH);
  return 1;
}

int RUGetImageComponents(const char* line, char* name, int* index, char* text) {
  char field[RU_MAX_PATH + 1];
  if (!RUCutString(line, '|', 0, name)) return 0;
  if (!RUCutString(line, '|', 1, field)) return 0;
  RUSafeATOI(field, index);
  if (RUCutString(line, '|', 2, field)) CopyBounded(text, field, RU_MAX_ICONINDEX);
  return 1;
}

// A file that reads: a regular one. Opening a pipe to probe it would block until a writer comes,
// and a device would pass the probe only to hold up the reader that trusted it.
int RUIsFileReadable(const char* fileName) {
  return fileName && fileName[0] && platform::sys::IsReadableRegularFile(fileName) ? 1 : 0;
}
