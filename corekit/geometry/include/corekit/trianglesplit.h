// Halving textured triangles across their longest side, so that large panels can be subdivided
// a few levels before they go to the graphics library.
#pragma once

#include "corekit/d3dtypes.h"

// Corners A, B, C, then u of A, B, C, then v of A, B, C: fifteen floats.
struct tagBASETRIANGLE {
  D3DVECTOR corner[3];
  float u[3];
  float v[3];
};

int GXCopyBaseTriangle(const tagBASETRIANGLE* src, tagBASETRIANGLE* dst);
// Side 0 is A-B, 1 is B-C, 2 is C-A; a tie goes to the higher number.
int GXGetLongestSide(const tagBASETRIANGLE* t, int* side);
// out1 and out2 are the halves on either side of the longest side's midpoint; both keep src's
// corner order and so its winding.
int GXSplitTriangle(const tagBASETRIANGLE* src, tagBASETRIANGLE* out1, tagBASETRIANGLE* out2);
