// The notice message file the world engine writes for noticebox: at most three lines, read with
// CR LF or LF endings, each whole (a path far longer than 260 characters, and the cause after it):
//   [TIM][n]v    ticks of 250 ms before the notice closes itself (-1: it stays)
//   headline
//   message      (no line break after it)
#pragma once

#include <string>

namespace noticebox {

struct Notice {
  int ticks = -1;    // -1 when the first line has no [TIM] value
  std::string text;  // the headline, and when there is one, a blank line and the message
};

enum class NoticeRead { Ok, CannotOpen, FirstLineMissing, SecondLineMissing };

NoticeRead ReadNoticeFile(const std::string& path, Notice& out);

}  // namespace noticebox
