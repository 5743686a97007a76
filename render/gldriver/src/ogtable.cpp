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

// Each ordinal by name, in order: the compiler checks every function against its signature.
constexpr VVDriverOperations kOperations = {
    .VVInitialise = &OGInitialise,
    .VVTerminate = &OGTerminate,
    .VVInitScene = &OGInitScene,
    .VVBuildScene = &OGBuildScene,
    .VVDestroyScene = &OGDestroyScene,
    .VVRenderScene = &OGRenderScene,
    .VVReDraw = &OGReDraw,
    .VVTransform = &OGTransform,
    .VVInverseTransform = &OGInverseTransform,
    .VVOnQueryNewPalette = &OGOnPaletteNotice,
    .VVOnPaletteChanged = &OGOnPaletteNotice,
    .VVOnSysColorChange = &OGOnPaletteNotice,
    .VVAddFrameAndMeshBuilder = &OGAddFrameAndMeshBuilder,
    .VVDeleteChildFrame = &OGDeleteChildFrame,
    .VVDeleteMeshBuilder = &DeleteMeshBuilder,
    .VVGetCameraFrameID = &OGGetCameraFrameID,
    .VVSetPosition = &OGSetPosition,
    .VVSetOrientation = &OGSetOrientation,
    .VVSetRotation = &SetRotation,
    .VVStoreWindowToFile = &OGStoreWindowToFile,
    .VVSetZoomFactor = &OGSetZoomFactor,
    .VVLoadTexture = &OGLoadTexture,
    .VVAddUnitCube = &OGAddUnitCube,
    .VVAddBasePanelVector = &OGAddBasePanelVector,
    .VVAddBasePanelFootPrint = &OGAddBasePanelFootPrint,
    .VVAddFileToMesh = &OGAddFileToMesh,
    .VVSetSkyTexture = &OGSetSkyTexture,
    .VVGetFirstFrameFromXY = &OGGetFirstFrameFromXY,
    .VVGetNextFrameFromXY = &GetNextFrameFromXY,
    .VVCloseFrameFromXY = &CloseFrameFromXY,
    .VVGetComment = &OGGetComment,
    .VVGetError = &OGGetError,
    .VVSetMapView = &OGSetMapView,
    .VVSetBackFaces = &OGSetBackFaces,
    .VVAnimationClick = &OGAnimationClick,
    .VVSetFailSafeTexture = &OGSetFailSafeTexture,
    .VVSetAmbience = &OGSetAmbience,
    .VVGenericRequest = &OGGenericRequest,
    .VVSetDesignMode = &OGSetDesignMode,
    .VVAVIRecording = &OGAVIRecording,
    .VVSetAVIRecordData = &OGSetAVIRecordData,
};

const VVDriverTable kTable = VVDriverTableOf(kOperations);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
