// The render-driver contract: the 41 operations a driver offers, in ordinal order.
//
// A driver is a shared object that keeps its old file name ("gldriver.dll") and exports one C
// function, VVGetDriverTable, returning its table: entry n - 1 is ordinal n, and an entry that is
// null or beyond the table's count is an ordinal the driver lacks. Drivers hold all their state
// process-wide; only the driver loader calls these.
#pragma once

#include <cstdint>

#include "corekit/d3dtypes.h"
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

typedef int (*VVProc)();  // an entry of the table; called through its own signature below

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

// Room for a driver's or the loader's comment, terminator included.
enum { VV_COMMENT_SIZE = 264 };
