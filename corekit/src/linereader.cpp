#include "corekit/linereader.h"

#include <cstdlib>
#include <cstring>

namespace corekit {
namespace {

// Whole lines through the C library's own line reader, which scans its buffer at once.
bool ReadWholeLine(FILE* file, std::string& line, std::string* raw) {
  thread_local struct Buffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~Buffer() { std::free(data); }
  } buffer;
  const ssize_t got = getline(&buffer.data, &buffer.capacity, file);
  if (got < 0) return false;
  const size_t size = static_cast<size_t>(got);
  if (raw) raw->assign(buffer.data, size);
  size_t len = size;
  if (len && buffer.data[len - 1] == '\n') --len;
  if (const void* cr = std::memchr(buffer.data, '\r', len)) len = static_cast<size_t>(static_cast<const char*>(cr) - buffer.data);
  line.assign(buffer.data, len);
  return true;
}

}  // namespace

bool ReadTextLine(FILE* file, std::string& line, LinePolicy policy, std::string* raw) {
  if (policy.max == kWholeLine) return ReadWholeLine(file, line, raw);
  line.clear();
  if (raw) raw->clear();
  flockfile(file);  // one lock for the line, not one a character
  int c = getc_unlocked(file);
  const bool read = c != EOF;
  bool cut = false;
  for (size_t taken = 0; c != EOF; c = getc_unlocked(file)) {
    if (raw) raw->push_back(static_cast<char>(c));
    if (c == '\n') break;
    if (c == '\r') cut = true;
    if (!cut) line.push_back(static_cast<char>(c));
    if (++taken == policy.max) {
      if (policy.rest == LongLine::Split) break;
      cut = true;
    }
  }
  funlockfile(file);
  return read;
}

}  // namespace corekit
