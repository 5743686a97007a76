// Replacing a file safely: the new version is written to a temporary file beside it and put in
// place with one rename, so that a reader or a crash sees either the old file or the whole new
// one, never a half-written file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform::sys {

class ReplaceFile {
 public:
  ReplaceFile() = default;
  ~ReplaceFile() { Abandon(); }
  ReplaceFile(const ReplaceFile&) = delete;
  ReplaceFile& operator=(const ReplaceFile&) = delete;

  // Starts the new version of a stored path; with keepContent it begins as a copy of the current
  // file (when there is one), for appending. A link is followed: the file it names is replaced.
  // False for anything but a plain file and for a file without write permission (read-only).
  bool Open(std::string_view stored, bool keepContent);
  FILE* File() const { return file; }
  // Flushes, syncs and renames the new version over the file, which keeps its permissions.
  // False, with the file untouched, when any step failed.
  bool Commit();
  // Drops the new version.
  void Abandon();

 private:
  std::string target;
  std::string temp;
  FILE* file = nullptr;
};

}  // namespace platform::sys
