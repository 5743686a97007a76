/*
 * Turns a footprint into texture-mapped outline points, and a triangle into a flat list of smaller
 * ones. The outline takes two passes, because s and t are fractions of extents known only once the
 * points are collected. The split recurses depth first, so the pieces of one half stay together in
 * the list.
 */
#include "drivershare/panelgeometry.h"

#include <algorithm>

int GXFootPrintOutline(CRFootPrint* footprint, int tilingS, int tilingT,
                       std::vector<GXOutlinePoint>* out) {
  if (!footprint || !out) return 0;
  out->clear();
  if (footprint->FPSelectFirstEdge()) {
    do {
      GXOutlinePoint point{};
      if (!footprint->FPGetEdgeFromVector(&point.p)) break;
      out->push_back(point);
    } while (footprint->FPSelectNextEdgeNoWrap());
  }
  if (out->size() < 3) return 0;

  float x0 = out->front().p.x, x1 = x0, z0 = out->front().p.z, z1 = z0;
  for (const GXOutlinePoint& point : *out) {
    x0 = std::min(x0, point.p.x);
    x1 = std::max(x1, point.p.x);
    z0 = std::min(z0, point.p.z);
    z1 = std::max(z1, point.p.z);
  }
  const float s = static_cast<float>(std::max(tilingS, 1));
  const float t = static_cast<float>(std::max(tilingT, 1));
  // A flat outline (a line) has no extent to spread the texture over.
  const float width = x1 - x0, depth = z1 - z0;
  for (GXOutlinePoint& point : *out) {
    point.s = width != 0.0f ? (point.p.x - x0) / width * s : 0.0f;
    point.tDirection0 = depth != 0.0f ? (point.p.z - z0) / depth * t : 0.0f;
    // Runs against tDirection0: with z from 0 to 4 and t = 2, a point at z = 1 gets 0.5 there and
    // 1.5 here.
    point.tDirection1 = depth != 0.0f ? (z1 - point.p.z) / depth * t : 0.0f;
  }
  return 1;
}

void GXSplitToDepth(const tagBASETRIANGLE& triangle, int depth,
                    std::vector<tagBASETRIANGLE>* out) {
  depth = std::min(depth, static_cast<int>(GX_MAX_SPLIT_DEPTH));
  if (depth <= 1) {
    out->push_back(triangle);
    return;
  }
  tagBASETRIANGLE first, second;
  GXSplitTriangle(&triangle, &first, &second);
  GXSplitToDepth(first, depth - 1, out);
  GXSplitToDepth(second, depth - 1, out);
}
