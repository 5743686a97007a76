// The driver's one export: its table of operations in ordinal order.
#include "ogstate.h"

namespace {

// Operations whose work comes with the frame list, the camera transform, textures, geometry,
// lights and recording; until then they report failure.
int AddFrameAndMeshBuilder(int, int*, int*, float, float, float) { return 0; }
int DeleteChildFrame(int, int) { return 0; }
int SetPosition(int, float, float, float) { return 0; }
int SetOrientation(int, D3DVECTOR*, D3DVECTOR*) { return 0; }
int LoadTexture(CRCompText*) { return 0; }
int AddUnitCube(int, CRCompText*, float, CRLight*) { return 0; }
int AddBasePanelVector(int, D3DVECTOR*, CRCompText*, CRCompPanel*, int, CRLight*) { return 0; }
int AddBasePanelFootPrint(int, CRFootPrint*, CRCompText*, CRCompPanel*, int, CRLight*) { return 0; }
int AddFileToMesh(int, char*, float, CRLight*, CRCompText*) { return 0; }
int SetSkyTexture(CRCompText*) { return 0; }
int GetFirstFrameFromXY(int, int, int*) { return 0; }
int SetMapView(int) { return 0; }
int SetBackFaces(int) { return 0; }
int SetFailSafeTexture(CRCompText*) { return 0; }
int SetAmbience(CRLight*, CRLight*, CRFog*, int) { return 0; }
int GenericRequest(tagRGenericRequest*) { return 0; }
int SetDesignMode(int) { return 0; }
int AVIRecording(int) { return 0; }
int SetAVIRecordData(char*, int, int, int, int, int, int, int, int) { return 0; }

// Mesh builders live and die with their frames here.
int DeleteMeshBuilder(int) { return 1; }
// Nothing in the system gives frames a steady rotation.
int SetRotation(int, int, float, float, float, float) { return 1; }
// A pick reports a single frame.
int GetNextFrameFromXY(int*) { return 0; }
int CloseFrameFromXY() { return 1; }
// Without texture animations there is nothing to tick.
int AnimationClick() { return 1; }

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
     P(&AddFrameAndMeshBuilder), P(&DeleteChildFrame),     P(&DeleteMeshBuilder),
     P(&OGGetCameraFrameID),    P(&SetPosition),           P(&SetOrientation),
     P(&SetRotation),           P(&OGStoreWindowToFile),   P(&OGSetZoomFactor),
     P(&LoadTexture),           P(&AddUnitCube),           P(&AddBasePanelVector),
     P(&AddBasePanelFootPrint), P(&AddFileToMesh),         P(&SetSkyTexture),
     P(&GetFirstFrameFromXY),   P(&GetNextFrameFromXY),    P(&CloseFrameFromXY),
     P(&OGGetComment),          P(&OGGetError),            P(&SetMapView),
     P(&SetBackFaces),          P(&AnimationClick),        P(&SetFailSafeTexture),
     P(&SetAmbience),           P(&GenericRequest),        P(&SetDesignMode),
     P(&AVIRecording),          P(&SetAVIRecordData)}};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}
