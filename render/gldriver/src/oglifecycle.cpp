// Opening and closing the driver, the scene's defaults, its drawing surface and rendering context,
// palette notices, snapshots, and the error and comment.
#include <GL/glu.h>

#include <cstring>
#include <new>

#include "avirec/avirec.h"
#include "corekit/streamplugin.h"
#include "corekit/comptext.h"
#include "ogeditor.h"
#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"

namespace pg = platform::gl;

// Holds the driver's one state record, g_og, and carries it through opening, scene building,
// teardown and closing. OGInitialise makes the loaders, descriptions and camera and takes the
// window's device context; OGInitScene then puts plain defaults in the scene's fields.
// OGBuildScene needs the palette loader and the camera: it adds the two frames, then makes the
// memory surface, the context and the fixed OpenGL state, in that order. OGDestroyScene gives up
// the scene, context and surface, and OGTerminate the objects made at opening. Projection,
// snapshots and coordinate transforms read the same record.
OGDriverState g_og;

void OGSetComment(const char* text) { g_og.lastError.SetComment(text); }

// Needs a current context. glGetError clears the flag it returns, and that flag may come from an
// earlier call than the last one. Returns 1 for no error; otherwise 0, with the text left in the
// comment.
int OGCheckGLError() {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return 1;
  switch (error) {
    case GL_INVALID_ENUM: OGSetComment("gldriver.dll: Invalid enum."); break;
    case GL_INVALID_VALUE: OGSetComment("gldriver.dll: Invalid value."); break;
    case GL_INVALID_OPERATION: OGSetComment("gldriver.dll: Invalid operation."); break;
    case GL_STACK_OVERFLOW: OGSetComment("gldriver.dll: Stack overflow."); break;
    case GL_STACK_UNDERFLOW: OGSetComment("gldriver.dll: Stack underflow."); break;
    case GL_OUT_OF_MEMORY: OGSetComment("gldriver.dll: Out of memory."); break;
    default: OGSetComment("gldriver.dll: Unidentified error[1].");
  }
  return 0;
}

namespace {

// Material and light-model colours every opening starts with.
const GLfloat kModelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kMaterialAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kMaterialDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Deleting a null pointer does nothing and each pointer is nulled afterwards, so this can run on a
// half-made set or twice. The texture record's two loader pointers are cleared too, so that it
// does not keep addresses of deleted objects.
void DeleteLoaders() {
  delete g_og.camera;
  g_og.camera = nullptr;
  delete g_og.icon;
  delete g_og.bitmap;
  delete g_og.palette;
  g_og.icon = nullptr;
  g_og.bitmap = nullptr;
  g_og.palette = nullptr;
  g_og.textures.icon = nullptr;
  g_og.textures.bitmap = nullptr;
}

// The descriptions the driver owns from opening to closing: the sky faces', the fail-safes' and
// the fog copy. Returns whether there were any.
int DeleteDescriptions() {
  // The results are gathered with |= and not ||, because every description has to be released even
  // after one was found.
  int held = TXDeleteFailSafeTextures(&g_og.textures);
  for (OGSkyFace& face : g_og.sky) {
    held |= face.description != nullptr;
    face.description.reset();
  }
  held |= g_og.fog != nullptr;
  g_og.fog.reset();
  return held;
}

// Needs the new context current and the colours of OGInitialise in place. The order counts:
// OGSetUnlitState switches blending off and sets GL_REPLACE, so the texture mode set after it,
// GL_BLEND, is the one that remains.
int SetOpenGLState() {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  OGSetProjection();
  glMatrixMode(GL_MODELVIEW);
  // A query that writes nothing leaves 0 here, and the default of OGInitScene then stands.
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  if (size > 0) g_og.maxTextureSize = size;
  glDisable(GL_DITHER);
  OGSetUnlitState();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glEnable(GL_TEXTURE_2D);
  // Rows are read without padding. With OpenGL's default alignment of 4, a row of two 3-byte
  // pixels, 6 bytes, would be read as 8 and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glClearColor(0.1f, 0.1f, 0.4f, 1.0f);
  glClearIndex(0.0f);
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  GLint lights = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  if (lights > 0) g_og.lightCount = lights;
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, g_og.modelAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_og.materialDiffuse);
  // One check covers the whole sequence, since OpenGL keeps an error flag until it is read.
  return OGCheckGLError();
}

// The memory surface of the render size (no larger than the window) and a context drawing into it.
int MakeSurfaceAndContext(RECT* window) {
  // Only a display of 8 bits or fewer works through a palette, which is realised before the
  // surface is made.
  if (g_og.bitsPerPixel <= 8) {
    g_og.palette->PAInitAttributes(&g_og.paletteDevice, &g_og.paletteFormat);
    g_og.palette->PARealize(0);
  }
  // The surface call gets a copy, so the caller's rectangle, which OGBuildScene stores later,
  // stays as it was.
  RECT client = *window;
  if (!g_og.palette->MGCreateDCSurfaceInMemory(&g_og.surfaceDC, g_og.windowDC, &g_og.stretch,
                                               &client, &g_og.pfd))
    return 0;
  g_og.surfaceWidth = g_og.stretch.currentWidth;
  g_og.surfaceHeight = g_og.stretch.currentHeight;
  // The bitmap the memory context held at first is kept, since OGDestroyScene must select it back
  // before it can delete the surface's own.
  g_og.surfaceFirstBitmap = g_og.stretch.displaced;
  g_og.context = pg::CreateRenderContext(g_og.surfaceDC);
  g_og.selectionReady = 0;
  if (!g_og.context || !pg::MakeRenderCurrent(g_og.surfaceDC, g_og.context)) return 0;
  // The version can be read only once the context is current. "1.1.0" differs from "1.0" at the
  // third character and gives 1; "1.0" itself or a null string gives 0.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::strncmp(version, "1.0", 3) != 0;
}

}  // namespace

// Without a camera the view is 45 degrees high with aspect 1. The far plane is always farClip,
// which fog moves; the horizontal angle and half sizes are fetched only because the camera call
// returns them.
OGPerspective OGCurrentPerspective() {
  OGPerspective p{45.0, 1.0, CRTrans::kNearPlane, g_og.farClip};
  double horizontal = 0.0;
  float halfWidth = 0.0f, halfHeight = 0.0f;
  if (g_og.camera)
    g_og.camera->RTGetFieldOfView(&p.vertical, &horizontal, &halfWidth, &halfHeight, &p.aspect);
  return p;
}

// Multiplies onto the current matrix and does not reset it, so the caller chooses the matrix mode
// and what lies beneath.
void OGApplyPerspective() {
  const OGPerspective p = OGCurrentPerspective();
  gluPerspective(p.vertical, p.aspect, p.nearPlane, p.farPlane);
}

// Leaves GL_PROJECTION as the matrix mode; callers here go back to GL_MODELVIEW themselves.
void OGSetProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  OGApplyPerspective();
}

// On failure it undoes what this call has made and returns 0. The window and colour depth are
// stored last, after every step that can fail.
int OGInitialise(HINSTANCE instance, HWND window, int bitsPerPixel, int textureResolution,
                 int skyResolution, int renderWidth, int renderHeight) {
  OGSetComment("gldriver.dll: Initialising OpenGL interface... ");
  g_og.lastError.SetError(corekit::kNoError);

  // Everything from a former opening is dropped; the scene's own state is ordinal 3's.
  DeleteLoaders();
  DeleteDescriptions();
  // A default record supplies the starting light count; assigning it whole to g_og would wipe the
  // scene's state too.
  const OGDriverState fresh;
  g_og.lightCount = fresh.lightCount;
  g_og.skyFailSafeUsed = 0;
  std::memset(g_og.editorAngles, 0, sizeof g_og.editorAngles);
  std::memcpy(g_og.modelAmbient, kModelAmbient, sizeof kModelAmbient);
  std::memcpy(g_og.materialAmbient, kMaterialAmbient, sizeof kMaterialAmbient);
  std::memcpy(g_og.materialDiffuse, kMaterialDiffuse, sizeof kMaterialDiffuse);
  std::memcpy(g_og.untexturedAmbient, kMaterialAmbient, sizeof kMaterialAmbient);
  for (OGSkyFace& face : g_og.sky) {
    face = OGSkyFace();
    // The nothrow form gives null instead of an exception, so that a failure at a later face can
    // still free the earlier ones and return 0.
    face.description.reset(new (std::nothrow) CRCompText);
    if (!face.description) {
      DeleteDescriptions();
      return 0;
    }
    face.description->CTInitialise();
  }

  g_og.icon = new (std::nothrow) CRmIcon;
  g_og.bitmap = new (std::nothrow) CRmBitmap;
  g_og.palette = new (std::nothrow) CRmPalet;
  // All three are tried before the test; DeleteLoaders copes with those that are null.
  if (!g_og.icon || !g_og.bitmap || !g_og.palette) {
    DeleteLoaders();
    DeleteDescriptions();
    return 0;
  }
  g_og.icon->RIInitialise(instance, window, 32, textureResolution);
  g_og.bitmap->RBInitialise(window, 32, textureResolution);
  g_og.palette->PAInitialise();
  // The casts give the braced list one element type, without which the loop would not compile.
  for (CPicturekit* loader : {static_cast<CPicturekit*>(g_og.icon),
                              static_cast<CPicturekit*>(g_og.bitmap),
                              static_cast<CPicturekit*>(g_og.palette)}) {
    loader->MGSetRGBConversion(1);
    loader->MGSetBGRSwapping(1);
    loader->MGSetForceResolution(1);
  }
  // A depth of 16 passes 2 and a depth of 8 passes 1, the same limit at which palette work begins.
  // The format fields below are copied from the descriptor, so it must be filled first.
  g_og.palette->MGInitPixelFormatDescriptor(&g_og.pfd, bitsPerPixel > 8 ? 2 : 1);
  g_og.paletteFormat.colourBits = g_og.pfd.cColorBits;
  g_og.paletteFormat.redBits = g_og.pfd.cRedBits;
  g_og.paletteFormat.redShift = g_og.pfd.cRedShift;
  g_og.paletteFormat.greenBits = g_og.pfd.cGreenBits;
  g_og.paletteFormat.greenShift = g_og.pfd.cGreenShift;
  g_og.paletteFormat.blueBits = g_og.pfd.cBlueBits;
  g_og.paletteFormat.blueShift = g_og.pfd.cBlueShift;
  g_og.paletteDevice.bitsPerPixel = bitsPerPixel;

  // A texture resolution of 0 is allowed: OGBuildScene replaces it with the largest size OpenGL
  // reports.
  g_og.textureResolution = textureResolution;
  g_og.skyResolution = skyResolution;
  g_og.renderWidth = renderWidth;
  g_og.renderHeight = renderHeight;
  g_og.windowDC = pg::GetViewDC(window);
  if (!g_og.windowDC) {
    DeleteLoaders();
    DeleteDescriptions();
    return 0;
  }
  // The saved level is handed back when OGDestroyScene restores and releases this device context.
  g_og.windowSaved = pg::SaveDCState(g_og.windowDC);
  g_og.camera = new (std::nothrow) CRTrans;
  if (!g_og.camera) {
    // The parameter is used because g_og.window is not set until the camera exists.
    pg::ReleaseViewDC(window, g_og.windowDC);
    g_og.windowDC = nullptr;
    DeleteLoaders();
    DeleteDescriptions();
    return 0;
  }
  g_og.camera->RTInitialise();
  g_og.window = window;
  g_og.bitsPerPixel = bitsPerPixel;
  return 1;
}

// Returns whether a camera or loader was still held, so the test comes before the deletions. The
// context, surface and window's device context are not touched here; they belong to
// OGDestroyScene.
int OGTerminate() {
  OGCloseEditedObject();
  const int held = g_og.camera || g_og.icon || g_og.bitmap || g_og.palette;
  DeleteLoaders();
  DeleteDescriptions();
  RUDropPluginList();  // the stream plug-ins of the process go with the driver
  g_og.animations.plugins = nullptr;
  return held;
}

// Only assigns and frees nothing, not even the context, so it belongs before a scene is built or
// after one is destroyed. An id of -1 means there is none.
int OGInitScene() {
  g_og.context = nullptr;
  g_og.windowRect = {0, 0, 100, 100};
  g_og.rootFrame = g_og.cameraFrame = -1;
  g_og.skyFrame = g_og.skyMesh = -1;
  g_og.globalLight = -1;
  g_og.lighting = 0;
  g_og.mapView = 0;
  g_og.designMode = 0;
  // 64 is the least size OpenGL guarantees; SetOpenGLState puts the real limit in its place.
  g_og.maxTextureSize = 64;
  g_og.backFaces = 1;
  AVIResetScene();
  g_og.farClip = 750.0;
  g_og.skyFromArrays = 0;
  return 1;
}

int OGBuildScene(RECT* window, float zoom, int* rootFrame, int hardware) {
  if (!window || !g_og.palette || !g_og.camera) return 0;
  // Aspect and zoom go to the camera first, because SetOpenGLState builds the projection from
  // them.
  g_og.camera->RTSetAspectRatio(window);
  g_og.camera->RTSetZoomFactor(zoom);
  // The window's device context goes at ordinal 5; a scene built again takes it anew.
  if (!g_og.windowDC) {
    g_og.windowDC = pg::GetViewDC(g_og.window);
    if (!g_og.windowDC) return 0;
    g_og.windowSaved = pg::SaveDCState(g_og.windowDC);
  }
  OGFrame* root = OGAddFrame(0, 0, 0);
  if (!root) return 0;
  OGFrame* camera = OGAddFrame(0, 0, 0);
  // Both frames or neither: the ids are stored only when the pair exists.
  if (!camera) {
    OGRemoveFrame(root);
    return 0;
  }
  g_og.rootFrame = root->id;
  g_og.cameraFrame = camera->id;
  if (rootFrame) *rootFrame = g_og.rootFrame;

  g_og.palette->MGInitStretchInfo(&g_og.stretch, g_og.renderWidth, g_og.renderHeight);
  if (!MakeSurfaceAndContext(window)) return 0;

  // Cleared first, so null means the extension is absent. The address can be asked for only while
  // a context is current.
  g_og.colorTable = nullptr;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (extensions && std::strstr(extensions, "GL_EXT_paletted_texture"))
    g_og.colorTable = reinterpret_cast<OGColorTableProc>(pg::RenderProcAddress("glColorTableEXT"));

  if (!SetOpenGLState()) return 0;

  g_og.windowRect = *window;
  // Must follow SetOpenGLState, which reads the limit. With a limit of 2048, a request of 4096
  // becomes 2048, and so does 0; for 0 the loaders are told as well, since they were opened with
  // it.
  if (g_og.textureResolution > g_og.maxTextureSize) g_og.textureResolution = g_og.maxTextureSize;
  if (g_og.textureResolution == 0) {
    g_og.textureResolution = g_og.maxTextureSize;
    g_og.bitmap->RBSetResolution(g_og.textureResolution);
    g_og.icon->RISetBitmapResolution(g_og.textureResolution);
  }
  if (g_og.skyResolution > g_og.maxTextureSize) g_og.skyResolution = g_og.maxTextureSize;
  OGSetComment("gldriver.dll: OpenGL interface initialised: software emulation.");
  return 1;
}

int OGDestroyScene() {
  // The scene's objects first, while their context is still current.
  if (g_og.context && pg::CurrentRenderContext() != g_og.context)
    pg::MakeRenderCurrent(g_og.surfaceDC, g_og.context);
  OGForgetEditedObjectCopy();  // its frame goes with the scene
  OGDestroySceneData();
  OGDeleteAnimations();  // after the nodes, which leave their animations as they go
  OGDeleteAllTextures();
  g_og.rootFrame = g_og.cameraFrame = -1;
  g_og.skyFrame = g_og.skyMesh = -1;
  // A second call finds no context and ends here with success.
  if (!g_og.context) return 1;
  pg::MakeRenderCurrent(nullptr, nullptr);
  pg::DeleteRenderContext(g_og.context);
  g_og.context = nullptr;
  if (g_og.surfaceDC) {
    // Windows does not delete a bitmap that is still selected into a device context, so the first
    // one goes back in before the section and then the context are deleted.
    pg::SelectBitmap(g_og.surfaceDC, g_og.surfaceFirstBitmap);
    pg::DeleteBitmap(g_og.stretch.section);
    pg::DeleteMemoryDC(g_og.surfaceDC);
  }
  g_og.stretch.section = nullptr;
  g_og.stretch.memory = nullptr;
  g_og.surfaceDC = nullptr;
  g_og.surfaceFirstBitmap = nullptr;
  if (g_og.windowDC) {
    pg::RestoreDCState(g_og.windowDC, g_og.windowSaved);
    pg::ReleaseViewDC(g_og.window, g_og.windowDC);
    g_og.windowDC = nullptr;
  }
  return 1;
}

// A null window stands for the driver's own, and if the client area cannot be read the former
// rectangle is kept.
int OGReDraw(HWND window) {
  RECT client;
  if (pg::GetViewClientRect(window ? window : g_og.window, &client)) g_og.windowRect = client;
  g_og.sceneChanged = 1;  // the window asks for its picture again
  return OGRenderScene();
}

int OGOnPaletteNotice() {
  if (g_og.bitsPerPixel > 8 || !g_og.palette) return 1;
  return g_og.palette->PARealize(1);
}

// A small picture is 400 by 300. Otherwise right and bottom serve as width and height, which suits
// a client rectangle because it starts at 0, 0.
int OGStoreWindowToFile(char* file, int small) {
  if (!g_og.bitmap || !g_og.surfaceDC) return 0;
  HBITMAP picture = nullptr;
  // The surface holds the last frame at its own size, which is the render size cut to the window.
  if (!g_og.bitmap->RBGetBitmapFromDC(g_og.surfaceDC, g_og.surfaceWidth, g_og.surfaceHeight,
                                      &picture, small ? 400 : g_og.windowRect.right,
                                      small ? 300 : g_og.windowRect.bottom))
    return 0;
  // The result is kept so that the bitmap, owned here, is deleted whether or not the file was
  // written.
  const int written = g_og.bitmap->RBBitmap2BMPFile(picture, file);
  pg::DeleteBitmap(picture);
  return written;
}

int OGGetComment(char* out) { return VVReadComment(g_og.lastError, out); }

int OGGetError(unsigned int* code) { return VVReadError(g_og.lastError, code); }

// A null pointer is accepted and merely asks whether there is a camera frame.
int OGGetCameraFrameID(int* frame) {
  if (g_og.cameraFrame == -1) return 0;
  if (frame) *frame = g_og.cameraFrame;
  return 1;
}

int OGTransform(D3DRMVECTOR4D* screen, D3DVECTOR* world) {
  return g_og.camera && screen && world ? g_og.camera->RTWorld2Screen(screen, world) : 0;
}

int OGInverseTransform(D3DVECTOR* world, D3DRMVECTOR4D* screen) {
  return g_og.camera && screen && world ? g_og.camera->RTScreen2World(world, screen) : 0;
}

// The camera takes the zoom before the projection is rebuilt from it; a refused zoom leaves the
// projection alone.
int OGSetZoomFactor(float zoom) {
  if (!g_og.camera || !g_og.camera->RTSetZoomFactor(zoom)) return 0;
  OGSetProjection();
  glMatrixMode(GL_MODELVIEW);
  return 1;
}
