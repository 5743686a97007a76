/*
 * Makes the test files through the engine's own shape and mesh builders. A shape is stored as a
 * seed outline with one extrude instruction, while the mesh is given triangle by triangle.
 */
#include "support/shapefiles.h"

#include <cstdio>

#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"

namespace whtest {

std::string ExtrudedShape(const std::filesystem::path& file, std::initializer_list<D3DVECTOR> seed, float length) {
  CRVGen shape;
  shape.RVInitialise();
  for (const D3DVECTOR& v : seed) shape.RVAddSeedVertex(&v);
  const D3DVECTOR z{0, 0, 1};
  shape.RVAddInstruction(RVI_EXTRUDE, &z, length);
  const std::string path = file.string();
  return shape.RVSave(path.c_str()) ? path : "";
}

std::string WallShape(const std::filesystem::path& folder) {
  return ExtrudedShape(folder / "wall.rsf", {{0, 0, 0}, {0.4f, 0, 0}, {0.4f, 3, 0}, {0, 3, 0}}, 8.0f);
}

std::string WallMesh(const std::filesystem::path& folder) {
  CRAVBuilder mesh;
  mesh.VBInitialise();
  for (float x : {0.0f, 0.4f}) {
    // Each long side is the rectangle y 0 to 3, z 0 to 8 at its x, cut along the diagonal from (x,
    // 0, 0) to (x, 3, 8). The triangles at 0 and 0.4 wind the same way.
    const D3DVECTOR corners[2][3] = {{{x, 0, 0}, {x, 0, 8}, {x, 3, 8}}, {{x, 0, 0}, {x, 3, 8}, {x, 3, 0}}};
    for (const auto& c : corners) {
      CRAVBaseTriangle t;
      t.VTInitialise();
      t.VTGetMemory();
      for (int i = 0; i < 3; ++i) t.vertex[i] = t.placed[i] = c[i];
      mesh.VBAddCopyTriangle(&t);
    }
  }
  char path[RU_MAX_PATH + 1];
  std::snprintf(path, sizeof path, "%s", (folder / "wall.rav").c_str());
  return mesh.VBStore2RAVFile(path) ? std::string(path) : "";
}

}  // namespace whtest
