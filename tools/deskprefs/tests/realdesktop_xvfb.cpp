// The Start/stop page against the real desktop program, on an X display of the test's own.
// Nothing steps the page: its own status ticks must enable Start while no desktop
// runs and Stop once one does, and its Stop must end that desktop.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "runpage.h"

extern char** environ;

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::Driver;

constexpr auto kPatience = std::chrono::seconds(60);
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
// the page probes.
class RealDesktop {
 public:
  explicit RealDesktop(const testsupport::TempFolder& home) {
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
    std::vector<std::string> args = {(build / "bin/talvo").string(), "--window", "320x240"};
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

}  // namespace
}  // namespace deskprefs::test
