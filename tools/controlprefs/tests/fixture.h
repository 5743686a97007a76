// What the controls program's tests share: settings of their own in a private folder, scripted
// message boxes and launcher, and the sheet opened off screen without a world or on one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "sheet.h"

namespace controlprefs::test {

enum Tab { kKeyboardTab, kJoystickTab, kMouseTab, kSpeedTab, kMarkersTab };

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    testsupport::UseSettingsIn(folder);
  }

  // A per-user value as stored, "missing" when there is none.
  static std::string Stored(const char* name) {
    char text[RU_MAX_PATH + 1];
    return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text) ? text : "missing";
  }
  static void Store(const char* name, const std::string& text, const char* key = RU_REG_USER_KEY) {
    ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, key, name, text.c_str()), 1) << name;
  }

  // Opens the sheet on tab (which loads its values) and drives it.
  platform::ui::Driver& Open(Tab tab = kKeyboardTab, CWorldProp* world = nullptr) {
    sheet = std::make_unique<CRWizConfig>(world);
    sheet->Open();
    driver = std::make_unique<platform::ui::Driver>(*sheet);
    EXPECT_TRUE(driver->SelectPage(tab));
    return *driver;
  }
  template <class Page>
  Page& PageAt(Tab tab) {
    return *dynamic_cast<Page*>(sheet->Page(tab));
  }
  // The boxes shown so far, as "title: text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const auto& box : seams.prompter.shown) shown.push_back(box.title + ": " + box.text);
    return shown;
  }

  testsupport::TempFolder folder;
  platform::ui::TestSeams seams;
  std::unique_ptr<CRWizConfig> sheet;
  std::unique_ptr<platform::ui::Driver> driver;
};

}  // namespace controlprefs::test
