// Reading the lines of the system's text formats, written on Windows (CR LF) or here (LF).
#pragma once

#include <cstdio>
#include <string>

namespace corekit {

// Reads one line from file into line without its line break, cut at its first CR. At most max
// characters are taken. The rest of a longer line is left for the next call, so that a file
// without line breaks (or a device) cannot keep one call reading; with dropRest it is read and
// dropped instead, so that its tail is never taken for a line of its own. false at the end of the
// file when nothing was read.
inline bool ReadTextLine(FILE* file, std::string& line, size_t max, bool dropRest = false) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  bool cut = false;
  for (size_t taken = 0; c != EOF && c != '\n'; c = std::getc(file)) {
    if (c == '\r') cut = true;
    if (!cut) line.push_back(static_cast<char>(c));
    if (++taken == max) {
      if (!dropRest) break;
      cut = true;
    }
  }
  return true;
}

}  // namespace corekit
