// The engine tests' render driver: records each operation it is called with (see
// tests/support/mockdriver.h) and keeps just enough of a scene to answer like a driver: frame and
// mesh-builder ids, the root and camera frames, unknown frames refused.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "../support/mockdriver.h"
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
  std::string line = std::to_string(ordinal);
  (Put(line, args), ...);
  State().calls.push_back(line);
  return State().failOrdinal != ordinal;
}

template <int N, typename Proc>
struct Op;
template <int N, typename... A>
struct Op<N, int (*)(A...)> {
  // No frame under a point and no error of its own, as the real drivers answer by default.
  static constexpr bool kAnswersNo = N == 28 || N == 29 || N == 32;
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

int DestroyScene() {
  Record(5);
  State().frames.clear();
  return 1;
}

template <typename Proc, int N>
VVProc Entry() {
  return reinterpret_cast<VVProc>(&Op<N, Proc>::Run);
}

// The signature of each ordinal, in ordinal order.
using Signatures = std::tuple<
    VVInitialiseProc, VVTerminateProc, VVInitSceneProc, VVBuildSceneProc, VVDestroySceneProc,
    VVRenderSceneProc, VVReDrawProc, VVTransformProc, VVInverseTransformProc,
    VVOnQueryNewPaletteProc, VVOnPaletteChangedProc, VVOnSysColorChangeProc,
    VVAddFrameAndMeshBuilderProc, VVDeleteChildFrameProc, VVDeleteMeshBuilderProc,
    VVGetCameraFrameIDProc, VVSetPositionProc, VVSetOrientationProc, VVSetRotationProc,
    VVStoreWindowToFileProc, VVSetZoomFactorProc, VVLoadTextureProc, VVAddUnitCubeProc,
    VVAddBasePanelVectorProc, VVAddBasePanelFootPrintProc, VVAddFileToMeshProc,
    VVSetSkyTextureProc, VVGetFirstFrameFromXYProc, VVGetNextFrameFromXYProc,
    VVCloseFrameFromXYProc, VVGetCommentProc, VVGetErrorProc, VVSetMapViewProc,
    VVSetBackFacesProc, VVAnimationClickProc, VVSetFailSafeTextureProc, VVSetAmbienceProc,
    VVGenericRequestProc, VVSetDesignModeProc, VVAVIRecordingProc, VVSetAVIRecordDataProc>;
static_assert(std::tuple_size_v<Signatures> == VV_DRIVER_ORDINALS);

template <std::size_t... I>
void FillRecorders(VVDriverTable& t, std::index_sequence<I...>) {
  ((t.entries[I] = Entry<std::tuple_element_t<I, Signatures>, static_cast<int>(I) + 1>()), ...);
}

VVDriverTable MakeTable() {
  VVDriverTable t{};
  t.count = VV_DRIVER_ORDINALS;
  FillRecorders(t, std::make_index_sequence<VV_DRIVER_ORDINALS>());
  // The operations that keep the scene.
  t.entries[4 - 1] = reinterpret_cast<VVProc>(&BuildScene);
  t.entries[5 - 1] = reinterpret_cast<VVProc>(&DestroyScene);
  t.entries[13 - 1] = reinterpret_cast<VVProc>(&AddFrame);
  t.entries[14 - 1] = reinterpret_cast<VVProc>(&DeleteFrame);
  t.entries[16 - 1] = reinterpret_cast<VVProc>(&CameraFrame);
  t.entries[31 - 1] = reinterpret_cast<VVProc>(&Comment);
  return t;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  static const VVDriverTable table = MakeTable();
  return &table;
}

extern "C" __attribute__((visibility("default"))) WHMockDriver* WHMockDriverState() {
  return &State();
}
