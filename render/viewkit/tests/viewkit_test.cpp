/*
 * Checks the loader against small driver modules that log each call they receive, and compares
 * that log with the exact text expected. The fixture passes the log's path to the driver through
 * an environment variable, and tests that look at closing let the loader go out of scope before
 * they read the log. The driver modules have to be in the bin folder. The last two tests load no
 * driver: one covers the loader's comment and error, the other the conversion between typed
 * operations and the untyped table.
 */
#include "viewkit/viewkit.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sys/modules.h"

namespace {

class Viewkit : public ::testing::Test {
 protected:
  // The process id keeps test processes that run side by side from sharing a log. An old file has
  // to go first because the driver appends, and the variable has to be set before the first driver
  // call.
  void SetUp() override {
    log_ = ::testing::TempDir() + "vkfake_" + std::to_string(getpid()) + ".log";
    std::remove(log_.c_str());
    setenv("VKFAKE_LOG", log_.c_str(), 1);
  }
  void TearDown() override { std::remove(log_.c_str()); }

  // A file that does not exist reads as empty text, so comparing with "" also covers a driver that
  // was never called.
  std::string Log() const {
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool Loaded(const char* file) {
    const std::string path = platform::sys::BinFolder() + "/" + file;
    // RTLD_NOLOAD gives a handle only when the module is already loaded, but it also takes a
    // reference, which dlclose gives back. Without that the check itself would keep the driver
    // loaded.
    void* m = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (m) dlclose(m);
    return m != nullptr;
  }
  static std::string LoaderComment() {
    char text[VV_COMMENT_SIZE];
    GVVGetComment(text);
    return text;
  }

  std::string log_;
};

TEST_F(Viewkit, BindingFailuresGiveTheirErrorAndNameTheFile) {
  // 7000 stands for names that load no module, 7001 for modules that load but cannot be bound
  // completely.
  struct Case {
    const char* file;
    unsigned int error;
  } cases[] = {{"nosuchdriver.dll", 7000},
               {"vkfake_no41.dll", 7001},
               {"vkfake_no7.dll", 7001},
               {"vkfake_notable.dll", 7001},
               {"", 7000},
               {"..", 7000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    {
      CViewkit loader;
      EXPECT_EQ(loader.VVInitialise(c.file, nullptr, nullptr, 32, 0, 0, 800, 600), 0);
      unsigned int error = 0;
      EXPECT_EQ(GVVGetError(&error), 1);
      EXPECT_EQ(error, c.error);
      // The driver's file in bin, with the system's cause where it did not load.
      const std::string file = c.file;
      // A name with nothing but dots, the empty one included, expects the fixed message;
      // "vkfake_no7.dll" expects "/vkfake_no7.dll" somewhere in the comment.
      const std::string named = file.find_first_not_of('.') == std::string::npos ? "no module name" : "/" + file;
      EXPECT_NE(LoaderComment().find(named), std::string::npos) << LoaderComment();
      // This is the dynamic linker's own wording, so it is expected only where a real file name
      // was tried.
      if (c.error == 7000 && !file.empty() && file != "..")
        EXPECT_NE(LoaderComment().find("cannot open shared object file"), std::string::npos) << LoaderComment();
      EXPECT_FALSE(Loaded(c.file));  // freed again at once
      EXPECT_EQ(loader.VVInitScene(), 0);  // nothing bound
    }
    EXPECT_EQ(Log(), "");  // neither binding nor deleting the loader called the driver
  }
}

TEST_F(Viewkit, DriversComeOnlyFromBin) {
  CViewkit loader;
  // The folder part is ignored: the call succeeds and the module found loaded is the vkfake.dll in
  // bin.
  const std::string elsewhere = "/tmp/some/where/vkfake.dll";
  EXPECT_EQ(loader.VVInitialise(elsewhere.c_str(), nullptr, nullptr, 32, 0, 0, 800, 600), 1);
  EXPECT_TRUE(Loaded("vkfake.dll"));
}

TEST_F(Viewkit, EveryMethodReachesItsOrdinal) {
  {
    // The inner scope destroys the loader before the log is read, which is what adds the closing
    // "5 2 ".
    CViewkit loader;
    ASSERT_EQ(loader.VVInitialise("vkfake.dll", nullptr, nullptr, 32, 256, 512, 800, 600), 1);
    unsigned int error = 0;
    // A return of 0 means that no error is set.
    EXPECT_EQ(GVVGetError(&error), 0);
    EXPECT_EQ(LoaderComment(), "viewkit.dll: Initialising interface... ");
    RECT r{0, 0, 640, 480};
    int a = 0, b = 0;
    char text[VV_COMMENT_SIZE] = "";
    char film[] = "film";
    D3DVECTOR v{};
    D3DRMVECTOR4D s{};
    loader.VVInitScene();
    loader.VVBuildScene(&r, 1.1f, &a, 0);
    loader.VVRenderScene();
    loader.VVReDraw(nullptr);
    loader.VVTransform(&s, &v);
    loader.VVInverseTransform(&v, &s);
    loader.VVOnQueryNewPalette();
    loader.VVOnPaletteChanged();
    loader.VVOnSysColorChange();
    loader.VVAddFrameAndMeshBuilder(1000, &a, &b, 1.5f, -2.0f, 3.0f);
    // 1001 and 2001 are the ids the fake driver writes, so the pointers went through unchanged.
    EXPECT_EQ(a, 1001);
    EXPECT_EQ(b, 2001);
    loader.VVDeleteChildFrame(1000, a);
    loader.VVDeleteMeshBuilder(b);
    loader.VVGetCameraFrameID(&a);
    loader.VVSetPosition(a, 0, 0, 0);
    loader.VVSetOrientation(a, &v, &v);
    loader.VVSetRotation(a, a, 0, 1, 0, 0.5f);
    loader.VVStoreWindowToFile(film, 1);
    loader.VVSetZoomFactor(1.1f);
    loader.VVLoadTexture(nullptr);
    loader.VVAddUnitCube(b, nullptr, 1.0f, nullptr);
    loader.VVAddBasePanel(b, &v, nullptr, nullptr, 0, nullptr);
    // The cast selects the footprint overload; a bare nullptr would fit both and not compile.
    loader.VVAddBasePanel(b, static_cast<CRFootPrint*>(nullptr), nullptr, nullptr, 1, nullptr);
    loader.VVAddFileToMesh(b, film, 1.0f, nullptr, nullptr);
    loader.VVSetSkyTexture(nullptr);
    loader.VVGetFirstFrameFromXY(1, 2, &a);
    loader.VVGetNextFrameFromXY(&a);
    loader.VVCloseFrameFromXY();
    loader.VVGetComment(text);
    loader.VVGetError(&error);
    loader.VVSetMapView(1);
    loader.VVSetBackFaces(1);
    loader.VVAnimationClick();
    loader.VVSetFailSafeTexture(nullptr);
    loader.VVSetAmbience(nullptr, nullptr, nullptr, 0);
    loader.VVGenericRequest(nullptr);
    loader.VVSetDesignMode(1);
    loader.VVAVIRecording(0);
    loader.VVSetAVIRecordData(film, 100, 400, 300, 800, 600, 50, 2, 9);
  }
  // The methods are called in ordinal order, so a gap or swap shows at once. Ordinals 2 and 5 have
  // no public method and appear only at the end, from the destructor, with the scene destroyed
  // before the driver is terminated.
  EXPECT_EQ(Log(),
            "1(32,256,512,800,600) 3 4 6 7 8 9 10 11 12 13(1000,1.5,-2,3) 14 15 16 17 18 19 20 "
            "21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 "
            "41(film,100,400,300,800,600,50,2,9) 5 2 ");
}

// Unloading asks the driver to terminate only when destroying its scene succeeded.
TEST_F(Viewkit, DeletingTheLoaderClosesTheDriver) {
  for (const char* file : {"vkfake.dll", "vkfake_keep.dll"}) {
    SCOPED_TRACE(file);
    // Both drivers append to the same log, so it is emptied for each round.
    std::remove(log_.c_str());
    {
      CViewkit loader;
      ASSERT_EQ(loader.VVInitialise(file, nullptr, nullptr, 8, 0, 0, 640, 480), 1);
      EXPECT_TRUE(Loaded(file));
    }
    // For vkfake.dll the log is "1(8,0,0,640,480) 5 2 "; the other driver's log stops after the 5.
    EXPECT_EQ(Log(), std::string("1(8,0,0,640,480) 5 ") + (std::string(file) == "vkfake.dll"
                                                               ? "2 "
                                                               : ""));
    // The module is freed in both cases, whether or not terminate was called.
    EXPECT_FALSE(Loaded(file));
  }
}

TEST(ViewkitComment, IsCutToItsBufferWithoutSplittingACharacter) {
  std::string longText(300, 'x');
  GVVSetComment("viewkit.dll: ");
  GVVCatComment(longText.c_str());
  char out[VV_COMMENT_SIZE];
  GVVGetComment(out);
  // One character of the buffer is kept for the closing zero.
  EXPECT_EQ(std::string(out).size(), VV_COMMENT_SIZE - 1u);
  // These letters and the two bytes make VV_COMMENT_SIZE bytes, one more than fits before the
  // closing zero. The whole character is dropped, so the result is one shorter than the longest
  // possible comment.
  std::string accented(VV_COMMENT_SIZE - 2, 'a');
  accented += "\xC3\xA9";  // a two-byte character that would end one byte past the buffer
  GVVSetComment(accented.c_str());
  GVVGetComment(out);
  EXPECT_EQ(std::string(out), std::string(VV_COMMENT_SIZE - 2, 'a'));
  GVVSetError(7001);
  unsigned int code = 0;
  EXPECT_EQ(GVVGetError(&code), 1);
  EXPECT_EQ(code, 7001u);
  GVVSetError(5);
  // With 5 stored the call returns 0 and code keeps its earlier 7001.
  EXPECT_EQ(GVVGetError(&code), 0);
}

int SetMapView(int) { return 33; }
int SetAVIRecordData(char*, int, int, int, int, int, int, int, int) { return 41; }

// Typed operations travel through the untyped table and come back at their own ordinals; entries
// beyond a table's count come back missing.
TEST(DriverTable, OperationsKeepTheirOrdinalsThroughTheTable) {
  // The members not named here are null, which the checks on entries[0] and VVSetBackFaces rely
  // on.
  const VVDriverOperations operations = {.VVSetMapView = &SetMapView,
                                         .VVSetAVIRecordData = &SetAVIRecordData};
  VVDriverTable table = VVDriverTableOf(operations);
  EXPECT_EQ(table.count, uint32_t(VV_DRIVER_ORDINALS));
  EXPECT_EQ(table.entries[0], nullptr);
  EXPECT_NE(table.entries[33 - 1], nullptr);
  VVDriverOperations back = VVDriverOperationsOf(table);
  // An ASSERT, because the next line calls through this pointer.
  ASSERT_EQ(back.VVSetMapView, &SetMapView);
  EXPECT_EQ(back.VVSetMapView(1), 33);
  EXPECT_EQ(back.VVSetAVIRecordData, &SetAVIRecordData);
  EXPECT_EQ(back.VVSetBackFaces, nullptr);
  // The entry for ordinal 41 is still filled, but a count of 40 puts it out of range; ordinal 33
  // is still found.
  table.count = 40;
  EXPECT_EQ(VVDriverOperationsOf(table).VVSetAVIRecordData, nullptr);
  EXPECT_EQ(VVDriverOperationsOf(table).VVSetMapView, &SetMapView);
}

}  // namespace
