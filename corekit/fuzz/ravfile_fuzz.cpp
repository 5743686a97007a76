// Feeds arbitrary bytes to the RAV reader as a file, then stores and reloads what it accepted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "corekit/ravbuilder.h"
#include "scratchfolder.h"

// The target checks the reader, not the disk: a stored file is not synced (a sync on a disk takes
// many times as long as the run that stored the file).
extern "C" int fsync(int) { return 0; }

namespace {

// A private folder for the run's files, removed at exit.
const std::string& Folder() {
  static const std::string folder = systest::ProcessScratchFolder("ravfuzz").string();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = Folder() + "/in.rav";
  FILE* f = std::fopen(in.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CRAVBuilder mesh;
  mesh.VBInitialise();
  if (mesh.VBLoadFrom3DFile(in.c_str())) {
    CRAVBaseTriangle* t = nullptr;
    for (int r = mesh.VBGetFirstTriangle(&t); r; r = mesh.VBGetNextTriangle(&t)) {
    }
    mesh.VBUpdateSizingBox();
    char out[261];
    std::snprintf(out, sizeof out, "%s/out", Folder().c_str());
    if (mesh.VBStore2RAVFile(out)) {
      CRAVBuilder again;
      again.VBInitialise();
      if (!again.VBLoadFrom3DFile(out)) std::abort();  // what was stored must read back
    }
  }
  return 0;
}
