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

namespace nimbrelprefs::test {

enum Tab { kWelcomeTab, kChooseTab, kWorldTab, kJourneyTab, kOptionsTab, kGraphixTab, kThingsTab, kLinksTab, kExportTab };

// $XDG_DATA_HOME is read once per process: one folder for all the process's tests.
inline const std::string& UserData() {
  struct Folder {
    Folder() : path(std::filesystem::temp_directory_path() / ("nimbrelprefs_data_" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
      setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::string path;
  };
  static const Folder folder;
  return folder.path;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UserData();
    platform::ui::OffscreenApplication();
    testsupport::UseSettingsIn(folder);
    install = folder / "install";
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

  // Opens the sheet on tab (by its index among the pages added) and drives it.
  platform::ui::Driver& Open(int tab = kWelcomeTab) {
    sheet = std::make_unique<CAWizard>(*setup);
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
