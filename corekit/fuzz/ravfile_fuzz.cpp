// Feeds arbitrary bytes to the RAV reader as a file, then stores and reloads what it accepted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "corekit/ravbuilder.h"

namespace {

char g_folder[64];

void RemoveFolder() { std::filesystem::remove_all(g_folder); }

// A private folder, in memory when the system offers one: every stored mesh is synced to disk.
std::string Folder() {
  if (!g_folder[0]) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::snprintf(g_folder, sizeof g_folder, "%s/ravfuzz.XXXXXX", base);
    if (!mkdtemp(g_folder)) std::abort();
    std::atexit(RemoveFolder);
  }
  return g_folder;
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
