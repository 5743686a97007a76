// CRTrans: the camera model that maps world points to the viewport's projected coordinates and
// back. A camera has a position, a viewing direction, an up vector and a zoom factor (the vertical
// field of view is zoom x 45 degrees); the viewport is a pixel rectangle.
//
// RTWorld2Screen gives (x s, y s, depth term, view depth) with s = viewport width / 6.8 and does
// not divide by the depth: callers divide and centre as they need. RTScreen2World takes such a
// value back to the world point, using the camera angles of the last RTWorld2Screen.
#pragma once

#include "corekit/d3dtypes.h"
#include "corekit/vectormath.h"
#include "platform/sys/rect.h"

class CRTrans {
 public:
  static constexpr double kNearPlane = 0.7;
  static constexpr double kFarPlane = 750.0;

  CRTrans() {}
  ~CRTrans() {}

  int RTInitialise();  // always returns 0: nothing can fail
  int RTSetCameraPosition(float x, float y, float z);
  int RTSetCameraOrientation(const D3DVECTOR* dir, const D3DVECTOR* up);  // kept as given
  int RTSetZoomFactor(double zoom);
  // Stores the viewport and its aspect ratio. Fails, keeping the previous viewport, for a
  // rectangle without width or height, which has no aspect ratio or screen scale.
  int RTSetAspectRatio(const RECT* r);
  // Fields of view in degrees and the half size of the view at the near plane.
  int RTGetFieldOfView(double* vfov, double* hfov, float* halfW, float* halfH, double* aspect) const;
  // Fails, writing nothing, when the view has no size (a zoom factor of 0).
  int RTWorld2Screen(D3DRMVECTOR4D* out, const D3DVECTOR* world);
  int RTScreen2World(D3DVECTOR* out, const D3DRMVECTOR4D* screen);

  // Camera and viewport.
  D3DVECTOR position{0, 0, 0};
  D3DVECTOR direction{0, 0, 1};
  D3DVECTOR up{0, 1, 0};
  double zoom = 1.1;
  int32_t left = 0, top = 0, right = 640, bottom = 480;
  int32_t width = 640;
  double aspect = 1.0;

  // From the last projection.
  double horizontalLength = 1.0;  // of the direction's x-z part
  double yaw = 0, pitch = 0, roll = 0;
  D3DVECTOR turnedUp{};
  D3DVECTOR view{};
  D3DRMVECTOR4D projected{};
  tagRFMATRIX translation{}, yawMatrix{}, pitchMatrix{}, rollMatrix{}, projection{};
  float halfWidth = 1.0f, halfHeight = 1.0f;
  double vfov = 1.0, hfov = 1.0;
  double aspectUsed = 1.0;
};
