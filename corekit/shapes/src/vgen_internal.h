// Helpers shared by the shape record's sources.
#pragma once

#include "corekit/vectormath.h"
#include "corekit/vgen.h"

namespace corekit::vgen {

// A vertex whose attribute record is missing ends every walk.
inline bool Usable(const CRVGenVertex* v) { return v && v->attrib; }

// A vertex at position, with an empty side-face footprint when asked; nullptr without memory.
CRVGenVertex* MakeVertex(const D3DVECTOR* position, bool withFace);
// A plane with its empty footprint; nullptr without memory.
CRVGenPlane* NewPlane();
void FreePlane(CRVGenPlane* p);
// Vertex n (from 0) of p, or nullptr.
CRVGenVertex* VertexAt(CRVGenPlane* p, int n);
int VertexCount(const CRVGenPlane* p);

// Frees every element of the chain at head (linked through link) with release.
template <class T, class Release>
void FreeChain(T** head, T* T::*link, Release release) {
  while (*head) {
    T* next = (*head)->*link;
    release(*head);
    *head = next;
  }
}

// Unlinks gone from the chain at head and deletes it; false when it is not in the chain.
template <class T>
bool UnlinkAndDelete(T** head, T* gone, T* T::*link) {
  for (T** at = head; *at; at = &((*at)->*link)) {
    if (*at == gone) {
      *at = gone->*link;
      delete gone;
      return true;
    }
  }
  return false;
}

// Frees the generated planes and clears the selections on them.
inline void FreeGenPlanes(CRVGen* shape) {
  FreeChain(&shape->genPlanes, &CRVGenPlane::next, FreePlane);
  shape->currentPlane = nullptr;
  shape->selectedGenVertex = nullptr;
}

// p turned about the axis through the origin; p itself where no turn can be made.
inline D3DVECTOR Rotated(const D3DVECTOR& p, const D3DVECTOR& axis, float angle) {
  D3DVECTOR out = p;
  RUVectorRotate(&out, &p, &axis, angle);
  return out;
}

}  // namespace corekit::vgen
