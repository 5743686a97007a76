// What the settings program's tests share: settings and an install folder of their own, a data
// folder of the process's own for the user's saver files, scripted message boxes, file chooser and
// launcher, and the sheet opened off screen on a setup.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "wizard.h"
#include "scratchfolder.h"

namespace nimbrelprefs::test {

enum Tab { kWelcomeTab, kChooseTab, kWorldTab, kJourneyTab, kOptionsTab, kGraphixTab, kThingsTab, kLinksTab, kExportTab };

// A folder of the process's own, removed when the process ends.
class ProcessFolder {
 public:
  // variable: an environment variable that names the folder from now on.
  explicit ProcessFolder(const std::string& name, const char* variable = nullptr)
      : path(systest::MakeScratchFolder(name)) {
    if (variable) setenv(variable, path.c_str(), 1);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;
  ~ProcessFolder() { systest::RemoveScratchFolder(path); }
  const std::string path;
};

// $XDG_DATA_HOME and the install folder are read once per process: one of each for all the
// process's tests (the install is made empty for each test).
inline const std::string& UserData() {
  static const ProcessFolder folder("nimbrelprefs_data", "XDG_DATA_HOME");
  return folder.path;
}
inline const std::string& InstallFolder() {
  static const ProcessFolder folder("nimbrelprefs_install");
  return folder.path;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserData();
    platform::ui::OffscreenApplication();
    testsupport::UseSettingsIn(folder);
    install = InstallFolder();
    std::filesystem::remove_all(install);
    std::filesystem::create_directories(install + "/bin");
    std::filesystem::create_directories(install + "/worlds/TALVO480");
    ASSERT_EQ(RSSetTALVOHome((install + "/").c_str()), 1);
    setup = std::make_unique<SaverSetup>("");
    setup->LoadCurrent();
  }
  void TearDown() override { sheet.reset(); }

  // The setup as a saver's settings would have it: defaults with the world given.
  void UseWorld(const std::string& world) {
    setup = std::make_unique<SaverSetup>("");
    SSSetDefaultSetup(&setup->record);
    std::snprintf(setup->record.world, sizeof setup->record.world, "%s", world.c_str());
  }

  // Makes the sheet on the setup; Show opens it on tab (by its index among the pages added).
  CAWizard& Make() {
    sheet = std::make_unique<CAWizard>(*setup);
    return *sheet;
  }
  platform::ui::Driver& Open(int tab = kWelcomeTab) {
    Make();
    return Show(tab);
  }
  platform::ui::Driver& Show(int tab = kWelcomeTab) {
    sheet->Open();
    driver = std::make_unique<platform::ui::Driver>(*sheet);
    EXPECT_TRUE(driver->SelectPage(tab));
    return *driver;
  }
  template <class Page>
  Page& PageAt(int tab) {
    return *dynamic_cast<Page*>(sheet->Page(tab));
  }

  // The boxes shown so far, as "title: text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const auto& box : seams.prompter.shown) shown.push_back(box.title + ": " + box.text);
    return shown;
  }
  static std::string UseWorldOf(const char* saver) {
    char world[RU_MAX_PATH + 1];
    const std::string key = std::string("Software\\") + saver + "\\Screensaver\\Settings";
    return RUGetRegText(HKEY_CURRENT_USER, key.c_str(), "UseWorld", world) ? world : "missing";
  }
  std::string Bin() const { return install + "/bin"; }
  std::string Worlds() const { return install + "/worlds"; }

  testsupport::TempFolder folder;
  std::string install;
  platform::ui::TestSeams seams;
  std::unique_ptr<SaverSetup> setup;
  std::unique_ptr<CAWizard> sheet;
  std::unique_ptr<platform::ui::Driver> driver;
};

}  // namespace nimbrelprefs::test
