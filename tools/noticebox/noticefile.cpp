#include "noticefile.h"

#include <cstdio>
#include <memory>

#include "corekit/linereader.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"

namespace noticebox {

namespace {
// A line is shown whole: the engine and the desktop name files by their whole paths, which may be
// far longer than 260 characters, and the cause follows the path on the same line. Only a line
// past any such text is cut.
constexpr size_t kLineLimit = 16384;
constexpr int kTicksLimit = 16;
}  // namespace

NoticeRead ReadNoticeFile(const std::string& path, Notice& out) {
  if (path.empty()) return NoticeRead::CannotOpen;
  std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenFile(path, "rb"), std::fclose);
  if (!file) return NoticeRead::CannotOpen;
  std::string first, headline, message;
  if (!corekit::ReadTextLine(file.get(), first, kLineLimit, true)) return NoticeRead::FirstLineMissing;
  if (!corekit::ReadTextLine(file.get(), headline, kLineLimit, true)) return NoticeRead::SecondLineMissing;
  Notice notice;
  char ticks[kTicksLimit + 1];
  if (!RUExtractField("[TIM]", first.c_str(), ticks, kTicksLimit) || !RUSafeATOI(ticks, &notice.ticks))
    notice.ticks = -1;
  notice.text = headline;
  if (corekit::ReadTextLine(file.get(), message, kLineLimit, true)) notice.text += "\n\n" + message;
  out = std::move(notice);
  return NoticeRead::Ok;
}

}  // namespace noticebox
