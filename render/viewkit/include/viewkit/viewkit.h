// The driver loader: loads one render driver by its file name from the install folder's bin, binds
// its 41 operations and forwards each method to one of them. One driver per process: the table of
// bound operations is process-wide, and loading a second driver replaces the first one's table.
// The loader's own error (5 none, 7000 the driver did not load, 7001 an operation is missing) and
// comment are process-wide too.
#pragma once

#include "viewkit/drivercontract.h"

int GVVSetError(unsigned int code);
int GVVGetError(unsigned int* code);  // 0, writing nothing, while the code is 5
int GVVSetComment(const char* text);
int GVVCatComment(const char* text);
int GVVGetComment(char* out);         // out holds VV_COMMENT_SIZE characters

class CViewkit {
 public:
  CViewkit() = default;
  // Lets the driver go: its scene is destroyed, and when that succeeded it is terminated.
  ~CViewkit();
  CViewkit(const CViewkit&) = delete;
  CViewkit& operator=(const CViewkit&) = delete;

  // Loads and binds the driver, then opens it (ordinal 1) with the other arguments. 0 with the
  // loader's error 7000 or 7001 and a comment naming the file when binding fails.
  int VVInitialise(const char* driver, HINSTANCE instance, HWND window, int bitsPerPixel,
                   int textureResolution, int skyResolution, int renderWidth, int renderHeight);

  // Each forwards to one driver operation; 0 while no driver is bound.
  int VVInitScene();
  int VVBuildScene(RECT* window, float zoom, int* rootFrame, int hardware);
  int VVRenderScene();
  int VVReDraw(HWND window);
  int VVTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world);
  int VVInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen);
  int VVOnQueryNewPalette();
  int VVOnPaletteChanged();
  int VVOnSysColorChange();
  int VVAddFrameAndMeshBuilder(int parent, int* frame, int* meshBuilder, float x, float y,
                               float z);
  int VVDeleteChildFrame(int parent, int frame);
  int VVDeleteMeshBuilder(int meshBuilder);
  int VVGetCameraFrameID(int* frame);
  int VVSetPosition(int frame, float x, float y, float z);
  int VVSetOrientation(int frame, D3DVECTOR* direction, D3DVECTOR* up);
  int VVSetRotation(int reference, int frame, float x, float y, float z, float angle);
  int VVStoreWindowToFile(char* file, int small);
  int VVSetZoomFactor(float zoom);
  int VVLoadTexture(CRCompText* texture);
  int VVAddUnitCube(int meshBuilder, CRCompText* texture, float edge, CRLight* light);
  int VVAddBasePanel(int meshBuilder, D3DVECTOR* outline, CRCompText* texture, CRCompPanel* panel,
                     int unused, CRLight* light);
  int VVAddBasePanel(int meshBuilder, CRFootPrint* outline, CRCompText* texture,
                     CRCompPanel* panel, int facing, CRLight* light);
  int VVAddFileToMesh(int meshBuilder, char* file, float scale, CRLight* light,
                      CRCompText* texture);
  int VVSetSkyTexture(CRCompText* sky);
  int VVGetFirstFrameFromXY(int x, int y, int* frame);
  int VVGetNextFrameFromXY(int* frame);
  int VVCloseFrameFromXY();
  int VVGetComment(char* out);
  int VVGetError(unsigned int* code);
  int VVSetMapView(int on);
  int VVSetBackFaces(int on);
  int VVAnimationClick();
  int VVSetFailSafeTexture(CRCompText* texture);
  int VVSetAmbience(CRLight* scene, CRLight* ambient, CRFog* fog, int wireframe);
  int VVGenericRequest(tagRGenericRequest* request);
  int VVSetDesignMode(int on);
  int VVAVIRecording(int on);
  int VVSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                         int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                         int spare);

 private:
  int Unload();
  void* m_module = nullptr;
};
