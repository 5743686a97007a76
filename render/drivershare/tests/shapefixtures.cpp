#include "shapefixtures.h"

#include <array>
#include <cstdio>
#include <utility>

#include "corekit/limits.h"
#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"

namespace shapefixtures {

bool WriteShape(const std::string& path, float depth, const std::string& wrap,
                const std::string& front, const std::string& back) {
  CRVGen shape;
  shape.RVInitialise();
  for (auto [x, y] : {std::pair{0, -2}, {2, -2}, {2, 2}, {0, 2}}) {
    const D3DVECTOR p{float(x), float(y), 0};
    shape.RVAddSeedVertex(&p);
  }
  if (depth != 0) {
    const D3DVECTOR none{0, 0, 0};
    shape.RVAddInstruction(RVI_EXTRUDE, &none, depth);
  }
  shape.RVSetWrapSurfaceTexture(wrap.c_str());
  shape.RVSetFrontPlaneTexture(front.c_str());
  shape.RVSetBackPlaneTexture(back.c_str());
  return shape.RVSave(path.c_str()) == 1;
}

bool WriteModel(const std::string& path, const std::string& textured, const std::string& missing) {
  CRAVBuilder model;
  model.VBInitialise();
  auto quad = [&](D3DVECTOR a, D3DVECTOR b, D3DVECTOR c, D3DVECTOR d, const std::string& source,
                  int32_t colour, int parameterised = 0) {
    for (const auto& corners : {std::array{a, c, b}, std::array{a, d, c}}) {
      CRAVBaseTriangle t;
      t.VTInitialise();
      t.VTGetMemory();
      t.surface->CTSetSource(source.c_str());
      for (int k = 0; k < 3; ++k) {
        t.vertex[k] = corners[k];
        t.texture[k] = {corners[k].x, corners[k].y, 0};
      }
      t.colour = colour;
      t.parameterised = parameterised;
      model.VBAddCopyTriangle(&t);
    }
  };
  quad({0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, textured, 0xFFFFFF);
  quad({1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, missing, 0x00FF00);
  quad({0, 0, 0}, {2, 0, 0}, {2, 0, -1}, {0, 0, -1}, "", 0xFFFFFF, 1);
  char buffer[RU_MAX_PATH + 1];
  std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
  return model.VBStore2RAVFile(buffer) == 1;
}

}  // namespace shapefixtures
