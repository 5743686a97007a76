// Small vector sums for the engine's own geometry; the turns and frames are corekit's.
#pragma once

#include "corekit/d3dtypes.h"
#include "corekit/framerotation.h"
#include "corekit/vectormath.h"

namespace whvec {

inline D3DVECTOR Plus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline D3DVECTOR Minus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline D3DVECTOR Scaled(const D3DVECTOR& v, float f) { return {v.x * f, v.y * f, v.z * f}; }

// v turned about axis by angle (right-hand rule, as corekit turns).
inline D3DVECTOR Turned(const D3DVECTOR& v, const D3DVECTOR& axis, float angle) {
  D3DVECTOR out = v;
  RUVectorRotate(&out, &v, &axis, angle);
  return out;
}

// v taken into (flag 1) or out of (flag 0) the frame of front and up; v itself is left alone.
inline D3DVECTOR InFrame(const D3DVECTOR& v, const D3DVECTOR& front, const D3DVECTOR& up, int flag) {
  D3DVECTOR in = v, out = v;
  RUVectorRotateAgainstFrame(&out, &in, &front, &up, flag);
  return out;
}

}  // namespace whvec
