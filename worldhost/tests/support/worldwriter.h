// A world file written from records for the engine's tests: a world block, then each room with
// the items that follow it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "recordkit/itemprop.h"

namespace whtest {

class WorldWriter {
 public:
  explicit WorldWriter(const std::filesystem::path& path);
  // A new square room (id -1: the engine makes its walls, floor and ceiling) with the user in it,
  // standing at (-side / 2, 1.4, 1) and looking along +z.
  void Room(const char* name = "Room", float side = 8.0f);
  // An item of the room written last: ids from 100, "Thing" of size 1 facing -z, then fill.
  void Item(const std::function<void(CItemProp&)>& fill);
  void Close() { file_.reset(); }

 private:
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
  std::string texture_;  // every surface of the rooms
  int next_ = 100;
};

}  // namespace whtest
