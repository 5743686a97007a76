// A driver for the loader's tests: every operation appends its ordinal (and for a few, its
// arguments) to the file that $VKFAKE_LOG names. Built in variants by the definitions
// FAKE_MISSING (an ordinal left out of the table), FAKE_DESTROY_RESULT and FAKE_NO_TABLE.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "viewkit/drivercontract.h"

#ifndef FAKE_DESTROY_RESULT
// The result of ordinal 5. A build that sets it to 0 makes the loader skip ordinal 2.
#define FAKE_DESTROY_RESULT 1
#endif

namespace {

// The file is opened and closed for each entry, so the text is there for the test even after the
// module has been unloaded. Without the variable nothing is logged.
void Log(const char* text) {
  const char* path = std::getenv("VKFAKE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

void LogOrdinal(int n) {
  char text[16];
  // The trailing space separates entries; the tests compare the whole text, so it counts.
  std::snprintf(text, sizeof text, "%d ", n);
  Log(text);
}

// Left undefined, so a Proc that is not a plain function pointer returning int fails to compile.
template <int N, typename Proc>
struct Op;
// Takes Proc apart to give Run the very signature the loader calls through. The arguments are
// ignored, so output pointers are left unwritten.
template <int N, typename... A>
struct Op<N, int (*)(A...)> {
  static int Run(A...) {
    LogOrdinal(N);
    return N == 5 ? FAKE_DESTROY_RESULT : 1;
  }
};

// Written by hand because its numbers are logged, such as "1(32,256,512,800,600) ".
int Initialise(HINSTANCE, HWND, int bits, int texture, int sky, int width, int height) {
  char text[64];
  std::snprintf(text, sizeof text, "1(%d,%d,%d,%d,%d) ", bits, texture, sky, width, height);
  Log(text);
  return 1;
}

int AddFrame(int parent, int* frame, int* mesh, float x, float y, float z) {
  char text[64];
  std::snprintf(text, sizeof text, "13(%d,%g,%g,%g) ", parent, x, y, z);
  Log(text);
  *frame = 1001;
  *mesh = 2001;
  return 1;
}

int RecordData(char* film, int a, int b, int c, int d, int e, int f, int g, int h) {
  char text[128];
  std::snprintf(text, sizeof text, "41(%s,%d,%d,%d,%d,%d,%d,%d,%d) ", film, a, b, c, d, e, f, g,
                h);
  Log(text);
  return 1;
}

// The cast only makes the pointer fit the table; it has to be cast back to Proc before it is
// called.
template <typename Proc, int N>
VVProc Entry() {
  return reinterpret_cast<VVProc>(&Op<N, Proc>::Run);
}

// The index is one less than the ordinal: entries[12] holds the function that logs 13. An Entry's
// number must therefore be its index plus one, or the log shows the wrong ordinal.
VVDriverTable MakeTable() {
  VVDriverTable t{};
  t.count = VV_DRIVER_ORDINALS;
  t.entries[0] = reinterpret_cast<VVProc>(&Initialise);
  t.entries[1] = Entry<VVTerminateProc, 2>();
  t.entries[2] = Entry<VVInitSceneProc, 3>();
  t.entries[3] = Entry<VVBuildSceneProc, 4>();
  t.entries[4] = Entry<VVDestroySceneProc, 5>();
  t.entries[5] = Entry<VVRenderSceneProc, 6>();
  t.entries[6] = Entry<VVReDrawProc, 7>();
  t.entries[7] = Entry<VVTransformProc, 8>();
  t.entries[8] = Entry<VVInverseTransformProc, 9>();
  t.entries[9] = Entry<VVOnQueryNewPaletteProc, 10>();
  t.entries[10] = Entry<VVOnPaletteChangedProc, 11>();
  t.entries[11] = Entry<VVOnSysColorChangeProc, 12>();
  t.entries[12] = reinterpret_cast<VVProc>(&AddFrame);
  t.entries[13] = Entry<VVDeleteChildFrameProc, 14>();
  t.entries[14] = Entry<VVDeleteMeshBuilderProc, 15>();
  t.entries[15] = Entry<VVGetCameraFrameIDProc, 16>();
  t.entries[16] = Entry<VVSetPositionProc, 17>();
  t.entries[17] = Entry<VVSetOrientationProc, 18>();
  t.entries[18] = Entry<VVSetRotationProc, 19>();
  t.entries[19] = Entry<VVStoreWindowToFileProc, 20>();
  t.entries[20] = Entry<VVSetZoomFactorProc, 21>();
  t.entries[21] = Entry<VVLoadTextureProc, 22>();
  t.entries[22] = Entry<VVAddUnitCubeProc, 23>();
  t.entries[23] = Entry<VVAddBasePanelVectorProc, 24>();
  t.entries[24] = Entry<VVAddBasePanelFootPrintProc, 25>();
  t.entries[25] = Entry<VVAddFileToMeshProc, 26>();
  t.entries[26] = Entry<VVSetSkyTextureProc, 27>();
  t.entries[27] = Entry<VVGetFirstFrameFromXYProc, 28>();
  t.entries[28] = Entry<VVGetNextFrameFromXYProc, 29>();
  t.entries[29] = Entry<VVCloseFrameFromXYProc, 30>();
  t.entries[30] = Entry<VVGetCommentProc, 31>();
  t.entries[31] = Entry<VVGetErrorProc, 32>();
  t.entries[32] = Entry<VVSetMapViewProc, 33>();
  t.entries[33] = Entry<VVSetBackFacesProc, 34>();
  t.entries[34] = Entry<VVAnimationClickProc, 35>();
  t.entries[35] = Entry<VVSetFailSafeTextureProc, 36>();
  t.entries[36] = Entry<VVSetAmbienceProc, 37>();
  t.entries[37] = Entry<VVGenericRequestProc, 38>();
  t.entries[38] = Entry<VVSetDesignModeProc, 39>();
  t.entries[39] = Entry<VVAVIRecordingProc, 40>();
  t.entries[40] = reinterpret_cast<VVProc>(&RecordData);
#ifdef FAKE_MISSING
  // With FAKE_MISSING as 7 this clears entries[6]. The count stays full, so the loader finds the
  // gap by the null entry.
  t.entries[FAKE_MISSING - 1] = nullptr;
#endif
  return t;
}

}  // namespace

#ifndef FAKE_NO_TABLE
// C linkage keeps the name unmangled for lookup by name. The static table is built on the first
// call and stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const VVDriverTable* VVGetDriverTable() {
  static const VVDriverTable table = MakeTable();
  return &table;
}
#else
// The same table under another name: the module loads, but the lookup of the expected export finds
// nothing.
extern "C" __attribute__((visibility("default"))) const VVDriverTable* SomethingElse() {
  static const VVDriverTable table = MakeTable();
  return &table;
}
#endif
