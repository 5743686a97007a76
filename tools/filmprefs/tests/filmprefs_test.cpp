// filmprefs against a fake engine on a real channel: the settings go out and come back, Cancel
// and unreadable requests leave the request file alone, and the filename base gets its ending.
#include <gtest/gtest.h>

#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "requestfixture.h"
#include "filmdialog.h"
#include "filmprefs.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"

using namespace platform::ui;
using namespace testsupport;

namespace {

class FilmprefsTest : public RequestFixture {
 protected:
  void SetUp() override { Start("Rt0002.tmp"); }

  void Post(const CItemProp& item) { RequestFixture::Post(item, "AVIFILMDIALOG"); }

  static CItemProp Settings(const std::string& target) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.target, sizeof item.target, "%s", target.c_str());
    item.shapeType = 100;
    item.function = 25;
    item.wtp = 320;
    item.tileAcross = 240;
    item.decalOrLight = 1;
    item.footprintDetail = 3;
    item.runWhileAway = 7;
    return item;
  }
};

TEST_F(FilmprefsTest, StartRecordingHandsTheSettingsBack) {
  Post(Settings(folder / "clip"));
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Text(1002), "100");
    EXPECT_EQ(d.Text(1003), "320");
    EXPECT_TRUE(d.Checked(1014));
    EXPECT_FALSE(d.Click(1014)) << "the codec box only carries its value";
    EXPECT_EQ(d.Count(1013), 22);
    d.Type(1002, "250");
    d.Type(1016, "40");
    d.Click(1015);
    d.Click(IDOK);
  });
  EXPECT_EQ(filmprefs::Run({request}), 0);
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  CItemProp back = Answer();
  EXPECT_EQ(std::string(back.target), folder / "clip.avi");
  EXPECT_EQ(back.shapeType, 250);
  EXPECT_EQ(back.function, 25);
  EXPECT_EQ(back.forceReload, 40);
  EXPECT_EQ(back.streamInterface, 1);
  EXPECT_EQ(back.decalOrLight, 1);
  EXPECT_EQ(back.footprintDetail, 3) << "[FPD] passes through";
  EXPECT_EQ(back.runWhileAway, 7) << "[ALA] passes through";
}

TEST_F(FilmprefsTest, ANumberThatIsNoIntegerKeepsTheDialogAndCancelKeepsTheFile) {
  Post(Settings(folder / "clip"));
  std::string before = ReadAll(request);
  bool stayed = false;
  runs.Then([&](Driver& d) {
    d.Type(1003, "wide");
    d.Click(IDOK);
    stayed = d.IsOpen();
    d.Click(IDCANCEL);
  });
  filmprefs::Run({request});
  EXPECT_TRUE(stayed);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find("whole number"), std::string::npos);
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), before);
}

TEST_F(FilmprefsTest, AnUnreadableRequestIsCancelledWithoutADialog) {
  WriteAll(request, "[ITEM]\r\n[TGT][4]clip\r\n");
  ASSERT_TRUE(master.Post(request, "AVIFILMDIALOG"));
  filmprefs::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_TRUE(runs.Unscripted().empty());
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\n[TGT][4]clip\r\n");
}

TEST_F(FilmprefsTest, BrowsingChoosesTheFilesAndStartsInTheWorldsFolder) {
  Post(Settings(folder / "clip"));
  seams.files.Answer(folder / "journey.avi").Answer(folder / "tour.rvc");
  runs.Then([this](Driver& d) {
    d.Click(1001);
    d.Click(1009);
    EXPECT_EQ(d.Text(1008), folder / "tour.rvc") << "shown at once";
    d.Click(IDOK);
  });
  filmprefs::Run({request});
  ASSERT_EQ(seams.files.asked.size(), 2u);
  EXPECT_EQ(seams.files.asked[0].initial, folder / "clip");
  EXPECT_EQ(seams.files.asked[0].title, "Browse for a location and enter file name");
  char home[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(RSGetTALVOHome(home));
  EXPECT_EQ(seams.files.asked[1].initial, std::string(home) + "worlds");
  EXPECT_TRUE(seams.files.asked[1].mustExist);
  CItemProp back = Answer();
  EXPECT_EQ(std::string(back.target), folder / "journey.avi");
  EXPECT_EQ(std::string(back.statementFile), folder / "tour.rvc");
}

TEST(AviEndingTest, TheEndingIsAddedOnceAndTheTargetStaysWithin259) {
  struct Case {
    std::string target;
    std::string expected;
  };
  const Case cases[] = {
      {"clip", "clip.avi"},
      {"clip.AVI", "clip.AVI"},
      {"clip.avi.bak", "clip.avi.bak.avi"},
      {"", ".avi"},
      {std::string(254, 'a'), std::string(254, 'a') + ".avi"},
      {std::string(255, 'a'), std::string(255, 'a') + ".avi"},
      {std::string(256, 'a'), std::string(255, 'a') + ".avi"},
  };
  for (const Case& c : cases) EXPECT_EQ(filmprefs::WithAviEnding(c.target), c.expected) << c.target;
}

}  // namespace
