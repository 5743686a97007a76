// libFuzzer entry for the tag-file reader: the input is read as a tag file in every mode, and once
// more reading every block with what the read passed over told. An input that begins with '!' is
// read with deciphering on.
#include <cstdint>
#include <cstdio>

#include "recordkit/tagfile.h"

namespace {
int Accept(CWorldProp*) { return 1; }
int AcceptRoom(CRoomProp*) { return 1; }
int AcceptItem(CItemProp*) { return 1; }

// Fresh records for one read.
struct Records {
  Records() {
    world.WPInitialise();
    room.RPInitialise();
    item.IPInitialise();
  }
  CWorldProp world;
  CRoomProp room;
  CItemProp item;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool enciphered = size > 0 && data[0] == '!';
  FFDecryptOnRead(enciphered ? "fuzzing key" : "");
  // Each mode, then a last pass past FF_MODE_ALL: every block again, with the damage told.
  for (int mode = FF_MODE_WORLD; mode <= FF_MODE_ALL + 1; ++mode) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) break;
    Records r;
    if (mode <= FF_MODE_ALL) {
      FFReadTagFile(file, &r.world, Accept, &r.room, AcceptRoom, &r.item, AcceptItem, mode);
    } else {
      recordkit::TagFileDamage damage;
      damage.worldFile = true;  // as a world is loaded
      recordkit::ReadTagFile(file, &r.world, &r.room, &r.item, {}, FF_MODE_ALL, &damage);
    }
    std::fclose(file);
  }
  FFDecryptOnRead("");
  return 0;
}
