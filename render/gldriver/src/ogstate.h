// The OpenGL driver's state: one per process, as the driver contract has it.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "corekit/lightfog.h"
#include "corekit/worldscreen.h"
#include "drivershare/textureanimation.h"
#include "drivershare/texturestore.h"
#include "picturekit/bitmap.h"
#include "picturekit/drawsurface.h"
#include "picturekit/icon.h"
#include "picturekit/palet.h"
#include "platform/gl/drawtypes.h"
#include "viewkit/drivercontract.h"
#include "ogscene.h"

typedef void (*OGColorTableProc)(GLenum, GLenum, GLsizei, GLenum, GLenum, const void*);

struct OGDriverState {
  // The host's view and its device context (held from ordinal 1, released by ordinal 5).
  HWND window = nullptr;
  HDC windowDC = nullptr;
  int windowSaved = 0;
  int bitsPerPixel = 32;
  PKDevice paletteDevice;  // the window's device as the palette object sees it

  // The image loaders and the palette object, with its pixel format and stretch information.
  CRmIcon* icon = nullptr;
  CRmBitmap* bitmap = nullptr;
  CRmPalet* palette = nullptr;
  PIXELFORMATDESCRIPTOR pfd{};
  PKPixelFormat paletteFormat;
  MGSTRETCHINFO stretch{};
  CRTrans* camera = nullptr;  // the camera transform: projection and world-screen mapping

  int textureResolution = 0, skyResolution = 0, renderWidth = 0, renderHeight = 0;
  int maxTextureSize = 64;
  int lightCount = 8;

  // The off-screen surface and the rendering context drawing into it.
  HDC surfaceDC = nullptr;
  HBITMAP surfaceFirstBitmap = nullptr;
  int surfaceWidth = 0, surfaceHeight = 0;
  HGLRC context = nullptr;
  OGColorTableProc colorTable = nullptr;

  RECT windowRect{0, 0, 100, 100};
  int rootFrame = -1, cameraFrame = -1;

  // The scene: frames and nodes in creation order, the pools and their display lists.
  OGFrameStore frames{OG_FIRST_FRAME_ID};
  OGNodeStore nodes{OG_FIRST_NODE_ID};
  OGPool pools[3];  // static, dynamic, sky
  OGDisplayList staticList, skyList;
  int staticListStale = 0;  // the static pool changed since its list was compiled
  int staticListLit = 0;    // the static list was compiled with lighting on, with normals
  int selectionReady = 0;   // the context has run a selection pass
  // The next frame may differ from the one the window shows (the scene, the view or the surface
  // changed since): a render pass with nothing changed leaves the window as it is.
  int sceneChanged = 1;
  // Static and dynamic pools whose nodes went: rebuilt once, before anything reads them.
  int poolStale[2] = {0, 0};
  OGSkyFace sky[6];  // entries forward, back, right, left, up, down (the sky pool's groups)
  int skyFrame = -1, skyMesh = -1;

  // Lights: the table of lights in use, the global light's number and the colours in force.
  std::vector<OGLight> lights;
  int globalLight = -1;
  GLfloat modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  GLfloat materialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  GLfloat materialDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  GLfloat untexturedAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  std::unique_ptr<CRFog> fog;  // the driver's copy, made by the first ordinal 37

  // Textures: the store and its fail-safe descriptions.
  TXTextureStore textures;
  int skyFailSafeUsed = 0;
  TXAnimationStore animations;  // the animation registry and the stream plug-ins

  int lighting = 0, backFaces = 1, mapView = 0, designMode = 0, skyFromArrays = 0;
  double farClip = 750.0;
  double editorAngles[3] = {0, 0, 0};  // the object editor's view angles about x, y and z (degrees)

  // The last error (this driver never sets one) and the comment, its last message.
  corekit::ErrorSlot lastError{"", VV_COMMENT_SIZE - 1};
};

extern OGDriverState g_og;

// Copies text into the comment, cut to its buffer (never inside a character).
void OGSetComment(const char* text);
// Reads the OpenGL error: 1 when there is none, else 0 with the comment saying which.
int OGCheckGLError();
// Draws one frame into the surface and shows it in the window.
int OGRenderScene();
// The camera transform's perspective: its vertical field of view (degrees) and aspect ratio, near
// 0.7, far the far clipping distance.
struct OGPerspective {
  double vertical, aspect, nearPlane, farPlane;
};
OGPerspective OGCurrentPerspective();
// That perspective, applied to the current matrix.
void OGApplyPerspective();
// A fresh projection of that perspective; leaves the projection matrix current.
void OGSetProjection();

// The operations of the contract that this driver's life cycle answers.
int OGInitialise(HINSTANCE, HWND, int bitsPerPixel, int textureResolution, int skyResolution,
                 int renderWidth, int renderHeight);
int OGTerminate();
int OGInitScene();
int OGBuildScene(RECT* window, float zoom, int* rootFrame, int hardware);
int OGDestroyScene();
int OGReDraw(HWND window);
int OGOnPaletteNotice();
int OGStoreWindowToFile(char* file, int small);
int OGGetComment(char* out);
int OGGetError(unsigned int* code);
int OGGetCameraFrameID(int* frame);
int OGTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world);
int OGInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen);
int OGSetZoomFactor(float zoom);
// AVI recording (ordinals 40 and 41); the recording state is the shared recording code's.
int OGAVIRecording(int on);
int OGSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                       int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                       int ninth);

// The shared stores with this driver's side filled in.
TXTextureStore* OGTextureStore();
TXAnimationStore* OGAnimationStore();
// Ordinal 22 for texture lists, sampled and stream animations.
int OGLoadAnimatedTexture(CRCompText* description);
// A committed node showing an animated texture joins its animation; a node going leaves it.
void OGLinkAnimation(OGMeshNode* node, CRCompText* texture);
void OGUnlinkAnimation(OGMeshNode* node);
// The animation callback: applies one tick of the image to the node and its pool copy.
int OGTextureTick(OGMeshNode* node, CRAnimatedImage* image, CPicturekitList* frame);
// Deletes the animation registry with every animated image (the scene goes).
void OGDeleteAnimations();
