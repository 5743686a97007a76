// Camera, frames and transforms: ordinals 8, 9, 13, 16, 17, 18, 19 and 33.
#include "dxstate.h"

namespace {

// Added to the camera's y while the map view is on.
constexpr float kMapViewHeight = 80.0f;

}  // namespace

int RWTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world) {
  return g_rw.camera && screen && world ? g_rw.camera->RTWorld2Screen(screen, world) : 0;
}

int RWInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen) {
  return g_rw.camera && screen && world ? g_rw.camera->RTScreen2World(world, screen) : 0;
}

// Each id is handed out as soon as it exists. If the mesh builder fails, *frame already names the
// new frame and *mesh is untouched.
int RWAddFrameAndMeshBuilder(int parent, int* frame, int* mesh, float x, float y, float z) {
  RWEnter();
  int frameId = -1, meshId = -1;
  if (!DXAddChildFrame(parent, &frameId, x, y, z)) return 0;
  if (frame) *frame = frameId;
  if (!DXAddMeshBuilderToFrame(frameId, &meshId)) return 0;  // the frame stays
  if (mesh) *mesh = meshId;
  return 1;
}

int RWGetCameraFrameID(int* frame) {
  if (g_rw.cameraFrame == -1) return 0;
  if (frame) *frame = g_rw.cameraFrame;
  return 1;
}

int RWSetPosition(int frameId, float x, float y, float z) {
  RWEnter();
  IDirect3DRMFrame *root = nullptr, *frame = nullptr;
  if (!DXGetFrame(g_rw.rootFrame, &root) || !DXGetFrame(frameId, &frame)) return 0;
  // Other frames are finished here; the camera frame must also update the transform, the stored
  // position and the sky.
  if (frameId != g_rw.cameraFrame) return frame->SetPosition(root, x, y, z) >= 0;
  const float height = g_rw.mapView ? y + kMapViewHeight : y;
  if (frame->SetPosition(root, x, height, z) < 0) return 0;
  if (!g_rw.camera || !g_rw.camera->RTSetCameraPosition(x, height, z)) return 0;
  // Stored only after the frame and the transform have both accepted the move. In map view y = 5
  // is stored as 85.
  g_rw.cameraPosition = {x, height, z};
  // Without a sky the move is complete. Otherwise the sky takes the camera's position, so the
  // viewer cannot travel towards its edge.
  if (g_rw.skyFrame == -1) return 1;
  IDirect3DRMFrame* sky = nullptr;
  if (!DXGetFrame(g_rw.skyFrame, &sky)) return 0;
  return sky->SetPosition(root, x, height, z) >= 0;
}

int RWSetOrientation(int frameId, D3DVECTOR* direction, D3DVECTOR* up) {
  if (!direction || !up) return 0;
  RWEnter();
  D3DVECTOR d = *direction, u = *up;
  // The map view looks straight down, so the requested direction becomes the up vector and points
  // to the top of the picture. The caller's up is dropped, and its vectors are not changed because
  // d and u are copies.
  if (g_rw.mapView && frameId == g_rw.cameraFrame) {
    u = d;
    d = {0, -1, 0};
  }
  IDirect3DRMFrame *root = nullptr, *frame = nullptr;
  if (!DXGetFrame(g_rw.rootFrame, &root) || !DXGetFrame(frameId, &frame)) return 0;
  if (frame->SetOrientation(root, d.x, d.y, d.z, u.x, u.y, u.z) < 0) return 0;
  if (frameId != g_rw.cameraFrame) return 1;
  if (!g_rw.camera) return 0;
  const int result = g_rw.camera->RTSetCameraOrientation(&d, &u);
  g_rw.cameraDirection = d;
  g_rw.cameraUp = u;
  return result;
}

int RWSetRotation(int referenceId, int frameId, float x, float y, float z, float angle) {
  RWEnter();
  IDirect3DRMFrame *reference = nullptr, *frame = nullptr;
  if (!DXGetFrame(referenceId, &reference) || !DXGetFrame(frameId, &frame)) return 0;
  return frame->SetRotation(reference, x, y, z, angle) >= 0;
}

int RWSetMapView(int on) {
  RWEnter();
  g_rw.mapView = on != 0;
  // Ambience is applied again after the flag has changed, but only when all three records exist.
  // The camera is not moved by this function itself.
  if (g_rw.fog && g_rw.sceneLight && g_rw.ambientLight)
    RWApplyAmbience(g_rw.sceneLight.get(), g_rw.ambientLight.get(), g_rw.fog.get());
  return 1;
}
