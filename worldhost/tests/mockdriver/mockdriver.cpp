// The engine tests' render driver: records each operation it is called with (see
// tests/support/mockdriver.h) and keeps just enough of a scene to answer like a driver: frame and
// mesh-builder ids, the root and camera frames, unknown frames refused.
#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

#include "../support/mockdriver.h"
#include "corekit/comptext.h"
#include "corekit/limits.h"
#include "viewkit/drivercontract.h"

namespace {

constexpr int kRootFrame = 1;
constexpr int kCameraFrame = 2;

WHMockDriver& State() {
  static WHMockDriver state;
  return state;
}

void Put(std::string& line, int v) { line += " " + std::to_string(v); }
void Put(std::string& line, float v) {
  char text[32];
  std::snprintf(text, sizeof text, " %g", v);
  line += text;
}
void Put(std::string& line, D3DVECTOR* v) {
  if (!v) {
    line += " null";
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, " %g,%g,%g", v->x, v->y, v->z);
  line += text;
}
void Put(std::string& line, char* v) { line += std::string(" ") + (v ? v : "null"); }
template <typename T>
void Put(std::string& line, T* v) {
  line += v ? " ptr" : " null";
}
template <typename T>
  requires(!std::is_pointer_v<T> && !std::is_arithmetic_v<T>)
void Put(std::string& line, T) {
  line += " handle";
}

template <typename... A>
bool Record(int ordinal, A... args) {
  if (State().onCall) State().onCall(ordinal);
  std::string line = std::to_string(ordinal);
  (Put(line, args), ...);
  State().calls.push_back(line);
  if (State().failOrdinal != ordinal) return true;
  if (State().failAfter > 0) {
    --State().failAfter;
    return true;
  }
  return false;
}

template <int N, typename Proc>
struct Op;
template <int N, typename... A>
struct Op<N, int (*)(A...)> {
  // No error of its own, as the real drivers answer by default.
  static constexpr bool kAnswersNo = N == 32;
  static int Run(A... args) { return Record(N, args...) && !kAnswersNo ? 1 : 0; }
};

int BuildScene(RECT* window, float zoom, int* root, int hardware) {
  if (!Record(4, zoom, hardware)) return 0;
  State().frames = {kRootFrame, kCameraFrame};
  if (root) *root = kRootFrame;
  return 1;
}

int AddFrame(int parent, int* frame, int* mesh, float x, float y, float z) {
  if (!Record(13, parent, x, y, z)) return 0;
  auto& frames = State().frames;
  if (std::find(frames.begin(), frames.end(), parent) == frames.end()) return 0;
  *frame = State().nextFrame++;
  *mesh = State().nextMesh++;
  frames.push_back(*frame);
  return 1;
}

int DeleteFrame(int parent, int frame) {
  if (!Record(14, parent, frame)) return 0;
  auto& frames = State().frames;
  auto it = std::find(frames.begin(), frames.end(), frame);
  if (it == frames.end() || frame == kRootFrame) return 0;
  frames.erase(it);
  return 1;
}

int CameraFrame(int* frame) {
  if (!Record(16) || State().frames.empty()) return 0;
  *frame = kCameraFrame;
  return 1;
}

int Comment(char* out) {
  Record(31);
  std::snprintf(out, VV_COMMENT_SIZE, "whmockdriver.dll: ready");
  return 1;
}

int LoadTexture(CRCompText* texture) {
  char source[RU_MAX_PATH + 1] = "";
  if (texture) texture->CTGetSource(source);
  State().textures.push_back(source);
  return Record(22, texture) ? 1 : 0;
}

int RenderScene() { return Record(6) ? State().renderResult : 0; }

// A repaint is a render pass of its own.
int ReDraw(HWND window) { return Record(7, window) ? State().renderResult : 0; }

int AVIRecording(int on) {
  if (!Record(40, on)) return 0;
  return on ? State().recordingResult : 1;
}

// Picking hands out the frames the test planted, nearest first.
int PickFirst(int x, int y, int* frame) {
  if (!Record(28, x, y)) return 0;
  State().pickNext = 0;
  if (State().pickFrames.empty()) return 0;
  *frame = State().pickFrames[State().pickNext++];
  return 1;
}

int PickNext(int* frame) {
  if (!Record(29) || State().pickNext >= State().pickFrames.size()) return 0;
  *frame = State().pickFrames[State().pickNext++];
  return 1;
}

int DestroyScene() {
  Record(5);
  State().frames.clear();
  return 1;
}

// Records the call and answers like a driver that has nothing to report.
template <int N, typename Proc>
constexpr Proc Recorder() {
  return &Op<N, Proc>::Run;
}

// Each ordinal by name: most only record; those that keep the scene do a little more.
constexpr VVDriverOperations kOperations = {
    .VVInitialise = Recorder<1, decltype(VVDriverOperations::VVInitialise)>(),
    .VVTerminate = Recorder<2, decltype(VVDriverOperations::VVTerminate)>(),
    .VVInitScene = Recorder<3, decltype(VVDriverOperations::VVInitScene)>(),
    .VVBuildScene = &BuildScene,
    .VVDestroyScene = &DestroyScene,
    .VVRenderScene = &RenderScene,
    .VVReDraw = &ReDraw,
    .VVTransform = Recorder<8, decltype(VVDriverOperations::VVTransform)>(),
    .VVInverseTransform = Recorder<9, decltype(VVDriverOperations::VVInverseTransform)>(),
    .VVOnQueryNewPalette = Recorder<10, decltype(VVDriverOperations::VVOnQueryNewPalette)>(),
    .VVOnPaletteChanged = Recorder<11, decltype(VVDriverOperations::VVOnPaletteChanged)>(),
    .VVOnSysColorChange = Recorder<12, decltype(VVDriverOperations::VVOnSysColorChange)>(),
    .VVAddFrameAndMeshBuilder = &AddFrame,
    .VVDeleteChildFrame = &DeleteFrame,
    .VVDeleteMeshBuilder = Recorder<15, decltype(VVDriverOperations::VVDeleteMeshBuilder)>(),
    .VVGetCameraFrameID = &CameraFrame,
    .VVSetPosition = Recorder<17, decltype(VVDriverOperations::VVSetPosition)>(),
    .VVSetOrientation = Recorder<18, decltype(VVDriverOperations::VVSetOrientation)>(),
    .VVSetRotation = Recorder<19, decltype(VVDriverOperations::VVSetRotation)>(),
    .VVStoreWindowToFile = Recorder<20, decltype(VVDriverOperations::VVStoreWindowToFile)>(),
    .VVSetZoomFactor = Recorder<21, decltype(VVDriverOperations::VVSetZoomFactor)>(),
    .VVLoadTexture = &LoadTexture,
    .VVAddUnitCube = Recorder<23, decltype(VVDriverOperations::VVAddUnitCube)>(),
    .VVAddBasePanelVector = Recorder<24, decltype(VVDriverOperations::VVAddBasePanelVector)>(),
    .VVAddBasePanelFootPrint = Recorder<25, decltype(VVDriverOperations::VVAddBasePanelFootPrint)>(),
    .VVAddFileToMesh = Recorder<26, decltype(VVDriverOperations::VVAddFileToMesh)>(),
    .VVSetSkyTexture = Recorder<27, decltype(VVDriverOperations::VVSetSkyTexture)>(),
    .VVGetFirstFrameFromXY = &PickFirst,
    .VVGetNextFrameFromXY = &PickNext,
    .VVCloseFrameFromXY = Recorder<30, decltype(VVDriverOperations::VVCloseFrameFromXY)>(),
    .VVGetComment = &Comment,
    .VVGetError = Recorder<32, decltype(VVDriverOperations::VVGetError)>(),
    .VVSetMapView = Recorder<33, decltype(VVDriverOperations::VVSetMapView)>(),
    .VVSetBackFaces = Recorder<34, decltype(VVDriverOperations::VVSetBackFaces)>(),
    .VVAnimationClick = Recorder<35, decltype(VVDriverOperations::VVAnimationClick)>(),
    .VVSetFailSafeTexture = Recorder<36, decltype(VVDriverOperations::VVSetFailSafeTexture)>(),
    .VVSetAmbience = Recorder<37, decltype(VVDriverOperations::VVSetAmbience)>(),
    .VVGenericRequest = Recorder<38, decltype(VVDriverOperations::VVGenericRequest)>(),
    .VVSetDesignMode = Recorder<39, decltype(VVDriverOperations::VVSetDesignMode)>(),
    .VVAVIRecording = &AVIRecording,
    .VVSetAVIRecordData = Recorder<41, decltype(VVDriverOperations::VVSetAVIRecordData)>(),
};

const VVDriverTable kTable = VVDriverTableOf(kOperations);

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  return &kTable;
}

extern "C" __attribute__((visibility("default"))) WHMockDriver* WHMockDriverState() {
  return &State();
}
