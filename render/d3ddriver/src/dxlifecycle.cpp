// Opening and closing the driver (ordinals 1, 2, 3 and 5), its error code and comment.
#include <new>

#include "corekit/errors.h"
#include "corekit/streamplugin.h"
#include "avirec/avirec.h"
#include "dxstate.h"

RWDriverState g_rw;

int RWSetComment(const char* text) {
  g_rw.lastError.SetComment(text);
  return 1;
}

int RWSetError(unsigned code) {
  g_rw.lastError.SetError(static_cast<int>(code));
  return 1;
}

// Translates the HRESULT to a driver code and returns 0, so a caller can report and fail in one
// statement.
int RWFail(const char* comment, HRESULT result) {
  return RWFailCode(comment, static_cast<unsigned>(RUdxrval2rwinfo(result)));
}

int RWFailCode(const char* comment, unsigned code) {
  RWSetComment(comment);
  RWSetError(code);
  return 0;
}

// Makes this scene's renderer current before work on it; without a scene it does nothing.
void RWEnter() {
  if (g_rw.rm) g_rw.rm->MakeCurrent();
}

int RWGetComment(char* out) { return g_rw.lastError.GetComment(out); }

int RWGetError(unsigned int* code) { return VVReadError(g_rw.lastError, code); }

int RWInitialise(HINSTANCE instance, HWND window, int bitsPerPixel, int textureResolution,
                 int skyResolution, int renderWidth, int renderHeight) {
  RWSetComment("d3ddriver.dll: Initialising DirectX interface...");
  RWSetError(corekit::kNoError);
  // Defaults go in first, and the caller's values are stored only once the icon, bitmap and camera
  // exist. A failure between leaves bitsPerPixel at -1 and the window null.
  g_rw.bitsPerPixel = -1;
  g_rw.renderWidth = g_rw.viewWidth = 800;
  g_rw.renderHeight = g_rw.viewHeight = 600;
  g_rw.window = nullptr;
  // 0 asks for 1024. This must come before the icon and the bitmap, which are both initialised
  // with the value.
  if (textureResolution == 0) textureResolution = 1024;
  RUGetPluginList(&g_rw.animations.plugins);

  // With nothrow a failed allocation gives null, so the function returns 0 instead of throwing.
  g_rw.icon.reset(new (std::nothrow) CRmIcon);
  if (!g_rw.icon) return 0;
  g_rw.icon->RIInitialise(instance, window, bitsPerPixel, textureResolution);
  g_rw.icon->MGSetBGRSwapping(1);
  g_rw.icon->MGSetForceResolution(1);
  g_rw.bitmap.reset(new (std::nothrow) CRmBitmap);
  if (!g_rw.bitmap) return 0;
  g_rw.bitmap->RBInitialise(window, bitsPerPixel, textureResolution);
  g_rw.bitmap->MGSetBGRSwapping(1);
  g_rw.bitmap->MGSetForceResolution(1);
  g_rw.camera.reset(new (std::nothrow) CRTrans);
  if (!g_rw.camera) return 0;
  g_rw.camera->RTInitialise();

  g_rw.window = window;
  g_rw.bitsPerPixel = bitsPerPixel;
  g_rw.renderWidth = renderWidth;
  g_rw.renderHeight = renderHeight;
  g_rw.textureResolution = textureResolution;
  g_rw.skyResolution = skyResolution;
  return 1;
}

int RWTerminate() {
  g_rw.icon.reset();
  g_rw.bitmap.reset();
  g_rw.camera.reset();
  g_rw.sky.reset();
  TXDeleteFailSafeTextures(&g_rw.textures);
  g_rw.fog.reset();
  g_rw.sceneLight.reset();
  g_rw.ambientLight.reset();
  RUDropPluginList();
  // The list has just been dropped, so the pointer taken in RWInitialise must not outlive it.
  g_rw.animations.plugins = nullptr;
  AVIReleaseFilm();
  RWReleaseCaptureView();
  return 1;
}

int RWInitScene() {
  // Nothing is held here: ordinal 3 runs before the first scene or after ordinal 5.
  g_rw.rm = nullptr;
  g_rw.clipper = nullptr;
  g_rw.device = nullptr;
  g_rw.viewport = nullptr;
  g_rw.ambient = g_rw.directional = nullptr;
  g_rw.ambientFrame = g_rw.directionalFrame = nullptr;
  g_rw.renderQuality = D3DRMRENDER_GOURAUD;
  g_rw.textureQuality = D3DRMTEXTURE_NEAREST;
  g_rw.dither = 0;
  g_rw.pickState = -9;
  for (RWDeviceEntry& e : g_rw.devices) e = RWDeviceEntry();
  g_rw.deviceCount = 0;
  g_rw.chosenDevice = 0;
  g_rw.clipperPath = 0;
  // -1 means there is no such frame; RWGetCameraFrameID and RWSetPosition test for it.
  g_rw.rootFrame = g_rw.cameraFrame = -1;
  g_rw.designMode = g_rw.mapView = 0;
  g_rw.textures.head = nullptr;
  g_rw.registry.clear();
  // The sky description outlives a scene and is only initialised again here; RWTerminate lets it
  // go.
  if (g_rw.sky) g_rw.sky->CTInitialise();
  g_rw.skyFrame = g_rw.skyMesh = -1;
  g_rw.backFaces = 1;
  g_rw.windowRect = {0, 0, 0, 0};
  AVIResetScene();
  return 1;
}

// Takes the scene down from its contents to its renderer. Animations, textures and records go
// while the device and rm still exist, then the lights, viewport, device and clipper, and rm last.
// RWEnter comes first because it needs rm.
int RWDestroyScene() {
  RWEnter();
  DXDeleteAnimations();
  DXDeleteAllTextures();  // their texture objects first, then the list
  DXRemoveAllRecords();
  RWRelease(g_rw.directional);
  RWRelease(g_rw.directionalFrame);
  RWRelease(g_rw.ambient);
  RWRelease(g_rw.ambientFrame);
  RWRelease(g_rw.viewport);
  RWRelease(g_rw.device);
  RWRelease(g_rw.clipper);
  RWRelease(g_rw.rm);
  // The frames are gone, so their ids return to -1 and later calls cannot take them for live ones.
  g_rw.rootFrame = g_rw.cameraFrame = -1;
  g_rw.skyFrame = g_rw.skyMesh = -1;
  return 1;
}
