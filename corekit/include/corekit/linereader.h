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

// Whole lines read in place, into a buffer the reader keeps from one line to the next: for a reader
// that looks at every line of a large file once, and at what lies past its cut, with no copy.
class WholeLineReader {
 public:
  WholeLineReader() = default;
  WholeLineReader(const WholeLineReader&) = delete;
  WholeLineReader& operator=(const WholeLineReader&) = delete;
  ~WholeLineReader();

  // Reads the next line; false at the end of the file when nothing was read.
  bool Next(FILE* file);
  // The line as ReadTextLine reads it, cut at its first CR, without its line break; the reader
  // may change it. The cut's own byte, a CR or the LF, becomes the line's NUL at Line()[Cut()].
  char* Line() { return data; }
  size_t Cut() const { return cut; }
  // The byte at the cut as it stood ('\0' when the line ends the file without a break), and the
  // bytes the read consumed past it as they stand: what a CR hid, and the line break.
  char CutByte() const { return cutByte; }
  const char* Past() const { return data + (size > cut ? cut + 1 : size); }
  size_t PastSize() const { return size > cut ? size - cut - 1 : 0; }

 private:
  char* data = nullptr;
  size_t capacity = 0;
  size_t size = 0;  // the bytes consumed
  size_t cut = 0;
  char cutByte = '\0';
};

// The same with the policy spelt out: at most max characters, the rest dropped with dropRest and
// read as the next line otherwise.
inline bool ReadTextLine(FILE* file, std::string& line, size_t max, bool dropRest = false) {
  return ReadTextLine(file, line, LinePolicy{max, dropRest ? LongLine::Drop : LongLine::Split});
}

}  // namespace corekit
