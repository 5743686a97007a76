// The Direct3D driver's state, one per process as the driver contract has it, and the routines its
// parts share.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/errorslot.h"
#include "corekit/lightfog.h"
#include "corekit/worldscreen.h"
#include "drivershare/textureanimation.h"
#include "drivershare/texturestore.h"
#include "picturekit/bitmap.h"
#include "picturekit/icon.h"
#include "platform/rm/rm.h"
#include "viewkit/drivercontract.h"

// One registered object: a frame, or a mesh builder with the frame that carries it and the spot
// light of that frame. The registry holds one reference on each object a record names.
struct DXObjectRecord {
  int kind = -1;  // 0 frame, 1 mesh builder
  int id = -1;
  int visible = 1;  // 0: the mesh builder of a light item whose cube shows only in design mode
  IDirect3DRMFrame* frame = nullptr;
  IDirect3DRMMeshBuilder* meshBuilder = nullptr;
  IDirect3DRMLight* spotLight = nullptr;
};
enum { DX_KIND_FRAME = 0, DX_KIND_MESH = 1 };

// A face that shows an animated texture, with its texture coordinates from before its first
// scroll (u, v of every vertex, last vertex last), and the driver's list of them: the one mesh
// reference of every animated image, with the two wave counters of squirming textures.
struct DXAnimatedFace {
  IDirect3DRMFace* face;
  IDirect3DRMMeshBuilder* mesh;
  CRAnimatedImage* image;
  std::vector<float> base;
};
struct DXAnimatedFaceList {
  std::vector<DXAnimatedFace> entries;
  int scrollWave = 0, squirm = TX_SQUIRM_START;
};

struct RWDeviceEntry {
  GUID guid{};
  int kind = -1;  // -1 none, 0 hardware, 1 MMX, 2 software
  uint32_t colorModel = 0;
  uint32_t freeTextureMemory = 0;
};
enum { RW_DEVICE_ENTRIES = 32, RW_KIND_HARDWARE = 0, RW_KIND_MMX = 1, RW_KIND_SOFTWARE = 2 };

// Releases a counted object when present and clears the reference.
template <typename T>
void RWRelease(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

struct RWDriverState {
  // Window and sizes.
  HWND window = nullptr;
  int bitsPerPixel = -1;
  int textureResolution = 0, skyResolution = 0;
  int renderWidth = 800, renderHeight = 600;
  int viewWidth = 800, viewHeight = 600;
  RECT windowRect{0, 0, 0, 0};

  // Service objects, from ordinal 1 to ordinal 2.
  std::unique_ptr<CRmIcon> icon;
  std::unique_ptr<CRmBitmap> bitmap;
  std::unique_ptr<CRTrans> camera;
  std::unique_ptr<CRCompText> sky;  // the current sky's description
  std::unique_ptr<CRLight> sceneLight, ambientLight;
  std::unique_ptr<CRFog> fog;

  // Retained-mode objects, from ordinal 4 to ordinal 5.
  IDirect3DRM* rm = nullptr;
  IDirectDrawClipper* clipper = nullptr;
  IDirect3DRMDevice* device = nullptr;
  IDirect3DRMViewport* viewport = nullptr;
  IDirect3DRMLight *ambient = nullptr, *directional = nullptr;
  IDirect3DRMFrame *ambientFrame = nullptr, *directionalFrame = nullptr;

  // Device choice.
  RWDeviceEntry devices[RW_DEVICE_ENTRIES];
  int deviceCount = 0, chosenDevice = 0;
  int clipperPath = 0;  // 1 the clipper (hardware) path, 0 the surface path
  int hardware = 0;

  // Settings.
  uint32_t renderQuality = D3DRMRENDER_GOURAUD;
  int dither = 0;
  uint32_t textureQuality = D3DRMTEXTURE_NEAREST;
  int mapView = 0, designMode = 0, backFaces = 1;

  // Scene.
  int rootFrame = -1, cameraFrame = -1;
  std::list<DXObjectRecord> registry;  // ascending ids
  int pickState = -9;
  D3DVECTOR cameraPosition{0, 0, 0}, cameraDirection{0, 0, 1}, cameraUp{0, 1, 0};
  int skyFrame = -1, skyMesh = -1;

  // Textures and their animations.
  TXTextureStore textures;
  TXAnimationStore animations;
  std::unique_ptr<DXAnimatedFaceList> animatedFaces;  // from the first animated face to ordinal 5

  // Recording (not built: ordinal 40 and 41 answer 1 and record nothing).

  corekit::ErrorSlot lastError{"", VV_COMMENT_SIZE - 1};
};

extern RWDriverState g_rw;

// The comment and error code, and the message convention: the failing call and the routine in
// the comment, the mapped id of the result as the code; returns 0.
int RWSetComment(const char* text);
int RWSetError(unsigned code);
int RWFail(const char* comment, HRESULT result);
int RWFailCode(const char* comment, unsigned code);
// Makes the scene layer's context current on entry to an operation.
void RWEnter();

// ---- Registry -------------------------------------------------------------------------------------
int DXAddObjectRecord(int kind, int* id);
int DXSetRecordObject(int kind, int id, RMObject* object, IDirect3DRMFrame* frame = nullptr);
DXObjectRecord* DXFindRecord(int kind, int id);
int DXRegisterFrame(IDirect3DRMFrame* frame, int* id);
int DXRegisterMeshBuilder(IDirect3DRMMeshBuilder* mesh, int* id, IDirect3DRMFrame* frame);
int DXGetFrame(int id, IDirect3DRMFrame** out);
int DXGetMeshBuilder(int id, IDirect3DRMMeshBuilder** out, IDirect3DRMFrame** frame = nullptr);
int DXGetFrameID(const IDirect3DRMFrame* frame, int* id);
int DXRemoveRecord(int kind, int id);
int DXRemoveAllRecords();
int DXSetMeshBuilderVisible(int id, int visible);
int DXShowLightMarkers();
int DXHideLightMarkers();
int DXAddFrameNoRelease(IDirect3DRMFrame* parent, IDirect3DRMFrame** out, float x, float y,
                        float z);
int RWRemoveChildFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame* child);

// ---- Mesh helpers ---------------------------------------------------------------------------------
int DXAddVectorFace(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                    IDirect3DRMTexture* texture, const D3DVECTOR* v0, const D3DVECTOR* v1,
                    const D3DVECTOR* v2, int order, float s0, float t0, float s1, float t1);
int DXAddVectorFace(CRCompText* description, float red, float green, float blue,
                    IDirect3DRMMeshBuilder* mesh, IDirect3DRMTexture* texture,
                    const D3DVECTOR* v0, const D3DVECTOR* v1, const D3DVECTOR* v2, float s0,
                    float t0, float s1, float t1, float s2, float t2);
int DXAddQuadFaces(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                   IDirect3DRMTexture* texture, const D3DVECTOR* a, const D3DVECTOR* b,
                   const D3DVECTOR* c, const D3DVECTOR* d, int tilingS, int tilingT, int mode);
int DXAddMeshNoRelease(IDirect3DRMFrame* frame, IDirect3DRMMeshBuilder** out);
int DXLoadImagenoRelease(D3DRMIMAGE* image, IDirect3DRMTexture** out);
int DXAddMeshBuilderToFrame(int frameId, int* meshId);
int DXAddChildFrame(int parentId, int* frameId, float x, float y, float z);
int DXRegisterSceneAndCamera(int* root, int* camera);
int DXAddCubeFaces(CRCompText* description, IDirect3DRMMeshBuilder* mesh,
                   IDirect3DRMTexture* texture, int tilingS, int tilingT, float scale);

// ---- Textures and animation -------------------------------------------------------------------------
TXTextureStore* DXTextureStore();
TXAnimationStore* DXAnimationStore();
// The texture object of a stored description, null when it is not in the store.
IDirect3DRMTexture* DXFindTexture(CRCompText* description);
// A face showing the description's animation joins the list; a mesh builder's faces leave it.
void DXRegisterAnimatedFace(CRCompText* description, IDirect3DRMFace* face);
DXAnimatedFaceList* DXAnimatedFaces();  // null before the first animated face
void DXRemoveMeshBuilderFaces(IDirect3DRMMeshBuilder* mesh);
void DXDeleteAnimations();
void DXDeleteAllTextures();

// ---- Scene parts ------------------------------------------------------------------------------------
int RWSetField(IDirect3DRMViewport* viewport);
int RWSetRenderQuality(IDirect3DRMDevice* device, uint32_t quality);
int RWApplyAmbience(CRLight* scene, CRLight* ambient, CRFog* fog);
int RWAttachSpotLight(IDirect3DRMFrame* frame, int meshId);
int RWSetSpotLight(int meshId, CRLight* light);

// ---- The contract's operations ----------------------------------------------------------------------
int RWInitialise(HINSTANCE, HWND, int bitsPerPixel, int textureResolution, int skyResolution,
                 int renderWidth, int renderHeight);
int RWTerminate();
int RWInitScene();
int RWBuildScene(RECT* window, float zoom, int* rootFrame, int hardware);
int RWDestroyScene();
int RWRenderScene();
int RWReDraw(HWND window);
// AVI recording (ordinals 40 and 41) over the shared recording code; the view's context that
// captures read is given back at ordinal 2.
int RWAVIRecording(int on);
int RWSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                       int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                       int ninth);
void RWReleaseCaptureView();
int RWTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world);
int RWInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen);
int RWOnPaletteChanged();
int RWAddFrameAndMeshBuilder(int parent, int* frame, int* mesh, float x, float y, float z);
int RWDeleteChildFrame(int parent, int frame);
int RWDeleteMeshBuilder(int mesh);
int RWGetCameraFrameID(int* frame);
int RWSetPosition(int frame, float x, float y, float z);
int RWSetOrientation(int frame, D3DVECTOR* direction, D3DVECTOR* up);
int RWSetRotation(int reference, int frame, float x, float y, float z, float angle);
int RWStoreWindowToFile(char* file, int small);
int RWSetZoomFactor(float zoom);
int RWLoadTexture(CRCompText* description);
int RWAddUnitCube(int mesh, CRCompText* texture, float edge, CRLight* light);
int RWAddBasePanelVector(int mesh, D3DVECTOR* outline, CRCompText* texture, CRCompPanel* panel,
                         int mode, CRLight* light);
int RWAddBasePanelFootPrint(int mesh, CRFootPrint* outline, CRCompText* texture,
                            CRCompPanel* panel, int facing, CRLight* light);
int RWAddFileToMesh(int mesh, char* file, float scale, CRLight* light, CRCompText* texture);
int RWSetSkyTexture(CRCompText* sky);
int RWGetFirstFrameFromXY(int x, int y, int* frame);
int RWCloseFrameFromXY();
int RWGetComment(char* out);
int RWGetError(unsigned int* code);
int RWSetMapView(int on);
int RWSetBackFaces(int on);
int RWAnimationClick();
int RWSetFailSafeTexture(CRCompText* texture);
int RWSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe);
int RWSetDesignMode(int on);
