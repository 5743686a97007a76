#include "viewkit/viewkit.h"

#include <cstring>
#include <string>

#include "platform/sys/modules.h"

namespace {

unsigned int g_error = 5;
char g_comment[VV_COMMENT_SIZE] = "";

// The bound operations and the module they belong to (null: none bound).
VVProc g_table[VV_DRIVER_ORDINALS] = {};
void* g_tableModule = nullptr;

// Copies as much of text as fits after offset, never cutting a UTF-8 character in two.
void PutComment(size_t offset, const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  if (offset + n > VV_COMMENT_SIZE - 1) {
    n = VV_COMMENT_SIZE - 1 - offset;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(g_comment + offset, text, n);
  g_comment[offset + n] = '\0';
}

void ClearTable() {
  for (auto& entry : g_table) entry = nullptr;
  g_tableModule = nullptr;
}

template <typename Proc, typename... Args>
int Call(int ordinal, Args... args) {
  VVProc entry = g_table[ordinal - 1];
  return entry ? reinterpret_cast<Proc>(entry)(args...) : 0;
}

}  // namespace

int GVVSetError(unsigned int code) {
  g_error = code;
  return 1;
}

int GVVGetError(unsigned int* code) {
  if (g_error == 5) return 0;
  if (code) *code = g_error;
  return 1;
}

int GVVSetComment(const char* text) {
  PutComment(0, text);
  return 1;
}

int GVVCatComment(const char* text) {
  PutComment(std::strlen(g_comment), text);
  return 1;
}

int GVVGetComment(char* out) {
  if (out) std::memcpy(out, g_comment, std::strlen(g_comment) + 1);
  return 1;
}

CViewkit::~CViewkit() { Unload(); }

int CViewkit::Unload() {
  if (!m_module) return 1;
  // Only this object's driver is asked to close: another loader may have bound the table since.
  if (g_tableModule == m_module) {
    if (Call<VVDestroySceneProc>(5)) Call<VVTerminateProc>(2);
    ClearTable();
  }
  const int freed = platform::sys::FreeModule(m_module);
  m_module = nullptr;
  return freed;
}

int CViewkit::VVInitialise(const char* driver, HINSTANCE instance, HWND window, int bitsPerPixel,
                           int textureResolution, int skyResolution, int renderWidth,
                           int renderHeight) {
  m_module = nullptr;
  GVVSetError(5);
  GVVSetComment("viewkit.dll: Initialising interface... ");

  m_module = platform::sys::LoadModuleFrom(platform::sys::BinFolder(), driver ? driver : "",
                                           nullptr);
  if (!m_module) {
    GVVSetError(7000);
  } else {
    auto tableOf = reinterpret_cast<VVGetDriverTableProc>(
        platform::sys::ModuleSymbol(m_module, VV_DRIVER_TABLE_EXPORT));
    const VVDriverTable* table = tableOf ? tableOf() : nullptr;
    ClearTable();
    g_tableModule = m_module;
    for (int ordinal = 1; ordinal <= VV_DRIVER_ORDINALS; ++ordinal) {
      VVProc entry = table && static_cast<uint32_t>(ordinal) <= table->count
                         ? table->entries[ordinal - 1]
                         : nullptr;
      if (!entry) {
        ClearTable();
        platform::sys::FreeModule(m_module);
        m_module = nullptr;
        GVVSetError(7001);
        break;
      }
      g_table[ordinal - 1] = entry;
    }
  }
  if (!m_module) {
    GVVSetComment("viewkit.dll: Could not load graphics interface: ");
    GVVCatComment(driver);
    return 0;
  }
  return Call<VVInitialiseProc>(1, instance, window, bitsPerPixel, textureResolution,
                                skyResolution, renderWidth, renderHeight);
}

int CViewkit::VVInitScene() { return Call<VVInitSceneProc>(3); }
int CViewkit::VVBuildScene(RECT* window, float zoom, int* rootFrame, int hardware) {
  return Call<VVBuildSceneProc>(4, window, zoom, rootFrame, hardware);
}
int CViewkit::VVRenderScene() { return Call<VVRenderSceneProc>(6); }
int CViewkit::VVReDraw(HWND window) { return Call<VVReDrawProc>(7, window); }
int CViewkit::VVTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world) {
  return Call<VVTransformProc>(8, screen, world);
}
int CViewkit::VVInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen) {
  return Call<VVInverseTransformProc>(9, world, screen);
}
int CViewkit::VVOnQueryNewPalette() { return Call<VVOnQueryNewPaletteProc>(10); }
int CViewkit::VVOnPaletteChanged() { return Call<VVOnPaletteChangedProc>(11); }
int CViewkit::VVOnSysColorChange() { return Call<VVOnSysColorChangeProc>(12); }
int CViewkit::VVAddFrameAndMeshBuilder(int parent, int* frame, int* meshBuilder, float x, float y,
                                       float z) {
  return Call<VVAddFrameAndMeshBuilderProc>(13, parent, frame, meshBuilder, x, y, z);
}
int CViewkit::VVDeleteChildFrame(int parent, int frame) {
  return Call<VVDeleteChildFrameProc>(14, parent, frame);
}
int CViewkit::VVDeleteMeshBuilder(int meshBuilder) {
  return Call<VVDeleteMeshBuilderProc>(15, meshBuilder);
}
int CViewkit::VVGetCameraFrameID(int* frame) { return Call<VVGetCameraFrameIDProc>(16, frame); }
int CViewkit::VVSetPosition(int frame, float x, float y, float z) {
  return Call<VVSetPositionProc>(17, frame, x, y, z);
}
int CViewkit::VVSetOrientation(int frame, D3DVECTOR* direction, D3DVECTOR* up) {
  return Call<VVSetOrientationProc>(18, frame, direction, up);
}
int CViewkit::VVSetRotation(int reference, int frame, float x, float y, float z, float angle) {
  return Call<VVSetRotationProc>(19, reference, frame, x, y, z, angle);
}
int CViewkit::VVStoreWindowToFile(char* file, int small) {
  return Call<VVStoreWindowToFileProc>(20, file, small);
}
int CViewkit::VVSetZoomFactor(float zoom) { return Call<VVSetZoomFactorProc>(21, zoom); }
int CViewkit::VVLoadTexture(CRCompText* texture) { return Call<VVLoadTextureProc>(22, texture); }
int CViewkit::VVAddUnitCube(int meshBuilder, CRCompText* texture, float edge, CRLight* light) {
  return Call<VVAddUnitCubeProc>(23, meshBuilder, texture, edge, light);
}
int CViewkit::VVAddBasePanel(int meshBuilder, D3DVECTOR* outline, CRCompText* texture,
                             CRCompPanel* panel, int unused, CRLight* light) {
  return Call<VVAddBasePanelVectorProc>(24, meshBuilder, outline, texture, panel, unused, light);
}
int CViewkit::VVAddBasePanel(int meshBuilder, CRFootPrint* outline, CRCompText* texture,
                             CRCompPanel* panel, int facing, CRLight* light) {
  return Call<VVAddBasePanelFootPrintProc>(25, meshBuilder, outline, texture, panel, facing,
                                           light);
}
int CViewkit::VVAddFileToMesh(int meshBuilder, char* file, float scale, CRLight* light,
                              CRCompText* texture) {
  return Call<VVAddFileToMeshProc>(26, meshBuilder, file, scale, light, texture);
}
int CViewkit::VVSetSkyTexture(CRCompText* sky) { return Call<VVSetSkyTextureProc>(27, sky); }
int CViewkit::VVGetFirstFrameFromXY(int x, int y, int* frame) {
  return Call<VVGetFirstFrameFromXYProc>(28, x, y, frame);
}
int CViewkit::VVGetNextFrameFromXY(int* frame) {
  return Call<VVGetNextFrameFromXYProc>(29, frame);
}
int CViewkit::VVCloseFrameFromXY() { return Call<VVCloseFrameFromXYProc>(30); }
int CViewkit::VVGetComment(char* out) { return Call<VVGetCommentProc>(31, out); }
int CViewkit::VVGetError(unsigned int* code) { return Call<VVGetErrorProc>(32, code); }
int CViewkit::VVSetMapView(int on) { return Call<VVSetMapViewProc>(33, on); }
int CViewkit::VVSetBackFaces(int on) { return Call<VVSetBackFacesProc>(34, on); }
int CViewkit::VVAnimationClick() { return Call<VVAnimationClickProc>(35); }
int CViewkit::VVSetFailSafeTexture(CRCompText* texture) {
  return Call<VVSetFailSafeTextureProc>(36, texture);
}
int CViewkit::VVSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe) {
  return Call<VVSetAmbienceProc>(37, scene, ambient, fog, wireframe);
}
int CViewkit::VVGenericRequest(tagRGenericRequest* request) {
  return Call<VVGenericRequestProc>(38, request);
}
int CViewkit::VVSetDesignMode(int on) { return Call<VVSetDesignModeProc>(39, on); }
int CViewkit::VVAVIRecording(int on) { return Call<VVAVIRecordingProc>(40, on); }
int CViewkit::VVSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                                 int sourceWidth, int sourceHeight, int framesPerFile,
                                 int startFrame, int spare) {
  return Call<VVSetAVIRecordDataProc>(41, film, frameLimit, recordWidth, recordHeight,
                                      sourceWidth, sourceHeight, framesPerFile, startFrame,
                                      spare);
}
