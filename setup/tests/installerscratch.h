// The installer's scratch for tests of the wizard library and the front program: an installer
// folder (the kit) and a home of its own, the off-screen application, scripted boxes, choosers and
// wizard runs, the program starter replaced by one that records each argument vector, and the
// front program's action log.
#pragma once

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "platform/sys/process.h"
#include "platform/ui/harness.h"
#include "setupscratch.h"
#include "setupsteps/setupsteps.h"
#include "unpack/installerwindows.h"
#include "wizardstate/installplace.h"
#include "wizardstate/statefile.h"

struct StartedProgram {
  std::string program;
  std::vector<std::string> args;
};

// What an install's bin/installdefaults holds in these tests, which the settings step runs: the
// build's own.
inline std::string InstallDefaultsProgram() {
  return "#!/bin/sh\nexec '" TALVO_BINARY_DIR "/bin/installdefaults'\n";
}

class InstallerScratch : public SetupScratch {
 protected:
  void SetUp() override {
    SetupScratch::SetUp();
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    std::filesystem::create_directories(root / "kit");
    // A channel of the test's own: a desktop running elsewhere on the machine is none of its business.
    RUSetRegSharedMemory(("talvo-installer-test-" + std::to_string(::getpid())).c_str());
    Started().clear();
    previousStarter_ = platform::sys::SetStarterForTests(&Record);
    setup::ResetSetupStepsForTests();
    log_ = std::make_unique<setup::ActionLog>((root / "action.log").string());
  }
  void TearDown() override {
    log_.reset();
    platform::sys::SetStarterForTests(previousStarter_);
    setup::ResetSetupStepsForTests();
    SetupScratch::TearDown();
  }

  // The front program's action log, its file in the scratch folder.
  setup::ActionLog& Log() const { return *log_; }

  std::string Kit(const std::string& name = "") const { return (root / "kit" / name).string(); }
  std::string InstallName() const { return Kit(setup::kInstallName); }
  // Where the install wizard proposes to install.
  std::string DefaultFolder() const { return (root / "data" / "talvo3d").string() + "/"; }
  void WriteState(const std::string& startPage, const std::string& target, const std::string& last = "SETUP") const {
    Write(Kit("ISUTalvo.DAT"), "\n" + startPage + "\n" + target + "\n\n\n" + last + "\n");
  }
  // An installation registered for this user in folder (its list and "Home").
  void Register(const std::string& folder) const {
    Write(folder + "RINSLIST.RDR", "");
    RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Home", folder.c_str());
  }
  static std::string UserText(const char* key, const char* name) {
    char out[RU_MAX_PATH + 1] = "";
    return RUGetRegText(HKEY_CURRENT_USER, key, name, out) ? out : "";
  }
  static std::string MachineText(const std::string& folder, const char* key, const char* name) {
    setup::ScopedMachineStore store(folder);
    char out[RU_MAX_PATH + 1] = "";
    return RUGetRegText(HKEY_LOCAL_MACHINE, key, name, out) ? out : "";
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : seams.prompter.shown) texts.push_back(shown.text);
    return texts;
  }
  bool Boxed(const std::string& part) const {
    for (const auto& shown : seams.prompter.shown)
      if (shown.text.find(part) != std::string::npos || shown.title == part) return true;
    return false;
  }

  static std::vector<StartedProgram>& Started() {
    static std::vector<StartedProgram> started;
    return started;
  }
  static platform::sys::LaunchError Record(const std::string& program, const std::vector<std::string>& args,
                                           const std::string&) {
    Started().push_back({program, args});
    return platform::sys::LaunchError::None;
  }

  bool application_ = (platform::ui::OffscreenApplication(), true);
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;

 private:
  platform::sys::Starter previousStarter_ = nullptr;
  std::unique_ptr<setup::ActionLog> log_;
};
