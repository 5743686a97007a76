/*
 * Runs the engine against a headless host, from cleared settings and state to teardown. The
 * constructor prepares everything short of RAPInit(), which Start() calls; a test then loads a
 * world and ticks or renders. Messages come back through the attached info object, notices from
 * the host's list of started programs, and pixels from its last frame. The destructor resets the
 * global state for the next engine.
 */
#include "support/runningengine.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine.h"
#include "envkit/driverlist.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/mockdriver.h"
#include "worldhost/hostobjects.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/tick.h"
#include "worldhost/viewpoint.h"
#include "worldhost/worldfiles.h"

namespace whtest {

namespace {

// The media files that the world and its figures need, and those a new room starts from, copied
// once from the build's media folder.
void InstallMedia() {
  // The static makes the copy happen once per process, however many engines are built. Copy errors
  // are ignored, so an absent file stops nothing here.
  static const bool done = [] {
    std::error_code ignored;
    for (const char* file : {"default.bmp", "user01.rsf", "mate01.rsf", "FWW01.bmp", "FWF01.bmp", "FWC01.bmp",
                             "DOR01.bmp", "HIT01.wav", "STP01.wav"})
      std::filesystem::copy_file(std::filesystem::path(TALVO_BINARY_DIR) / "media" / file, MediaFolder() / file,
                                 std::filesystem::copy_options::overwrite_existing, ignored);
    return true;
  }();
  (void)done;
}

}  // namespace

std::string DefaultWorld() { return std::string(TALVO_BINARY_DIR) + "/worlds/TALVO480/desktop480.rwq"; }

std::string UsersWorld(const std::filesystem::path& folder, mode_t mode) {
  const std::filesystem::path world = folder / "mine.rwq";
  // Without options copy_file() throws when mine.rwq already exists, so a folder takes one such
  // world.
  std::filesystem::copy_file(DefaultWorld(), world);
  chmod(world.c_str(), mode);
  return world.string();
}

void DesktopTick() {
  if (RAPIsWorldActive() && RAPRunWorld()) RAPRunControlTasks();
}

RunningEngine::RunningEngine(int width, int height, const char* driver) : host_(width, height) {
  ClearUserSettingsUnlessKept();
  WHState() = WHEngineState{};
  InstallMedia();
  RSSetStockRGXEntries();
  char file[RU_MAX_PATH + 1];
  if (!RSFindRGXEntry("Mock", file)) RSAddRGXEntry("Mock", WH_MOCK_DRIVER_FILE);
  host_.SetScreenMode(width, height, 32);
  host_.Install();
  display_.RDInitialise();
  display_.RDSetActiveWin(host_.View());
  RAPAttachInfoObject(&info_);
  RAPAttachDisplayObject(&display_);
  RAPSetGLibrary(driver, 99);
  RAPSetResolution(-1, -1, width, height);
}

RunningEngine::~RunningEngine() {
  // Termination comes before the state is overwritten, since the reset drops the pointers the
  // engine holds there.
  RAPTerminate();
  RAPSetGLibrary("", 99);
  RAPSetResolution(-1, -1, -1, -1);
  WHState() = WHEngineState{};
  ClearUserSettingsUnlessKept();
}

int RunningEngine::Start() { return RAPInit(); }

int RunningEngine::Load(const std::string& world) {
  display_.RDSetRWQFile(world.c_str());
  return RAPLoadWorld();
}

unsigned int RunningEngine::InfoMessage() {
  unsigned int message = 0;
  info_.RIGetInfoMessage(&message);
  return message;
}

std::string RunningEngine::Comment() {
  char comment[RU_MAX_PATH + 1] = "";
  info_.RIGetComment(comment);
  return comment;
}

std::vector<std::string> RunningEngine::Notices() {
  std::vector<std::string> comments;
  for (const auto& started : host_.StartedPrograms())
    if (started.argv.size() == 2 && std::filesystem::path(started.argv[0]).filename() == "noticebox") {
      const std::string text = ReadFile(started.argv[1]);
      // Keeps the last line only: "Title\nDisk full" gives "Disk full". With no line break rfind()
      // gives npos, and npos + 1 wraps to 0, which keeps the whole text.
      comments.push_back(text.substr(text.rfind('\n') + 1));
    }
  return comments;
}

int RunningEngine::InfoType() {
  int type = -1;
  info_.RIGetInfoType(&type);
  return type;
}

bool RunningEngine::Render() { return RAPRenderFrame() == 1 && host_.FrameCount() > 0; }

uint32_t RunningEngine::At(float x, float y, float z) {
  const CRHeadlessHost::Frame& frame = host_.LastFrame();
  int px = 0, py = 0;
  if (RAPWorldToView(x, y, z, frame.width, frame.height, &px, &py) != 1 || px < 0 || py < 0 || px >= frame.width ||
      py >= frame.height)
    return 0xFFFFFFFF;
  // Masking the top byte keeps a real colour from equalling the 0xFFFFFFFF that means off the
  // view. In a frame 800 wide, (10, 2) is pixel 1610.
  return frame.pixels[static_cast<size_t>(py) * frame.width + px] & 0xFFFFFF;
}

}  // namespace whtest
