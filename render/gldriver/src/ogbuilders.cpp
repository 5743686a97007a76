// Geometry of mesh builders: the unit cube, flat and profiled panels from an outline vector, and
// flat panels from a footprint. Node coordinates negate x: a node point (x, y, z) is the world's
// (-x, y, z) relative to the frame.
#include <cmath>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/panels.h"
#include "drivershare/panelgeometry.h"
#include "ogstate.h"

namespace {

constexpr unsigned char kGrey = 128;

// The node, its frame and a display list for a builder; the texture's number first. The list goes
// to the node when it is committed, and with the builder otherwise.
struct Build {
  OGMeshNode* node = nullptr;
  OGFrame* frame = nullptr;
  GLuint texture = 0;
  OGDisplayList list;
  float S = 1, T = 1;
};

int Begin(int meshBuilder, CRCompText* description, Build* b) {
  if (!description) return 0;
  int across = 1, down = 1;
  description->CTGetTiling(&across, &down);
  b->S = static_cast<float>(across);
  b->T = static_cast<float>(down);
  if (!OGGetTextureNumber(&b->texture, description)) return 0;
  b->node = OGFindNode(meshBuilder);
  b->frame = OGFrameOfNode(b->node);
  if (!b->node || !b->frame) return 0;
  b->list = OGDisplayList::Generate();
  return static_cast<bool>(b->list);
}

void SetVertex(OGVertex* v, float x, float y, float z, float s, float t) {
  *v = OGVertex{x, y, z, s, t, s, t, {kGrey, kGrey, kGrey, 0}, nullptr};
}

// Panels are static unless their texture moves or is drawn specially.
int PanelKind(CRCompText* description) {
  int decal = 0, transparent = 0;
  description->CTGetIsDecalOrLight(&decal);
  description->CTGetIsTransparency(&transparent);
  return description->CTIsAnimated() || decal || transparent ? OG_KIND_DYNAMIC : OG_KIND_STATIC;
}

int Commit(Build* b, CRCompText* description, int kind) {
  b->node->animated = description->CTIsAnimated();
  return OGCommitMeshNode(b->node, b->frame, std::move(b->list), description, b->texture, kind);
}

// A panel never carries a light: the caller's light stops being dynamic.
void DropPanelLight(CRLight* light) {
  if (light) light->LHSetDynamicLight(0);
}

int FlatPanel(int meshBuilder, const D3DVECTOR& outline, CRCompText* description) {
  Build b;
  if (!Begin(meshBuilder, description, &b)) return 0;
  const float W = std::sqrt(outline.x * outline.x + outline.z * outline.z), H = outline.y;
  const bool back = g_og.backFaces != 0;
  if (!OGAllocateNode(b.node, back ? 8 : 4, back ? 4 : 2, back ? 2 : 1)) return 0;
  OGVertex* v = b.node->vertices.data();
  SetVertex(&v[0], W, 0, 0, b.S, 0);
  SetVertex(&v[1], W, H, 0, b.S, b.T);
  SetVertex(&v[2], 0, H, 0, 0, b.T);
  SetVertex(&v[3], 0, 0, 0, 0, 0);
  b.node->faces[0] = {{0, 1, 2}};
  b.node->faces[1] = {{2, 3, 0}};
  OGFaceGroup* g = b.node->groups.data();
  g[0].push = 1;
  g[0].angleY = -90.0f;
  if (back) {
    SetVertex(&v[4], 0, 0, 0, b.S, 0);
    SetVertex(&v[5], 0, H, 0, b.S, b.T);
    SetVertex(&v[6], -W, H, 0, 0, b.T);
    SetVertex(&v[7], -W, 0, 0, 0, 0);
    b.node->faces[2] = {{4, 5, 6}};
    b.node->faces[3] = {{6, 7, 4}};
    g[1].angleY = 90.0f;
    g[1].pop = 1;
  } else {
    g[0].pop = 1;
  }
  return Commit(&b, description, PanelKind(description));
}

// The model triangle of three corners given in node coordinates, with s and t in 0 to 1.
OGModelTriangle Corners(const D3DVECTOR (&c)[3], const float (&s)[3], const float (&t)[3],
                        CRCompText* description) {
  OGModelTriangle m;
  for (int k = 0; k < 3; ++k) {
    m.corner[k] = {-c[k].x, c[k].y, c[k].z};
    m.s[k] = s[k];
    m.t[k] = t[k];
  }
  m.texture = description;
  return m;
}

int ProfiledPanel(int meshBuilder, const D3DVECTOR& outline, CRCompText* description,
                  CRCompPanel* panel, CRLight* light) {
  float p0 = 0, p1 = 0, p2 = 0;
  int m = 1;
  panel->CPGetPanelProfile(&p0, &p1, &p2);
  panel->CPGetTriangleMultiplier(&m);
  const float W = std::sqrt(outline.x * outline.x + outline.z * outline.z), H = outline.y;
  const D3DVECTOR o{0, 0, 0}, w{0, 0, W}, h{0, H, 0}, hw{0, H, W}, apex{-p2, p1 * H, p0 * W};
  struct Base {
    D3DVECTOR c[3];
    float s[3], t[3];
  };
  std::vector<Base> bases = {
      {{o, w, apex}, {0, 1, p0}, {0, 0, p1}},
      {{o, apex, h}, {0, p0, 0}, {0, p1, 1}},
      {{h, apex, hw}, {0, p0, 1}, {1, p1, 1}},
      {{hw, apex, w}, {1, p0, 1}, {1, p1, 0}}};
  if (g_og.backFaces) {
    const float q = 1 - p0;
    bases.push_back({{o, apex, w}, {1, q, 0}, {0, p1, 0}});
    bases.push_back({{o, h, apex}, {1, 1, q}, {0, 1, p1}});
    bases.push_back({{h, hw, apex}, {1, 0, q}, {1, 1, p1}});
    bases.push_back({{hw, w, apex}, {0, 0, q}, {1, 0, p1}});
  }
  std::vector<tagBASETRIANGLE> leaves;
  for (const Base& base : bases) {
    tagBASETRIANGLE t;
    for (int k = 0; k < 3; ++k) {
      t.corner[k] = base.c[k];
      t.u[k] = base.s[k];
      t.v[k] = base.t[k];
    }
    GXSplitToDepth(t, m, &leaves);
  }
  // Each triangle takes its own copy of the description, as the model path expects.
  std::vector<CRCompText> copies(leaves.size());
  std::vector<OGModelTriangle> triangles;
  triangles.reserve(leaves.size());
  for (size_t i = 0; i < leaves.size(); ++i) {
    copies[i].CTInitialise();
    copies[i].CTCopyFrom(description);
    triangles.push_back(Corners(leaves[i].corner, leaves[i].u, leaves[i].v, &copies[i]));
  }
  return OGAddTrianglesToNode(meshBuilder, triangles.data(), static_cast<int>(triangles.size()),
                              light, 0.0f);
}

}  // namespace

int OGAddUnitCube(int meshBuilder, CRCompText* description, float edge, CRLight* light) {
  Build b;
  if (!Begin(meshBuilder, description, &b)) return 0;
  if (!OGAllocateNode(b.node, 24, 12, 6)) return 0;
  const float h = edge / 2.0f;
  // Six copies of the square at z = +h, each group turning its copy onto one face.
  static const float kTurns[6][2] = {{0, 0}, {0, 180}, {0, -90}, {0, 90}, {-90, 0}, {90, 0}};
  for (GLuint k = 0; k < 6; ++k) {
    OGVertex* v = b.node->vertices.data() + 4 * k;
    SetVertex(&v[0], h, -h, h, b.S, 0);
    SetVertex(&v[1], h, h, h, b.S, b.T);
    SetVertex(&v[2], -h, h, h, 0, b.T);
    SetVertex(&v[3], -h, -h, h, 0, 0);
    b.node->faces[2 * k] = {{4 * k, 4 * k + 1, 4 * k + 2}};
    b.node->faces[2 * k + 1] = {{4 * k + 2, 4 * k + 3, 4 * k}};
    b.node->groups[k].angleX = kTurns[k][0];
    b.node->groups[k].angleY = kTurns[k][1];
  }
  b.node->groups[0].push = 1;
  b.node->groups[5].pop = 1;
  if (!Commit(&b, description, OG_KIND_DYNAMIC)) return 0;
  if (light && light->LHIsDynamicLight()) {
    OGAttachLight(b.frame->id, light);
    if (!light->LHIsLightItemVisible()) {
      // The light's own item is not to be seen: its cube shows only in design mode.
      b.node->designOnly = 1;
      if (!g_og.designMode) OGRebuildPools(b.node->kind);
    }
  }
  return 1;
}

int OGAddBasePanelVector(int meshBuilder, D3DVECTOR* outline, CRCompText* description,
                         CRCompPanel* panel, int, CRLight* light) {
  DropPanelLight(light);
  if (!outline || !description) return 0;
  if (panel && panel->CPIsEnabled())
    return ProfiledPanel(meshBuilder, *outline, description, panel, light);
  return FlatPanel(meshBuilder, *outline, description);
}

int OGAddBasePanelFootPrint(int meshBuilder, CRFootPrint* outline, CRCompText* description,
                            CRCompPanel*, int facing, CRLight* light) {
  DropPanelLight(light);
  if (facing < 0 || facing > 2) return 0;
  Build b;
  if (!Begin(meshBuilder, description, &b)) return 0;
  std::vector<GXOutlinePoint> points;
  if (!GXFootPrintOutline(outline, static_cast<int>(b.S), static_cast<int>(b.T), &points))
    return 0;
  // Code 1 is the face of normal direction 1; code 2 adds it to direction 0's with back faces on.
  const bool direction1 = facing == 1 || (facing == 2 && g_og.backFaces);
  const bool direction0 = facing != 1;
  const GLuint n = static_cast<GLuint>(points.size());
  const GLuint faces = (direction1 ? 1 : 0) + (direction0 ? 1 : 0);
  if (!OGAllocateNode(b.node, faces * n, faces * (n - 2), faces)) return 0;
  GLuint face = 0;
  auto fan = [&](bool one) {
    OGVertex* v = b.node->vertices.data() + face * n;
    for (GLuint i = 0; i < n; ++i) {
      // Direction 1 runs in outline order, direction 0 from the last point back.
      const GXOutlinePoint& p = points[one ? i : n - 1 - i];
      if (one) {
        SetVertex(&v[i], -p.p.x, p.p.z, p.p.y, p.s, p.tDirection1);
      } else {
        SetVertex(&v[i], p.p.x, p.p.z, p.p.y, p.s, p.tDirection0);
      }
    }
    const GLuint base = face * n;
    for (GLuint k = 2; k < n; ++k)
      b.node->faces[face * (n - 2) + k - 2] = {{base, base + k - 1, base + k}};
    OGFaceGroup& g = b.node->groups[face];
    g.push = g.pop = 1;
    if (one) {
      g.angleX = 90.0f;
    } else {
      g.angleY = 180.0f;
      g.angleX = -90.0f;
    }
    ++face;
  };
  if (direction1) fan(true);
  if (direction0) fan(false);
  return Commit(&b, description, PanelKind(description));
}
