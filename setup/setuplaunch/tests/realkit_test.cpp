// The installer kit as the kit target makes it (TALVO_KIT names its folder), run again over its own
// earlier install. The kit's files are linked into the test's own kit folder, since the
// installer writes its wizard-state file beside them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "installerscratch.h"
#include "setuplaunch/setuplaunch.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

class RealKit : public InstallerScratch {
 protected:
  void SetUp() override {
    InstallerScratch::SetUp();
    const char* kit = std::getenv("TALVO_KIT");
    ASSERT_NE(kit, nullptr) << "TALVO_KIT names no kit";
    for (const auto& entry : fs::directory_iterator(kit)) {
      std::error_code linked;
      fs::create_hard_link(entry.path(), Kit(entry.path().filename().string()), linked);
      if (linked) fs::copy_file(entry.path(), Kit(entry.path().filename().string()));
    }
  }

  // The whole installation with every page accepted as proposed.
  int Install() {
    auto walk = [](int pages, int last) {
      return [pages, last](Driver& d) {
        for (int page = 1; page < pages; ++page) ASSERT_TRUE(d.Click(ID_WIZNEXT)) << page;
        d.Click(last);
      };
    };
    runs.Then(walk(3, ID_WIZNEXT)).Then(walk(3, ID_WIZFINISH));
    setup::LaunchOptions options;
    options.kitFolder = Kit();
    return setup::RunSetupLaunch(options, Log());
  }
  // What the user sees and may act on; the closing box is shown in every run.
  std::vector<std::string> Said() const {
    std::vector<std::string> said = BoxTexts();
    if (!said.empty() && seams.prompter.shown.back().title == "Setup action log") said.pop_back();
    return said;
  }
  // A value of the install's machine-wide settings, set as its owner would.
  static void SetMachine(const std::string& folder, const char* name, const char* value) {
    setup::ScopedMachineStore store(folder);
    ASSERT_TRUE(RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, name, value));
  }
  static std::string Machine(const std::string& folder, const char* name) {
    return MachineText(folder, RU_REG_MACHINE_KEY, name);
  }
};

// Running the kit again keeps what the owner set in the install's machine-wide settings: the
// render library they chose, and a value of their own.
TEST_F(RealKit, RunningTheKitAgainKeepsTheMachinesSettings) {
  ASSERT_EQ(Install(), 0);  // the folder made when asked
  const std::string target = DefaultFolder();
  ASSERT_EQ(setup::RegisteredInstall(), target);
  EXPECT_EQ(Machine(target, "GLibrary"), "OpenGL");  // the install's default
  SetMachine(target, "GLibrary", "Software");
  SetMachine(target, "OwnersNote", "set by the owner");

  seams.prompter.shown.clear();
  ASSERT_EQ(Install(), 0);
  EXPECT_TRUE(Said().empty()) << Said()[0];
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.Unscripted().empty());
  EXPECT_EQ(Machine(target, "GLibrary"), "Software");
  EXPECT_EQ(Machine(target, "OwnersNote"), "set by the owner");
  EXPECT_EQ(Machine(target, "Home"), target);
}

}  // namespace
