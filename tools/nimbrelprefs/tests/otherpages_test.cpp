// The pages that edit nothing: the about boxes, the links, the export programs and the help.
#include <cstring>
#include <filesystem>

#include "common/about.h"
#include "envkit/hyperlink.h"
#include "fixture.h"

using namespace platform::ui;
using namespace testsupport;

namespace nimbrelprefs::test {
namespace {

class Pages : public PrefsTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    PrefsTest::TearDown();
  }
  ScriptedRuns runs;
};

TEST_F(Pages, TheAboutBoxOfTheSetupElseTheVersion) {
  runs.Then([](Driver& a) {
    EXPECT_EQ(a.Text(common::AboutBox::kVersionField), common::kVersionText);
    a.Click(IDOK);
  });
  runs.Then([](Driver& a) {
    EXPECT_EQ(a.Text(CAboutText::kText), "Islands 1.0");
    a.Click(IDOK);
  });
  std::strcpy(setup->record.welcomePageText, "Welcome to the islands");
  auto& d = Open(kWelcomeTab);
  EXPECT_EQ(d.Text(CANXWelcome::kFoot), "Welcome to the islands");
  ASSERT_TRUE(d.Click(CANXWelcome::kAbout));
  std::strcpy(setup->record.aboutText, "Islands 1.0");
  ASSERT_TRUE(d.Click(CANXWelcome::kAbout));
}

TEST_F(Pages, LinksAreAttachedOnceAndOpenOnlyAddresses) {
  std::strcpy(setup->record.firstLink, "file:///etc/passwd");
  auto& d = Open(kLinksTab);
  auto& page = PageAt<CANXLinks>(kLinksTab);
  EXPECT_EQ(page.Attachments(), 4);
  ASSERT_TRUE(d.SelectPage(kExportTab));
  ASSERT_TRUE(d.SelectPage(kLinksTab));
  EXPECT_EQ(page.Attachments(), 4);
  EXPECT_EQ(d.Text(CANXLinks::kHomeLink), "Nimbrel screensaver home page");
  EXPECT_EQ(d.Text(CANXLinks::kWorldsLink), "get more 3D worlds...");
  auto* link = dynamic_cast<CRHyperLink*>(page.Control(CANXLinks::kWorldsLink));
  ASSERT_NE(link, nullptr);
  int type = 0;
  ASSERT_EQ(link->HPGetLinkType(&type), 1);
  EXPECT_EQ(type, CRHyperLink::HP_TARGET);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  for (const char* target : {"https://a.example/", "HTTP://a.example/", "mailto:x@a.example"})
    EXPECT_TRUE(IsLinkAddress(target)) << target;
  for (const char* target : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:x", ""})
    EXPECT_FALSE(IsLinkAddress(target)) << target;
}

TEST_F(Pages, ExportStartsWhatIsInstalledAndTellsWhatIsNot) {
  auto& d = Open(kExportTab);
  ASSERT_TRUE(d.Click(CANXExport::kNormalizer));
  ASSERT_TRUE(d.Click(CANXExport::kIntegrator));
  EXPECT_TRUE(seams.launcher.started.empty());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Starting the TALVO Normalizer: There is a file missing. You may need to re-install this "
                         "software.",
                         "Starting the Nimbrel Integrator: This program is not installed on your computer.\nPlease "
                         "visit the Nimbrel Web site to see if it is available yet.",
                     }));
  WriteAll(Bin() + "/worldpacker", "#!/bin/sh\n");
  ASSERT_TRUE(d.Click(CANXExport::kNormalizer));
  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, Bin() + "/worldpacker");
  EXPECT_TRUE(seams.launcher.started[0].args.empty());
}

TEST_F(Pages, MoreAndHelpOpenTheHelpPages) {
  const std::string help = Bin() + "/help/index.html";
  WriteAll(help, "<html></html>");
  auto& d = Open(kThingsTab);
  ASSERT_TRUE(d.Click(CANXThings::kMore));
  ASSERT_TRUE(d.Click(ID_HELP));
  EXPECT_EQ(seams.launcher.opened, std::vector<std::string>(2, help));
  std::filesystem::remove_all(Bin() + "/help");
}

}  // namespace
}  // namespace nimbrelprefs::test
