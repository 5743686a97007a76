// The command line, and the whole program run on it: the sheet over the saver's current setup.
#include <QWindow>

#include "commandline.h"

#include "fixture.h"
#include "nimbrelprefs.h"

using namespace platform::ui;
using namespace testsupport;

namespace nimbrelprefs::test {
namespace {

TEST(CommandLine, WordsAsTheSaverAndTheSetUpProgramHandThemOver) {
  const std::string longWord(kMaxWord + 40, '1');
  using Read = CommandRead;
  struct Case {
    std::vector<std::string> args;
    Read read;
    uint32_t parent;
    std::string saver;
  } cases[] = {
      {{}, Read::Taken, 0, ""},
      {{"0x1a00004", "My Saver"}, Read::Taken, 0x1a00004, "My Saver"},
      {{"27262980"}, Read::Taken, 27262980, ""},
      {{"0X1A00004"}, Read::Taken, 0x1a00004, ""},
      {{"12ab", "Nimbrel"}, Read::Taken, 12, "Nimbrel"},
      {{"", "Nimbrel"}, Read::Taken, 0, "Nimbrel"},
      {{"0x1ffffffff"}, Read::Taken, 0, ""},  // no 32-bit window
      {{"1", std::string(kMaxWord, 's')}, Read::Taken, 1, std::string(kMaxWord, 's')},
      {{longWord}, Read::TooLong, 0, ""},
      {{"1", std::string(kMaxWord + 40, 's')}, Read::TooLong, 0, ""},
      {{"12", "Nimbrel", "more"}, Read::NotTaken, 0, ""},
      {{"window", ""}, Read::NotTaken, 0, ""},
      {{"--help"}, Read::NotTaken, 0, ""},
      {{"0", "-x"}, Read::NotTaken, 0, ""},
  };
  for (const Case& c : cases) {
    PrefsCommand command;
    const std::string label = c.args.empty() ? "(none)" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
    ASSERT_EQ(ParseCommand(c.args, &command), c.read) << label;
    if (c.read != Read::Taken) continue;
    EXPECT_EQ(command.parent, c.parent) << label;
    EXPECT_EQ(command.saverName, c.saver) << label;
  }
}

class Program : public PrefsTest {
 protected:
  void TearDown() override {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted sheet never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
    PrefsTest::TearDown();
  }
  ScriptedRuns runs;
};

// Bare, as the set-up program starts it: the default saver, the standard world's setup.
TEST_F(Program, WithoutArgumentsTheDefaultSaversWorld) {
  const std::string world = Worlds() + "/TALVO480/desktop480.rwq";
  runs.Then([&](Driver& d) {
    EXPECT_EQ(d.Title(), "Nimbrel Screensaver setup");
    ASSERT_EQ(d.AsSheet()->PageCount(), 9);
    ASSERT_TRUE(d.SelectPage(kWorldTab));
    EXPECT_EQ(d.Text(CANXWorld::kWorld), world);
    ASSERT_TRUE(d.SelectPage(kChooseTab));
    EXPECT_EQ(d.Text(CAGeneral::kFile), Worlds() + "/TALVO480/desktop480.rss");
    d.Click(IDOK);
  });
  EXPECT_EQ(nimbrelprefs::Run({}), 0);
  EXPECT_TRUE(Exists(Worlds() + "/TALVO480/desktop480.rss"));
  EXPECT_EQ(ReadAll(Worlds() + "/TALVO480/desktop480.nss"), Worlds() + "/TALVO480/desktop480.rss");
  EXPECT_EQ(UseWorldOf("Nimbrel"), world);
}

// As the saver starts it: a window (ignored off screen) and the saver's own name.
TEST_F(Program, TheSaversWindowAndName) {
  runs.Then([](Driver& d) {
    ASSERT_TRUE(d.SelectPage(kOptionsTab));
    ASSERT_TRUE(d.Slide(CANXOptions::kSlider, 100));
    d.Click(IDOK);
  });
  EXPECT_EQ(nimbrelprefs::Run({"0x1a00004", "My Saver"}), 0);
  EXPECT_EQ(UseWorldOf("My Saver"), Worlds() + "/TALVO480/desktop480.rwq");
  EXPECT_EQ(UseWorldOf("Nimbrel"), "missing");
  EXPECT_NE(ReadAll(Worlds() + "/TALVO480/desktop480.rss").find("[JOC][1]0"), std::string::npos);
}

TEST_F(Program, AWordTooLongIsRefusedBeforeAnythingShows) {
  EXPECT_EQ(nimbrelprefs::Run({"0", std::string(300, 'x')}), 1);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find("longer than 260"), std::string::npos);
  EXPECT_EQ(UseWorldOf("Nimbrel"), "missing");
}

TEST_F(Program, NoWindowOffScreen) {
  QWidget window;
  EXPECT_EQ(SetTransientParent(window, 0x1a00004), nullptr);
  EXPECT_EQ(SetTransientParent(window, 0), nullptr);
}

}  // namespace
}  // namespace nimbrelprefs::test
