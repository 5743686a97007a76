// libFuzzer entry for the presentation project reader: any input reads, and every text it takes
// fits its field.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "recordkit/rmufile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  RMUProject project;
  RMUReadProjectFrom(file, &project);
  std::fclose(file);
  for (const std::string* text : {&project.worldPath, &project.worldName, &project.projectFile, &project.iconFile,
                                  &project.title, &project.graphicsLibrary, &project.layout})
    if (text->size() > kRMUMaxText) std::abort();
  return 0;
}
