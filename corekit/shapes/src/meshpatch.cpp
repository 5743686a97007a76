// Editing a patch of faces: its outline as a ring of vertex ids, refilling it as a fan over that
// ring, and flattening it onto one plane.
#include <cstddef>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "corekit/genlist.h"
#include "corekit/ravbuilder.h"
#include "corekit/vectormath.h"

namespace {

std::vector<CRAVBaseTriangle*> FacesOf(CRGenList* patch) {
  std::vector<CRAVBaseTriangle*> out;
  CRAVBaseTriangle* t = nullptr;
  if (patch)
    for (int r = patch->GLFirst(&t); r; r = patch->GLNext(&t)) out.push_back(t);
  return out;
}

std::vector<int32_t> IdsOf(CRGenList* ring) {
  std::vector<int32_t> out;
  void* o = nullptr;
  for (int r = ring->GLSelectFirstObject(&o, nullptr); r; r = ring->GLSelectNextObject(&o, nullptr))
    out.push_back(RAVRingId(o));
  return out;
}

int CornerOf(const CRAVBaseTriangle* t, int32_t id) {
  for (int k = 0; k < 3; ++k)
    if (t->vertexId[k] == id) return k;
  return -1;
}

// How many of the faces carry id at any corner.
int CountOf(const std::vector<CRAVBaseTriangle*>& faces, int32_t id) {
  int n = 0;
  for (const CRAVBaseTriangle* t : faces) n += CornerOf(t, id) >= 0 ? 1 : 0;
  return n;
}

// The model vertex of the first corner of the faces that carries id.
const CRAVBaseTriangle* FirstWith(const std::vector<CRAVBaseTriangle*>& faces, int32_t id,
                                  int* corner) {
  for (const CRAVBaseTriangle* t : faces) {
    if ((*corner = CornerOf(t, id)) >= 0) return t;
  }
  return nullptr;
}

bool Contains(const std::vector<int32_t>& ids, int32_t id) {
  for (int32_t i : ids)
    if (i == id) return true;
  return false;
}

// The normalised sum of the patch's face normals, each computed again; (0, 0, 1) without one.
D3DVECTOR MeanNormal(CRAVBuilder* mesh, const std::vector<CRAVBaseTriangle*>& patch) {
  D3DVECTOR sum = {0, 0, 0};
  for (CRAVBaseTriangle* t : patch) {
    mesh->VBUpdateNormal(t);
    RUVectorAdd(&sum, &sum, &t->normal);
  }
  if (patch.empty() || !RUVectorNormalise(&sum)) return {0, 0, 1};
  return sum;
}

}  // namespace

int CRAVBuilder::VBCreatePolygonVertexList(CRGenList* ring, CRGenList* patch) {
  if (!ring) return 0;
  const std::vector<CRAVBaseTriangle*> sel = FacesOf(patch);
  // The faces of the patch that carry each id, in patch order.
  std::unordered_map<int32_t, std::vector<CRAVBaseTriangle*>> carrying;
  for (CRAVBaseTriangle* t : sel)
    for (int k = 0; k < 3; ++k)
      if (CornerOf(t, t->vertexId[k]) == k) carrying[t->vertexId[k]].push_back(t);

  // The start is the first corner whose vertex the fewest faces share (up to five).
  bool found = false;
  int32_t start = -1;
  for (size_t k = 1; k <= 5 && !found; ++k) {
    for (size_t i = 0; i < sel.size() * 3 && !found; ++i) {
      const int32_t id = sel[i / 3]->vertexId[i % 3];
      if (carrying[id].size() == k) {
        start = id;
        found = true;
      }
    }
  }
  if (!found) return 0;

  std::unordered_set<int32_t> walked = {start};
  int result = ring->GLAdd(RAVRingObject(start), nullptr);
  int32_t cur = start, previous = start;
  while (result) {
    const std::vector<CRAVBaseTriangle*>& around = carrying[cur];
    if (around.empty()) break;
    std::vector<int32_t> next;
    for (const CRAVBaseTriangle* t : around) {
      const int c = CornerOf(t, cur);
      for (int k = 0; k < 3; ++k)
        if (k != c && !Contains(next, t->vertexId[k])) next.push_back(t->vertexId[k]);
    }
    // An outline edge belongs to one face of the patch only.
    bool step = false;
    int32_t to = -1;
    for (int32_t id : next) {
      if (id != start && id != previous && CountOf(around, id) == 1) {
        to = id;
        step = true;
        break;
      }
    }
    if (!step) break;
    if (walked.count(to)) {
      result = ring->GLAdd(RAVRingObject(start), nullptr);
      break;
    }
    result = ring->GLAdd(RAVRingObject(to), nullptr);
    walked.insert(to);
    previous = cur;
    cur = to;
  }
  return result;
}

int CRAVBuilder::VBReplacePolygonTriangles(CRGenList* ring, CRGenList* patch) {
  if (!ring) return 0;
  const std::vector<int32_t> ids = IdsOf(ring);
  const std::vector<CRAVBaseTriangle*> sel = FacesOf(patch);
  if (ids.size() < 3) return 0;

  CRAVBaseTriangle fan;
  fan.VTInitialise();
  if (!fan.VTGetMemory()) return 0;
  const D3DVECTOR n = MeanNormal(this, sel);
  auto place = [&](int corner, int32_t id) {
    int c = -1;
    if (const CRAVBaseTriangle* t = FirstWith(sel, id, &c)) fan.vertex[corner] = t->vertex[c];
    fan.vertexId[corner] = id;
  };
  place(RAV_A, ids[0]);
  place(RAV_B, ids[1]);
  for (size_t i = 2; i < ids.size(); ++i) {
    place(RAV_C, ids[i]);
    int c = -1;
    if (const CRAVBaseTriangle* t = FirstWith(sel, ids[i], &c)) fan.colour = t->colour;
    fan.normal = {0, 0, 0};
    VBUpdateNormal(&fan);
    float facing = 0;
    RUVectorDotProduct(&fan.normal, &n, &facing);
    if (facing <= 0) {
      std::swap(fan.vertex[RAV_B], fan.vertex[RAV_C]);
      std::swap(fan.vertexId[RAV_B], fan.vertexId[RAV_C]);
    }
    if (!VBAddCopyTriangle(&fan)) return 0;
    if (facing > 0) {
      fan.vertex[RAV_B] = fan.vertex[RAV_C];
      fan.vertexId[RAV_B] = fan.vertexId[RAV_C];
    }
  }

  return VBDeleteTriangles(patch) > 0 ? 1 : 0;
}

int32_t CRAVBuilder::VBDeleteTriangles(CRGenList* patch) {
  // Only faces of this mesh are taken out, each once, however the patch names them.
  std::unordered_set<CRAVBaseTriangle*> mine(faces.begin(), faces.end());
  for (CRAVBaseTriangle* t : FacesOf(patch))
    if (mine.count(t)) t->collapsed = 1;
  const int32_t removed = RemoveCollapsedFaces();
  triangleCount -= removed;
  return removed;
}

int CRAVBuilder::MoveCornerTo(CRAVBaseTriangle* face, int corner, const D3DVECTOR& p) {
  const int32_t id = face->vertexId[corner];
  if (id == -1) {  // no shared vertex: this corner alone
    face->vertex[corner] = p;
    face->moved = 1;
    return 1;
  }
  for (CRAVBaseTriangle* t : faces) {
    bool hit = false;
    for (int k = 0; k < 3; ++k) {
      if (t->vertexId[k] != id) continue;
      t->vertex[k] = p;
      hit = true;
    }
    if (hit) t->moved = 1;
  }
  if (!faces.empty()) current = static_cast<int32_t>(faces.size()) - 1;
  return faces.empty() ? 0 : 1;
}

int CRAVBuilder::VBFlattenTriangles(CRGenList* patch) {
  const std::vector<CRAVBaseTriangle*> sel = FacesOf(patch);
  if (sel.empty()) return 0;
  const D3DVECTOR n = MeanNormal(this, sel);
  D3DRMBOX box;
  FPInitBox(&box, &sel[0]->vertex[RAV_A]);
  for (const CRAVBaseTriangle* t : sel)
    for (const D3DVECTOR& v : t->vertex) FPUpdate3DBoxFromVertex(&box, &v);
  const D3DVECTOR c = {box.min.x + (box.max.x - box.min.x) / 2.0f,
                       box.min.y + (box.max.y - box.min.y) / 2.0f,
                       box.min.z + (box.max.z - box.min.z) / 2.0f};
  // Each corner goes straight along n onto the plane through the patch's centre.
  for (CRAVBaseTriangle* t : sel) {
    for (int k = 0; k < 3; ++k) {
      D3DVECTOR fromCentre, p;
      float along = 0;
      RUVectorSubtract(&fromCentre, &t->vertex[k], &c);
      RUVectorDotProduct(&fromCentre, &n, &along);
      RUVectorScale(&p, &n, -along);
      RUVectorAdd(&p, &p, &t->vertex[k]);
      MoveCornerTo(t, k, p);
    }
  }
  return 1;
}
