// Replacing a file safely: the new content goes to a temporary file beside it, which is renamed
// over the file only when every write succeeded, so that a full disk or a crash never leaves a
// half-written file in place of the old one.
#pragma once

#include <cstdio>
#include <string>

namespace corekit {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // a file that was not committed is removed
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Opens the temporary file for the stored path. Fails for a folder that does not exist and for
  // an existing file that may not be written (a read-only file stays as it is).
  bool Open(const char* storedPath);
  FILE* File() const { return file_; }
  // Flushes, closes and renames over the file; false, with the old file untouched, on any error.
  bool Commit();

 private:
  void Discard();

  std::string target_;
  std::string temp_;
  FILE* file_ = nullptr;
};

}  // namespace corekit
