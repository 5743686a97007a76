// Group files (".riq") for the engine's tests: one written block by block, as a hand or another
// program might, and the ways a group file comes into the running world.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "recordkit/itemprop.h"
#include "recordkit/worldprop.h"

namespace whtest {

inline constexpr int kGroupMember = 2;  // [IGP] of a member in a group file

// A group file written block by block.
class GroupFile {
 public:
  explicit GroupFile(const std::filesystem::path& path);
  // An item record titled so, of scale 1 with no ids, as fill leaves it.
  GroupFile& Item(const char* title, const std::function<void(CItemProp&)>& fill = {});
  // A group item and one member: what the system itself writes.
  GroupFile& Group(const char* title);
  GroupFile& World(const std::function<void(CWorldProp&)>& fill);
  // A room the world could build: four walls of the picture the world's rooms have beside it.
  GroupFile& Room(const char* name);
  GroupFile& Text(const std::string& text);
  // The file closed, without its last `bytes` bytes (a file cut short inside its last block).
  std::string Cut(std::uintmax_t bytes);
  std::string Close();

 private:
  std::filesystem::path path_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
};

// A record that stands for the group file, as a drop of the file makes one.
CItemProp StandFor(const std::string& file, const char* title = "Stand");

// The clipboard holding a copied item that stands for the group file.
void CopyStandFor(const std::string& file);

// A way a group file comes into the running world; bring gives 1 when the way reports the group in.
struct GroupDoor {
  const char* what;
  std::function<int(const std::string& file)> bring;
};

// The ways in that need nothing of the world but its current room: a drop or New Icon of a file of
// a group file type, a helper's answer for a new item, a paste of an item standing for the file,
// and another group file naming it. What the ways write goes into folder.
std::vector<GroupDoor> GroupDoors(const std::filesystem::path& folder);

// The first line where a saved world differs from the one saved before, or "" when it is the same.
std::string FirstDifference(const std::string& saved, const std::string& before);

}  // namespace whtest
