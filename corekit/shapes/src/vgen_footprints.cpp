// Shape footprints for movement and picking, their boxes, the hit flags of planes and side faces,
// the rigid changes with which a restored shape is sized, turned and placed, and the integrity
// check.
#include <cstring>

#include "corekit/vgen.h"
#include "textcopy.h"
#include "vgen_internal.h"

using corekit::vgen::Rotated;
using corekit::vgen::Usable;

// ------------------------------------------------------------------------------------ footprints

int CRVGen::RVFootPrintFromSelectedFace(CRFootPrint* fp) {
  if (!fp) return 0;
  D3DVECTOR c[4];
  if (!RVGetFrontFace(&c[0], &c[1], &c[2], &c[3]) && !RVGetBackFace(&c[0], &c[1], &c[2], &c[3]))
    return 0;
  fp->FPDeleteAllEdges();
  for (const D3DVECTOR& corner : c)
    if (!fp->FPAddVertex(&corner)) return 0;
  return fp->FPUpdateVertexDependencies();
}

// The outline of the current plane, with a box that covers the slab back to the plane before.
int CRVGen::RVFootPrintFromSelectedGen(CRFootPrint* fp) {
  if (!fp || !RVSelectFirstGenVertex() || !selectedGenVertex) return 0;
  D3DVECTOR c[4];
  auto face = [&] {
    return RVGetFrontFace(&c[0], &c[1], &c[2], &c[3]) || RVGetBackFace(&c[0], &c[1], &c[2], &c[3]);
  };
  if (!face()) return 0;
  fp->FPDeleteAllEdges();
  if (!fp->FPAddVertex(&c[3])) return 0;
  D3DRMBOX slab;
  fp->FPInitBox(&slab, &c[3]);
  fp->FPUpdate3DBoxFromVertex(&slab, &c[0]);
  while (RVSelectNextGenVertex()) {
    if (!face() || !fp->FPAddVertex(&c[3])) return 0;
    fp->FPUpdate3DBoxFromVertex(&slab, &c[3]);
    fp->FPUpdate3DBoxFromVertex(&slab, &c[0]);
  }
  const int result = fp->FPUpdateVertexDependencies();
  fp->FPUpdate3DBoxFromVertex(&slab.max);
  fp->FPUpdate3DBoxFromVertex(&slab.min);
  return result;
}

int CRVGen::RVUpdateVertexDependencies() {
  if (!seedPlane || !RVFootPrintFromSeed(seedPlane->footPrint, 0)) return 0;
  for (CRVGenPlane* p = genPlanes; p; p = p->next) {
    currentPlane = p;
    if (!RVFootPrintFromSelectedGen(p->footPrint)) return 0;
    if (edgeDetectType != 0) continue;
    for (int more = RVSelectFirstGenVertex(); more && selectedGenVertex;
         more = RVSelectNextGenVertex())
      if (!RVFootPrintFromSelectedFace(selectedGenVertex->faceFootPrint)) return 0;
  }
  return 1;
}

// The floor rectangle of the box around the whole shape.
int CRVGen::RVFootPrintFromEnclosingBox(CRFootPrint* fp) {
  D3DRMBOX* seedBox = nullptr;
  if (!fp || !RVGetSeedFaceBox(&seedBox)) return 0;
  D3DRMBOX all;
  FPCopyBox(&all, seedBox);
  for (CRVGenPlane* p = genPlanes; p; p = p->next) {
    D3DRMBOX* b = nullptr;
    if (!p->footPrint->FPGetBox(&b) || !FPUpdate3DBoxFromBox(&all, b)) return 0;
  }
  fp->FPDeleteAllEdges();
  const D3DVECTOR corners[4] = {{all.min.x, all.min.y, all.min.z},
                                {all.min.x, all.min.y, all.max.z},
                                {all.max.x, all.max.y, all.max.z},
                                {all.max.x, all.max.y, all.min.z}};
  for (const D3DVECTOR& v : corners)
    if (!fp->FPAddVertex(&v)) return 0;
  return fp->FPUpdateVertexDependencies();
}

// ------------------------------------------------------------------------------------------ boxes

int CRVGen::RVGetBoxForCurrentPlane(D3DRMBOX** out) const {
  return currentPlane ? currentPlane->footPrint->FPGetBox(out) : 0;
}

int CRVGen::RVSelectFirstGenBox(D3DRMBOX** out) {
  return RVSelectFirstGenPlane() ? RVGetBoxForCurrentPlane(out) : 0;
}

int CRVGen::RVSelectNextGenBox(D3DRMBOX** out) {
  return RVSelectNextGenPlane() ? RVGetBoxForCurrentPlane(out) : 0;
}

int CRVGen::RVGetGenFaceBox(D3DRMBOX** out) {
  if (!genPlanes) return 0;
  CRVGenPlane* last = genPlanes;
  while (last->next) last = last->next;
  currentPlane = last;
  return RVGetBoxForCurrentPlane(out);
}

namespace {

int FaceBox(CRVGenVertex* v, D3DRMBOX** out) {
  return v && v->faceFootPrint ? v->faceFootPrint->FPGetBox(out) : 0;
}

}  // namespace

int CRVGen::RVSelectFirstFaceBox(D3DRMBOX** out) {
  return RVSelectFirstGenVertex() ? FaceBox(selectedGenVertex, out) : 0;
}

int CRVGen::RVSelectNextFaceBox(D3DRMBOX** out) {
  return currentPlane && RVSelectNextGenVertex() ? FaceBox(selectedGenVertex, out) : 0;
}

// -------------------------------------------------------------------------------------- hit flags

namespace {

int SetFlag(int* flag, int value) {
  if (!flag) return 0;
  *flag = value;
  return 1;
}

int IsSet(const int* flag) { return flag && *flag ? 1 : 0; }

}  // namespace

int CRVGen::RVSetSeedFaceHit() { return SetFlag(seedPlane ? &seedPlane->hit : nullptr, 1); }
int CRVGen::RVUnSetSeedFaceHit() { return SetFlag(seedPlane ? &seedPlane->hit : nullptr, 0); }
int CRVGen::RVIsSeedFaceHit() const { return IsSet(seedPlane ? &seedPlane->hit : nullptr); }
int CRVGen::RVSetGenFaceHit() { return SetFlag(currentPlane ? &currentPlane->hit : nullptr, 1); }
int CRVGen::RVUnSetGenFaceHit() { return SetFlag(currentPlane ? &currentPlane->hit : nullptr, 0); }
int CRVGen::RVIsGenFaceHit() const { return IsSet(currentPlane ? &currentPlane->hit : nullptr); }

int CRVGen::RVSetSelectedHitFace() {
  return SetFlag(currentPlane && selectedGenVertex ? &selectedGenVertex->faceHit : nullptr, 1);
}

int CRVGen::RVUnSetSelectedHitFace() {
  return SetFlag(currentPlane && selectedGenVertex ? &selectedGenVertex->faceHit : nullptr, 0);
}

int CRVGen::RVIsSelectedHitFace() const {
  return IsSet(currentPlane && selectedGenVertex ? &selectedGenVertex->faceHit : nullptr);
}

int CRVGen::RVClearHitFaces() {
  if (seedPlane) seedPlane->hit = 0;
  for (CRVGenPlane* p = genPlanes; p; p = p->next) {
    currentPlane = p;
    p->hit = 0;
    for (CRVGenVertex* v = p->firstVertex; v; v = v->nextVertex) v->faceHit = 0;
  }
  return 1;
}

int CRVGen::RVSelectHitFaceByNumber(int n) {
  if (n < 1) return 0;
  int seen = 0;
  for (CRVGenPlane* p = genPlanes; p; p = p->next) {
    for (CRVGenVertex* v = p->firstVertex; Usable(v); v = v->nextVertex) {
      if (v->faceHit && ++seen == n) {
        currentPlane = p;
        selectedGenVertex = v;
        return 1;
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------------- rigid changes

template <class Move>
int CRVGen::MoveRigidly(Move move) {
  D3DVECTOR p;
  if (!RVGetFirstSeedVertex(&p)) return 0;
  int result = 0;
  do {
    const D3DVECTOR moved = move(p);
    result = RVUpdateSelectedSeedVertex(&moved);
  } while (RVGetNextSeedVertex(&p));
  for (D3DVECTOR& c : seedPlane->corner) c = move(c);
  for (CRVGenPlane* plane = genPlanes; plane; plane = plane->next) {
    currentPlane = plane;
    for (D3DVECTOR& c : plane->corner) c = move(c);
    if (!RVSelectFirstGenVertex() || !selectedGenVertex) return 0;
    do {
      const D3DVECTOR moved = move(selectedGenVertex->attrib->position);
      result = RVUpdateSelectedGenVertex(&moved);
    } while (RVSelectNextGenVertex());
  }
  return result;
}

int CRVGen::RVInvertResize(float factor) {
  return MoveRigidly([factor](const D3DVECTOR& p) {
    return D3DVECTOR{-factor * p.x, factor * p.y, factor * p.z};
  });
}

int CRVGen::RVElevate(float angle) {
  return MoveRigidly([angle](const D3DVECTOR& p) { return Rotated(p, {-1, 0, 0}, angle); });
}

int CRVGen::RVRoll(float angle) {
  return MoveRigidly([angle](const D3DVECTOR& p) { return Rotated(p, {0, 0, 1}, angle); });
}

int CRVGen::RVRotateHorizontal(float angle) {
  return MoveRigidly([angle](const D3DVECTOR& p) { return Rotated(p, {0, 1, 0}, angle); });
}

int CRVGen::RVTranslate(const D3DVECTOR* d) {
  const D3DVECTOR by = *d;
  return MoveRigidly([by](const D3DVECTOR& p) {
    return D3DVECTOR{p.x + by.x, p.y + by.y, p.z + by.z};
  });
}

// ----------------------------------------------------------------------------------------- checks

int CRVGen::RVCheckIntegrity(char* message, FILE* log) {
  if (FPIsUncorrupted()) {
    if (log) std::fputs("  Extruder: footprint.", log);
    return 1;
  }
  static const char kCorrupted[] = "ERROR: Extruder footprint corrupted.";
  if (log) std::fputs(kCorrupted, log);
  if (message) corekit::CopyBounded(message, kCorrupted, RU_MAX_PATH);
  return 0;
}
