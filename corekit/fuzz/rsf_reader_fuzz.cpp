// Fuzz target for the shape-file reader: any bytes are read as a shape file; a shape that reads
// is then tessellated, generated, given its footprints and mapping, written and read again.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corekit/vgen.h"

namespace {

// A private folder for the files of one run (in memory where the system offers it: saving a
// shape syncs it to disk), removed at exit.
char g_folder[64];

void RemoveFolder() {
  for (const char* file : {"/in.rsf", "/out.rsf"}) unlink((std::string(g_folder) + file).c_str());
  rmdir(g_folder);
}

std::string Folder() {
  if (!g_folder[0]) {
    std::snprintf(g_folder, sizeof g_folder, "%s/talvo_rsf_fuzz_XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(g_folder)) abort();
    std::atexit(RemoveFolder);
  }
  return g_folder;
}

// The tessellator's cost grows fast with the number of seed vertices; generation with vertices
// times instructions. Inputs past these sizes are read only.
constexpr int kMaxTessellated = 40;
constexpr int kMaxGenerated = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/in.rsf";
  const std::string copy = Folder() + "/out.rsf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  CRVGen shape;
  shape.RVInitialise();
  if (shape.RVRestore(path.c_str())) {
    int vertices = 0, instructions = 0;
    shape.RVGetNumVertices(&vertices);
    shape.RVGetNumInstructs(&instructions);
    shape.RVSetEdgeDetectType(size % 2 ? 0 : 1);
    if (vertices <= kMaxTessellated) shape.RVTesselateSeedPlane();
    if (vertices * (instructions + 1) <= kMaxGenerated && shape.RVGenerate()) {
      shape.RVUpdateVertexDependencies();
      GRVCalculateEndPlaneVertexMappings(&shape, 1, 2, 2, 1.5f);
      GRVCalculateEndPlaneVertexMappings(&shape, 0, 1, 1, 1.5f);
      CRFootPrint fp;
      fp.FPInitialise();
      shape.RVFootPrintFromEnclosingBox(&fp);
      for (int more = shape.RVSelectFirstGenPlane(); more; more = shape.RVSelectNextGenPlane())
        for (int v = shape.RVSelectFirstGenVertex(); v; v = shape.RVSelectNextGenVertex())
          shape.RVIsFaceUsable();
      D3DVECTOR by = {1, 2, 3};
      shape.RVTranslate(&by);
      shape.RVRoll(0.5f);
    }
    int a, b, c;
    for (int t = shape.RVGetFirstTesselatedTriangle(&a, &b, &c); t;
         t = shape.RVGetNextTesselatedTriangle(&a, &b, &c)) {
    }
    if (shape.RVSave(copy.c_str())) {
      CRVGen again;
      again.RVInitialise();
      again.RVRestore(copy.c_str());
    }
  }
  shape.RVRestoreDeRelativise(path.c_str());
  return 0;
}
