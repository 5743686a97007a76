#include "corekit/textfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "corekit/datetime.h"
#include "corekit/linereader.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"

int RUAppendLine(const char* fileName, const char* text) {
  if (!fileName || !text) return 0;
  // Logs lie in the install's temp folder, which several users may share: never through a link.
  FILE* f = platform::sys::OpenForAppending(fileName);
  if (!f) return 0;
  size_t len = std::strlen(text);
  bool ok = std::fwrite(text, 1, len, f) == len && std::fflush(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

int RUCountLinesInFile(const char* fileName, long* count) {
  if (!fileName || !count) return 0;
  FILE* f = platform::sys::OpenRegularFile(fileName);
  if (!f) return 0;
  // A line longer than 265 characters counts once for every piece of that length.
  std::string line;
  long n = 0;
  while (corekit::ReadTextLine(f, line, {265, corekit::LongLine::Split})) ++n;
  const bool readWhole = !std::ferror(f);
  std::fclose(f);
  if (!readWhole) return 0;
  *count = n;
  return 1;
}

int RUClipFile(const char* fileName, long first, long last) {
  if (!fileName || std::strlen(fileName) >= 256) return 0;
  std::string target = platform::sys::NativePath(fileName);
  FILE* in = platform::sys::OpenRegularFile(target);
  if (!in) return 0;
  // The clipped log takes the place of a link at its name, as appending to it does.
  platform::sys::ReplaceFile copy;
  if (!copy.Open(target, false, platform::sys::ReplaceFile::AtLink::ReplaceLink)) {
    std::fclose(in);
    return 0;
  }
  FILE* out = copy.File();
  // Lines are counted in pieces of 259 characters, as the counting above does in pieces of its own;
  // the kept ones are copied as they stand.
  std::string line, raw;
  long number = 0;
  bool any = false;
  while (corekit::ReadTextLine(in, line, {259, corekit::LongLine::Split}, &raw)) {
    ++number;
    if (number >= first && number <= last) {
      std::fputs(raw.c_str(), out);
      any = true;
    }
  }
  // A log that could not be read to its end keeps all of it.
  const bool readWhole = !std::ferror(in);
  std::fclose(in);
  return readWhole && any && copy.Commit() ? 1 : 0;
}

int RUAppendCommentLog(const char* folder, const char* name, const char* text) {
  if (!folder || !name || !text) return 0;
  std::string file = folder;
  if (!file.empty() && !platform::sys::IsSeparator(file.back())) file += '/';
  file += std::string("temp") + name;
  char stamp[128];
  std::string entry = RUGetTimeStamp(stamp) ? std::string(stamp) : std::string("<Unable to get time> : ");
  entry += std::string("COMMENT: ") + text + "\n";
  return RUAppendLine(file.c_str(), entry.c_str());
}
