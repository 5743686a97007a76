// Reading the lines of the system's text formats, written on Windows (CR LF) or here (LF). Every
// reader passes its format's line policy: how many characters of a line it takes, and what becomes
// of the rest of a longer line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace corekit {

// What becomes of the rest of a line longer than a format takes.
enum class LongLine {
  Split,  // it is read as the next line, so that a file without line breaks (or a device) cannot
          // keep one call reading: the way a fixed line buffer reads
  Drop,   // it is read and dropped, so that its tail is never taken for a line of its own
};

struct LinePolicy {
  size_t max;     // characters of a line taken (a CR counts, the LF does not)
  LongLine rest;  // what becomes of the rest of a longer line
};

// A format whose lines are read whole, however long.
inline constexpr size_t kWholeLine = SIZE_MAX;

// Reads one line from file into line without its line break, cut at its first CR. raw, when given,
// receives the bytes this call consumed as they stand (the line break included), for readers that
// write the lines they do not change back as they were. false at the end of the file when nothing
// was read.
bool ReadTextLine(FILE* file, std::string& line, LinePolicy policy, std::string* raw = nullptr);

// The same with the policy spelt out: at most max characters, the rest dropped with dropRest and
// read as the next line otherwise.
inline bool ReadTextLine(FILE* file, std::string& line, size_t max, bool dropRest = false) {
  return ReadTextLine(file, line, LinePolicy{max, dropRest ? LongLine::Drop : LongLine::Split});
}

}  // namespace corekit
