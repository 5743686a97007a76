// Writing a file so that a crash or a full disk never leaves it half written: the text goes to a
// temporary file beside it, which replaces the file only when everything was written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform::sys {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Opens a temporary file beside the stored path; nullptr when it cannot be made.
  FILE* Open(std::string_view stored);
  // Flushes, closes and renames the temporary file over the target; false (and the target left
  // as it was) when any of that fails.
  bool Commit();
  // Closes and removes the temporary file.
  void Abandon();

 private:
  FILE* m_file = nullptr;
  std::string m_temp;
  std::string m_target;
};

}  // namespace platform::sys
