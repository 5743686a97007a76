/*
 * Scans a file's raw bytes for the folder token and stops at the first value that would outgrow
 * RU_MAX_PATH once the file's own folder replaces the token. The search steps from one '?' to the
 * next, and SegmentAt reads the tag and length standing before each token found. A token that does
 * not begin a segment's value is passed over, and an empty result means no value was too long.
 */
#include "folderpaths.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "corekit/limits.h"
#include "corekit/pathtokens.h"

namespace {

constexpr std::size_t kTagLength = 5;     // "[XFL]"
constexpr std::size_t kMostDigits = 6;    // of a segment's length: "[265]" and less
constexpr std::size_t kMostShown = 60;    // characters of the value a refusal shows

// The segment whose value starts at `at`, when one does: its tag and its value, ending where the
// length says or at the line's end.
bool SegmentAt(std::string_view text, std::size_t at, std::string_view* tag, std::string_view* value) {
  if (at < 2 || text[at - 1] != ']') return false;
  const std::size_t open = text.rfind('[', at - 2);
  // In "[XFL][265]" open is 5 and at is 10, so 10 - 2 - 5 gives 3 digits. The cap of six keeps
  // length below a million.
  if (open == std::string_view::npos || open < kTagLength || at - 2 - open > kMostDigits) return false;
  std::size_t length = 0;
  for (std::size_t i = open + 1; i < at - 1; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    length = length * 10 + static_cast<std::size_t>(text[i] - '0');
  }
  const std::size_t lineEnd = text.find_first_of("\r\n", at);
  // A stated length may run past the line or the text. Without a line end, npos is the largest
  // value and drops out of the minimum.
  const std::size_t end = std::min({at + length, lineEnd, text.size()});
  *tag = text.substr(open - kTagLength, kTagLength);
  *value = text.substr(at, end - at);
  return true;
}

}  // namespace

std::string WHFolderPathsRefusal(const std::string& file, const std::vector<char>& bytes) {
  const std::size_t cut = file.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string() : file.substr(0, cut + 1);
  const std::string_view text(bytes.data(), bytes.size());
  const std::size_t token = std::strlen(RU_TOKEN_WORLDDIR);
  for (std::size_t at = text.find('?'); at != std::string_view::npos; at = text.find('?', at + 1)) {
    // The size test comes first because the bytes have no terminating null to stop the comparison.
    if (text.size() - at < token || strncasecmp(text.data() + at, RU_TOKEN_WORLDDIR, token) != 0) continue;
    std::string_view tag, value;
    if (!SegmentAt(text, at, &tag, &value) || RUTokenExpanded(value, token, folder).size() <= RU_MAX_PATH) continue;
    const std::string shown(value.substr(0, kMostShown));
    return "the files it names in its own folder would have paths longer than the " + std::to_string(RU_MAX_PATH) +
           " characters TALVO takes (" + std::string(tag) + " \"" + shown + (value.size() > kMostShown ? "..." : "") +
           "\")";
  }
  return "";
}
