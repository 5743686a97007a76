// Rendering one frame and the window operations: ordinals 6, 7, 11, 20, 21, 34, 35 and 39.
#include "avirec/avirec.h"
#include "corekit/errors.h"
#include "dxstate.h"
#include "platform/gl/drawing.h"

namespace {

// Half the vertical view angle in radians: degrees / (2 x 57.29...).
constexpr double kDegreesToHalfRadians = 114.59155902616465;

int RenderPart() {
  IDirect3DRMFrame* root = nullptr;
  if (!DXGetFrame(g_rw.rootFrame, &root) || !g_rw.viewport || !g_rw.device) return 0;
  // The braced list runs all four calls from left to right before the loop looks at a result. A
  // failed Move therefore does not stop the rendering, and the first failure in that order is the
  // one reported.
  for (HRESULT r : {root->Move(1.0f), g_rw.viewport->Clear(), g_rw.viewport->Render(root),
                    g_rw.device->Update()})
    if (r != D3DRM_OK) return RWSetError(static_cast<unsigned>(RUdxrval2rwinfo(r))), 0;
  if (g_rw.clipperPath) return 1;
  // The surface path's picture goes to the window, stretched; a lost surface costs one frame.
  HRESULT r = DDERR_WASSTILLDRAWING;
  while (r == DDERR_WASSTILLDRAWING) r = g_rw.device->Blt(g_rw.window, g_rw.windowRect);
  return 1;
}

}  // namespace

int RWSetField(IDirect3DRMViewport* viewport) {
  double vertical = 0, horizontal = 0, aspect = 0;
  float halfWidth = 0, halfHeight = 0;
  if (!g_rw.camera ||
      !g_rw.camera->RTGetFieldOfView(&vertical, &horizontal, &halfWidth, &halfHeight, &aspect))
    return 0;
  // A vertical angle of 45 degrees gives 45 / 114.59, about 0.393.
  return viewport->SetField(static_cast<float>(vertical / kDegreesToHalfRadians)) == D3DRM_OK;
}

int RWSetRenderQuality(IDirect3DRMDevice* device, uint32_t quality) {
  if (device->GetQuality() == quality) return 1;
  if (HRESULT r = device->SetQuality(quality); r != D3DRM_OK)
    return RWFail("SetQuality() in RWSetRenderQuality()", r);
  return 1;
}

// The frame is counted before it is drawn, and the drawing result goes through AVICaptureFrame,
// whose return value is the caller's.
int RWRenderScene() {
  RWEnter();
  AVICountFrame();
  // While recording, the picture just shown joins the film.
  return AVICaptureFrame(RenderPart());
}

int RWReDraw(HWND window) {
  if (AVIState().recording) return 1;  // the recording's own passes render meanwhile
  RECT r;
  // If the rectangle cannot be read, the previous one stays and the surface path goes on
  // stretching its picture to that.
  if (platform::gl::GetViewScreenRect(window ? window : g_rw.window, &r)) g_rw.windowRect = r;
  return RWRenderScene();
}

int RWOnPaletteChanged() {
  RWEnter();
  return g_rw.device && g_rw.device->HandleActivate(6) == D3DRM_OK;
}

int RWStoreWindowToFile(char* file, int small) {
  RWEnter();
  const int width = small ? 400 : g_rw.viewWidth, height = small ? 300 : g_rw.viewHeight;
  if (!g_rw.bitmap) return 0;
  // The clipper path saves the window as it stands, so small has no effect there.
  if (g_rw.clipperPath) return g_rw.bitmap->RBWindow2BMPFile(g_rw.window, file);
  HDC picture = g_rw.device ? g_rw.device->PictureDC() : nullptr;
  if (!picture) return 0;
  HBITMAP bitmap = nullptr;
  // Scales the picture from render size to 400 by 300 or to the view's size.
  if (!g_rw.bitmap->RBGetBitmapFromDC(picture, g_rw.renderWidth, g_rw.renderHeight, &bitmap,
                                      width, height))
    return 0;
  const int written = g_rw.bitmap->RBBitmap2BMPFile(bitmap, file);
  platform::gl::DeleteBitmap(bitmap);
  return written;
}

int RWSetZoomFactor(float zoom) {
  if (!g_rw.viewport || !g_rw.camera) return 0;
  if (!g_rw.camera->RTSetZoomFactor(zoom)) return 0;
  // The camera takes the zoom first, because RWSetField reads the field of view back from it.
  return RWSetField(g_rw.viewport);
}

int RWSetBackFaces(int on) {
  // DXAddQuadFaces reads this while building, so quads that already exist keep the sides they
  // have.
  g_rw.backFaces = on;
  return 1;
}

int RWAnimationClick() {
  RWEnter();
  // Having no animations counts as success.
  return g_rw.animations.registry ? g_rw.animations.registry->ACClick() : 1;
}

int RWSetDesignMode(int on) {
  RWEnter();
  g_rw.designMode = on != 0;
  if (on)
    DXShowLightMarkers();
  else
    DXHideLightMarkers();
  return 1;
}
