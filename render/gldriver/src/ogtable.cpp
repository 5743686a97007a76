// The driver's one export: its table of operations in ordinal order.
//
// Implemented: 1-37 and 39-41 (life cycle and surface, scene store, camera, render pass and
// picking, lights, fog and view modes, textures and animations, the sky box, cubes, panels, shape
// and model files, AVI recording); 15, 19, 29 and 30 do what this driver's contract asks of them
// and no more.
// Not yet: 38 the object editor's requests; it answers 0.
#include "ogshapes.h"
#include "ogstate.h"

namespace {

// The object editor's requests; until it comes they report failure.
int GenericRequest(tagRGenericRequest*) { return 0; }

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
    .VVGenericRequest = &GenericRequest,
    .VVSetDesignMode = &OGSetDesignMode,
    .VVAVIRecording = &OGAVIRecording,
    .VVSetAVIRecordData = &OGSetAVIRecordData,
};

const VVDriverTable kTable = VVDriverTableOf(kOperations);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
