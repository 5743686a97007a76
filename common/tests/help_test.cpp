// The Help command: the install's help pages open in the desktop's browser, a box says why when
// they cannot, and the pages the build ships link only to pages that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/about.h"
#include "platform/ui/harness.h"
#include "testinstall.h"

namespace fs = std::filesystem;

namespace {

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::OffscreenApplication();
    index = testsupport::TestInstall() / "bin/help/index.html";
    fs::remove_all(fs::path(index).parent_path());
  }
  void TearDown() override { fs::remove_all(fs::path(index).parent_path()); }
  platform::ui::TestSeams seams;
  std::string index;
};

TEST_F(Help, OpensTheInstallsPagesInTheBrowser) {
  testsupport::WriteAll(index, "<html></html>");
  EXPECT_TRUE(common::OpenHelp(nullptr));
  EXPECT_EQ(seams.launcher.opened, std::vector<std::string>{index});
  EXPECT_TRUE(seams.prompter.shown.empty());
}

TEST_F(Help, SaysSoWhenThePagesCannotOpen) {
  // Missing pages.
  EXPECT_FALSE(common::OpenHelp(nullptr, "Help for the test"));
  EXPECT_TRUE(seams.launcher.opened.empty());
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].title, "Help for the test");
  EXPECT_NE(seams.prompter.shown[0].text.find("re-install Talvo"), std::string::npos);
  // No browser for them.
  testsupport::WriteAll(index, "<html></html>");
  seams.launcher.succeed = false;
  EXPECT_FALSE(common::OpenHelp(nullptr));
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[1].title, "Talvo Help");
  EXPECT_NE(seams.prompter.shown[1].text.find(index), std::string::npos);
}

TEST(HelpPages, EveryLinkOfTheShippedPagesIsThere) {
  const fs::path folder = fs::path(TALVO_BUILD_DIR) / "bin/help";
  ASSERT_TRUE(fs::is_regular_file(folder / "index.html"));
  const std::regex link(R"re((?:href|src)="([^"#:]+)(?:#[^"]*)?")re");
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string page = text.str();
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it)
      EXPECT_TRUE(fs::is_regular_file(folder / (*it)[1].str())) << entry.path() << " links to " << (*it)[1];
  }
  EXPECT_GE(pages, 5);  // the contents, walking, the menus, design mode and the wizards
}

}  // namespace
