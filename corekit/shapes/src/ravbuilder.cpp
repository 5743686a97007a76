// The RAV mesh: triangles, walks, counts, boxes, placing and face footprints.
#include "corekit/ravbuilder.h"

#include <cstddef>
#include <new>

#include "corekit/vectormath.h"
#include "ravfacepool.h"
#include "ravnormal.h"

namespace {

// The vertex count (three a triangle) must stay a 32-bit number.
constexpr int32_t kMaxTriangles = INT32_MAX / 3;

void Sort(float* lo, float* hi) {
  if (*lo > *hi) {
    float t = *lo;
    *lo = *hi;
    *hi = t;
  }
}

}  // namespace

// -------------------------------------------------------------------------------------- triangle

int CRAVBaseTriangle::VTInitAttributes() {
  for (int i = 0; i < 3; ++i) {
    vertex[i] = placed[i] = texture[i] = D3DVECTOR{0, 0, 0};
    vertexId[i] = -1;
  }
  colour = 0xFFFFFF;
  parameterised = hit = collapsed = moved = 0;
  footPrint = nullptr;
  return 1;
}

int CRAVBaseTriangle::VTInitialise() {
  VTInitAttributes();
  surface = nullptr;
  surfaceShared_ = false;
  return 1;
}

int CRAVBaseTriangle::VTGetMemory() {
  if (surface) return 0;
  surface = new (std::nothrow) CRCompText;
  if (!surface) return 0;
  surface->CTInitialise();
  return 1;
}

int CRAVBaseTriangle::VTReset() {
  delete footPrint;
  VTInitAttributes();
  CRCompText* own = VTOwnSurface();
  if (!own) return 0;
  own->CTInitialise();
  return 1;
}

int CRAVBaseTriangle::VTTerminate() {
  delete footPrint;
  if (!surfaceShared_) delete surface;  // a shared record goes with its mesh
  VTInitialise();
  return 1;
}

CRCompText* CRAVBaseTriangle::VTOwnSurface() {
  if (!surface || !surfaceShared_) return surface;
  auto* own = new (std::nothrow) CRCompText;
  if (!own) return nullptr;
  own->CTCopyFrom(surface);
  surface = own;
  surfaceShared_ = false;
  return own;
}

void CRAVBaseTriangle::CopyCornersFrom(const CRAVBaseTriangle& t) {
  for (int i = 0; i < 3; ++i) {
    vertex[i] = t.vertex[i];
    placed[i] = t.placed[i];
    texture[i] = t.texture[i];
    vertexId[i] = t.vertexId[i];
  }
  colour = t.colour;
  parameterised = t.parameterised;
}

int CRAVBaseTriangle::VTCopyFrom(const CRAVBaseTriangle* t) {
  if (!t) return 0;
  CopyCornersFrom(*t);
  return surface && t->surface ? VTCopyFrom(t->surface) : 1;
}

int CRAVBaseTriangle::VTCopyFrom(const CRCompText* s) {
  if (!s || !surface) return 0;
  if (surfaceShared_ && surface->CTIsIdenticalTo(s)) return 1;  // nothing to change
  CRCompText* own = VTOwnSurface();
  return own ? own->CTCopyFrom(s) : 0;
}

// ------------------------------------------------------------------------------- builder: basics

CRAVBuilder::CRAVBuilder() = default;

CRAVBuilder::~CRAVBuilder() { VBTerminate(); }

int CRAVBuilder::VBInitialise() {
  // A builder is expected to be empty here; whatever it still holds is released, not leaked.
  VBTerminate();
  FPInitialise();
  paramTexture = nullptr;
  edgeDetectType = 1;
  sizingBoxValid = enclosingBoxValid = 0;
  sizingBox = enclosingBox = D3DRMBOX{};
  polygonMax = polygonMin = -1;
  reductionRatio = 5.0f;
  angleMax = -1.0f;
  lookaheadMax = -1;
  passes = 10;
  progress = nullptr;
  progressTotal = progressDone = 0;
  return 1;
}

int CRAVBuilder::VBTerminate() {
  // The blocks go whole: only faces that hold something of their own are ended one by one.
  for (CRAVBaseTriangle* t : faces)
    if (!RAVFacePool::Plain(t)) pool->Give(t);
  if (pool) pool->Clear();
  faces.clear();
  faces.shrink_to_fit();
  delete paramTexture;
  paramTexture = nullptr;
  current = -1;
  fileName[0] = '\0';
  vertexCount = triangleCount = 0;
  FPTerminate();
  return 1;
}

int CRAVBuilder::VBAddCopyTriangle(const CRAVBaseTriangle* t) {
  if (!t || static_cast<int32_t>(faces.size()) >= kMaxTriangles) return 0;
  if (!pool) pool.reset(new (std::nothrow) RAVFacePool);
  if (!pool) return 0;
  CRAVBaseTriangle* copy = pool->Take(*t);
  if (!copy) return 0;
  VBUpdateNormal(copy);
  try {
    faces.push_back(copy);
  } catch (const std::bad_alloc&) {
    pool->Give(copy);
    return 0;
  }
  ++triangleCount;
  vertexCount = 3 * triangleCount;
  return 1;
}

int CRAVBuilder::VBUpdateNormal(CRAVBaseTriangle* t) {
  return RAVUpdateNormal(t->vertex[RAV_A], t->vertex[RAV_B], t->vertex[RAV_C], &t->normal);
}

int CRAVBuilder::VBGetFirstTriangle(CRAVBaseTriangle** out) {
  if (faces.empty()) {
    current = -1;
    return 0;
  }
  current = 0;
  *out = faces[0];
  return 1;
}

int CRAVBuilder::VBGetNextTriangle(CRAVBaseTriangle** out) {
  if (current < 0 || faces.empty()) {
    current = -1;
    return 0;
  }
  if (current + 1 >= static_cast<int32_t>(faces.size())) return 0;
  *out = faces[++current];
  return 1;
}

int CRAVBuilder::VBGetCurrentTriangle(CRAVBaseTriangle** out) const {
  if (current < 0) return 0;
  *out = faces[current];
  return 1;
}

int CRAVBuilder::VBGetFirstCollisionBox(D3DRMBOX** out) {
  CRAVBaseTriangle* t = nullptr;
  if (!VBGetFirstTriangle(&t) || !t->footPrint) return 0;
  return t->footPrint->FPGetBox(out);
}

int CRAVBuilder::VBGetNextCollisionBox(D3DRMBOX** out) {
  CRAVBaseTriangle* t = nullptr;
  if (!VBGetNextTriangle(&t) || !t->footPrint) return 0;
  return t->footPrint->FPGetBox(out);
}

int CRAVBuilder::VBUpdateTrigVertCount() {
  triangleCount = static_cast<int32_t>(faces.size());
  vertexCount = 3 * triangleCount;
  return 1;
}

int CRAVBuilder::VBGetNumTriangles(int32_t* out) const {
  *out = triangleCount;
  return triangleCount != 0 ? 1 : 0;
}

int CRAVBuilder::VBGetNumVertices(int32_t* out) const {
  *out = vertexCount;
  return vertexCount != 0 ? 1 : 0;
}

int32_t CRAVBuilder::RemoveCollapsedFaces() {
  CRAVBaseTriangle* keepCurrent = Current();
  size_t kept = 0;
  int32_t removed = 0;
  current = -1;
  for (size_t i = 0; i < faces.size(); ++i) {
    CRAVBaseTriangle* t = faces[i];
    if (t->collapsed) {
      pool->Give(t);
      ++removed;
      continue;
    }
    if (t == keepCurrent) current = static_cast<int32_t>(kept);
    faces[kept++] = t;
  }
  faces.resize(kept);
  return removed;
}

// --------------------------------------------------------------------------------- boxes, placing

int CRAVBuilder::VBSetEdgeDetectType(int type) {
  edgeDetectType = type;
  return 1;
}

int CRAVBuilder::BoxOfCorners(D3DRMBOX* box, D3DVECTOR (CRAVBaseTriangle::*corners)[3]) {
  if (faces.empty()) return 0;
  FPInitBox(box, &(faces[0]->*corners)[RAV_A]);
  for (CRAVBaseTriangle* t : faces)
    for (const D3DVECTOR& v : t->*corners) FPUpdate3DBoxFromVertex(box, &v);
  current = static_cast<int32_t>(faces.size()) - 1;
  return 1;
}

int CRAVBuilder::VBUpdateSizingBox() {
  if (!BoxOfCorners(&sizingBox, &CRAVBaseTriangle::vertex)) return 0;
  sizingBoxValid = 1;
  return 1;
}

int CRAVBuilder::VBGetSizingBox(D3DRMBOX** out) {
  if (!sizingBoxValid) return 0;
  *out = &sizingBox;
  return 1;
}

int CRAVBuilder::VBPresetEnclosingBox() {
  enclosingBox = sizingBox;
  enclosingBoxValid = 1;
  return 1;
}

int CRAVBuilder::VBUpdateEnclosingBox() {
  if (edgeDetectType == 1) {
    Sort(&enclosingBox.min.x, &enclosingBox.max.x);
    Sort(&enclosingBox.min.y, &enclosingBox.max.y);
    Sort(&enclosingBox.min.z, &enclosingBox.max.z);
    return 1;
  }
  if (!BoxOfCorners(&enclosingBox, &CRAVBaseTriangle::placed)) return 0;
  enclosingBoxValid = 1;
  return 1;
}

int CRAVBuilder::VBGetEnclosingBox(D3DRMBOX** out) {
  if (!enclosingBoxValid) return 0;
  *out = &enclosingBox;
  return 1;
}

int CRAVBuilder::VBCenterObject() {
  if (!VBUpdateSizingBox()) return 0;
  const D3DRMBOX& b = sizingBox;
  const D3DVECTOR centre = {b.min.x + (b.max.x - b.min.x) / 2.0f,
                            b.min.y + (b.max.y - b.min.y) / 2.0f,
                            b.min.z + (b.max.z - b.min.z) / 2.0f};
  for (CRAVBaseTriangle* t : faces)
    for (D3DVECTOR& v : t->vertex) RUVectorSubtract(&v, &v, &centre);
  return 1;
}

int CRAVBuilder::VBInvertResize(float factor) {
  auto apply = [factor](D3DVECTOR& v) {
    RUVectorScale(&v, &v, factor);
    v.x = -v.x;
  };
  apply(sizingBox.min);
  apply(sizingBox.max);
  if (faces.empty()) return 0;
  for (CRAVBaseTriangle* t : faces)
    for (D3DVECTOR& v : t->vertex) apply(v);
  current = static_cast<int32_t>(faces.size()) - 1;
  return 1;
}

// Box mode moves the enclosing box's corners; face mode the placed corners of every face.
template <class F>
int CRAVBuilder::Place(F apply) {
  if (edgeDetectType == 1) {
    apply(enclosingBox.min);
    apply(enclosingBox.max);
    return 1;
  }
  if (faces.empty()) return 0;
  for (CRAVBaseTriangle* t : faces)
    for (D3DVECTOR& v : t->placed) apply(v);
  current = static_cast<int32_t>(faces.size()) - 1;
  return 1;
}

int CRAVBuilder::TurnAll(const D3DVECTOR& axis, double angle) {
  const float a = static_cast<float>(angle);
  return Place([&](D3DVECTOR& v) { RUVectorRotate(&v, &v, &axis, a); });
}

int CRAVBuilder::VBRoll(double angle) { return TurnAll({0, 0, 1}, angle); }
int CRAVBuilder::VBElevate(double angle) { return TurnAll({-1, 0, 0}, angle); }
int CRAVBuilder::VBRotateHorizontal(double angle) { return TurnAll({0, 1, 0}, angle); }

int CRAVBuilder::VBTranslate(const D3DVECTOR* move) {
  return Place([move](D3DVECTOR& v) { RUVectorAdd(&v, &v, move); });
}

int CRAVBuilder::VBFootPrintFromEnclosingBox(CRFootPrint* fp) {
  if (!fp) return 0;
  const D3DVECTOR& lo = enclosingBox.min;
  const D3DVECTOR& hi = enclosingBox.max;
  fp->FPDeleteAllEdges();
  fp->FPAddVertex(lo.x, lo.y, lo.z);
  fp->FPAddVertex(lo.x, lo.y, hi.z);
  fp->FPAddVertex(hi.x, hi.y, hi.z);
  fp->FPAddVertex(hi.x, hi.y, lo.z);
  return fp->FPUpdateVertexDependencies();
}

int CRAVBuilder::VBResetVertices() {
  if (faces.empty()) return 0;
  for (CRAVBaseTriangle* t : faces)
    for (int i = 0; i < 3; ++i) t->placed[i] = t->vertex[i];
  current = static_cast<int32_t>(faces.size()) - 1;
  return 1;
}

int CRAVBuilder::VBCreateFaceFootPrints() {
  if (faces.empty()) return 0;
  for (size_t i = 0; i < faces.size(); ++i) {
    CRAVBaseTriangle* t = faces[i];
    current = static_cast<int32_t>(i);
    auto* fp = new (std::nothrow) CRFootPrint;
    if (!fp) return 0;
    fp->FPInitialise();
    bool ok = fp->FPAddVertex(&t->placed[RAV_A]) && fp->FPAddVertex(&t->placed[RAV_B]) &&
              fp->FPAddVertex(&t->placed[RAV_C]) && fp->FPUpdateVertexDependencies();
    if (!ok) {
      delete fp;
      return 0;
    }
    delete t->footPrint;
    t->footPrint = fp;
  }
  return 1;
}

// ------------------------------------------------------------------------------------ picking

int CRAVBuilder::VBClearHitFaces() {
  if (faces.empty()) return 0;
  for (CRAVBaseTriangle* t : faces) t->hit = 0;
  current = static_cast<int32_t>(faces.size()) - 1;
  return 1;
}

int CRAVBuilder::VBIsFaceUsable() const { return 1; }

int CRAVBuilder::VBSetFaceHit() {
  CRAVBaseTriangle* t = Current();
  if (!t) return 0;
  t->hit = 1;
  return 1;
}

int CRAVBuilder::VBSelectHitFaceByNumber(int n) {
  int seen = 0;
  CRAVBaseTriangle* t = nullptr;
  for (int r = VBGetFirstTriangle(&t); r; r = VBGetNextTriangle(&t))
    if (t->hit && ++seen == n) return 1;
  return 0;
}

int CRAVBuilder::VBSetParameterisedTexture(const CRCompText* s) {
  if (!s) return 0;
  if (!paramTexture) {
    paramTexture = new (std::nothrow) CRCompText;
    if (!paramTexture) return 0;
    paramTexture->CTInitialise();
  }
  return paramTexture->CTCopyFrom(s);
}
