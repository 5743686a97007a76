// From a world to a running disc, as a user makes one (on an X server of its own): the normaliser gathers
// a world into its folder, the disc builder writes the disc's content there, and the disc's start
// script runs the player, whose window shows with the project's title and place.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "common/browse.h"
#include "corekit/registry.h"
#include "fakemaster.h"
#include "linkbox/linkbox.h"
#include "makerdialog.h"
#include "packerdialog.h"
#include "patience.h"
#include "platform/sys/settings.h"
#include "platform/sys/sharedblock.h"
#include "platform/ui/harness.h"
#include "testinstall.h"

extern char** environ;

using namespace platform::ui;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using systest::kPatience;
constexpr char kTitle[] = "Disc tour";

// The default world as a user's desktop saves it: every path written out in full.
void SavedWorld(const fs::path& folder, const fs::path& file) {
  fs::create_directories(folder);
  const fs::path from = fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480";
  for (const auto& entry : fs::directory_iterator(from))
    if (entry.path().extension() != ".rwq") fs::copy_file(entry.path(), folder / entry.path().filename());
  // Each tagged segment "[TAG][length]value" whose value begins with the world token.
  const std::string text = ReadAll((from / "desktop480.rwq").string());
  const std::string token = "?TALVORWQDIR?\\";
  std::string out;
  const std::regex segment(R"(\[([A-Z]{3})\]\[(\d+)\])");
  size_t at = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), segment), end; it != end; ++it) {
    const size_t start = static_cast<size_t>(it->position());
    if (start < at) continue;
    const size_t length = std::stoul((*it)[2]);
    std::string value = text.substr(start + it->length(), length);
    if (value.rfind(token, 0) == 0) value = folder.string() + "/" + value.substr(token.size());
    out += text.substr(at, start - at) + "[" + (*it)[1].str() + "][" + std::to_string(value.size()) + "]" + value;
    at = start + it->length() + length;
  }
  WriteAll(file.string(), out + text.substr(at));
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

int Field(const std::string& text, const std::string& label) {
  std::smatch match;
  return std::regex_search(text, match, std::regex(label + ":\\s*(-?\\d+)")) ? std::stoi(match[1]) : -1;
}

// Makes the disc from the default world as a user does: normalised by worldpacker into its
// folder, then the disc's content written by lumbrixmaker; the disc's folder.
fs::path MakeDisc() {
  OffscreenApplication();
  const TempFolder& install = TestInstall();
  // The install's programs are the build's.
  for (const char* folder : {"bin", "media"})
    for (const auto& entry : fs::directory_iterator(fs::path(TALVO_BINARY_DIR) / folder))
      fs::create_symlink(entry.path(), fs::path(install / folder) / entry.path().filename());
  const fs::path worldFolder = install / "worlds/garden";
  const fs::path world = worldFolder / "garden.rwq";
  SavedWorld(worldFolder, world);
  TestSeams seams;  // every question answered with its first button: OK, Yes
  ScriptedRuns runs;
  const auto browse = [&runs](const std::string& path) {
    runs.Then([path](Driver& browser) {
      browser.Type(CRBrowse::kFileName, path);
      browser.Click(IDOK);
    });
  };

  {
    worldpacker::PackerDialog packer("");
    packer.Open();
    Driver d(packer);
    browse(world.string());
    d.Click(worldpacker::PackerDialog::kSelectWorld);
    EXPECT_EQ(d.Text(worldpacker::PackerDialog::kTarget), (worldFolder / "garden_1/").string());
    d.Click(worldpacker::PackerDialog::kNormalize);
    EXPECT_FALSE(seams.prompter.shown.empty());
    if (seams.prompter.shown.empty()) return {};
    EXPECT_EQ(seams.prompter.shown.back().text.rfind("Normalization is complete.", 0), 0u)
        << seams.prompter.shown.back().text << ReadAll(install / "temp/Normaliz.txt");
  }
  const fs::path disc = worldFolder / "garden_1";
  {
    lumbrixmaker::MakerDialog maker;
    maker.Open();
    Driver d(maker);
    browse((disc / "garden.rwq").string());
    d.Click(lumbrixmaker::MakerDialog::kChooseWorld);
    EXPECT_EQ(d.Text(lumbrixmaker::MakerDialog::kProject), (disc / "garden.rmu").string());
    d.Type(lumbrixmaker::MakerDialog::kTitle, kTitle);
    d.Click(lumbrixmaker::MakerDialog::kSpecify);
    d.Type(lumbrixmaker::MakerDialog::kLeft, "100");
    d.Type(lumbrixmaker::MakerDialog::kTop, "50");
    d.Type(lumbrixmaker::MakerDialog::kRight, "740");
    d.Type(lumbrixmaker::MakerDialog::kBottom, "530");
    d.Select(lumbrixmaker::MakerDialog::kGraphics, 1);
    d.Click(lumbrixmaker::MakerDialog::kCreate);
    // Complete, but for the programs that are not built yet.
    const std::string said = seams.prompter.shown.back().text;
    if (said.rfind("CD content creation complete.", 0) != 0) {
      std::set<std::string> named;
      std::string line;
      for (size_t from = said.find('\n'); from != std::string::npos;) {
        const size_t to = said.find('\n', from + 1);
        named.insert(fs::path(said.substr(from + 1, to == std::string::npos ? to : to - from - 1)).filename());
        from = to;
      }
      const std::set<std::string> later = {"deskprefs", "controlprefs"};
      EXPECT_TRUE(std::includes(later.begin(), later.end(), named.begin(), named.end())) << said;
    }
  }
  EXPECT_EQ(runs.Left(), 0u);
  return disc;
}

// The player's settings, cache, lock folder and channel are the test's own, in a home of its own;
// its sounds play on no device. The channel's name.
std::string PlayerSettings(const TempFolder& home) {
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  setenv("TALVO_LOCK_HOME", home.Path().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("TALVO_USER_SETTINGS");
  unsetenv("TALVO_MACHINE_SETTINGS");
  platform::sys::UsePresentationSettings(true);
  const std::string channel = "talvo-disc-run-" + std::to_string(getpid());
  platform::sys::WriteSettingText(platform::sys::SettingsRoot::CurrentUser, RU_REG_MENU_KEY, "SharedMemory", channel);
  platform::sys::UsePresentationSettings(false);
  unsetenv("QT_QPA_PLATFORM");  // the player shows its window on the X server
  return channel;
}

// Runs the command as a user runs it; waits until a window titled title shows (its xwininfo) or
// the command ends (nothing), then ends the command.
std::string RunUntilAWindow(std::vector<std::string> command, const std::string& title, int* exitStatus = nullptr) {
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  std::string window;
  for (auto until = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < until;) {
    window = Output(std::string(XWININFO) + " -name '" + title + "' 2>/dev/null");
    if (Field(window, "Width") > 0) break;
    window.clear();
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = 0;
      if (exitStatus) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return window;
}

// The disc's start script, run as a user runs it.
std::string RunDiscUntilAWindow(const fs::path& disc, const std::string& title, int* exitStatus = nullptr) {
  return RunUntilAWindow({(disc / "run-lumbrix.sh").string()}, title, exitStatus);
}

TEST(Disc, ANormalisedWorldBecomesADiscWhoseScriptShowsThePlayer) {
  const fs::path disc = MakeDisc();
  ASSERT_FALSE(disc.empty());
  const TempFolder home;
  const std::string channel = PlayerSettings(home);
  const std::string window = RunDiscUntilAWindow(disc, kTitle);
  // The killed player's channel goes with it.
  platform::sys::SharedBlock::Remove(channel);
  ASSERT_FALSE(window.empty()) << "the player's window did not show";
  EXPECT_EQ(Field(window, "Width"), 640) << window;
  EXPECT_EQ(Field(window, "Height"), 480) << window;
}

// A desktop (here this process) holds the channel: the disc's player says why it does not start.
TEST(Disc, ADiscStartedWhileTheChannelIsHeldSaysWhy) {
  const fs::path disc = MakeDisc();
  ASSERT_FALSE(disc.empty());
  const TempFolder home;
  const std::string channel = PlayerSettings(home);
  ASSERT_EQ(SMOpen(channel.c_str()), 1);
  ASSERT_EQ(SMReserveMaster(), 1);
  int status = -2;
  const std::string box = RunDiscUntilAWindow(disc, "TALVO 3D Desktops - Lumbrix CD [4]", &status);
  SMReleaseMaster();
  SMClose();
  platform::sys::SharedBlock::Remove(channel);
  EXPECT_FALSE(box.empty()) << "the player ended (status " << status << ") without a word";
}

// The demo presentation the build makes (and an install ships): the player, started as the README
// says on its project, shows it in its window.
TEST(Disc, TheShippedDemoPresentationShowsInThePlayer) {
  const fs::path build(TALVO_BINARY_DIR);
  const fs::path project = build / "worlds/the_star_gallery_480/the_star_gallery_480.rmu";
  ASSERT_TRUE(fs::is_regular_file(project));
  const TempFolder home;
  const std::string channel = PlayerSettings(home);
  const std::string window =
      RunUntilAWindow({(build / "bin/lumbrixview").string(), project.string()}, "Lumbrix demo presentation");
  platform::sys::SharedBlock::Remove(channel);
  ASSERT_FALSE(window.empty()) << "the player's window did not show";
  EXPECT_EQ(Field(window, "Width"), 800) << window;
  EXPECT_EQ(Field(window, "Height"), 600) << window;
}

}  // namespace
