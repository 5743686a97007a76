// The driver's one export: its table of operations in ordinal order.
//
// All 41 ordinals (life cycle and surface, scene store, camera, render pass and picking, lights,
// fog and view modes, textures and animations, the sky box, cubes, panels, shape and model files,
// the object editor, AVI recording); 15, 19, 29 and 30 do what this driver's contract asks of
// them and no more.
#include "ogeditor.h"
#include "ogshapes.h"
#include "ogstate.h"

namespace {


// Mesh builders live and die with their frames here.
int DeleteMeshBuilder(int) { return 1; }
// Nothing in the system gives frames a steady rotation.
int SetRotation(int, int, float, float, float, float) { return 1; }
// A pick reports a single frame.
int GetNextFrameFromXY(int*) { return 0; }
int CloseFrameFromXY() { return 1; }

// An operation that changes the scene, the view or the surface: the next render pass draws.
// (Placing and turning frames and ticking animations say so themselves, only when they move. A pick
// changes nothing: the selection pass writes no pixel of the surface.)
template <auto Operation>
struct Changes;
template <typename... Args, int (*Operation)(Args...)>
struct Changes<Operation> {
  static int Call(Args... args) {
    g_og.sceneChanged = 1;
    return Operation(args...);
  }
};

// Each ordinal by name, in order: the compiler checks every function against its signature.
constexpr VVDriverOperations kOperations = {
    .VVInitialise = &Changes<&OGInitialise>::Call,
    .VVTerminate = &OGTerminate,
    .VVInitScene = &Changes<&OGInitScene>::Call,
    .VVBuildScene = &Changes<&OGBuildScene>::Call,
    .VVDestroyScene = &Changes<&OGDestroyScene>::Call,
    .VVRenderScene = &OGRenderScene,
    .VVReDraw = &OGReDraw,
    .VVTransform = &OGTransform,
    .VVInverseTransform = &OGInverseTransform,
    .VVOnQueryNewPalette = &Changes<&OGOnPaletteNotice>::Call,
    .VVOnPaletteChanged = &Changes<&OGOnPaletteNotice>::Call,
    .VVOnSysColorChange = &Changes<&OGOnPaletteNotice>::Call,
    .VVAddFrameAndMeshBuilder = &Changes<&OGAddFrameAndMeshBuilder>::Call,
    .VVDeleteChildFrame = &Changes<&OGDeleteChildFrame>::Call,
    .VVDeleteMeshBuilder = &DeleteMeshBuilder,
    .VVGetCameraFrameID = &OGGetCameraFrameID,
    .VVSetPosition = &OGSetPosition,
    .VVSetOrientation = &OGSetOrientation,
    .VVSetRotation = &SetRotation,
    .VVStoreWindowToFile = &OGStoreWindowToFile,
    .VVSetZoomFactor = &Changes<&OGSetZoomFactor>::Call,
    .VVLoadTexture = &Changes<&OGLoadTexture>::Call,
    .VVAddUnitCube = &Changes<&OGAddUnitCube>::Call,
    .VVAddBasePanelVector = &Changes<&OGAddBasePanelVector>::Call,
    .VVAddBasePanelFootPrint = &Changes<&OGAddBasePanelFootPrint>::Call,
    .VVAddFileToMesh = &Changes<&OGAddFileToMesh>::Call,
    .VVSetSkyTexture = &Changes<&OGSetSkyTexture>::Call,
    .VVGetFirstFrameFromXY = &OGGetFirstFrameFromXY,
    .VVGetNextFrameFromXY = &GetNextFrameFromXY,
    .VVCloseFrameFromXY = &CloseFrameFromXY,
    .VVGetComment = &OGGetComment,
    .VVGetError = &OGGetError,
    .VVSetMapView = &Changes<&OGSetMapView>::Call,
    .VVSetBackFaces = &Changes<&OGSetBackFaces>::Call,
    .VVAnimationClick = &OGAnimationClick,
    .VVSetFailSafeTexture = &Changes<&OGSetFailSafeTexture>::Call,
    .VVSetAmbience = &Changes<&OGSetAmbience>::Call,
    .VVGenericRequest = &Changes<&OGGenericRequest>::Call,
    .VVSetDesignMode = &Changes<&OGSetDesignMode>::Call,
    .VVAVIRecording = &Changes<&OGAVIRecording>::Call,
    .VVSetAVIRecordData = &Changes<&OGSetAVIRecordData>::Call,
};

const VVDriverTable kTable = VVDriverTableOf(kOperations);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
