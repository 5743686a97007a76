#include "avirec/avirec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avirec/filmoptions.h"
#include "corekit/guihooks.h"
#include "filmcheck.h"
#include "platform/gl/drawing.h"

namespace {

namespace fs = std::filesystem;
namespace pg = platform::gl;

constexpr int kShownWidth = 80, kShownHeight = 60;
constexpr uint32_t kTopLeft = 0xC01020, kRest = 0x2040E0;  // 0x00RRGGBB

// The picture a driver shows: a memory context holding a 32-bit picture whose top-left quarter
// is one colour and the rest another, so a film upside down or in the wrong colour order shows.
struct ShownPicture {
  ShownPicture() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kShownWidth;
    info.bmiHeader.biHeight = kShownHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    dc = pg::CreateMemoryDC(nullptr);
    bitmap = pg::CreateDibSection(dc, &info, DIB_RGB_COLORS, &bits);
    pg::SelectBitmap(dc, bitmap);
    auto* pixel = static_cast<uint32_t*>(bits);
    for (int row = 0; row < kShownHeight; ++row)  // bottom row first
      for (int x = 0; x < kShownWidth; ++x) {
        const bool topLeft = row >= kShownHeight / 2 && x < kShownWidth / 2;
        pixel[row * kShownWidth + x] = topLeft ? kTopLeft : kRest;
      }
  }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
};

ShownPicture* g_picture = nullptr;
std::string g_comment;
std::vector<std::string> g_warnings;
int g_choice = -1;  // what the options hook answers: -1 cancel, else the codec
// A box waits for the user while the host's ticks and repaints go on: with this set, the options
// step and the warning box each run one render pass (not inside a pass of their own), whose
// results are kept here.
bool g_passInBoxes = false;
std::vector<int> g_boxPasses;

int RenderPass() {
  AVICountFrame();
  return AVICaptureFrame(1);
}
void PassInBox() {
  static int depth = 0;
  if (!g_passInBoxes || depth > 0) return;
  ++depth;
  g_boxPasses.push_back(RenderPass());
  --depth;
}
int FrameSource(HDC* dc, int* width, int* height) {
  *dc = g_picture->dc;
  *width = kShownWidth;
  *height = kShownHeight;
  return 1;
}
void SetComment(const char* text) { g_comment = text; }
void Warn(const char*, const char* text) {
  g_warnings.emplace_back(text);
  PassInBox();
}
int ChooseOptions(int* codec) {
  PassInBox();
  if (g_choice < 0) return 0;
  *codec = g_choice;
  return 1;
}

class AviRecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "avirec-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    setenv("TALVO_USER_SETTINGS", (dir_ / "user.db").c_str(), 1);
    static ShownPicture picture;
    g_picture = &picture;
    AVIDriverLink link;
    link.renderScene = &RenderPass;
    link.frameSource = &FrameSource;
    link.setComment = &SetComment;
    AVISetDriverLink(link);
    RUGuiHooks hooks{};
    hooks.showWarning = &Warn;
    hooks.chooseFilmOptions = &ChooseOptions;
    RUSetGuiHooks(&hooks);
    g_comment.clear();
    g_warnings.clear();
    g_choice = -1;
    g_passInBoxes = false;
    g_boxPasses.clear();
    AVIResetScene();
  }
  void TearDown() override {
    AVIResetScene();
    RUSetGuiHooks(nullptr);
    fs::remove_all(dir_);
  }

  std::string Base(const char* name) const { return (dir_ / name).string(); }
  void SetData(const std::string& base, int limit, int perFile, int start) {
    AVISetRecordData(base.c_str(), limit, 40, 30, 800, 600, perFile, start, 0);
  }
  // The results of n render passes.
  static std::vector<int> Passes(int n) {
    std::vector<int> results;
    for (int i = 0; i < n; ++i) results.push_back(RenderPass());
    return results;
  }
  size_t FileCount() const {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(dir_))
      n += entry.path().extension() == ".avi";
    return n;
  }

  fs::path dir_;
};

constexpr int E = AVI_FILM_ENDED, S = AVI_FILM_SPLIT;

// One driver life: the first recording primes its film, later ones do not; splits, start frames
// and numbering follow. Needs the driver's first recording, so it runs in a process of its own.
TEST_F(AviRecTest, FrameLimitsSplitsAndNames) {
  if (!AVIState().primePending) GTEST_SKIP() << "needs a driver's first recording";
  struct Case {
    const char* what;
    const char* base;
    int limit, perFile, start, passes;
    std::vector<int> results;
    std::vector<std::pair<const char*, int>> films;  // file and frames
  };
  const Case cases[] = {
      {"first recording primes one frame", "shot", 3, 0, 0, 3, {1, 1, E}, {{"shot_0000.avi", 4}}},
      {"second recording", "shot", 3, 0, 0, 4, {1, 1, 1, E}, {{"shot_0001.avi", 4}}},
      {"splits of two", "part", 100, 2, 0, 6, {1, 1, S, 1, 1, S},
       {{"part_0002.avi", 3}, {"part_0003.avi", 3}}},
      {"limit passes within a split", "cut", 4, 2, 0, 5, {1, 1, S, 1, E},
       {{"cut_0005.avi", 3}, {"cut_0006.avi", 2}}},  // the counter goes on across names
      {"start frame", "start.avi", 0, 10, 5, 16,
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, E}, {{"start.avi", 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetData(Base(c.base), c.limit, c.perFile, c.start);
    AVIRecording(1);
    EXPECT_EQ(Passes(c.passes), c.results);
    AVIRecording(0);
    for (const auto& [name, frames] : c.films) {
      const FilmFacts facts = ReadFilm(Base(name));
      EXPECT_TRUE(facts.ok) << name;
      EXPECT_EQ(facts.frames, frames) << name;
    }
  }
  EXPECT_TRUE(g_warnings.empty());
}

TEST_F(AviRecTest, FilmHoldsTheShownPictureAtTheRecordSizeAndRate) {
  SetData(Base("look.avi"), 0, 1, 1);
  AVIRecording(1);
  Passes(2);
  AVIRecording(0);
  const FilmFacts facts = ReadFilm(Base("look.avi"));
  ASSERT_TRUE(facts.ok);
  EXPECT_EQ(facts.codec, "rawvideo");
  EXPECT_EQ(facts.width, 40);
  EXPECT_EQ(facts.height, 30);
  EXPECT_DOUBLE_EQ(facts.rate, AVI_FRAMES_PER_SECOND);
  EXPECT_EQ(facts.topLeft, kTopLeft);
  int codec = -1;
  EXPECT_EQ(AVIReadStoredOptions(&codec), 0) << "a cancelled options step stores nothing";
}

TEST_F(AviRecTest, ChosenMotionJpegIsStoredAndUsed) {
  g_choice = AVI_CODEC_MJPEG;
  SetData(Base("jpeg.avi"), 0, 2, 1);
  AVIRecording(1);
  Passes(3);
  AVIRecording(0);
  const FilmFacts facts = ReadFilm(Base("jpeg.avi"));
  EXPECT_EQ(facts.codec, "mjpeg");
  EXPECT_EQ(facts.frames, 3);
  int codec = -1;
  EXPECT_EQ(AVIReadStoredOptions(&codec), 1);
  EXPECT_EQ(codec, AVI_CODEC_MJPEG);
  // Cleared options ask again.
  EXPECT_EQ(AVIClearStoredOptions(), 1);
  EXPECT_EQ(AVIReadStoredOptions(&codec), 0);
}

TEST_F(AviRecTest, NamesPassOverExistingFilesAndNeverReplaceOne) {
  std::ofstream(Base("old_0000.avi")) << "kept";
  SetData(Base("old"), 1, 0, 0);
  EXPECT_EQ(AVIState().filmName, Base("old_0001.avi"));
  // The film settings name the film with its ending: the number goes before it, once
  // ("old_NNNN.avi", the next number of this driver's life).
  SetData(Base("old.AVI"), 1, 0, 0);
  const std::string numbered = AVIState().filmName;
  EXPECT_EQ(numbered.rfind(Base("old_"), 0), 0u) << numbered;
  EXPECT_EQ(numbered.size(), Base("old_0000.avi").size()) << numbered;
  EXPECT_TRUE(numbered.ends_with(".avi") && numbered.find(".AVI") == std::string::npos) << numbered;
  // A film named after its base name that is there already is not written over.
  std::ofstream(Base("taken.avi")) << "kept";
  SetData(Base("taken.avi"), 0, 5, 1);
  AVIRecording(1);
  EXPECT_EQ(RenderPass(), E);
  EXPECT_EQ(AVIState().recording, 0);
  EXPECT_NE(g_comment.find("AVIERR_FILEOPEN"), std::string::npos) << g_comment;
  std::ifstream kept(Base("taken.avi"));
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
}

TEST_F(AviRecTest, StopWhileNotRecordingWritesNothing) {
  SetData(Base("idle"), 5, 0, 0);
  EXPECT_EQ(AVIRecording(0), 1);
  Passes(3);
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(AviRecTest, UnwritableFolderEndsTheRecording) {
  std::ofstream(Base("plain")) << "a file, not a folder";
  SetData(Base("plain/film.avi"), 0, 5, 1);
  AVIRecording(1);
  EXPECT_EQ(RenderPass(), E);
  EXPECT_EQ(AVIState().recording, 0);
  EXPECT_EQ(RenderPass(), 1) << "the end is told once";
  EXPECT_NE(g_comment.find("AVISaveV() - AVIERR_FILEOPEN"), std::string::npos) << g_comment;
  ASSERT_EQ(g_warnings.size(), 1u);
}

// A full disk, as a file size limit in a child process: the capture that cannot be written ends
// the recording with the write failure in the comment.
TEST_F(AviRecTest, FullDiskEndsTheRecording) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20000, 20000};
    setrlimit(RLIMIT_FSIZE, &limit);
    SetData(Base("full.avi"), 0, 1000, 1);
    AVIRecording(1);
    int result = 1, passes = 0;
    while (result == 1 && passes < 100) result = RenderPass(), ++passes;
    const bool told = result == E && AVIState().recording == 0 &&
                      g_comment.find("AVIERR_FILEWRITE") != std::string::npos;
    _exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A frame limit of 0 ends the recording inside the priming pass: the start tells it, once, and the
// film holds that one frame.
TEST_F(AviRecTest, LimitZeroEndsTheRecordingAsItStarts) {
  if (!AVIState().primePending) GTEST_SKIP() << "needs a driver's first recording";
  SetData(Base("brief"), 0, 0, 0);
  EXPECT_EQ(AVIRecording(1), E);
  EXPECT_EQ(AVIState().recording, 0);
  EXPECT_EQ(Passes(2), (std::vector<int>{1, 1}));
  EXPECT_EQ(ReadFilm(Base("brief_0000.avi")).frames, 1);
  EXPECT_EQ(FileCount(), 1u);
}

// The first film of a driver's life that cannot be written ends inside the priming pass: the start
// answers that it ended (no later pass would tell it), the failure is shown once with its cause.
TEST_F(AviRecTest, AFirstFilmThatCannotBeWrittenEndsAsItStarts) {
  if (!AVIState().primePending) GTEST_SKIP() << "needs a driver's first recording";
  std::ofstream(Base("plain")) << "a file, not a folder";
  SetData(Base("plain/film"), 100, 0, 0);
  EXPECT_EQ(AVIRecording(1), E);
  EXPECT_EQ(AVIState().recording, 0);
  EXPECT_EQ(Passes(2), (std::vector<int>{1, 1}));
  ASSERT_EQ(g_warnings.size(), 1u);
  EXPECT_NE(g_warnings[0].find("AVISaveV() - AVIERR_FILEOPEN"), std::string::npos) << g_warnings[0];
  EXPECT_NE(g_warnings[0].find(Base("plain/film_0000.avi")), std::string::npos) << g_warnings[0];
}

// The options dialog and the warning box wait for the user while the host's ticks and repaints
// draw on. Such a pass takes no frame before the options are chosen, nor from a film that failed:
// it tells no end (which the engine, its start not answered yet, would not hear), the start
// answers that the film ended, and the failure is shown once.
TEST_F(AviRecTest, PassesWhileABoxWaitsTakeNoFrameAndTellNoEnd) {
  if (!AVIState().primePending) GTEST_SKIP() << "needs a driver's first recording";
  g_passInBoxes = true;
  std::ofstream(Base("plain")) << "a file, not a folder";
  SetData(Base("plain/film"), 100, 0, 0);
  EXPECT_EQ(AVIRecording(1), E);
  EXPECT_EQ(g_boxPasses, (std::vector<int>{1, 1}));  // in the options dialog, in the warning box
  EXPECT_EQ(g_warnings.size(), 1u);
  // A film from a start frame asks for its options at its first frame, in a pass of its own.
  g_boxPasses.clear();
  SetData(Base("plain/later.avi"), 0, 5, 1);
  AVIRecording(1);
  EXPECT_EQ(RenderPass(), E);
  EXPECT_EQ(g_boxPasses, (std::vector<int>{1, 1}));
  EXPECT_EQ(g_warnings.size(), 2u);
}

}  // namespace
