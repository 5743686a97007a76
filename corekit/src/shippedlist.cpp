/*
 * Turns a text list of digests and file names into a map from name to digest, empty when the
 * folder name is empty or the list cannot be read.
 */
#include "corekit/shippedlist.h"

#include <cstdint>
#include <sstream>
#include <vector>

#include "platform/sys/readfile.h"

namespace corekit {

namespace {
constexpr std::uint64_t kMostListBytes = std::uint64_t{1} << 20;
constexpr std::size_t kDigestDigits = 64;
}  // namespace

std::map<std::string, std::string> ReadShippedWorldList(const std::string& worldsFolder, std::string_view listName) {
  std::map<std::string, std::string> digests;
  std::vector<char> bytes;
  const std::string list = worldsFolder + "/" + std::string(listName);
  if (worldsFolder.empty() || !platform::sys::ReadRegularFile(list, &bytes, kMostListBytes)) return digests;
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The shortest line taken has 67 characters: 64 of digest, a space, the mark and one of name.
    // So the name is not empty when front() is called.
    if (line.size() <= kDigestDigits + 2 || line[kDigestDigits] != ' ') continue;
    const std::string name = line.substr(kDigestDigits + 2);  // after the space and the text/binary mark
    if (name.front() == '/' || name.find("..") != std::string::npos) continue;
    // A name listed twice keeps its last digest.
    digests[name] = line.substr(0, kDigestDigits);
  }
  return digests;
}

}  // namespace corekit
