// Whether a file can be read, asked once per path while a world file is read: its icons often
// share one picture, and every check walks the path, stats and opens the file again.
#pragma once

#include <string>
#include <unordered_map>

#include "loadscope.h"

// While one lives, WHIsFileReadable keeps each path's answer and gives it again for the same path.
// Scopes nest; the answers are forgotten when the outermost one ends, so a file made or removed
// between two loads is seen as it is.
class WHFileCheckScope : public WHOutermostScope<WHFileCheckScope> {
 private:
  std::unordered_map<std::string, bool> answers_;
  friend int WHIsFileReadable(const char* path);
};

// RUIsFileReadable, remembered while a WHFileCheckScope lives.
int WHIsFileReadable(const char* path);
