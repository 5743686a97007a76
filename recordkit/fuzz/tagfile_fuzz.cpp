// libFuzzer entry for the tag-file reader: the input is read as a tag file in every mode. An input
// that begins with '!' is read with deciphering on.
#include <cstdint>
#include <cstdio>

#include "recordkit/tagfile.h"

namespace {
int Accept(CWorldProp*) { return 1; }
int AcceptRoom(CRoomProp*) { return 1; }
int AcceptItem(CItemProp*) { return 1; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool enciphered = size > 0 && data[0] == '!';
  FFDecryptOnRead(enciphered ? "fuzzing key" : "");
  for (int mode = FF_MODE_WORLD; mode <= FF_MODE_ALL; ++mode) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) break;
    CWorldProp world;
    CRoomProp room;
    CItemProp item;
    world.WPInitialise();
    room.RPInitialise();
    item.IPInitialise();
    FFReadTagFile(file, &world, Accept, &room, AcceptRoom, &item, AcceptItem, mode);
    std::fclose(file);
  }
  FFDecryptOnRead("");
  return 0;
}
