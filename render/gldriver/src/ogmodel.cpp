// The model path: triangles of a model (or of a profiled panel) become a dynamic node with one
// face group per triangle. Each triangle is stored turned into a plane of constant z, and its
// group turns it back into place, so that OpenGL's default normal (0, 0, 1) stands on it.
#include <cmath>

#include "corekit/comptext.h"
#include "corekit/footprint.h"
#include "corekit/lightfog.h"
#include "corekit/vectormath.h"
#include "ogstate.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

// Loads every triangle's texture; one that cannot be loaded is drawn untextured.
int CheckTextures(OGModelTriangle* triangles, int count) {
  if (count <= 0) return 0;
  for (int i = 0; i < count; ++i) {
    CRCompText* texture = triangles[i].texture;
    if (texture && !OGLoadTexture(texture)) {
      texture->CTSetSource("");
      texture->CTSetTexture("");
    }
  }
  return 1;
}

// The turn (pitch about x, yaw about y, degrees) that lays the triangle's plane flat in z.
void PlaneTurn(const OGModelTriangle& t, double* pitch, double* yaw) {
  CRFootPrint scratch;
  tagRPlaneEquation plane;
  scratch.FPInitPlaneEquation(&plane);
  scratch.FPMakePlaneEquation(&plane, &t.corner[0], &t.corner[1], &t.corner[2]);
  const double a = plane.a, b = plane.b, c = plane.c;
  if (b == 0) {
    *pitch = 0;
  } else if (a == 0 && c == 0) {
    *pitch = b > 0 ? -90.0 : 90.0;
  } else {
    *pitch = -std::atan(b / std::sqrt(c * c + a * a)) * kDegrees;
  }
  double angle = 0;
  RUGetRotationalAngle(static_cast<float>(c), static_cast<float>(a), &angle);
  *yaw = angle * kDegrees - 180.0;
}

// The store record's texture number for a triangle's description, the fail-safe standing in for
// a texture the store does not hold; 0 draws with the vertex colours.
GLuint TextureOf(CRCompText* texture) {
  if (!texture) return 0;
  GLuint number = 0;
  if (!GILFindTexture(&g_og.textures.head, texture)) {
    char source[RU_MAX_PATH + 1] = "";
    texture->CTGetSource(source);
    if (source[0] && g_og.textures.failSafe) texture->CTCopyFrom(g_og.textures.failSafe);
  }
  return OGGetTextureNumber(&number, texture) ? number : 0;
}

}  // namespace

int OGAddTrianglesToNode(int meshBuilder, OGModelTriangle* triangles, int count, CRLight* light,
                         float scale) {
  if (!triangles || !CheckTextures(triangles, count)) return 0;
  OGMeshNode* node = OGFindNode(meshBuilder);
  OGFrame* frame = OGFrameOfNode(node);
  if (!node || !frame) return 0;
  OGDisplayList list = OGDisplayList::Generate();
  if (!list) return 0;

  // Scale 0 keeps the model's size; otherwise its largest extent becomes the scale.
  float F = 1.0f;
  if (scale != 0.0f) {
    D3DVECTOR lo = triangles[0].corner[0], hi = lo;
    for (int i = 0; i < count; ++i)
      for (const D3DVECTOR& p : triangles[i].corner) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
      }
    const float extent = std::fmax(hi.x - lo.x, std::fmax(hi.y - lo.y, hi.z - lo.z));
    if (extent > 0) F = scale / extent;
  }

  const GLuint n = static_cast<GLuint>(count);
  if (!OGAllocateNode(node, 3 * n, n, n)) return 0;
  node->kind = OG_KIND_DYNAMIC;

  const D3DVECTOR yAxis{0, 1, 0}, xAxis{1, 0, 0};
  for (GLuint i = 0; i < n; ++i) {
    OGModelTriangle& t = triangles[i];
    double pitch = 0, yaw = 0;
    PlaneTurn(t, &pitch, &yaw);
    int across = 1, down = 1;
    if (t.texture) t.texture->CTGetTiling(&across, &down);
    for (int k = 0; k < 3; ++k) {
      const D3DVECTOR p{-F * t.corner[k].x, F * t.corner[k].y, F * t.corner[k].z};
      D3DVECTOR turned, flat;
      RUVectorRotate(&turned, &p, &yAxis, static_cast<float>(yaw / kDegrees));
      RUVectorRotate(&flat, &turned, &xAxis, static_cast<float>(pitch / kDegrees));
      const float s = across * t.s[k], tt = down * t.t[k];
      node->vertices[3 * i + k] = OGVertex{
          flat.x, flat.y, flat.z, s, tt, s, tt,
          {static_cast<unsigned char>(t.colour & 0xFF),
           static_cast<unsigned char>((t.colour >> 8) & 0xFF),
           static_cast<unsigned char>((t.colour >> 16) & 0xFF), 0},
          nullptr};
    }
    node->faces[i] = {{3 * i, 3 * i + 1, 3 * i + 2}};
    OGFaceGroup& g = node->groups[i];
    g.angleX = static_cast<float>(-pitch);
    g.angleY = static_cast<float>(-yaw);
    g.triangleCount = 1;
    if (t.texture) {
      t.texture->CTGetIsDecalOrLight(&g.replace);
      t.texture->CTGetIsTransparency(&g.alphaTest);
    }
    g.texture = TextureOf(t.texture);
  }
  node->groups[0].push = 1;
  node->groups[n - 1].pop = 1;
  OGMergeFaceGroups(node);
  OGCompileNodeList(node, list.get());
  OGAttachHolder(node, std::move(list));
  if (!OGAppendToPool(node)) {
    node->holder->Reset();
    return 0;
  }
  if (light && light->LHIsDynamicLight()) OGAttachLight(frame->id, light);
  return 1;
}
