/*
 * Converts points between world space and a screen-scaled projection for a camera given by
 * position, direction, up vector, zoom and viewport rectangle. The setters only store their
 * inputs; the forward conversion derives angles, matrices and field of view from them on each call
 * and keeps the results in the object. The inverse reuses the stored angles and half width but
 * reads the position and viewport width afresh. After a camera or viewport change, a forward
 * conversion must therefore succeed before the inverse matches it.
 */
#include "corekit/worldscreen.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

D3DVECTOR Times(const D3DVECTOR& v, const tagRFMATRIX& m) {
  D3DVECTOR out;
  RUMtxMultiplyVect(&v, &m, &out);
  return out;
}

}  // namespace

int CRTrans::RTInitialise() {
  *this = CRTrans();
  return 0;
}

int CRTrans::RTSetCameraPosition(float x, float y, float z) {
  position = {x, y, z};
  return 1;
}

int CRTrans::RTSetCameraOrientation(const D3DVECTOR* dir, const D3DVECTOR* upVector) {
  direction = *dir;
  up = *upVector;
  return 1;
}

int CRTrans::RTSetZoomFactor(double z) {
  zoom = z;
  return 1;
}

// A rectangle of zero width or height returns 0 before any member is written, so the previous
// viewport stays in force and the division by h is never by zero.
int CRTrans::RTSetAspectRatio(const RECT* r) {
  const int32_t w = r->right - r->left, h = r->bottom - r->top;
  if (w == 0 || h == 0) return 0;
  left = r->left;
  top = r->top;
  right = r->right;
  bottom = r->bottom;
  width = w;
  aspect = static_cast<double>(w) / static_cast<double>(h);
  return 1;
}

// Zoom scales a vertical angle of 45 degrees, and the horizontal one follows from the aspect. With
// zoom 1 and a 640 x 480 viewport, v is 45, halfH is about 0.414 and halfW about 0.552 times the
// near distance, and h comes to about 57.8 degrees.
int CRTrans::RTGetFieldOfView(double* v, double* h, float* halfW, float* halfH, double* a) const {
  *v = zoom * 45.0;
  *halfH = static_cast<float>(std::tan(*v / kDegreesPerRadian / 2.0) * kNearPlane);
  *halfW = static_cast<float>(*halfH * aspect);
  *h = std::atan(*halfW / kNearPlane) * 2.0 * kDegreesPerRadian;
  *a = aspect;
  return 1;
}

int CRTrans::RTWorld2Screen(D3DRMVECTOR4D* out, const D3DVECTOR* world) {
  // Turn the camera to look along +z with its up vector along +y: yaw about y, pitch about x,
  // then roll about z.
  const D3DVECTOR back = {-position.x, -position.y, -position.z};
  tagRFMATRIX mt, my, mx, mz, mp;
  RUMtxMakeTranslate(&back, &mt);
  double yw = 0, pt = 0, rl = 0;
  RUGetRotationalAngle(direction.z, direction.x, &yw);
  RUMtxMakeYRot(-yw, &my);
  const double h = std::sqrt(double(direction.x) * direction.x + double(direction.z) * direction.z);
  RUGetRotationalAngle(static_cast<float>(h), direction.y, &pt);
  RUMtxMakeXRot(pt, &mx);
  // Roll is measured on the up vector after yaw and pitch have been applied to it, so those two
  // matrices must be built first.
  const D3DVECTOR u = Times(Times(up, my), mx);
  RUGetRotationalAngle(u.y, u.x, &rl);
  RUMtxMakeZRot(rl, &mz);

  double v = 0, hf = 0, a = 0;
  float halfW = 0, halfH = 0;
  RTGetFieldOfView(&v, &hf, &halfW, &halfH, &a);
  const D3DVECTOR frustum = {static_cast<float>(kNearPlane), halfW, static_cast<float>(kFarPlane)};
  if (!RUMtxMakeFrustrumToView(&frustum, &mp)) return 0;  // a view without size

  // Members are written only once the projection matrix exists, so a failed call leaves the state
  // of the last successful one.
  yaw = yw, pitch = pt, roll = rl;
  horizontalLength = h;
  turnedUp = u;
  translation = mt, yawMatrix = my, pitchMatrix = mx, rollMatrix = mz, projection = mp;
  vfov = v, hfov = hf, halfWidth = halfW, halfHeight = halfH, aspectUsed = a;

  view = Times(Times(Times(Times(*world, mt), my), mx), mz);
  const D3DRMVECTOR4D v4 = {view.x, view.y, view.z, 1.0f};
  RUMtxMultiplyVectHomog(&v4, &mp, &projected);
  // One factor serves both x and y; z and w stay unscaled, as RTScreen2World expects them.
  const float s = static_cast<float>(width / 6.8);
  *out = {projected.x * s, projected.y * s, projected.z, projected.w};
  return 1;
}

int CRTrans::RTScreen2World(D3DVECTOR* out, const D3DRMVECTOR4D* screen) {
  tagRFMATRIX mt, my, mx, mz, mi;
  // Each step of the forward chain is undone with the opposite sign, and applied below in reverse
  // order: roll, pitch, yaw, then translation.
  RUMtxMakeTranslate(&position, &mt);
  RUMtxMakeYRot(yaw, &my);
  RUMtxMakeXRot(-pitch, &mx);
  RUMtxMakeZRot(-roll, &mz);
  const D3DVECTOR frustum = {static_cast<float>(kNearPlane), halfWidth,
                             static_cast<float>(kFarPlane)};
  RUMtxMakeViewToFrustrum(&frustum, &mi);
  const float s = static_cast<float>(width / 6.8);
  const D3DRMVECTOR4D q = {screen->x / s, screen->y / s, screen->z, screen->w};
  D3DRMVECTOR4D r;
  RUMtxMultiplyVectHomog(&q, &mi, &r);
  // The fourth component is dropped: the view depth travels in screen->w.
  const D3DVECTOR v = {r.x, r.y, r.z};
  *out = Times(Times(Times(Times(v, mz), mx), my), mt);
  return 1;
}
