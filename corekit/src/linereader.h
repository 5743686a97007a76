// Reading the lines of the system's text formats, written on Windows (CR LF) or here (LF).
#pragma once

#include <cstdio>
#include <string>

namespace corekit {

// Reads one whole line from file into line without its line break, cut at its first CR. Lines of
// any length are consumed whole, so a long line is never taken for two; at most keep characters
// are kept. false at the end of the file when nothing was read.
inline bool ReadTextLine(FILE* file, std::string& line, size_t keep) {
  line.clear();
  int c = std::getc(file);
  if (c == EOF) return false;
  bool cut = false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (c == '\r') cut = true;
    if (!cut && line.size() < keep) line.push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace corekit
