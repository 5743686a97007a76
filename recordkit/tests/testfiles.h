// Small helpers of the property library's tests: a scratch folder and whole-file reads.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratchfolder.h"

namespace rktest {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// What a writer puts into a stream, as text.
template <class Write>
std::string Written(Write write) {
  FILE* f = std::tmpfile();
  write(f);
  std::fflush(f);
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

// A FILE* reading the given text.
inline FILE* Reading(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

class ScratchFolder {
 public:
  ScratchFolder() : path(systest::MakeScratchFolder("recordkit")) {}
  ~ScratchFolder() { systest::RemoveScratchFolder(path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  fs::path operator/(const std::string& name) const { return path / name; }

  fs::path path;
};

}  // namespace rktest
