#include "corekit/trianglesplit.h"

#include <cmath>

namespace {

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

float Half(float from, float to) { return from + (to - from) / 2; }

}  // namespace

int GXCopyBaseTriangle(const tagBASETRIANGLE* src, tagBASETRIANGLE* dst) {
  *dst = *src;
  return 1;
}

int GXGetLongestSide(const tagBASETRIANGLE* t, int* side) {
  const float l0 = Distance(t->corner[0], t->corner[1]);
  const float l1 = Distance(t->corner[1], t->corner[2]);
  const float l2 = Distance(t->corner[2], t->corner[0]);
  if (l0 > l1) {
    *side = l0 > l2 ? 0 : 2;
  } else {
    *side = l1 > l2 ? 1 : 2;
  }
  return 1;
}

int GXSplitTriangle(const tagBASETRIANGLE* src, tagBASETRIANGLE* out1, tagBASETRIANGLE* out2) {
  const tagBASETRIANGLE t = *src;  // the outputs may be the source
  int side = 0;
  GXGetLongestSide(&t, &side);
  // Side s runs from corner s to corner s + 1; the first half moves its far end to the midpoint,
  // the second half its near end.
  const int from = side, to = (side + 1) % 3;
  const D3DVECTOR& a = t.corner[from];
  const D3DVECTOR& b = t.corner[to];
  const D3DVECTOR mid = {Half(a.x, b.x), Half(a.y, b.y), Half(a.z, b.z)};
  const float mu = Half(t.u[from], t.u[to]), mv = Half(t.v[from], t.v[to]);
  *out1 = t;
  *out2 = t;
  out1->corner[to] = mid;
  out1->u[to] = mu;
  out1->v[to] = mv;
  out2->corner[from] = mid;
  out2->u[from] = mu;
  out2->v[from] = mv;
  return 1;
}
