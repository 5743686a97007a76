#include "corekit/ravbuilder.h"
#include "importx_rpc/convertx.h"
#include "importx_rpc/xmodel.h"

namespace {

// The face colour (alpha, red, green, blue from the high byte) with red in the low byte.
int32_t RAVColour(uint32_t argb) {
  return static_cast<int32_t>((argb >> 16 & 0xFF) | (argb & 0xFF00) | (argb & 0xFF) << 16);
}

}  // namespace

int BuildXMesh(const XModel& model, CRAVBuilder& mesh, const XBuildSteps& steps) {
  if (model.faces.empty()) return 0;
  CRAVBaseTriangle triangle;
  triangle.VTInitialise();
  triangle.VTGetMemory();
  bool saved = false;
  std::string savedFile;
  bool surfaceNamed = false;  // the working triangle's surface names the saved texture
  for (const XModel::Face& face : model.faces) {
    if (face.texture >= 0 && !saved && steps.saveTexture) saved = steps.saveTexture(face.texture, savedFile);
    const bool textured = face.texture >= 0 && saved;
    if (textured != surfaceNamed) {
      triangle.surface->CTSetSource(textured ? savedFile.c_str() : "");
      surfaceNamed = textured;
    }
    triangle.colour = RAVColour(face.colour);
    const uint32_t* corner = model.corners.data() + face.first;
    auto set = [&](int k, uint32_t v) {
      triangle.vertex[k] = model.positions[v];
      triangle.vertexId[k] = static_cast<int32_t>(v);
      triangle.texture[k] = textured ? D3DVECTOR{model.uv[v][0], model.uv[v][1], 0.0f} : D3DVECTOR{};
    };
    set(RAV_A, corner[face.count - 1]);
    set(RAV_B, corner[face.count - 2]);
    for (int k = static_cast<int>(face.count) - 3; k >= 0; --k) {
      set(RAV_C, corner[k]);
      if (!mesh.VBAddCopyTriangle(&triangle)) return 0;
      if (steps.step && !steps.step()) return 0;
      triangle.vertex[RAV_B] = triangle.vertex[RAV_C];
      triangle.vertexId[RAV_B] = triangle.vertexId[RAV_C];
      triangle.texture[RAV_B] = triangle.texture[RAV_C];
    }
  }
  return 1;
}
