/*
 * Loads one render driver module, takes its table of entry points and turns each CViewkit method
 * into a call through that table. VVInitialise fills the process-wide operations and then opens
 * the driver; while no table is bound, the forwarding methods return 0 through Call. The
 * destructor undoes this by way of Unload. The table is shared by all CViewkit objects while each
 * object keeps only its own module handle, and comparing the two tells an object whether the bound
 * operations are still its own.
 */
#include "viewkit/viewkit.h"

#include <cstdio>
#include <string>

#include "platform/sys/modules.h"
#include "platform/sys/paths.h"

namespace {

// The loader's own error and comment.
constinit corekit::ErrorSlot g_slot("", VV_COMMENT_SIZE - 1);

// The bound operations and the module they belong to (null: none bound).
using Ops = VVDriverOperations;
Ops g_operations = {};
// Serves only as an identity to compare with m_module; the module is freed through the CViewkit
// object that loaded it, not through this pointer.
void* g_tableModule = nullptr;

void ClearTable() {
  // Value-initialising the struct makes each entry null, which is what Call tests for.
  g_operations = {};
  g_tableModule = nullptr;
}

// Calls a bound operation through its own signature; 0 while none is bound.
template <typename Proc, typename... Args>
int Call(Proc VVDriverOperations::*operation, Args... args) {
  // The member pointer fixes Proc, so each operation is called with its exact signature. A result
  // of 0 can mean that nothing is bound or be the driver's own answer.
  const Proc entry = g_operations.*operation;
  return entry ? entry(args...) : 0;
}

// The first ordinal the table lacks, 0 when it has all of them; looked up from ordinal 1 on.
int FirstMissingOrdinal(const VVDriverTable* table) {
  // A module without a table counts as lacking ordinal 1, so the caller covers both failures with
  // one test.
  if (!table) return 1;
  // Ordinal n sits at entries[n - 1]. With a count of 40 and those entries filled, ordinal 41 is
  // reported by the count test alone, and the short circuit keeps entries beyond the count from
  // being read.
  for (uint32_t ordinal = 1; ordinal <= VV_DRIVER_ORDINALS; ++ordinal)
    if (ordinal > table->count || !table->entries[ordinal - 1]) return static_cast<int>(ordinal);
  return 0;
}

}  // namespace

// Storing 5 puts the slot back to no error, after which GVVGetError returns 0.
int GVVSetError(unsigned int code) {
  g_slot.SetError(static_cast<int>(code));
  return 1;
}

int GVVGetError(unsigned int* code) { return VVReadError(g_slot, code); }

int GVVSetComment(const char* text) {
  g_slot.SetComment(text);
  return 1;
}

int GVVCatComment(const char* text) {
  // Room for more than the slot keeps, so that it cuts the text on a character boundary.
  char joined[VV_COMMENT_SIZE + 8];
  // The joined text is built in a separate buffer because the slot's own text is one of the
  // inputs. A null text appends nothing.
  std::snprintf(joined, sizeof joined, "%s%s", g_slot.Comment(), text ? text : "");
  g_slot.SetComment(joined);
  return 1;
}

int GVVGetComment(char* out) { return VVReadComment(g_slot, out); }

CViewkit::~CViewkit() { Unload(); }

// Returns 1 when there is nothing to unload, otherwise the result of FreeModule. The handle is
// cleared whatever that result is, so a second call does nothing.
int CViewkit::Unload() {
  if (!m_module) return 1;
  // Only this object's driver is asked to close: another loader may have bound the table since.
  if (g_tableModule == m_module) {
    // A scene that reports 0 on destruction skips the terminate call, but the table is still
    // cleared and the module still freed.
    if (Call(&Ops::VVDestroyScene)) Call(&Ops::VVTerminate);
    // This has to come before FreeModule, since the entries point into the module's code.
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
  // Both are reset before loading, so that after a successful bind the error reads as none and
  // this text stays as the comment.
  GVVSetError(corekit::kNoError);
  GVVSetComment("viewkit.dll: Initialising interface... ");

  std::string why;
  // A null driver name is passed on as an empty one. On failure, why holds the reason that becomes
  // the comment below.
  m_module = platform::sys::LoadModuleFrom(platform::sys::BinFolder(), driver ? driver : "", &why);
  if (!m_module) {
    GVVSetError(corekit::kErrDriverLoad);
  } else {
    // A module that loads but lacks this export leaves the table null, so it ends with the ordinal
    // error and not the load error.
    auto tableOf = reinterpret_cast<VVGetDriverTableProc>(
        platform::sys::ModuleSymbol(m_module, VV_DRIVER_TABLE_EXPORT));
    const VVDriverTable* table = tableOf ? tableOf() : nullptr;
    // Reached only once a new module has loaded: a failed load leaves an earlier driver's
    // operations bound, while a module lacking an ordinal leaves none bound.
    ClearTable();
    if (FirstMissingOrdinal(table)) {
      platform::sys::FreeModule(m_module);
      m_module = nullptr;
      GVVSetError(corekit::kErrDriverOrdinal);
      // The load itself worked, so there is no system reason to report and the comment is just the
      // file's path.
      why = platform::sys::NativePath(platform::sys::BinFolder() + "/" + (driver ? driver : ""));
    } else {
      g_operations = VVDriverOperationsOf(*table);
      // Set together with the operations, so that Unload can tell whose they are.
      g_tableModule = m_module;
    }
  }
  // The comment names the driver's file, and why the system did not load it.
  if (!m_module) {
    GVVSetComment(why.c_str());
    return 0;
  }
  // If the driver's own opening returns 0, the module stays loaded and bound until the destructor
  // runs, and the loader sets no error for it.
  return Call(&Ops::VVInitialise, instance, window, bitsPerPixel, textureResolution, skyResolution,
              renderWidth, renderHeight);
}

int CViewkit::VVInitScene() { return Call(&Ops::VVInitScene); }
int CViewkit::VVBuildScene(RECT* window, float zoom, int* rootFrame, int hardware) {
  return Call(&Ops::VVBuildScene, window, zoom, rootFrame, hardware);
}
int CViewkit::VVRenderScene() { return Call(&Ops::VVRenderScene); }
int CViewkit::VVReDraw(HWND window) { return Call(&Ops::VVReDraw, window); }
int CViewkit::VVTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world) {
  return Call(&Ops::VVTransform, screen, world);
}
int CViewkit::VVInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen) {
  return Call(&Ops::VVInverseTransform, world, screen);
}
int CViewkit::VVOnQueryNewPalette() { return Call(&Ops::VVOnQueryNewPalette); }
int CViewkit::VVOnPaletteChanged() { return Call(&Ops::VVOnPaletteChanged); }
int CViewkit::VVOnSysColorChange() { return Call(&Ops::VVOnSysColorChange); }
int CViewkit::VVAddFrameAndMeshBuilder(int parent, int* frame, int* meshBuilder, float x, float y,
                                       float z) {
  return Call(&Ops::VVAddFrameAndMeshBuilder, parent, frame, meshBuilder, x, y, z);
}
int CViewkit::VVDeleteChildFrame(int parent, int frame) {
  return Call(&Ops::VVDeleteChildFrame, parent, frame);
}
int CViewkit::VVDeleteMeshBuilder(int meshBuilder) {
  return Call(&Ops::VVDeleteMeshBuilder, meshBuilder);
}
int CViewkit::VVGetCameraFrameID(int* frame) { return Call(&Ops::VVGetCameraFrameID, frame); }
int CViewkit::VVSetPosition(int frame, float x, float y, float z) {
  return Call(&Ops::VVSetPosition, frame, x, y, z);
}
int CViewkit::VVSetOrientation(int frame, D3DVECTOR* direction, D3DVECTOR* up) {
  return Call(&Ops::VVSetOrientation, frame, direction, up);
}
int CViewkit::VVSetRotation(int reference, int frame, float x, float y, float z, float angle) {
  return Call(&Ops::VVSetRotation, reference, frame, x, y, z, angle);
}
int CViewkit::VVStoreWindowToFile(char* file, int small) {
  return Call(&Ops::VVStoreWindowToFile, file, small);
}
int CViewkit::VVSetZoomFactor(float zoom) { return Call(&Ops::VVSetZoomFactor, zoom); }
int CViewkit::VVLoadTexture(CRCompText* texture) { return Call(&Ops::VVLoadTexture, texture); }
int CViewkit::VVAddUnitCube(int meshBuilder, CRCompText* texture, float edge, CRLight* light) {
  return Call(&Ops::VVAddUnitCube, meshBuilder, texture, edge, light);
}
// The two overloads are separate operations in the table, so the type of the outline decides which
// one is called.
int CViewkit::VVAddBasePanel(int meshBuilder, D3DVECTOR* outline, CRCompText* texture,
                             CRCompPanel* panel, int unused, CRLight* light) {
  return Call(&Ops::VVAddBasePanelVector, meshBuilder, outline, texture, panel, unused, light);
}
int CViewkit::VVAddBasePanel(int meshBuilder, CRFootPrint* outline, CRCompText* texture,
                             CRCompPanel* panel, int facing, CRLight* light) {
  return Call(&Ops::VVAddBasePanelFootPrint, meshBuilder, outline, texture, panel, facing, light);
}
int CViewkit::VVAddFileToMesh(int meshBuilder, char* file, float scale, CRLight* light,
                              CRCompText* texture) {
  return Call(&Ops::VVAddFileToMesh, meshBuilder, file, scale, light, texture);
}
int CViewkit::VVSetSkyTexture(CRCompText* sky) { return Call(&Ops::VVSetSkyTexture, sky); }
int CViewkit::VVGetFirstFrameFromXY(int x, int y, int* frame) {
  return Call(&Ops::VVGetFirstFrameFromXY, x, y, frame);
}
int CViewkit::VVGetNextFrameFromXY(int* frame) { return Call(&Ops::VVGetNextFrameFromXY, frame); }
int CViewkit::VVCloseFrameFromXY() { return Call(&Ops::VVCloseFrameFromXY); }
// Asks the driver for its comment, not the loader's slot. With nothing bound it returns 0 and
// leaves out untouched, so a failed VVInitialise has to be read through GVVGetComment.
int CViewkit::VVGetComment(char* out) { return Call(&Ops::VVGetComment, out); }
int CViewkit::VVGetError(unsigned int* code) { return Call(&Ops::VVGetError, code); }
int CViewkit::VVSetMapView(int on) { return Call(&Ops::VVSetMapView, on); }
int CViewkit::VVSetBackFaces(int on) { return Call(&Ops::VVSetBackFaces, on); }
int CViewkit::VVAnimationClick() { return Call(&Ops::VVAnimationClick); }
int CViewkit::VVSetFailSafeTexture(CRCompText* texture) {
  return Call(&Ops::VVSetFailSafeTexture, texture);
}
int CViewkit::VVSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe) {
  return Call(&Ops::VVSetAmbience, scene, ambient, fog, wireframe);
}
int CViewkit::VVGenericRequest(tagRGenericRequest* request) {
  return Call(&Ops::VVGenericRequest, request);
}
int CViewkit::VVSetDesignMode(int on) { return Call(&Ops::VVSetDesignMode, on); }
int CViewkit::VVAVIRecording(int on) { return Call(&Ops::VVAVIRecording, on); }
// Eight of the nine arguments are ints, so the compiler accepts them in a wrong order; keep the
// sequence the same here, in the call and in the driver.
int CViewkit::VVSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                                 int sourceWidth, int sourceHeight, int framesPerFile,
                                 int startFrame, int spare) {
  return Call(&Ops::VVSetAVIRecordData, film, frameLimit, recordWidth, recordHeight, sourceWidth,
              sourceHeight, framesPerFile, startFrame, spare);
}
