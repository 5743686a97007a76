// The driver's one export: its table of operations in ordinal order.
//
// Recording (40, 41) is the shared recording code's. The object editor's requests (38) are the
// OpenGL driver's alone: every one answers 0.
#include "dxstate.h"

namespace {

// Gathers the driver's routines into one constant table and hands out its address through
// VVGetDriverTable. Requests this driver does not serve point to small stubs that answer 0, so a
// caller can call those entries without testing them first.
int NoPaletteWork() { return 0; }
int GenericRequest(tagRGenericRequest*) { return 0; }
// A pick reports a single frame.
int GetNextFrameFromXY(int*) { return 0; }

// C++ requires designated initialisers in the order of the struct's declaration, so a new
// operation must be placed where VVDriverOperations declares it. The position is also the ordinal:
// VVBuildScene is fourth and VVSetSkyTexture twenty-seventh.
constexpr VVDriverOperations kOperations = {
    .VVInitialise = &RWInitialise,
    .VVTerminate = &RWTerminate,
    .VVInitScene = &RWInitScene,
    .VVBuildScene = &RWBuildScene,
    .VVDestroyScene = &RWDestroyScene,
    .VVRenderScene = &RWRenderScene,
    .VVReDraw = &RWReDraw,
    .VVTransform = &RWTransform,
    .VVInverseTransform = &RWInverseTransform,
    .VVOnQueryNewPalette = &NoPaletteWork,
    .VVOnPaletteChanged = &RWOnPaletteChanged,
    .VVOnSysColorChange = &NoPaletteWork,
    .VVAddFrameAndMeshBuilder = &RWAddFrameAndMeshBuilder,
    .VVDeleteChildFrame = &RWDeleteChildFrame,
    .VVDeleteMeshBuilder = &RWDeleteMeshBuilder,
    .VVGetCameraFrameID = &RWGetCameraFrameID,
    .VVSetPosition = &RWSetPosition,
    .VVSetOrientation = &RWSetOrientation,
    .VVSetRotation = &RWSetRotation,
    .VVStoreWindowToFile = &RWStoreWindowToFile,
    .VVSetZoomFactor = &RWSetZoomFactor,
    .VVLoadTexture = &RWLoadTexture,
    .VVAddUnitCube = &RWAddUnitCube,
    .VVAddBasePanelVector = &RWAddBasePanelVector,
    .VVAddBasePanelFootPrint = &RWAddBasePanelFootPrint,
    .VVAddFileToMesh = &RWAddFileToMesh,
    .VVSetSkyTexture = &RWSetSkyTexture,
    .VVGetFirstFrameFromXY = &RWGetFirstFrameFromXY,
    .VVGetNextFrameFromXY = &GetNextFrameFromXY,
    .VVCloseFrameFromXY = &RWCloseFrameFromXY,
    .VVGetComment = &RWGetComment,
    .VVGetError = &RWGetError,
    .VVSetMapView = &RWSetMapView,
    .VVSetBackFaces = &RWSetBackFaces,
    .VVAnimationClick = &RWAnimationClick,
    .VVSetFailSafeTexture = &RWSetFailSafeTexture,
    .VVSetAmbience = &RWSetAmbience,
    .VVGenericRequest = &GenericRequest,
    .VVSetDesignMode = &RWSetDesignMode,
    .VVAVIRecording = &RWAVIRecording,
    .VVSetAVIRecordData = &RWSetAVIRecordData,
};

const VVDriverTable kTable = VVDriverTableOf(kOperations);

}  // namespace

// C linkage keeps the exported name unmangled, and default visibility exports it even in a build
// that hides symbols. The table has static storage, so the caller must not free it, and asking for
// it touches no driver state.
extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
