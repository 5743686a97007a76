#include "corekit/linereader.h"

#include <cstdlib>
#include <cstring>

namespace corekit {
namespace {

// Where a whole line of size bytes ends: before its LF and its first CR.
size_t LineCut(const char* data, size_t size) {
  size_t len = size;
  if (len && data[len - 1] == '\n') --len;
  if (const void* cr = std::memchr(data, '\r', len)) len = static_cast<size_t>(static_cast<const char*>(cr) - data);
  return len;
}

}  // namespace

WholeLineReader::~WholeLineReader() { std::free(data); }

// Whole lines through the C library's own line reader, which scans its buffer at once.
bool WholeLineReader::Next(FILE* file) {
  const ssize_t got = getline(&data, &capacity, file);
  if (got < 0) return false;
  size = static_cast<size_t>(got);
  cut = LineCut(data, size);
  cutByte = data[cut];
  data[cut] = '\0';
  return true;
}

namespace {

bool ReadWholeLine(FILE* file, std::string& line, std::string* raw) {
  thread_local WholeLineReader reader;
  if (!reader.Next(file)) return false;
  line.assign(reader.Line(), reader.Cut());
  if (raw) {
    *raw = line;
    if (reader.CutByte()) raw->push_back(reader.CutByte());
    raw->append(reader.Past(), reader.PastSize());
  }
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
