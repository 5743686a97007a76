// Panel geometry both drivers compute the same way before they lay it out in their own
// coordinates: the outline of a footprint panel with its texture coordinates, and profiled
// panels cut into halved triangles.
#pragma once

#include <vector>

#include "corekit/d3dtypes.h"
#include "corekit/footprint.h"
#include "corekit/trianglesplit.h"

// One point of a footprint outline with its texture coordinates on both faces of the panel.
struct GXOutlinePoint {
  D3DVECTOR p;
  float s;
  float tDirection0;  // on the face of normal direction 0
  float tDirection1;  // on the face of normal direction 1
};

// The footprint's edge start points in outline order with s across the outline's x extent and
// t along its z extent, each times its tiling count (counts below 1 count as 1). An outline
// without width or depth gives 0 along that side. Fails for fewer than three points.
int GXFootPrintOutline(CRFootPrint* footprint, int tilingS, int tilingT,
                       std::vector<GXOutlinePoint>* out);

// The deepest split: the depth comes with a world's panel settings, and each level doubles the
// triangles, so a larger depth counts as this one (2048 triangles from each).
enum { GX_MAX_SPLIT_DEPTH = 12 };

// Appends the leaves of splitting the triangle in halves across its longest side, depth - 1
// times over: 2^(depth - 1) triangles, the triangle itself for a depth of 1 or less.
void GXSplitToDepth(const tagBASETRIANGLE& triangle, int depth,
                    std::vector<tagBASETRIANGLE>* out);
