// The device listing and the test seams (injected listings and failures).
#include <GL/gl.h>

#include <cstring>
#include <map>
#include <string>

#include "rmcontext.h"

// Tells a callback which drawing devices there are, and keeps two process-wide tables that tests
// fill: a device list that replaces the real one, and results that named calls return instead of
// doing their work. RMEnumerateDevices asks for an injected result first, then takes the test
// list, and only when that is empty derives a list from the renderer name OpenGL reports. That
// name is asked for once, through a throwaway 1 x 1 context, and kept.
const GUID IID_RMSoftwareDevice = {0x7461766c, 0x6f72, 0x6d73, {'s', 'o', 'f', 't', 'w', 'a', 'r', 'e'}};
const GUID IID_RMHardwareDevice = {0x7461766c, 0x6f72, 0x6d68, {'h', 'a', 'r', 'd', 'w', 'a', 'r', 'e'}};
const GUID IID_IDirect3DMMXDevice = {0x7461766c, 0x6f72, 0x6d6d, {'m', 'm', 'x', 0, 0, 0, 0, 0}};

namespace {

struct Failure {
  HRESULT result;
  int times;
};

std::map<std::string, Failure>& Failures() {
  static std::map<std::string, Failure> failures;
  return failures;
}

std::vector<RMDeviceListing>& TestTable() {
  static std::vector<RMDeviceListing> table;
  return table;
}

// Texture memory a device reports: what the renderer offers, or a fixed figure for software.
constexpr uint32_t kSoftwareTextureMemory = 64u << 20;

}  // namespace

std::string RMRendererName() {
  static std::string name;
  static bool asked = false;
  if (!asked) {
    // Set before the attempt, so a probe that fails is remembered as an empty name and not
    // repeated.
    asked = true;
    std::string why;
    auto probe = platform::gl::OffscreenContext::Create(1, 1, &why);
    if (probe) {
      const char* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      // Copied while the context lives, since the text belongs to OpenGL.
      name = text ? text : "";
      probe.reset();
      platform::gl::OffscreenContext::ReleaseCurrent();
    }
  }
  return name;
}

HRESULT RMEnumerateDevices(RMDeviceCallback callback, void* context) {
  if (!callback) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("DirectDrawEnumerate")) return injected;
  // A copy, so the callback can replace the test table without disturbing the loop below.
  std::vector<RMDeviceListing> devices = TestTable();
  if (devices.empty()) {
    const std::string renderer = RMRendererName();
    if (renderer.empty()) return RM_E_FAIL;
    const uint32_t depths = DDBD_16 | DDBD_24 | DDBD_32;
    RMDeviceListing software;
    software.guid = IID_RMSoftwareDevice;
    software.description = "Software emulation";
    software.name = "RGB Emulation";
    software.software = {D3DCOLOR_RGB, depths};
    software.freeTextureMemory = kSoftwareTextureMemory;
    devices.push_back(software);
    // Both names are Mesa's software rasterizers; with either, only the software entry is listed.
    if (renderer.find("llvmpipe") == std::string::npos &&
        renderer.find("softpipe") == std::string::npos) {
      RMDeviceListing hardware;
      hardware.guid = IID_RMHardwareDevice;
      hardware.description = "OpenGL hardware";
      hardware.name = "hardware";
      hardware.hardware = {D3DCOLOR_RGB, depths};
      hardware.software = {D3DCOLOR_RGB, depths};
      hardware.freeTextureMemory = kSoftwareTextureMemory;
      devices.push_back(hardware);
    }
  }
  // A callback that returns zero ends the listing early, which still counts as success.
  for (const RMDeviceListing& device : devices)
    if (!callback(device, context)) break;
  return DD_OK;
}

void RMSetDeviceTableForTest(const std::vector<RMDeviceListing>& devices) { TestTable() = devices; }

void RMInjectFailure(const char* call, HRESULT result, int times) {
  Failures()[call] = {result, times};
}

void RMClearFailures() { Failures().clear(); }

HRESULT RMInjected(const char* call) {
  auto& failures = Failures();
  if (failures.empty()) return D3DRM_OK;
  auto it = failures.find(call);
  if (it == failures.end()) return D3DRM_OK;
  const HRESULT result = it->second.result;
  // With times 2 the first call leaves 1, the second reaches 0 and erases the entry, and the third
  // succeeds. Zero or less is not counted down and lasts until RMClearFailures.
  if (it->second.times > 0 && --it->second.times == 0) failures.erase(it);
  return result;
}
