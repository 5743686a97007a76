// What the set-up program's tests share: an install folder, settings and a home of their own,
// scripted boxes, file choices and launcher, and the sheet opened off screen in a mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "deskprefs.h"
#include "envkit/installdirs.h"
#include "platform/ui/harness.h"
#include "record.h"
#include "scopedenv.h"
#include "sheet.h"
#include "testinstall.h"

namespace deskprefs::test {

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    install = &testsupport::TestInstall();
    // The desktop's folders are looked up once per process: every test has the same home, emptied.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(home.Path(), ignored))
      std::filesystem::remove_all(entry.path(), ignored);
    env.Set("HOME", home.Path());
    env.Set("XDG_CONFIG_HOME", home / "config");
    env.Set("XDG_DATA_HOME", home / "data");
    env.Set("TALVO_USER_SETTINGS", home / "user-settings.db");
    // The install folder is read once and kept; the machine's settings are each test's own.
    char folder[RU_MAX_PATH + 1];
    RSGetTALVOHome(folder);
    env.Set("TALVO_MACHINE_SETTINGS", home / "machine-settings.db");
    std::remove((*install / "RINSLIST.RDR").c_str());
    ResetRecord();
    State() = RunState{};
  }

  // A per-user value as stored, "missing" when there is none.
  static std::string Stored(const char* name, const char* key = RU_REG_USER_KEY) {
    char text[RU_MAX_PATH + 1];
    return RUGetRegText(HKEY_CURRENT_USER, key, name, text) ? text : "missing";
  }
  static void Store(const char* name, const std::string& text, const char* key = RU_REG_USER_KEY) {
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, key, name, text.c_str()), 1) << name;
  }
  std::string Bin(const std::string& name) const { return *install / ("bin/" + name); }

  // Opens the sheet of a command word on page index (which shows it) and drives it.
  platform::ui::Driver& Open(const std::string& word, int page = 0) {
    sheet = std::make_unique<CRSWizard>(ModeOf(word));
    sheet->Open();
    driver = std::make_unique<platform::ui::Driver>(*sheet);
    if (page) EXPECT_TRUE(driver->SelectPage(page));
    return *driver;
  }
  template <class Page>
  Page& PageAt(int index) {
    return *dynamic_cast<Page*>(sheet->Page(index));
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const auto& box : seams.prompter.shown) shown.push_back(box.title + ": " + box.text);
    return shown;
  }

  const testsupport::TempFolder* install = nullptr;
  static inline testsupport::TempFolder home;
  testsupport::ScopedEnv env;
  platform::ui::TestSeams seams;
  std::unique_ptr<CRSWizard> sheet;
  std::unique_ptr<platform::ui::Driver> driver;
};

}  // namespace deskprefs::test
