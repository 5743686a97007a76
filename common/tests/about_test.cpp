// The About box names the product's version as the README the install ships does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/about.h"
#include "platform/ui/harness.h"

namespace {

TEST(About, ShowsTheVersionAsTheShippedReadmeNamesIt) {
  platform::ui::OffscreenApplication();
  std::ifstream readme(std::string(TALVO_BUILD_DIR) + "/README.TXT");
  std::string headline;
  ASSERT_TRUE(std::getline(readme, headline));
  if (!headline.empty() && headline.back() == '\r') headline.pop_back();

  std::string shown;
  platform::ui::ScriptedRuns runs;
  runs.Then([&](platform::ui::Driver& d) {
    shown = d.Text(common::AboutBox::kVersionField);
    d.Click(platform::ui::IDOK);
  });
  common::ShowAbout("Talvo Setup", nullptr);
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_EQ(shown, common::kVersionText);
  EXPECT_EQ(headline, "Talvo 3D Desktop " + shown);
}

}  // namespace
