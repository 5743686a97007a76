// The driver's one export: its table of operations in ordinal order.
#include "ogshapes.h"
#include "ogstate.h"

namespace {

// Operations whose work comes with the sky box, the object editor and recording;
// until then they report failure.

int GenericRequest(tagRGenericRequest*) { return 0; }
int AVIRecording(int) { return 0; }
int SetAVIRecordData(char*, int, int, int, int, int, int, int, int) { return 0; }

// Mesh builders live and die with their frames here.
int DeleteMeshBuilder(int) { return 1; }
// Nothing in the system gives frames a steady rotation.
int SetRotation(int, int, float, float, float, float) { return 1; }
// A pick reports a single frame.
int GetNextFrameFromXY(int*) { return 0; }
int CloseFrameFromXY() { return 1; }

template <typename F>
VVProc P(F f) {
  return reinterpret_cast<VVProc>(f);
}

const VVDriverTable kTable = {
    VV_DRIVER_ORDINALS,
    {P(&OGInitialise),          P(&OGTerminate),           P(&OGInitScene),
     P(&OGBuildScene),          P(&OGDestroyScene),        P(&OGRenderScene),
     P(&OGReDraw),              P(&OGTransform),           P(&OGInverseTransform),
     P(&OGOnPaletteNotice),     P(&OGOnPaletteNotice),     P(&OGOnPaletteNotice),
     P(&OGAddFrameAndMeshBuilder), P(&OGDeleteChildFrame),     P(&DeleteMeshBuilder),
     P(&OGGetCameraFrameID),    P(&OGSetPosition),           P(&OGSetOrientation),
     P(&SetRotation),           P(&OGStoreWindowToFile),   P(&OGSetZoomFactor),
     P(&OGLoadTexture),           P(&OGAddUnitCube),           P(&OGAddBasePanelVector),
     P(&OGAddBasePanelFootPrint), P(&OGAddFileToMesh),       P(&OGSetSkyTexture),
     P(&OGGetFirstFrameFromXY),   P(&GetNextFrameFromXY),    P(&CloseFrameFromXY),
     P(&OGGetComment),          P(&OGGetError),            P(&OGSetMapView),
     P(&OGSetBackFaces),          P(&OGAnimationClick),        P(&OGSetFailSafeTexture),
     P(&OGSetAmbience),           P(&GenericRequest),        P(&OGSetDesignMode),
     P(&AVIRecording),          P(&SetAVIRecordData)}};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
