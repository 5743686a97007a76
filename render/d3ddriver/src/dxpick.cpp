// Picking (ordinals 28 to 30): a ray from the camera through the window point, tested against the
// triangles of every registered mesh builder; the frame of the nearest one is the pick.
//
// The ray is the pixel's own ray through the picture's projection (the vertical angle counts for
// every column, the centre's too), and the hit distance is the true distance along the ray to the
// triangle's plane, so that planes off the origin pick where they are drawn.
#include <cmath>

#include "dxstate.h"

namespace {

constexpr float kPickLength = 750.0f, kNearestHit = 1.0f, kTolerance = 0.001f;

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DVECTOR Along(const D3DVECTOR& p, const D3DVECTOR& d, float t) {
  return {p.x + d.x * t, p.y + d.y * t, p.z + d.z * t};
}
D3DVECTOR Unit(const D3DVECTOR& v) {
  const float l = std::sqrt(Dot(v, v));
  return l > 0 ? D3DVECTOR{v.x / l, v.y / l, v.z / l} : v;
}

// The unit ray through the render point dx right and dy up of the centre.
D3DVECTOR AimPickRay(float dx, float dy, float halfHeight) {
  double vertical = 45, horizontal = 0, aspect = 1;
  float hw = 0, hh = 0;
  g_rw.camera->RTGetFieldOfView(&vertical, &horizontal, &hw, &hh, &aspect);
  const double slope = std::tan(vertical / 57.29577951308232 / 2) / halfHeight;
  const D3DVECTOR d = Unit(g_rw.cameraDirection);
  const D3DVECTOR right = Unit(Cross(g_rw.cameraUp, d));
  const D3DVECTOR up = Cross(d, right);
  const float across = static_cast<float>(dx * slope), upwards = static_cast<float>(dy * slope);
  return Unit({d.x + right.x * across + up.x * upwards, d.y + right.y * across + up.y * upwards,
               d.z + right.z * across + up.z * upwards});
}

// The distance along the ray to a triangle that faces it and that the ray passes through.
bool PickTriangle(const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, const D3DVECTOR& p,
                  const D3DVECTOR& far, const D3DVECTOR& ray, float* distance) {
  // Passed over when all three corners lie beyond both ends of the segment on one axis.
  auto outside = [&](float D3DVECTOR::*axis) {
    const float lo = std::min(p.*axis, far.*axis), hi = std::max(p.*axis, far.*axis);
    return (a.*axis > hi && b.*axis > hi && c.*axis > hi) ||
           (a.*axis < lo && b.*axis < lo && c.*axis < lo);
  };
  if (outside(&D3DVECTOR::x) || outside(&D3DVECTOR::y) || outside(&D3DVECTOR::z)) return false;
  const D3DVECTOR n = Cross(Sub(b, a), Sub(c, a));
  const float facing = Dot(n, ray);
  if (facing > -kTolerance * std::sqrt(Dot(n, n))) return false;  // seen from behind or edge-on
  const float t = Dot(Sub(a, p), n) / facing;
  const D3DVECTOR h = Along(p, ray, t);
  // Inside when the point lies on the inner side of all three edges.
  for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}})
    if (Dot(Cross(Sub(to, from), Sub(h, from)), n) < 0) return false;
  *distance = t;
  return true;
}

// The nearest hit over the mesh builder's faces (each a fan of triangles), last face first.
bool PickMeshBuilder(IDirect3DRMFrame* frame, IDirect3DRMMeshBuilder* mesh, const D3DVECTOR& p,
                     const D3DVECTOR& far, const D3DVECTOR& ray, float* best) {
  bool hit = false;
  for (int f = mesh->GetFaceCount() - 1; f >= 0; --f) {
    const IDirect3DRMFace* face = mesh->GetFace(f);
    std::vector<D3DVECTOR> corners;
    for (int k = 0; k < face->GetVertexCount(); ++k) {
      D3DVECTOR local{}, world{};
      face->GetVertex(k, &local, nullptr);
      frame->Transform(&world, &local);
      corners.push_back(world);
    }
    for (size_t k = 2; k < corners.size(); ++k) {
      float d = 0;
      if (PickTriangle(corners[0], corners[k - 1], corners[k], p, far, ray, &d) &&
          (!hit || d < *best)) {
        *best = d;
        hit = true;
      }
    }
  }
  return hit;
}

}  // namespace

int RWGetFirstFrameFromXY(int x, int y, int* frameOut) {
  RWEnter();
  const int w = g_rw.renderWidth, h = g_rw.renderHeight;
  if (w != g_rw.viewWidth && g_rw.viewWidth > 0) x = static_cast<int>(double(x) * w / g_rw.viewWidth);
  if (h != g_rw.viewHeight && g_rw.viewHeight > 0)
    y = static_cast<int>(double(y) * h / g_rw.viewHeight);
  if (g_rw.pickState != -9) return 0;
  IDirect3DRMFrame *camera = nullptr, *root = nullptr;
  if (!g_rw.camera || !DXGetFrame(g_rw.cameraFrame, &camera) || !DXGetFrame(g_rw.rootFrame, &root))
    return 0;
  const D3DVECTOR p = g_rw.cameraPosition;
  const D3DVECTOR ray = AimPickRay(float(x - w / 2), float(h / 2 - y), float(h / 2));
  const D3DVECTOR far = Along(p, ray, kPickLength);
  float best = kPickLength;
  int picked = -1;
  for (const DXObjectRecord& r : g_rw.registry) {
    if (r.kind != DX_KIND_MESH || !r.meshBuilder || !r.frame || !r.meshBuilder->GetFaceCount())
      continue;
    float d = 0;
    if (PickMeshBuilder(r.frame, r.meshBuilder, p, far, ray, &d) && d >= kNearestHit && d < best) {
      best = d;
      picked = static_cast<int>(r.meshBuilder->GetAppData());
    }
  }
  if (picked < 0) return 0;
  if (frameOut) *frameOut = picked;
  g_rw.pickState = -1;
  return 1;
}

int RWCloseFrameFromXY() {
  g_rw.pickState = -9;
  return 1;
}
