// The list an install keeps of the files it placed in its worlds folder, "shipped.sha256" there:
// one "<SHA-256>  <path in the folder>" a line, as sha256sum writes them. The install reads it to
// tell the user's worlds from its own; the engine, to know the install's own worlds.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace corekit {

inline constexpr std::string_view kShippedWorldList = "shipped.sha256";

// The digests of the list in worldsFolder, by path in the folder ("/" between parts); empty without
// a list. A path that would lead out of the folder (absolute, "..") is passed over. Another list of
// that form in the folder is read by its name.
std::map<std::string, std::string> ReadShippedWorldList(const std::string& worldsFolder,
                                                        std::string_view listName = kShippedWorldList);

}  // namespace corekit
