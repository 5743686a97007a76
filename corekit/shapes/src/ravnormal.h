// The unit normal of a RAV face, shared by the mesh and its optimiser.
#pragma once

#include "corekit/d3dtypes.h"
#include "corekit/vectormath.h"

// The unit normal of the face a, b, c: (a - b) x (c - b), normalised. 0 for a face without area,
// whose normal is left as it was.
inline int RAVUpdateNormal(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, D3DVECTOR* normal) {
  D3DVECTOR u, w, n;
  RUVectorSubtract(&u, &a, &b);
  RUVectorSubtract(&w, &c, &b);
  if (!RUVectorCrossProduct(&u, &w, &n)) return 0;
  RUVectorNormalise(&n);
  *normal = n;
  return 1;
}
