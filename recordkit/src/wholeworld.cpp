#include "recordkit/wholeworld.h"

#include <cstdio>
#include <memory>

#include "corekit/contentbounds.h"
#include "platform/sys/readfile.h"
#include "recordkit/tagfile.h"

namespace recordkit {

bool HoldsWholeWorld(int fd) {
  const std::unique_ptr<FILE, decltype(&std::fclose)> file(
      platform::sys::StreamFromStart(fd, corekit::kMostWorldFileBytes), &std::fclose);
  if (!file) return false;
  unsigned int error = 0;
  FFGetError(&error);
  CWorldProp world;
  CRoomProp room;
  CItemProp item;
  world.WPInitialise();
  room.RPInitialise();
  item.IPInitialise();
  TagFileDamage damage;
  damage.worldFile = true;
  const int read = ReadTagFile(file.get(), &world, &room, &item, TagFileCallbacks{}, FF_MODE_ALL, &damage);
  FFSetError(error);
  return read == 1 && !damage.Damaged() && damage.rooms > 0;
}

}  // namespace recordkit
