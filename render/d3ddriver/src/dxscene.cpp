// Ordinal 4: the device choice, the Retained Mode object, device, viewport, scene root and camera.
#include <cstring>

#include "dxstate.h"

namespace {

// Turns a window rectangle and a zoom into a ready scene: RWBuildScene lists the devices into
// g_rw.devices, picks one, then runs the clipper path for hardware or the surface path for MMX and
// software. Both paths create the Retained Mode object, register the root and camera frames, and
// only then make the device and its viewport, which needs that camera. The device and viewport
// reach g_rw once they are fully set up. A failed clipper path is undone by ReleaseTry and the
// build runs again without hardware.
uint32_t BitDepthToFlags(int bits) {
  switch (bits) {
    case 1: return DDBD_1;
    case 2: return DDBD_2;
    case 4: return DDBD_4;
    case 8: return DDBD_8;
    case 16: return DDBD_16;
    case 24: return DDBD_24;
    case 32: return DDBD_32;
    default: return 0;
  }
}

// Fills one entry for a listed device. The slot is taken before the depth test, so a device that
// cannot render at g_rw.bitsPerPixel leaves an entry of kind -1, which the choosing loops pass
// over.
int DeviceFound(const RMDeviceListing& d, void*) {
  if (g_rw.deviceCount >= RW_DEVICE_ENTRIES) return 0;
  RWDeviceEntry& e = g_rw.devices[g_rw.deviceCount++];
  const RMDeviceDesc& used = d.hardware.colorModel ? d.hardware : d.software;
  if (!(used.renderBitDepths & BitDepthToFlags(g_rw.bitsPerPixel))) return 1;  // stays empty
  e.kind = d.guid == IID_IDirect3DMMXDevice ? RW_KIND_MMX
           : d.hardware.colorModel          ? RW_KIND_HARDWARE
                                            : RW_KIND_SOFTWARE;
  e.guid = d.guid;
  e.colorModel = used.colorModel;
  e.freeTextureMemory = d.freeTextureMemory;
  return g_rw.deviceCount < RW_DEVICE_ENTRIES;
}

// Writes g_rw.chosenDevice only when an entry of this kind exists. Free memory must be strictly
// greater to win, so three RGB entries with 8, 16 and 16 units end with the second.
int ChooseBestEntry(int kind) {
  int chosen = -1;
  for (int i = 0; i < RW_DEVICE_ENTRIES; ++i) {
    const RWDeviceEntry& e = g_rw.devices[i];
    if (e.kind != kind) continue;
    if (chosen < 0) {
      chosen = i;
      continue;
    }
    const RWDeviceEntry& c = g_rw.devices[chosen];
    const bool rgb = e.colorModel & D3DCOLOR_RGB, chosenRgb = c.colorModel & D3DCOLOR_RGB;
    if ((rgb && !chosenRgb) || e.freeTextureMemory > c.freeTextureMemory) chosen = i;
  }
  if (chosen < 0) return 0;
  g_rw.chosenDevice = chosen;
  return 1;
}

// Hardware is tried only on request. Without it, or with no such entry, the order is the first RGB
// MMX entry, the first MMX entry, then the best software entry. With a mono MMX device in slot 1
// and an RGB one in slot 3, slot 3 is chosen. g_rw.clipperPath tells RWBuildScene which set-up to
// run.
int ChooseDevice(int hardware) {
  if (RMEnumerateDevices(&DeviceFound, nullptr) != DD_OK) return 0;
  if (hardware && ChooseBestEntry(RW_KIND_HARDWARE)) {
    g_rw.clipperPath = 1;
    return 1;
  }
  g_rw.clipperPath = 0;
  int firstMmx = -1;
  for (int i = 0; i < RW_DEVICE_ENTRIES; ++i) {
    if (g_rw.devices[i].kind != RW_KIND_MMX) continue;
    if (firstMmx < 0) firstMmx = i;
    if (g_rw.devices[i].colorModel & D3DCOLOR_RGB) {
      g_rw.chosenDevice = i;
      return 1;
    }
  }
  if (firstMmx >= 0) {
    g_rw.chosenDevice = firstMmx;
    return 1;
  }
  return ChooseBestEntry(RW_KIND_SOFTWARE);
}

// On failure the frames made so far stay in *root and *camera, and MakeSceneRoot deals with them.
int CreateSceneAndCamera(IDirect3DRMFrame** root, IDirect3DRMFrame** camera) {
  if (HRESULT r = g_rw.rm->CreateFrame(nullptr, root); r != D3DRM_OK)
    return RWFail("CreateFrame(NULL) in RWCreateSceneAndCamera()", r);
  if (HRESULT r = (*root)->SetSceneBackgroundRGB(0.1f, 0.1f, 0.4f); r != D3DRM_OK)
    return RWFail("SetSceneBackgroundRGB() in RWCreateSceneAndCamera()", r);
  if (HRESULT r = g_rw.rm->CreateFrame(*root, camera); r != D3DRM_OK)
    return RWFail("CreateFrame() in RWCreateSceneAndCamera()", r);
  if (HRESULT r = (*camera)->SetPosition(*root, 0, 0, 0); r != D3DRM_OK)
    return RWFail("SetPosition() in RWCreateSceneAndCamera()", r);
  if (HRESULT r = (*camera)->SetOrientation(*root, 0, 0, 1, 0, 1, 0); r != D3DRM_OK)
    return RWFail("SetOrientation() in RWCreateSceneAndCamera()", r);
  return 1;
}

int SetShade(IDirect3DRMDevice* device) {
  // This starting value makes depths other than 16, 24 and 32 fail here, and with them the
  // viewport and the device.
  HRESULT r = RM_E_NOTIMPL;
  if (g_rw.bitsPerPixel == 16)
    r = device->SetShades(32);
  else if (g_rw.bitsPerPixel == 24 || g_rw.bitsPerPixel == 32)
    r = device->SetShades(256);
  if (r == D3DRM_OK) r = g_rw.rm->SetDefaultTextureColors(64);
  if (r == D3DRM_OK) r = g_rw.rm->SetDefaultTextureShades(32);
  return r == D3DRM_OK ? 1 : RWFail("SetShades() in RWSetShade()", r);
}

int SetDeviceQualities(IDirect3DRMDevice* device) {
  if (!RWSetRenderQuality(device, g_rw.renderQuality)) return 0;
  if (device->GetDither() != g_rw.dither)
    if (HRESULT r = device->SetDither(g_rw.dither); r != D3DRM_OK)
      return RWFail("SetDithering() in RWSetDither()", r);
  if (device->GetTextureQuality() != g_rw.textureQuality)
    if (HRESULT r = device->SetTextureQuality(g_rw.textureQuality); r != D3DRM_OK)
      return RWFail("SetTextureQuality() in RWSetTextureQuality()", r);
  return SetShade(device);
}

// The viewport on a device, with its distances, field and qualities; released on failure.
int MakeViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, int width, int height) {
  IDirect3DRMViewport* viewport = nullptr;
  if (HRESULT r = g_rw.rm->CreateViewport(device, camera, 0, 0, width, height, &viewport);
      r != D3DRM_OK)
    return RWFail("CreateViewport() in RWCreateDevAndView()", r);
  int ok = 1;
  if (HRESULT r = viewport->SetBack(750.0f); r != D3DRM_OK)
    ok = RWFail("SetBack() in RWCreateDevAndView()", r);
  else if (HRESULT r = viewport->SetFront(0.7f); r != D3DRM_OK)
    ok = RWFail("SetFront() in RWCreateDevAndView()", r);
  // The field is set on both paths, so that the picture and picking agree from the start.
  ok = ok && RWSetField(viewport) && SetDeviceQualities(device);
  if (!ok) {
    viewport->Release();
    return 0;
  }
  // Stored last, so that a viewport released above is not also held by g_rw and released again by
  // ReleaseTry.
  g_rw.viewport = viewport;
  return 1;
}

int CreateDevAndView(const GUID& guid, IDirect3DRMFrame* camera) {
  IDirect3DRMDevice* device = nullptr;
  if (g_rw.rm->CreateDeviceFromSurface(&guid, g_rw.renderWidth, g_rw.renderHeight, &device) !=
      D3DRM_OK)
    return RWFailCode("In RWCreateDevAndView()", 1015);
  if (!MakeViewport(device, camera, g_rw.renderWidth, g_rw.renderHeight)) {
    device->Release();
    return 0;
  }
  g_rw.device = device;
  return 1;
}

// Relies on rootFrame and cameraFrame being -1 on entry: after a failure, an id still below 0
// means that the registry did not take the frame, so it must be released here.
int MakeSceneRoot(int* rootOut) {
  IDirect3DRMFrame *root = nullptr, *camera = nullptr;
  const int made = CreateSceneAndCamera(&root, &camera);
  if (!made || !DXRegisterFrame(root, &g_rw.rootFrame) ||
      !DXRegisterFrame(camera, &g_rw.cameraFrame)) {
    // What was not handed to the registry goes now.
    if (camera && g_rw.cameraFrame < 0) camera->Release();
    if (root && g_rw.rootFrame < 0) root->Release();
    return 0;
  }
  if (rootOut) *rootOut = g_rw.rootFrame;
  return 1;
}

// Everything one try of ordinal 4 made, released: the next try starts from an empty registry.
void ReleaseTry() {
  // The order is the reverse of creation: viewport, device, clipper, registered frames, and the
  // Retained Mode object last. The ids go back to -1 because MakeSceneRoot tests them.
  RWRelease(g_rw.viewport);
  RWRelease(g_rw.device);
  RWRelease(g_rw.clipper);
  DXRemoveAllRecords();
  RWRelease(g_rw.rm);
  g_rw.rootFrame = g_rw.cameraFrame = -1;
}

int SetUpSurfacePath(RECT* window, int* rootOut) {
  g_rw.viewWidth = window->right - window->left;
  g_rw.viewHeight = window->bottom - window->top;
  if (Direct3DRMCreate(&g_rw.rm) != D3DRM_OK) return 0;
  if (!MakeSceneRoot(rootOut)) return 0;
  if (HRESULT r = DirectDrawCreateClipper(0, &g_rw.clipper, nullptr); r != DD_OK)
    return RWFail("DirectDrawCreateClipper() in RWInitDirectX()", r);
  if (HRESULT r = g_rw.clipper->SetHWnd(0, g_rw.window); r != DD_OK) {
    RWRelease(g_rw.clipper);
    return RWFail("DirectDrawCreateClipper() in RWInitDirectX()", r);
  }
  IDirect3DRMFrame* camera = nullptr;
  if (!DXGetFrame(g_rw.cameraFrame, &camera)) return 0;
  if (CreateDevAndView(g_rw.devices[g_rw.chosenDevice].guid, camera)) return 1;
  // The second attempt uses the first listed device. The error code of the first attempt is
  // cleared so that it does not outlast a success.
  g_rw.chosenDevice = 0;
  RWSetError(corekit::kNoError);
  return CreateDevAndView(g_rw.devices[0].guid, camera);
}

int SetUpClipperPath(RECT* window, int* rootOut) {
  g_rw.viewWidth = window->right - window->left;
  g_rw.viewHeight = window->bottom - window->top;
  if (Direct3DRMCreate(&g_rw.rm) != D3DRM_OK) return 0;
  if (!MakeSceneRoot(rootOut)) return 0;
  // The clipper needs no clean-up when a later step fails, since RWBuildScene calls ReleaseTry
  // when this path returns 0.
  if (DirectDrawCreateClipper(0, &g_rw.clipper, nullptr) != DD_OK) return 0;
  if (g_rw.clipper->SetHWnd(0, g_rw.window) != DD_OK) return 0;
  IDirect3DRMFrame* camera = nullptr;
  if (!DXGetFrame(g_rw.cameraFrame, &camera)) return 0;
  IDirect3DRMDevice* device = nullptr;
  if (g_rw.rm->CreateDeviceFromClipper(g_rw.clipper, &g_rw.devices[g_rw.chosenDevice].guid,
                                       g_rw.viewWidth, g_rw.viewHeight, &device) != D3DRM_OK)
    return 0;
  if (!MakeViewport(device, camera, g_rw.viewWidth, g_rw.viewHeight)) {
    device->Release();
    return 0;
  }
  g_rw.device = device;
  return 1;
}

}  // namespace

int RWBuildScene(RECT* window, float zoom, int* rootFrame, int hardware) {
  // g_rw.camera is a service object that exists from ordinal 1 to ordinal 2, so the driver must be
  // initialised first.
  if (!window || !g_rw.camera) return 0;
  g_rw.hardware = hardware;
  g_rw.camera->RTSetAspectRatio(window);
  g_rw.camera->RTSetZoomFactor(zoom);
  g_rw.windowRect = *window;
  // A second run (after a failed hardware try) lists the devices afresh, not after the first.
  g_rw.deviceCount = 0;
  for (RWDeviceEntry& e : g_rw.devices) e = RWDeviceEntry();
  if (!ChooseDevice(hardware)) return 0;
  if (!g_rw.clipperPath) {
    if (SetUpSurfacePath(window, rootFrame)) {
      RWSetComment("d3ddriver.dll: DirectX interface initialised: software emulation.");
      return 1;
    }
    RWSetComment("d3ddriver.dll: DirectX interface FAILED initialise: software emulation.");
    return 0;
  }
  if (SetUpClipperPath(window, rootFrame)) {
    RWSetComment("d3ddriver.dll: DirectX interface initialised: hardware acceleration.");
    return 1;
  }
  // The release must come first, because the set-up writes over g_rw.rm and g_rw.clipper without
  // releasing them. The call below goes one level deep at most: with hardware 0, ChooseDevice
  // clears clipperPath and the surface path runs.
  ReleaseTry();
  if (RWBuildScene(window, zoom, rootFrame, 0)) return 1;
  RWSetComment("d3ddriver.dll: DirectX interface FAILED initialise: software emulation.");
  return 0;
}
