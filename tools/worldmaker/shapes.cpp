#include "shapes.h"

#include <vector>

#include "corekit/vgen.h"

namespace {

// A prism: the seed polygon (x-y plane) extruded along z by depth, every face showing texture.
bool WritePrism(const std::string& path, const std::vector<D3DVECTOR>& seed, float depth,
                const std::string& texture) {
  CRVGen shape;
  if (!shape.RVInitialise()) return false;
  shape.RVSetVersion(RV_VERSION_CURRENT);
  shape.RVSetNormalDirection(1);
  for (const D3DVECTOR& v : seed)
    if (!shape.RVAddSeedVertex(&v)) return false;
  const char* t = texture.c_str();
  shape.RVSetFrontPlaneTexture(t);
  shape.RVSetBackPlaneTexture(t);
  shape.RVSetWrapSurfaceTexture(t);
  const D3DVECTOR along{0.0f, 0.0f, 1.0f};
  if (!shape.RVAddInstruction(RVI_EXTRUDE, &along, depth)) return false;
  return shape.RVSave(path.c_str()) == 1;
}

}  // namespace

bool WMWriteShapes(const std::string& worldDir, const std::string& mediaDir) {
  // The figures: a narrow upright body, seen from above in the map view.
  const std::vector<D3DVECTOR> body{{-0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, {0.3f, 1.6f, 0.0f},
                                    {0.0f, 1.9f, 0.0f}, {-0.3f, 1.6f, 0.0f}};
  // The totem: an obelisk, as deep as it is wide at its foot.
  const std::vector<D3DVECTOR> obelisk{{-0.4f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.0f}, {0.3f, 2.4f, 0.0f},
                                       {0.0f, 2.9f, 0.0f}, {-0.3f, 2.4f, 0.0f}};
  // The world carries figures of its own too, so that it names its user's and Sidekin's shapes.
  return WritePrism(mediaDir + "/user01.rsf", body, 0.4f, "") &&
         WritePrism(mediaDir + "/mate01.rsf", body, 0.3f, "") &&
         WritePrism(worldDir + "/user.rsf", body, 0.4f, "?TALVORWQDIR?\\totem.bmp") &&
         WritePrism(worldDir + "/mate.rsf", body, 0.3f, "?TALVORWQDIR?\\lamp.bmp") &&
         WritePrism(worldDir + "/totem.rsf", obelisk, 0.8f,
                    "?TALVORWQDIR?\\totem.bmp");
}
