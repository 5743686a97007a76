// The saver in xscreensaver's list of hacks. The list is the "programs:" resource of
// ~/.xscreensaver: one entry a line, each line continued with a backslash, starting on the line
// after "programs:". The daemon hands each entry to a shell, so only a plain path is written.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "corekit/limits.h"
#include "corekit/shell.h"
#include "envkit/saversettings.h"
#include "fitcopy.h"
#include "platform/sys/folders.h"
#include "platform/sys/replacefile.h"

namespace {

constexpr const char* kListResource = "programs:";

std::string HomeFile() {
  const std::string home = platform::sys::HomeFolder("");
  return home.empty() ? std::string() : home + "/.xscreensaver";
}

bool PlainPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("/._+-", c)) return false;
  return true;
}

// The entry as it stands in the file, with its continuation and line end.
std::string EntryLine(const std::string& line) { return "  " + line + "  \\n\\\n"; }

bool ReadWhole(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

bool WriteWhole(const std::string& path, const std::string& text) {
  platform::sys::ReplaceFile file;
  if (!file.Open(path, false)) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size()) return false;
  return file.Commit();
}

// Where the list's first entry goes: just after the "programs:" line, which must continue. npos
// without such a line.
size_t FirstEntry(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(at, std::strlen(kListResource), kListResource) == 0) {
      size_t last = (end == std::string::npos ? text.size() : end);
      while (last > at && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r')) --last;
      return last > at && text[last - 1] == '\\' && end != std::string::npos ? next : std::string::npos;
    }
    at = next;
  }
  return std::string::npos;
}

// The entry as a whole line of the text; npos when it is not there.
size_t FindLine(const std::string& text, const std::string& entry) {
  for (size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1))
    if (at == 0 || text[at - 1] == '\n') return at;
  return std::string::npos;
}

}  // namespace

int RSGetXScreensaverLine(char* out) {
  char folder[RU_MAX_PATH + 1];
  if (!out || !RUGetScreenSaverDirectory(folder)) return 0;
  const std::string program = std::string(folder) + "/" SS_SAVER_FILE;
  if (!PlainPath(program)) return 0;
  return envkit::PutWhole(out, "\"" SS_DEFAULT_SAVER "\" " + program + " --root", 2 * RU_MAX_PATH);
}

namespace {

// ~/.xscreensaver as it is, with the saver's entry; false without the file or a usable line.
struct HackList {
  std::string file, text, entry;
  bool Read() {
    char line[2 * RU_MAX_PATH + 1];
    file = HomeFile();
    if (!RSGetXScreensaverLine(line) || file.empty() || !ReadWhole(file, &text)) return false;
    entry = EntryLine(line);
    return true;
  }
};

}  // namespace

int RSAddToXScreensaver() {
  HackList list;
  if (!list.Read()) return 0;
  if (FindLine(list.text, list.entry) != std::string::npos) return 1;  // once
  const size_t at = FirstEntry(list.text);
  if (at == std::string::npos) return 0;
  return WriteWhole(list.file, list.text.insert(at, list.entry)) ? 1 : 0;
}

int RSRemoveFromXScreensaver() {
  HackList list;
  if (!list.Read()) return 0;
  const size_t at = FindLine(list.text, list.entry);
  if (at == std::string::npos) return 0;
  return WriteWhole(list.file, list.text.erase(at, list.entry.size())) ? 1 : 0;
}
