// Result values, constants and device descriptions of the retained-mode scene layer.
//
// Calls return the published result values: 0 for success, negative 32-bit codes for failures, so
// that a driver can turn them into its message ids (corekit's RUdxrval2rwinfo: out of memory gives
// 867, not implemented 884).
#pragma once

#include <cstdint>

typedef int32_t HRESULT;

enum : HRESULT {
  D3DRM_OK = 0,
  DD_OK = 0,
  RM_E_FAIL = static_cast<HRESULT>(0x80004005),
  RM_E_INVALIDARG = static_cast<HRESULT>(0x80070057),
  RM_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E),
  RM_E_NOTIMPL = static_cast<HRESULT>(0x80004001),
  DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2),
  DDERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021C),
};

// Render qualities of a device or mesh builder.
enum : uint32_t {
  D3DRMRENDER_WIREFRAME = 0x40,
  D3DRMRENDER_UNLITFLAT = 0x80,
  D3DRMRENDER_GOURAUD = 0x89,
};
enum : uint32_t { D3DRMTEXTURE_NEAREST = 0 };

enum D3DRMLIGHTTYPE { D3DRMLIGHT_AMBIENT = 0, D3DRMLIGHT_POINT, D3DRMLIGHT_SPOT, D3DRMLIGHT_DIRECTIONAL };
enum D3DRMFOGMODE { D3DRMFOG_LINEAR = 0 };

// Colour models and render depths of a device description.
enum : uint32_t { D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2 };
enum : uint32_t { DDBD_1 = 0x4000, DDBD_2 = 0x2000, DDBD_4 = 0x1000, DDBD_8 = 0x800,
                  DDBD_16 = 0x400, DDBD_24 = 0x200, DDBD_32 = 0x100 };

struct GUID {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
  bool operator==(const GUID&) const = default;
};

// The devices this layer offers: a software device always, a "hardware" one only on a GPU.
extern const GUID IID_RMSoftwareDevice;
extern const GUID IID_RMHardwareDevice;
extern const GUID IID_IDirect3DMMXDevice;

// A device as enumeration reports it: the description of the hardware (colour model 0 when the
// device is not hardware) and of the software emulation.
struct RMDeviceDesc {
  uint32_t colorModel = 0;
  uint32_t renderBitDepths = 0;  // DDBD_ flags
};
struct RMDeviceListing {
  GUID guid{};
  const char* description = "";
  const char* name = "";
  RMDeviceDesc hardware, software;
  uint32_t freeTextureMemory = 0;
};
