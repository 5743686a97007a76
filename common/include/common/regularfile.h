// Previews open regular files only: a pipe or a device named like a picture would block the
// dialog on open or read.
#pragma once

#include <cstdio>
#include <string>

namespace common {

bool IsRegularFile(const char* path);
// True unless the path names something that is not a regular file (a pipe, a device, a folder):
// for files that another reader opens later, which may be missing.
bool IsMissingOrRegular(const char* path);
// The file opened for reading when it is a regular file; null otherwise. Opening never blocks.
FILE* OpenRegularFile(const char* path);

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};

// Case-insensitive test of a name's ending.
bool EndsWithNoCase(const std::string& name, const std::string& ending);

}  // namespace common
