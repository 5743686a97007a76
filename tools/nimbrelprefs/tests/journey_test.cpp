// The "Journey" page and the advanced journey dialog with the statement editor.
#include <cstring>

#include "fixture.h"

using namespace platform::ui;
using namespace testsupport;

namespace nimbrelprefs::test {
namespace {

class Journey : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    UseWorld(folder / "hall.rwq");
  }
  void TearDown() override {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    PrefsTest::TearDown();
  }
  void Start(const char* type, const std::string& file) {
    std::strcpy(setup->record.journeyType, type);
    std::strcpy(setup->record.journeyFile, file.c_str());
  }
  ScriptedRuns runs;
};

TEST_F(Journey, KindFileAndRepeatCheck) {
  struct Case {
    const char* type;
    const char* file;
    const char* browsed;  // what the browser answers; nullptr: no browse
    const char* shown;    // the file field afterwards
    bool custom, cameras, repeat;
  } cases[] = {
      {"CUSTOM", "walk.rkp", nullptr, "walk.rkp", true, false, true},
      {"CUSTOM", "walk.rkp", "door.rvc", "door.rvc", true, false, false},
      {"CUSTOM", "door.rvc", "WALK.RKP", "WALK.RKP", true, false, true},
      {"CUSTOM", "walk.rkp", "tour", "tour.rvc", true, false, false},
      {"CUSTOM", "walk.rkp", "tour.RVC", "tour.RVC", true, false, false},
      {"PREDEFINED", "walk.rkp", nullptr, "walk.rkp", false, true, false},
      {"anything", "walk.rkp", nullptr, "walk.rkp", true, false, true},
  };
  for (const Case& c : cases) {
    Start(c.type, c.file);
    auto& d = Open(kJourneyTab);
    if (c.browsed) {
      seams.files.Answer(std::string(c.browsed));
      ASSERT_TRUE(d.Click(CANXJourney::kBrowse)) << c.file;
      EXPECT_EQ(seams.files.asked.back().filters.size(), 4u);
      EXPECT_EQ(seams.files.asked.back().filters[0].patterns, "*start.rvc;*start.rkp");
    }
    const std::string label = std::string(c.type) + " " + c.file + " " + (c.browsed ? c.browsed : "");
    EXPECT_EQ(d.Text(CANXJourney::kFile), c.shown) << label;
    EXPECT_EQ(setup->record.journeyFile, std::string(c.shown)) << label;
    EXPECT_EQ(d.Checked(CANXJourney::kCustom), c.custom) << label;
    EXPECT_EQ(d.Checked(CANXJourney::kPredefined), !c.custom) << label;
    EXPECT_EQ(d.Enabled(CANXJourney::kCameras), c.cameras) << label;
    EXPECT_EQ(d.Enabled(CANXJourney::kFile), c.custom) << label;
    EXPECT_EQ(d.Enabled(CANXJourney::kRepeat), c.repeat) << label;
  }
}

// The kind changes only by the radios; file and camera keep their values meanwhile.
TEST_F(Journey, SwitchingTheKindKeepsFileAndCamera) {
  Start("PREDEFINED", "walk.rkp");
  auto& d = Open(kJourneyTab);
  EXPECT_EQ(d.Text(CANXJourney::kCameras), "Camera moves, view changes");
  ASSERT_TRUE(d.Select(CANXJourney::kCameras, 1));
  EXPECT_STREQ(setup->record.journeyName, "Camera stationary, view changes");
  ASSERT_TRUE(d.Click(CANXJourney::kCustom));
  EXPECT_STREQ(setup->record.journeyType, "CUSTOM");
  ASSERT_TRUE(d.Click(CANXJourney::kRepeat));
  EXPECT_STREQ(setup->record.journeyRepeat, "0");
  ASSERT_TRUE(d.Click(CANXJourney::kRepeat));
  EXPECT_STREQ(setup->record.journeyRepeat, "-1");
  ASSERT_TRUE(d.Type(CANXJourney::kFile, "door.rvc"));
  EXPECT_STREQ(setup->record.journeyFile, "door.rvc");
  EXPECT_FALSE(d.Enabled(CANXJourney::kRepeat));
  ASSERT_TRUE(d.Click(CANXJourney::kPredefined));
  EXPECT_STREQ(setup->record.journeyType, "PREDEFINED");
  EXPECT_EQ(d.CurSel(CANXJourney::kCameras), 1);
  EXPECT_EQ(d.Text(CANXJourney::kFile), "door.rvc");
}

TEST_F(Journey, CancelInTheAdvancedDialogLeavesTheJourneyFile) {
  Start("CUSTOM", "door.rvc");
  runs.Then([](Driver& a) {
    EXPECT_EQ(a.Title(), "Advanced journeys for Nimbrel");
    EXPECT_EQ(a.Text(CRAdvJourney::kFile), "door.rvc");
    a.Type(CRAdvJourney::kFile, "walk.rkp");
    EXPECT_FALSE(a.Enabled(CRAdvJourney::kEditor)) << "no statements in a recording";
    a.Click(IDCANCEL);
  });
  runs.Then([](Driver& a) {
    a.Type(CRAdvJourney::kFile, "walk.rkp");
    a.Click(IDOK);
  });
  auto& d = Open(kJourneyTab);
  ASSERT_TRUE(d.Click(CANXJourney::kAdvanced));
  EXPECT_STREQ(setup->record.journeyFile, "door.rvc");
  EXPECT_EQ(d.Text(CANXJourney::kFile), "door.rvc");
  ASSERT_TRUE(d.Click(CANXJourney::kAdvanced));
  EXPECT_STREQ(setup->record.journeyFile, "walk.rkp");
  EXPECT_EQ(d.Text(CANXJourney::kFile), "walk.rkp");
  EXPECT_TRUE(d.Enabled(CANXJourney::kRepeat));
}

// The statement editor gets "-x" and the file as they stand, in bin; or the reason it cannot.
TEST_F(Journey, TheAdvancedDialogStartsTheStatementEditor) {
  Start("CUSTOM", "");
  WriteAll(Bin() + "/oxelpad", "#!/bin/sh\n");
  runs.Then([&](Driver& a) {
    a.Click(CRAdvJourney::kEditor);
    EXPECT_TRUE(seams.launcher.started.empty());
    seams.files.Answer(std::string("behaviour"));
    a.Click(CRAdvJourney::kBrowse);
    EXPECT_EQ(a.Text(CRAdvJourney::kFile), "behaviour.rvc");
    a.Type(CRAdvJourney::kFile, "a \"b.rvc");
    a.Click(CRAdvJourney::kEditor);
    seams.launcher.succeed = false;
    a.Click(CRAdvJourney::kEditor);
    std::filesystem::remove(Bin() + "/oxelpad");
    a.Click(CRAdvJourney::kEditor);
    a.Click(IDCANCEL);
  });
  auto& d = Open(kJourneyTab);
  ASSERT_TRUE(d.Click(CANXJourney::kAdvanced));
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].filters.size(), 1u);
  ASSERT_EQ(seams.launcher.started.size(), 2u);
  EXPECT_EQ(seams.launcher.started[0].program, Bin() + "/oxelpad");
  EXPECT_EQ(seams.launcher.started[0].args, (std::vector<std::string>{"-x", "a \"b.rvc"}));
  EXPECT_EQ(std::filesystem::path(seams.launcher.started[0].folder).lexically_normal(),
            std::filesystem::path(Bin() + "/").lexically_normal());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Starting OXEL editor: Please enter or select a filename",
                         "OXEL Statement Editor: Unable to start the editor.\nMake sure you have plenty of free "
                         "memory and disk space.",
                         "OXEL Statement Editor: Unable to run the editor.\nYou may need to re-install TALVO.",
                     }));
}

}  // namespace
}  // namespace nimbrelprefs::test
