// Fuzz target for the shape-file reader: any bytes are read as a shape file; a shape that reads
// is then tessellated, generated, given its footprints and mapping, written and read again.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corekit/vgen.h"
#include "scratchfolder.h"

// The target checks the reader, not the disk: a stored file is not synced (a sync on a disk takes
// many times as long as the run that stored the file).
extern "C" int fsync(int) { return 0; }

namespace {

// A private folder for the files of one run, removed at exit.
const std::string& Folder() {
  static const std::string folder = systest::ProcessScratchFolder("talvo_rsf_fuzz").string();
  return folder;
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
