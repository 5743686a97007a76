// The sheet against the real desktop program, on an X display of the test's own. Nothing steps
// the Start/stop page: its own status ticks must enable Start while no desktop runs and Stop once
// one does, and its Stop must end that desktop. What the sheet stores while the desktop runs is
// what the desktop does: autosave turned on there saves the world at Shutdown TALVO.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "generalpages.h"
#include "lockedstore.h"
#include "patience.h"
#include "platform/sys/process.h"
#include "platform/sys/settings.h"
#include "runpage.h"
#include "support/xsession.h"

extern char** environ;

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::Driver;

using systest::kPatience;
constexpr int kPumpMs = 50;

// Lets the page's timers run until ready() holds; false when the patience ran out first.
bool PumpUntil(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > until) return false;
    QEventLoop loop;
    QTimer::singleShot(kPumpMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// The build's desktop program on the test's display, with an install folder of its own (the
// build's worlds, media and programs) and the test's user settings, so that it opens the channel
// the page probes; on the world given (the install's default one without), in a small window. With
// a report descriptor, it is told to write its first frame there.
class RealDesktop {
 public:
  explicit RealDesktop(const testsupport::TempFolder& home, const fs::path& world = {}, int report = -1) {
    const fs::path build = TALVO_BINARY_DIR;
    const fs::path install = home / "desktop";
    fs::create_directories(install / "temp");
    for (const char* sub : {"bin", "media", "plugins", "worlds"}) fs::create_directory_symlink(build / sub, install / sub);
    const std::string machine = home / "desktop-machine.db";
    fs::copy_file(build / "machine-settings.db", machine, fs::copy_options::overwrite_existing);
    {
      testsupport::ScopedEnv env;
      env.Set("TALVO_MACHINE_SETTINGS", machine);
      RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", (install.string() + "/").c_str());
      RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "OpenGL");
    }
    RUSetRegAutosave(0);

    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string name = var.substr(0, var.find('='));
      if (name != "TALVO_MACHINE_SETTINGS" && name != "QT_QPA_PLATFORM") vars.push_back(var);
    }
    vars.push_back("TALVO_MACHINE_SETTINGS=" + machine);
    vars.push_back("SDL_AUDIODRIVER=dummy");
    if (report >= 0) vars.push_back("TALVO_FIRST_FRAME_FD=" + std::to_string(report));
    std::vector<std::string> args = {(build / "bin/talvo").string(), "--window", "320x240"};
    if (!world.empty()) args.push_back(world.string());
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    for (std::string& var : vars) envp.push_back(var.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~RealDesktop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  bool Ended() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ < 0;
  }

 private:
  pid_t pid_ = -1;
};

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A copy of the shipped world in the test's home.
fs::path ShippedWorldCopy(const testsupport::TempFolder& home) {
  const fs::path world = fs::path(home / "kept") / "TALVO480" / "desktop480.rwq";
  fs::create_directories(world.parent_path().parent_path());
  fs::copy(fs::path(TALVO_BINARY_DIR) / "worlds" / "TALVO480", world.parent_path(), fs::copy_options::recursive);
  return world;
}

// Opens the desktop's main menu (Shift and a right click, whatever is under the pointer) and, menu
// by menu, once it has opened, presses a key for each submenu to open, then the keys of the entry;
// false when the desktop ended or a menu did not open.
bool FromTheMainMenu(RealDesktop& desktop, const std::vector<std::string>& submenus,
                     const std::vector<std::string>& entry) {
  const dktest::Waiter whileRunning = [&](const std::function<bool()>& ready) {
    bool held = false;
    PumpUntil([&] { return (held = ready()) || desktop.Ended(); });
    return held;
  };
  std::vector<std::string> keysByMenu = submenus;
  std::string keys;
  for (const std::string& key : entry) keys += key + " ";
  keysByMenu.push_back(keys);
  return dktest::ChooseInMainMenu(whileRunning, 160, 120, keysByMenu);
}

// The processes that run program (its file, links resolved).
std::vector<pid_t> Running(const fs::path& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;
    if (fs::read_symlink(entry.path() / "exe", gone) == program) found.push_back(std::stoi(name));
  }
  return found;
}

// Gives the window of this title the keyboard and presses the keys there; false when there is no
// such window, or it is not mapped yet (a window is listed from its making, and focusing it fails
// until it shows).
bool PressIn(const std::string& title, const std::vector<std::string>& keys) {
  const uint32_t window = dktest::WindowId(title);
  std::vector<std::string> args = {"windowfocus", "--sync", std::to_string(window), "key", "--delay", "100"};
  args.insert(args.end(), keys.begin(), keys.end());
  return window != 0 && dktest::Xdotool(args);
}

// The same once the window shows; false when it did not.
bool KeysTo(const std::string& title, const std::vector<std::string>& keys) {
  return PumpUntil([&] { return PressIn(title, keys); });
}

// A desktop on a copy of the shipped world, a go-to marker added from its menu (a change only a
// save keeps); the world's file and its marker count before.
struct WalkedDesktop {
  explicit WalkedDesktop(const testsupport::TempFolder& home)
      : world(ShippedWorldCopy(home)), markers(Occurrences(FileText(world), "[MKJ]")), desktop(home, world, report.child) {
    report.CloseChildsEnd();
    ready = desktop.Pid() > 0 && PumpUntil([&] { return report.Shown() || desktop.Ended(); }) && !desktop.Ended() &&
            FromTheMainMenu(desktop, {"m"}, {"g"});  // Motion, Add goto marker
  }
  bool MarkerSaved() { return Occurrences(FileText(world), "[MKJ]") == markers + 1; }
  fs::path world;
  size_t markers;
  dktest::FirstFrameReport report;
  RealDesktop desktop;
  bool ready = false;
};

class RealDesktopTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    Store("SharedMemory", "deskprefs-xvfb-" + std::to_string(getpid()));
    // The page stops only a desktop of its own install: this one's program is the build's.
    fs::remove(Bin("talvo"));
    fs::create_symlink(fs::path(TALVO_BINARY_DIR) / "bin/talvo", Bin("talvo"));
  }
  void TearDown() override { fs::remove(Bin("talvo")); }
  CRSRun& Page() { return PageAt<CRSRun>(0); }
};

TEST_F(RealDesktopTest, TheStatusTicksFollowARealDesktopAndStopEndsIt) {
  Driver& d = Open("SetupProperty");
  ASSERT_TRUE(PumpUntil([&] { return d.Enabled(CRSRun::kStart); })) << "no tick enabled Start";
  EXPECT_FALSE(d.Enabled(CRSRun::kStop));

  RealDesktop desktop(home);
  ASSERT_GT(desktop.Pid(), 0);
  ASSERT_TRUE(PumpUntil([&] { return d.Enabled(CRSRun::kStop) || desktop.Ended(); }));
  ASSERT_FALSE(desktop.Ended()) << "the desktop did not start";
  EXPECT_FALSE(d.Enabled(CRSRun::kStart));

  ASSERT_TRUE(d.Click(CRSRun::kStop));
  EXPECT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "Stop did not end the desktop";
  EXPECT_TRUE(PumpUntil([&] { return d.Enabled(CRSRun::kStart) && !Page().Waiting(); }));
  EXPECT_FALSE(d.Enabled(CRSRun::kStop));
}

constexpr int kOptions = 2;

// The sheet beside a desktop on a copy of the shipped world with a go-to marker added.
class WalkedDesktopTest : public RealDesktopTest {
 protected:
  void SetUp() override {
    RealDesktopTest::SetUp();
    if (platform::sys::FindProgram("xdotool").empty()) GTEST_SKIP() << "no xdotool";
    walked = std::make_unique<WalkedDesktop>(home);
    ASSERT_TRUE(walked->ready) << "the desktop did not start or take the marker";
  }
  void TearDown() override {
    walked.reset();
    RealDesktopTest::TearDown();
  }
  std::unique_ptr<WalkedDesktop> walked;
};

// A new user (autosave off) turns autosave and background running on in the sheet while the
// desktop runs, after adding a go-to marker there: Shutdown TALVO from the desktop's menu saves the
// world with the marker, and the end leaves the settings as the sheet stored them.
TEST_F(WalkedDesktopTest, AutosaveTurnedOnInTheSheetSavesTheWorldAtShutdown) {
  RealDesktop& desktop = walked->desktop;

  Driver& d = Open("SetupProperty", kOptions);
  ASSERT_FALSE(d.Checked(CRSGen::kAutosave));
  ASSERT_FALSE(d.Checked(CRSGen::kBackground));  // the desktop's menu stored it off
  ASSERT_TRUE(d.Click(CRSGen::kAutosave));
  ASSERT_TRUE(d.Click(CRSGen::kBackground));
  ASSERT_TRUE(d.Click(platform::ui::IDOK));
  ASSERT_EQ(Stored("Autosave"), "1");

  // Shutdown TALVO, the menu's last entry.
  ASSERT_TRUE(FromTheMainMenu(desktop, {}, {"Up", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "Shutdown TALVO did not end the desktop";
  EXPECT_TRUE(walked->MarkerSaved()) << "the marker was not saved";
  EXPECT_EQ(Stored("Autosave"), "1");
  EXPECT_EQ(Stored("Background"), "1");
}

// Autosave turned off in the sheet and applied, then on again from the desktop's own menu: OK in
// the sheet, with nothing changed in it since Apply, leaves the desktop's choice, and Shutdown TALVO
// saves the walk with its marker.
TEST_F(WalkedDesktopTest, OKAfterApplyLeavesTheDesktopsOwnAutosaveAndTheWalkIsSaved) {
  RealDesktop& desktop = walked->desktop;
  RUSetRegAutosave(1);

  Driver& d = Open("SetupProperty", kOptions);
  ASSERT_TRUE(d.Checked(CRSGen::kAutosave));
  ASSERT_TRUE(d.Click(CRSGen::kAutosave));
  ASSERT_TRUE(d.Click(platform::ui::ID_APPLY_NOW));
  ASSERT_EQ(Stored("Autosave"), "0");
  ASSERT_TRUE(FromTheMainMenu(desktop, {}, {"v"}));  // Autosave, the desktop's own
  ASSERT_TRUE(PumpUntil([&] { return Stored("Autosave") == "1" || desktop.Ended(); }));
  ASSERT_FALSE(d.Enabled(platform::ui::ID_APPLY_NOW));
  ASSERT_TRUE(d.Click(platform::ui::IDOK));
  EXPECT_EQ(Stored("Autosave"), "1") << "OK wrote back what the sheet showed";

  ASSERT_TRUE(FromTheMainMenu(desktop, {}, {"Up", "Return"}));  // Shutdown TALVO
  ASSERT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "Shutdown TALVO did not end the desktop";
  EXPECT_TRUE(walked->MarkerSaved()) << "the marker was not saved";
}

// Autosave ticked in the sheet, not applied, then Stop Talvo on the Start/stop page: the sheet asks
// whether to apply it first, and its first answer (Apply and stop) stores it before the desktop
// stops, which then saves the walk.
TEST_F(WalkedDesktopTest, StopWithAnAutosaveNotAppliedAsksAndTheWalkIsSaved) {
  RealDesktop& desktop = walked->desktop;

  Driver& d = Open("SetupProperty", kOptions);
  ASSERT_FALSE(d.Checked(CRSGen::kAutosave));
  ASSERT_TRUE(d.Click(CRSGen::kAutosave));
  ASSERT_TRUE(d.SelectPage(0));
  ASSERT_TRUE(PumpUntil([&] { return d.Enabled(CRSRun::kStop); })) << "no tick enabled Stop";
  ASSERT_TRUE(d.Click(CRSRun::kStop));
  EXPECT_EQ(Boxes().size(), 1u) << "Stop did not ask";
  EXPECT_EQ(Stored("Autosave"), "1");
  ASSERT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "Stop did not end the desktop";
  EXPECT_TRUE(walked->MarkerSaved()) << "the marker was not saved";
}

// The sheet opened from the desktop's menu (Tools, TALVO setup...), a change made on its Options
// page and not applied (background running on), then the desktop stopped as the sheet's Stop stops it (by its
// SIGTERM, after "Stop without them"): the sheet stays open with the change, which its Apply then
// stores.
TEST_F(WalkedDesktopTest, TheSheetOpenedFromTheDesktopStaysWithItsChangesWhenTheDesktopStops) {
  RealDesktop& desktop = walked->desktop;
  const fs::path program = fs::canonical(fs::path(TALVO_BINARY_DIR) / "bin/deskprefs");
  ASSERT_TRUE(FromTheMainMenu(desktop, {"t"}, {"t"}));  // Tools, TALVO setup...
  ASSERT_TRUE(KeysTo(kProgramName, {"Right", "Right", "alt+r"})) << "no sheet to show Options on";
  ASSERT_EQ(Running(program).size(), 1u);

  ASSERT_EQ(kill(desktop.Pid(), SIGTERM), 0);
  ASSERT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "the desktop did not stop";
  // Apply, where the sheet still stands: its change stored, or the sheet gone.
  const bool pressed = PressIn(kProgramName, {"alt+a"});
  ASSERT_TRUE(PumpUntil([&] { return Running(program).empty() || Stored("Background") == "1"; }));
  EXPECT_TRUE(pressed && Running(program).size() == 1u) << "the sheet went with the desktop";
  EXPECT_EQ(Stored("Background"), "1");

  // Escape is the sheet's Cancel: it ends.
  PressIn(kProgramName, {"Escape"});
  EXPECT_TRUE(PumpUntil([&] { return Running(program).empty(); })) << "the sheet did not end";
  for (const pid_t left : Running(program)) kill(left, SIGKILL);
}

// The desktop's Autosave clicked on while another program holds the settings store (a database tool
// in a write): the store keeps off, and the desktop, which said so (message 1046), keeps to on.
// Once the store is free the sheet shows Autosave as the desktop follows it, on; turned off there
// and applied, the desktop follows: Shutdown TALVO leaves the walk unsaved.
TEST_F(WalkedDesktopTest, AfterAnAutosaveTheStoreRefusedTheSheetShowsWhatTheDesktopFollowsAndIsFollowed) {
  RealDesktop& desktop = walked->desktop;
  {
    const systest::LockedStore tool(platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser),
                                    systest::LockedStore::Hold::Writes);
    ASSERT_TRUE(tool.Holding());
    ASSERT_TRUE(FromTheMainMenu(desktop, {}, {"v"}));  // Autosave
    ASSERT_TRUE(KeysTo("Talvo Message", {"Return"})) << "no notice said that the store did not take it";
  }
  ASSERT_EQ(Stored("Autosave"), "0");

  Driver& d = Open("SetupProperty", kOptions);
  EXPECT_TRUE(d.Checked(CRSGen::kAutosave)) << "the sheet shows Autosave off; the desktop follows it on";
  ASSERT_TRUE(d.Click(CRSGen::kAutosave));
  if (d.Checked(CRSGen::kAutosave)) ASSERT_TRUE(d.Click(CRSGen::kAutosave));  // off, where it showed off
  ASSERT_TRUE(d.Click(platform::ui::ID_APPLY_NOW));
  ASSERT_EQ(Stored("Autosave"), "0");

  ASSERT_TRUE(FromTheMainMenu(desktop, {}, {"Up", "Return"}));  // Shutdown TALVO
  ASSERT_TRUE(PumpUntil([&] { return desktop.Ended(); })) << "Shutdown TALVO did not end the desktop";
  EXPECT_FALSE(walked->MarkerSaved()) << "the desktop saved the walk: the sheet's Autosave off was not followed";
}

}  // namespace
}  // namespace deskprefs::test
