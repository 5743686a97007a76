// A wall item's geometry as the joins and splits read it: its position is the bottom start, its
// front runs along the bottom edge (its length is the wall's width) and its up runs up the side
// (its length is the wall's height).
#pragma once

#include <cmath>

#include "corekit/d3dtypes.h"
#include "worldhost/item.h"

namespace whwall {

inline float Length(const D3DVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float Width(const CRItem& wall) { return Length(wall.pose.front); }
inline float Height(const CRItem& wall) { return Length(wall.pose.up); }
inline float Bottom(const CRItem& wall) { return wall.pose.position.y; }
inline float Top(const CRItem& wall) { return wall.pose.position.y + wall.pose.up.y; }
inline D3DVECTOR Start(const CRItem& wall) { return wall.pose.position; }
inline D3DVECTOR End(const CRItem& wall) {
  const D3DVECTOR& p = wall.pose.position;
  const D3DVECTOR& f = wall.pose.front;
  return {p.x + f.x, p.y + f.y, p.z + f.z};
}
// The horizontal distance between two points.
inline float Across(const D3DVECTOR& a, const D3DVECTOR& b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace whwall
