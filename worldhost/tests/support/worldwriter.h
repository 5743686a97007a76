// A world file written from records for the engine's tests: a world block, then each room with
// the items that follow it. Every surface of the rooms is a grey picture beside the file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/worldprop.h"

namespace whtest {

class WorldWriter {
 public:
  // The world block as fillWorld leaves it (build 480 otherwise untouched).
  explicit WorldWriter(const std::filesystem::path& path, const std::function<void(CWorldProp&)>& fillWorld = {});
  // A new square room (id -1: the engine makes its walls, floor and ceiling), or a regular one of
  // that many walls, with the user at (-side / 2, 1.4, 1) looking along +z (the first room's user
  // stands; the load leaves out a later room's, and says so); its record as fillRoom leaves it.
  void Room(const char* name = "Room", float side = 8.0f, int walls = 4,
            const std::function<void(CRoomProp&)>& fillRoom = {});
  // An item named "Thing" of scale 1 facing -z, as fill leaves it, with room id -1: the engine
  // puts it into the room the user stands in, the first, whichever room it follows (a room new to
  // the engine has no id in the file that an item could name).
  void Item(const std::function<void(CItemProp&)>& fill);
  void Close() { file_.reset(); }

 private:
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::string texture_;
  int next_ = 100;
};

}  // namespace whtest
