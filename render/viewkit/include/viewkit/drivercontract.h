// The render-driver contract: the 41 operations a driver offers, in ordinal order.
//
// A driver is a shared object that keeps its old file name ("gldriver.dll") and exports one C
// function, VVGetDriverTable, returning its table: entry n - 1 is ordinal n, and an entry that is
// null or beyond the table's count is an ordinal the driver lacks. Drivers hold all their state
// process-wide; only the driver loader calls these.
//
// The table's entries carry no signature. A driver fills a VVDriverOperations, whose members are
// typed, so that the compiler checks each ordinal's function (designated initialisers bind each
// function to its ordinal by name), and exports VVDriverTableOf(operations); the loader turns the
// table back with VVDriverOperationsOf and calls only the typed members. A driver may still fill
// the entries itself, each cast from its own ordinal's signature.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "corekit/d3dtypes.h"
#include "corekit/errorslot.h"
#include "platform/gl/drawtypes.h"

class CRCompText;
class CRLight;
class CRFog;
class CRFootPrint;
class CRCompPanel;

// An open-ended request of ordinal 38, for the object editor. The three pointers are 64 bits wide
// on this platform; the other fields are 32-bit.
struct tagRGenericRequest {
  uint32_t size;        // the record's own size, set by the caller
  int32_t category;     // 0 works on the edited object, 1 changes how it is shown
  int32_t flag;
  char* text;           // a file path for the load and store requests
  void* list;           // for one marking request
  void* object;         // a selection record handed in or out
  int32_t unused1, unused2, unused3;
  int32_t request;      // request code
  int32_t subMode;
  int32_t unused4;
  int32_t x, y;         // window pixels, for the picking requests
  int32_t unused5;
  int32_t loadMark;     // set to -1 by the load request
  int32_t value;        // for the marking request by value
};

enum { VV_DRIVER_ORDINALS = 41 };

// An entry of the table: a function of its ordinal's signature below, carried untyped.
typedef int (*VVProc)();

struct VVDriverTable {
  uint32_t count;  // entries present, VV_DRIVER_ORDINALS for a complete driver
  VVProc entries[VV_DRIVER_ORDINALS];
};

#define VV_DRIVER_TABLE_EXPORT "VVGetDriverTable"
typedef const VVDriverTable* (*VVGetDriverTableProc)();

// The signature of each ordinal.
typedef int (*VVInitialiseProc)(HINSTANCE, HWND, int bitsPerPixel, int textureResolution,
                                int skyResolution, int renderWidth, int renderHeight);  // 1
typedef int (*VVTerminateProc)();                                                       // 2
typedef int (*VVInitSceneProc)();                                                       // 3
typedef int (*VVBuildSceneProc)(RECT* window, float zoom, int* rootFrame, int hardware);  // 4
typedef int (*VVDestroySceneProc)();                                                    // 5
typedef int (*VVRenderSceneProc)();                                                     // 6
typedef int (*VVReDrawProc)(HWND);                                                      // 7
typedef int (*VVTransformProc)(D3DRMVECTOR4D* screen, D3DVECTOR* world);                // 8
typedef int (*VVInverseTransformProc)(D3DVECTOR* world, D3DRMVECTOR4D* screen);         // 9
typedef int (*VVOnQueryNewPaletteProc)();                                               // 10
typedef int (*VVOnPaletteChangedProc)();                                                // 11
typedef int (*VVOnSysColorChangeProc)();                                                // 12
typedef int (*VVAddFrameAndMeshBuilderProc)(int parent, int* frame, int* meshBuilder, float x,
                                            float y, float z);                          // 13
typedef int (*VVDeleteChildFrameProc)(int parent, int frame);                           // 14
typedef int (*VVDeleteMeshBuilderProc)(int meshBuilder);                                // 15
typedef int (*VVGetCameraFrameIDProc)(int* frame);                                      // 16
typedef int (*VVSetPositionProc)(int frame, float x, float y, float z);                 // 17
typedef int (*VVSetOrientationProc)(int frame, D3DVECTOR* direction, D3DVECTOR* up);    // 18
typedef int (*VVSetRotationProc)(int reference, int frame, float x, float y, float z,
                                 float angle);                                          // 19
typedef int (*VVStoreWindowToFileProc)(char* file, int small);                          // 20
typedef int (*VVSetZoomFactorProc)(float zoom);                                         // 21
typedef int (*VVLoadTextureProc)(CRCompText* texture);                                  // 22
typedef int (*VVAddUnitCubeProc)(int meshBuilder, CRCompText* texture, float edge,
                                 CRLight* light);                                       // 23
typedef int (*VVAddBasePanelVectorProc)(int meshBuilder, D3DVECTOR* outline,
                                        CRCompText* texture, CRCompPanel* panel, int unused,
                                        CRLight* light);                                // 24
typedef int (*VVAddBasePanelFootPrintProc)(int meshBuilder, CRFootPrint* outline,
                                           CRCompText* texture, CRCompPanel* panel, int facing,
                                           CRLight* light);                             // 25
typedef int (*VVAddFileToMeshProc)(int meshBuilder, char* file, float scale, CRLight* light,
                                   CRCompText* texture);                                // 26
typedef int (*VVSetSkyTextureProc)(CRCompText* sky);                                    // 27
typedef int (*VVGetFirstFrameFromXYProc)(int x, int y, int* frame);                     // 28
typedef int (*VVGetNextFrameFromXYProc)(int* frame);                                    // 29
typedef int (*VVCloseFrameFromXYProc)();                                                // 30
typedef int (*VVGetCommentProc)(char* out);                                             // 31
typedef int (*VVGetErrorProc)(unsigned int* code);                                      // 32
typedef int (*VVSetMapViewProc)(int on);                                                // 33
typedef int (*VVSetBackFacesProc)(int on);                                              // 34
typedef int (*VVAnimationClickProc)();                                                  // 35
typedef int (*VVSetFailSafeTextureProc)(CRCompText* texture);                           // 36
typedef int (*VVSetAmbienceProc)(CRLight* scene, CRLight* ambient, CRFog* fog,
                                 int wireframe);                                        // 37
typedef int (*VVGenericRequestProc)(tagRGenericRequest* request);                       // 38
typedef int (*VVSetDesignModeProc)(int on);                                             // 39
typedef int (*VVAVIRecordingProc)(int on);                                              // 40
typedef int (*VVSetAVIRecordDataProc)(char* film, int frameLimit, int recordWidth,
                                      int recordHeight, int sourceWidth, int sourceHeight,
                                      int framesPerFile, int startFrame, int spare);    // 41

// The operations by ordinal, each with its own signature; null for an ordinal the driver lacks.
struct VVDriverOperations {
  VVInitialiseProc VVInitialise;                          // 1
  VVTerminateProc VVTerminate;                            // 2
  VVInitSceneProc VVInitScene;                            // 3
  VVBuildSceneProc VVBuildScene;                          // 4
  VVDestroySceneProc VVDestroyScene;                      // 5
  VVRenderSceneProc VVRenderScene;                        // 6
  VVReDrawProc VVReDraw;                                  // 7
  VVTransformProc VVTransform;                            // 8
  VVInverseTransformProc VVInverseTransform;              // 9
  VVOnQueryNewPaletteProc VVOnQueryNewPalette;            // 10
  VVOnPaletteChangedProc VVOnPaletteChanged;              // 11
  VVOnSysColorChangeProc VVOnSysColorChange;              // 12
  VVAddFrameAndMeshBuilderProc VVAddFrameAndMeshBuilder;  // 13
  VVDeleteChildFrameProc VVDeleteChildFrame;              // 14
  VVDeleteMeshBuilderProc VVDeleteMeshBuilder;            // 15
  VVGetCameraFrameIDProc VVGetCameraFrameID;              // 16
  VVSetPositionProc VVSetPosition;                        // 17
  VVSetOrientationProc VVSetOrientation;                  // 18
  VVSetRotationProc VVSetRotation;                        // 19
  VVStoreWindowToFileProc VVStoreWindowToFile;            // 20
  VVSetZoomFactorProc VVSetZoomFactor;                    // 21
  VVLoadTextureProc VVLoadTexture;                        // 22
  VVAddUnitCubeProc VVAddUnitCube;                        // 23
  VVAddBasePanelVectorProc VVAddBasePanelVector;          // 24
  VVAddBasePanelFootPrintProc VVAddBasePanelFootPrint;    // 25
  VVAddFileToMeshProc VVAddFileToMesh;                    // 26
  VVSetSkyTextureProc VVSetSkyTexture;                    // 27
  VVGetFirstFrameFromXYProc VVGetFirstFrameFromXY;        // 28
  VVGetNextFrameFromXYProc VVGetNextFrameFromXY;          // 29
  VVCloseFrameFromXYProc VVCloseFrameFromXY;              // 30
  VVGetCommentProc VVGetComment;                          // 31
  VVGetErrorProc VVGetError;                              // 32
  VVSetMapViewProc VVSetMapView;                          // 33
  VVSetBackFacesProc VVSetBackFaces;                      // 34
  VVAnimationClickProc VVAnimationClick;                  // 35
  VVSetFailSafeTextureProc VVSetFailSafeTexture;          // 36
  VVSetAmbienceProc VVSetAmbience;                        // 37
  VVGenericRequestProc VVGenericRequest;                  // 38
  VVSetDesignModeProc VVSetDesignMode;                    // 39
  VVAVIRecordingProc VVAVIRecording;                      // 40
  VVSetAVIRecordDataProc VVSetAVIRecordData;              // 41
};

// Each member stands where its ordinal's entry stands in the table, so the two convert by copying.
static_assert(sizeof(VVDriverOperations) == sizeof(VVProc) * VV_DRIVER_ORDINALS);
#define VV_AT_ORDINAL(member, ordinal)                                                   \
  static_assert(offsetof(VVDriverOperations, member) == sizeof(VVProc) * ((ordinal)-1) && \
                    sizeof(VVDriverOperations::member) == sizeof(VVProc),                \
                #member " is ordinal " #ordinal)
VV_AT_ORDINAL(VVInitialise, 1);
VV_AT_ORDINAL(VVTerminate, 2);
VV_AT_ORDINAL(VVInitScene, 3);
VV_AT_ORDINAL(VVBuildScene, 4);
VV_AT_ORDINAL(VVDestroyScene, 5);
VV_AT_ORDINAL(VVRenderScene, 6);
VV_AT_ORDINAL(VVReDraw, 7);
VV_AT_ORDINAL(VVTransform, 8);
VV_AT_ORDINAL(VVInverseTransform, 9);
VV_AT_ORDINAL(VVOnQueryNewPalette, 10);
VV_AT_ORDINAL(VVOnPaletteChanged, 11);
VV_AT_ORDINAL(VVOnSysColorChange, 12);
VV_AT_ORDINAL(VVAddFrameAndMeshBuilder, 13);
VV_AT_ORDINAL(VVDeleteChildFrame, 14);
VV_AT_ORDINAL(VVDeleteMeshBuilder, 15);
VV_AT_ORDINAL(VVGetCameraFrameID, 16);
VV_AT_ORDINAL(VVSetPosition, 17);
VV_AT_ORDINAL(VVSetOrientation, 18);
VV_AT_ORDINAL(VVSetRotation, 19);
VV_AT_ORDINAL(VVStoreWindowToFile, 20);
VV_AT_ORDINAL(VVSetZoomFactor, 21);
VV_AT_ORDINAL(VVLoadTexture, 22);
VV_AT_ORDINAL(VVAddUnitCube, 23);
VV_AT_ORDINAL(VVAddBasePanelVector, 24);
VV_AT_ORDINAL(VVAddBasePanelFootPrint, 25);
VV_AT_ORDINAL(VVAddFileToMesh, 26);
VV_AT_ORDINAL(VVSetSkyTexture, 27);
VV_AT_ORDINAL(VVGetFirstFrameFromXY, 28);
VV_AT_ORDINAL(VVGetNextFrameFromXY, 29);
VV_AT_ORDINAL(VVCloseFrameFromXY, 30);
VV_AT_ORDINAL(VVGetComment, 31);
VV_AT_ORDINAL(VVGetError, 32);
VV_AT_ORDINAL(VVSetMapView, 33);
VV_AT_ORDINAL(VVSetBackFaces, 34);
VV_AT_ORDINAL(VVAnimationClick, 35);
VV_AT_ORDINAL(VVSetFailSafeTexture, 36);
VV_AT_ORDINAL(VVSetAmbience, 37);
VV_AT_ORDINAL(VVGenericRequest, 38);
VV_AT_ORDINAL(VVSetDesignMode, 39);
VV_AT_ORDINAL(VVAVIRecording, 40);
VV_AT_ORDINAL(VVSetAVIRecordData, 41);
#undef VV_AT_ORDINAL

// The table that carries the operations: every ordinal counted, a null member a missing entry.
inline VVDriverTable VVDriverTableOf(const VVDriverOperations& operations) {
  VVDriverTable table{};
  table.count = VV_DRIVER_ORDINALS;
  std::memcpy(table.entries, &operations, sizeof operations);
  return table;
}

// The typed operations a table carries; entries beyond its count are null.
inline VVDriverOperations VVDriverOperationsOf(const VVDriverTable& table) {
  VVProc entries[VV_DRIVER_ORDINALS] = {};
  const uint32_t count = std::min<uint32_t>(table.count, VV_DRIVER_ORDINALS);
  std::memcpy(entries, table.entries, sizeof(VVProc) * count);
  VVDriverOperations operations;
  std::memcpy(&operations, entries, sizeof operations);
  return operations;
}

// Room for a driver's or the loader's comment, terminator included.
enum { VV_COMMENT_SIZE = 264 };

// The error and comment reads of the loader and of gldriver (ordinals 32 and 31): the code with 1,
// or 0 writing nothing while there is no error; the comment copied whole, also when empty, with 1.
inline int VVReadError(const corekit::ErrorSlot& slot, unsigned int* code) {
  if (!slot.HasError()) return 0;
  if (code) *code = static_cast<unsigned int>(slot.Error());
  return 1;
}
inline int VVReadComment(const corekit::ErrorSlot& slot, char* out) {
  if (out) std::memcpy(out, slot.Comment(), std::strlen(slot.Comment()) + 1);
  return 1;
}
