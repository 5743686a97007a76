#include "corekit/ravbuilder.h"
#include "import3ds_rpc/model3ds.h"

namespace {

// red in the low byte, as RAV colours and the other converters have it
int32_t Colour(const Material3DS& m) { return m.red | m.green << 8 | m.blue << 16; }

}  // namespace

int Build3DSMesh(const Model3DS& model, CRAVBuilder& mesh) {
  CRAVBaseTriangle triangle;
  triangle.VTInitialise();
  triangle.VTGetMemory();
  int faces = 0;
  // Vertex ids run on over the objects, so that corners of different objects never count as one.
  int32_t firstId = 0;
  for (const Object3DS& object : model.objects) {
    const bool coloured = !model.materials.empty() && object.material >= 0 &&
                          object.material < static_cast<int>(model.materials.size());
    // A triangle without a usable material or coordinates takes the triangle defaults.
    triangle.colour = coloured ? Colour(model.materials[object.material]) : 0xFFFFFF;
    const size_t vertices = object.vertices.size();
    for (const auto& face : object.faces) {
      const uint16_t corner[3] = {face[0], face[2], face[1]};  // (p, r, q): reversed
      for (int k = 0; k < 3; ++k) {
        const uint16_t v = corner[k];
        if (v >= vertices) return 0;
        triangle.vertex[k] = object.vertices[v];
        triangle.vertexId[k] = firstId + v;
        triangle.texture[k] = object.textured && v < object.uv.size()
                                  ? D3DVECTOR{object.uv[v][0], object.uv[v][1], 0.0f}
                                  : D3DVECTOR{0.0f, 0.0f, 0.0f};
      }
      if (!mesh.VBAddCopyTriangle(&triangle)) return 0;
      ++faces;
    }
    firstId += static_cast<int32_t>(vertices);
  }
  return faces > 0 ? 1 : 0;
}
