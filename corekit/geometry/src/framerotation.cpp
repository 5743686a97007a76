#include "corekit/framerotation.h"

#include <cmath>

#include "corekit/footprint.h"
#include "corekit/vectormath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

bool Near(float v, float target) { return v > target - 0.001f && v < target + 0.001f; }

// The roll about dir that brings the standard up vector onto up. kind is 1 when dir points up,
// 0 when it points down, else -1. Fails when the reference direction cannot be found.
int FindRoll(const D3DVECTOR& d, const D3DVECTOR& u, double* roll, int* kind) {
  *kind = -1;
  if (Near(d.y, 1.0f)) {
    RUGetRotationalAngle(u.z, u.x, roll);
    *roll -= kPi;
    *kind = 1;
    return 1;
  }
  if (Near(d.y, -1.0f)) {
    // Pitching down by a right angle turns the roll's sense about the view axis around, so the
    // angle of up is taken the other way than when looking up.
    RUGetRotationalAngle(u.z, u.x, roll);
    *roll = -*roll;
    *kind = 0;
    return 1;
  }
  if (Near(u.y, 1.0f)) {
    *roll = 0;
    return 1;
  }
  if (Near(u.y, -1.0f)) {
    *roll = kPi;
    return 1;
  }
  D3DVECTOR n;
  if (!RUVectorCrossProduct(&u, &d, &n)) {
    *roll = 0;  // up along dir: no roll is defined
    return 1;
  }
  RUVectorNormalise(&n);
  if (std::fabs(d.y) < 0.001f && std::fabs(u.y) < 0.001f) {
    *roll = Near(n.y, 1.0f) ? kPi / 2 : -kPi / 2;
    return 1;
  }
  // The reference b: the direction in the plane of up and n that lies over dir's ground
  // direction, taken pointing upwards; the roll is the angle from b to up.
  CRFootPrint scratch;
  scratch.FPInitialise();
  tagRPlaneEquation eq;
  scratch.FPInitPlaneEquation(&eq);
  const D3DVECTOR origin = {0, 0, 0};
  scratch.FPMakePlaneEquation(&eq, &origin, &u, &n);
  D3DVECTOR b = {0, 1, 0};
  if (eq.planeClass != RPC_VERTICAL) {
    const D3DVECTOR p = std::fabs(d.x) >= 0.001f ? D3DVECTOR{1, 0, d.z / d.x} : D3DVECTOR{0, 0, 1};
    if (!scratch.FPSolvePlaneEquationBroadly(&eq, &p, &b)) return 0;
    RUVectorNormalise(&b);
  }
  if (b.y < 0) b = {-b.x, -b.y, -b.z};
  D3DVECTOR axis;
  int k = 0;
  if (!RUVectorGetRotation(&b, &u, &axis, roll, &k)) return 0;
  if (k == 0) {
    *roll = kPi;
  } else if (k == 1) {
    *roll = 0;
  } else {
    D3DVECTOR turned;
    RUVectorRotate(&turned, &u, &d, static_cast<float>(*roll));
    if (RUIsSameVectorAPPROX(&turned, &b)) *roll = -*roll;
  }
  return 1;
}

tagRFQUATERN Turn(const D3DVECTOR& axis, double angle) {
  tagRFQUATERN q;
  RUQuatCreate(&q, &axis, static_cast<float>(angle));
  return q;
}

tagRFQUATERN Product(const tagRFQUATERN& a, const tagRFQUATERN& b, const tagRFQUATERN& c) {
  tagRFQUATERN ab, abc;
  RUQuatMultiply(&ab, &a, &b);
  RUQuatMultiply(&abc, &ab, &c);
  return abc;
}

}  // namespace

int RUVectorRotateAgainstFrame(D3DVECTOR* out, D3DVECTOR* in, const D3DVECTOR* dir,
                               const D3DVECTOR* up, int flag) {
  if (flag != 0 && flag != 1) return 0;
  D3DVECTOR d = *dir, u = *up;
  RUVectorNormalise(&d);
  RUVectorNormalise(&u);

  double roll = 0, yaw = 0, pitch = 0;
  int kind = -1;
  if (!FindRoll(d, u, &roll, &kind)) return 0;
  if (kind == 0) {
    pitch = kPi / 2;
  } else if (kind == 1) {
    pitch = -kPi / 2;
  } else {
    RUGetRotationalAngle(d.z, d.x, &yaw);
    RUGetRotationalAngle(static_cast<float>(std::sqrt(double(d.x) * d.x + double(d.z) * d.z)), d.y,
                         &pitch);
    pitch = -pitch;
  }

  float m = 0;
  RUVectorMagnitude(in, &m);
  RUVectorNormalise(in);
  const D3DVECTOR x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
  // Into the frame: roll about z, then pitch about x, then yaw about y; back: the reverse.
  const tagRFQUATERN q = flag == 1
                             ? Product(Turn(y, yaw), Turn(x, pitch), Turn(z, roll))
                             : Product(Turn(z, -roll), Turn(x, -pitch), Turn(y, -yaw));
  tagRFQUATERN qi;
  RUQuatInverse(&q, &qi);
  const tagRFQUATERN p = {0, in->x, in->y, in->z};
  const tagRFQUATERN r = Product(q, p, qi);
  *out = {r.x * m, r.y * m, r.z * m};
  return 1;
}
