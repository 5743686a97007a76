// Frames as the contract sees them: adding, deleting, placing and turning them, the camera that
// follows its frame.
#include <cmath>

#include "corekit/vectormath.h"
#include "ogstate.h"

namespace {

constexpr double kDegrees = 57.29577951308232;
constexpr float kMapViewRise = 80.0f;

double AngleOf(float x, float y) {
  double angle = 0;
  RUGetRotationalAngle(x, y, &angle);
  return angle * kDegrees;
}

// The frame's angles about x, y and z (degrees) from a direction and an up vector.
void AnglesFrom(const D3DVECTOR& d, const D3DVECTOR& u, OGFrame* frame) {
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  const double yaw = AngleOf(d.z, d.x);
  const double pitch = AngleOf(h, d.y);
  frame->angleX = static_cast<float>(-pitch);
  frame->angleY = static_cast<float>(-yaw);
  tagRFMATRIX turnY, turnX;
  RUMtxMakeYRot(-yaw / kDegrees, &turnY);
  RUMtxMakeXRot(pitch / kDegrees, &turnX);
  D3DVECTOR once, twice;
  RUMtxMultiplyVect(&u, &turnY, &once);
  RUMtxMultiplyVect(&once, &turnX, &twice);
  frame->angleZ = static_cast<float>(AngleOf(twice.y, twice.x));
}

// Placing a frame where it already is changes nothing on the screen.
void NoteMove(const OGFrame& frame, float x, float y, float z) {
  if (frame.x != x || frame.y != y || frame.z != z) g_og.sceneChanged = 1;
}

}  // namespace

int OGAddFrameAndMeshBuilder(int parent, int* frameId, int* meshBuilder, float x, float y,
                             float z) {
  if (!OGFindFrame(parent)) return 0;
  OGFrame* frame = OGAddFrame(0, 0, 0);
  if (!frame) return 0;
  OGMeshNode* node = OGNewMeshNode();
  if (!node) {
    OGRemoveFrame(frame);
    return 0;
  }
  frame->node = node;
  node->frame = frame;
  frame->parent = parent;
  OGSetPosition(frame->id, x, y, z);
  if (frameId) *frameId = frame->id;
  if (meshBuilder) *meshBuilder = node->id;
  return 1;
}

int OGDeleteChildFrame(int, int frameId) {
  OGFrame* frame = OGFindFrame(frameId);
  if (!frame) return 0;
  if (frame->light >= 0) OGRemoveLight(frame->light);
  int rebuild = -1;
  if (OGMeshNode* node = frame->node) {
    if (node->kind != OG_KIND_SKY) rebuild = node->animated ? OG_KIND_DYNAMIC : node->kind;
    OGDestroyNode(node);
  }
  if (frameId == g_og.cameraFrame) g_og.cameraFrame = -1;
  OGRemoveFrame(frame);
  if (rebuild >= 0) OGMarkPoolStale(rebuild);
  return 1;
}

int OGSetPosition(int frameId, float x, float y, float z) {
  if (frameId == g_og.cameraFrame && frameId >= 0) {
    if (g_og.mapView) y += kMapViewRise;
    if (OGFrame* camera = OGFindFrame(frameId)) {
      NoteMove(*camera, x, y, z);
      camera->x = x, camera->y = y, camera->z = z;
    } else {
      g_og.sceneChanged = 1;
    }
    return g_og.camera ? g_og.camera->RTSetCameraPosition(x, y, z) : 0;
  }
  OGFrame* frame = OGFindFrame(frameId);
  if (!frame) return 0;
  NoteMove(*frame, x, y, z);
  frame->x = x, frame->y = y, frame->z = z;
  if (frame->light >= 0) OGSetLight(frame->light, nullptr);
  OGUpdateDynamicPose(frame);
  return 1;
}

int OGSetOrientation(int frameId, D3DVECTOR* direction, D3DVECTOR* up) {
  OGFrame* frame = OGFindFrame(frameId);
  if (!frame || !direction || !up) return 0;
  const D3DVECTOR d = *direction, u = *up;
  const float before[3] = {frame->angleX, frame->angleY, frame->angleZ};
  const bool wasOriented = frame->oriented;
  AnglesFrom(d, u, frame);
  frame->oriented = true;
  frame->direction = d;
  OGUpdateDynamicPose(frame);
  int result = 1;
  if (frameId == g_og.cameraFrame) {
    if (g_og.mapView) {
      // Seen from above: looking straight down, the old direction becoming the up vector.
      const D3DVECTOR down{0, -1, 0}, back{-d.x, -d.y, -d.z};
      AnglesFrom(down, back, frame);
      result = g_og.camera ? g_og.camera->RTSetCameraOrientation(&down, &d) : 0;
    } else {
      // Half a turn from the heading that world-to-screen takes, since OpenGL's camera looks
      // along -z. Straight up or down the direction has no heading: both then take the one of a
      // tiny tilt towards +z (0), so that the picture and the pick stay where world-to-screen
      // puts them instead of turning half round.
      frame->angleY = static_cast<float>(AngleOf(d.z, d.x) + 180.0);
      result = g_og.camera ? g_og.camera->RTSetCameraOrientation(&d, &u) : 0;
    }
  }
  if (frame->light >= 0) OGSetLightDirection(frame->light, &d);
  if (!wasOriented || before[0] != frame->angleX || before[1] != frame->angleY || before[2] != frame->angleZ)
    g_og.sceneChanged = 1;
  return result;
}
