/*
 * Drives the host's user-facing messages and checks what reaches the user: a started noticebox
 * program, a message box, the hints window or text painted on the splash. A test sets the info
 * object's type, message and comment or calls a RAP function, then reads the effect from the lists
 * kept by scope.Host(). Notices travel through a file, so their text is read back from the path in
 * the started program's arguments. The splash tests reuse the same fixture and replace the drawing
 * hooks, so painted text lands in a shared list.
 */
#include "worldhost/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "corekit/guihooks.h"
#include "corekit/registry.h"
#include "corekit/splash.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "report.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "worldhost/hostobjects.h"

namespace {

namespace fs = std::filesystem;

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Message 300 is the text the error tests expect, 1019 the one the low colour warning fetches.
    scope.Info().RINewInfoSheet("Shapes are missing", 300);
    scope.Info().RINewInfoSheet("The colours are poor", 1019);
  }

  // The notice file of the n-th program start, which must be noticebox's.
  std::string NoticeOf(size_t n) {
    // EXPECT macros record a failure but do not leave the function, so the index and the argument
    // count are each tested again before use.
    const auto& started = scope.Host().StartedPrograms();
    EXPECT_GT(started.size(), n);
    if (started.size() <= n) return "";
    EXPECT_EQ(started[n].argv.size(), 2u);
    return started[n].argv.size() == 2 ? whtest::ReadFile(started[n].argv[1]) : "";
  }

  // Googletest builds a new fixture for each test, which is why tests can count started programs
  // from index 0.
  whtest::EngineScope scope;
};

TEST_F(Messages, CheckErrorShowsByTypeAndAlwaysResets) {
  // Types 1, 2, 6 and 8 show a notice and answer 1. The silent types differ in their answer: 0 and
  // 4 give 1, 3 gives 2, 5 and 7 give 0.
  struct Case {
    int type;
    int result;
    bool shown;
  } cases[] = {{0, 1, false}, {1, 1, true},  {2, 1, true},  {3, 2, false}, {4, 1, false},
               {5, 0, false}, {6, 1, true},  {7, 0, false}, {8, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Starts pile up over the loop, so the old count is also the index of the next one: type 2
    // finds one start from type 1 and reads its own notice at index 1.
    const size_t before = scope.Host().StartedPrograms().size();
    scope.Info().RISetInfoMessage(300);
    scope.Info().RISetComment("rooms/hall.rsf");
    scope.Info().RISetInfoType(c.type);
    EXPECT_EQ(RAPCheckError(), c.result);
    EXPECT_EQ(scope.Host().StartedPrograms().size(), before + (c.shown ? 1 : 0));
    if (c.shown) EXPECT_EQ(NoticeOf(before), "[TIM][2]-1\r\nShapes are missing\r\nrooms/hall.rsf");
    // The reset holds for silent types too; the message goes back to 5, not to 0.
    EXPECT_EQ(scope.InfoType(), 0);
    EXPECT_EQ(scope.InfoMessage(), 5u);
    EXPECT_EQ(scope.Comment(), "");
  }
  // Type 9 ends the program: nothing is shown and the type stays.
  scope.Info().RISetInfoType(9);
  EXPECT_EQ(RAPCheckError(), 2);
  EXPECT_EQ(scope.InfoType(), 9);

  // Without an attached info object the answer is 2 as well, the same as for types 3 and 9.
  RAPDetachInfoObject();
  EXPECT_EQ(RAPCheckError(), 2);
}

TEST_F(Messages, NoticeboxStartsFromBinWithTheFileAsOneArgument) {
  // The number 7 comes back in the file's header, and the two texts follow on lines of their own.
  EXPECT_EQ(RAPShowNotice("first line", "second line", 7), 1);
  ASSERT_EQ(scope.Host().StartedPrograms().size(), 1u);
  const auto& start = scope.Host().StartedPrograms()[0];
  const std::string bin = (whtest::Home() / "bin").string();
  ASSERT_EQ(start.argv.size(), 2u);
  EXPECT_EQ(start.argv[0], bin + "/noticebox");
  // The notice file lies in this process's own temp folder, not the temp folder every desktop and
  // saver of the install shares (and clears).
  char own[RU_MAX_PATH + 1];
  ASSERT_EQ(RSGetProcessTempDir(own), 1);
  EXPECT_EQ(fs::path(start.argv[1]).parent_path(), fs::path(own));
  EXPECT_EQ(fs::path(start.folder), fs::path(bin + "/"));
  EXPECT_EQ(whtest::ReadFile(start.argv[1]), "[TIM][1]7\r\nfirst line\r\nsecond line");
  // The message box is only the fallback, so a successful start must leave none.
  EXPECT_TRUE(scope.Host().Messages().empty());
}

TEST_F(Messages, TheEnginesOwnTimedNoticesLastTwelveSeconds) {
  WHNoticeFilmEnded();
  EXPECT_EQ(NoticeOf(0), "[TIM][2]48\r\nAVI Recording\r\nAVI recording has come to an end");

  scope.Display().RDSetMostRecentBPP(8);
  // At 8 bits, 1 arms the warning and the sixth call with 0 shows it. It is the second start here,
  // after the film notice, hence index 1; its empty second line leaves a closing line break.
  RAPSendBPPMesg(1);
  for (int call = 0; call < 6; ++call) RAPSendBPPMesg(0);
  EXPECT_EQ(NoticeOf(1), "[TIM][2]48\r\nThe colours are poor\r\n");
}

TEST_F(Messages, ANoticeThatCannotStartGoesToAMessageBoxAndIsNotFatal) {
  // A refused start is still recorded in StartedPrograms, which lets the test learn the notice
  // file's path afterwards.
  scope.Host().RefuseStarts(true);
  scope.Host().SetString(5, "Talvo");
  scope.Info().RISetInfoMessage(300);
  scope.Info().RISetComment("hall.rsf");
  scope.Info().RISetInfoType(2);
  EXPECT_EQ(RAPCheckError(), 1);
  ASSERT_EQ(scope.Host().Messages().size(), 1u);
  // The box gets the bare lines joined by a single newline, without the file's header; its caption
  // is string 5.
  EXPECT_EQ(scope.Host().Messages()[0].text, "Shapes are missing\nhall.rsf");
  EXPECT_EQ(scope.Host().Messages()[0].caption, "Talvo");
  EXPECT_EQ(scope.InfoType(), 0);
  // The notice file it wrote is gone again.
  ASSERT_EQ(scope.Host().StartedPrograms().size(), 1u);
  EXPECT_FALSE(fs::exists(scope.Host().StartedPrograms()[0].argv[1]));

  RAPShowNotice("a", "b", 4);
  EXPECT_EQ(scope.InfoType(), 0);
  EXPECT_EQ(scope.Host().Messages().back().text, "a\nb");
}

TEST_F(Messages, LowColourWarningCountsDownOnce) {
  const auto countNotices = [&] { return scope.Host().StartedPrograms().size(); };
  scope.Display().RDSetMostRecentBPP(8);
  scope.Info().RISetInfoType(3);
  RAPSendBPPMesg(1);
  RAPSendBPPMesg(0);
  // Arming restarts the count. Had the earlier call with 0 still counted, the fifth call of the
  // loop below would be the sixth and show the notice too early.
  RAPSendBPPMesg(1);  // armed again before it was shown
  for (int call = 1; call <= 5; ++call) RAPSendBPPMesg(0);
  EXPECT_EQ(countNotices(), 0u);
  RAPSendBPPMesg(0);  // the sixth after the second arming
  EXPECT_EQ(countNotices(), 1u);
  EXPECT_EQ(scope.InfoType(), 3);  // the caller's type is kept
  // -1 is the idle state: further calls with 0 neither count nor show anything until the next
  // arming.
  EXPECT_EQ(WHState().lowColourCountdown, -1);
  for (int call = 0; call < 10; ++call) RAPSendBPPMesg(0);
  EXPECT_EQ(countNotices(), 1u);

  scope.Display().RDSetMostRecentBPP(16);
  // At 16 bits arming has no effect, so the countdown stays at -1.
  RAPSendBPPMesg(1);
  for (int call = 0; call < 10; ++call) RAPSendBPPMesg(0);
  EXPECT_EQ(countNotices(), 1u);
  EXPECT_EQ(WHState().lowColourCountdown, -1);
}

TEST_F(Messages, DisplayInactiveShowsAtOnceKeepingTheType) {
  scope.Info().RISetInfoType(4);
  EXPECT_EQ(RAPSendDisplayInActiveMesg(), 1);
  EXPECT_EQ(scope.Host().StartedPrograms().size(), 1u);
  // rfind from position 0 tests for a prefix, so only the header is fixed here, not the text after
  // it.
  EXPECT_EQ(NoticeOf(0).rfind("[TIM][2]-1\r\n", 0), 0u);
  EXPECT_EQ(scope.InfoType(), 4);
}

TEST_F(Messages, HintsStartByFlagAndHintNumber) {
  // Flag 1 starts the window whatever is stored and turns 0 or a missing setting into 1, but keeps
  // a 4. Flag 0 starts it only for the stored 4 and changes nothing.
  struct Case {
    const char* what;
    int stored;  // -1: no setting
    int flag;
    int result;
    bool started;
    int after;  // -1: still no setting
  } cases[] = {
      {"on request, hints off", 0, 1, 1, true, 1},
      {"on request, no setting", -1, 1, 1, true, 1},
      {"on request, hints on", 4, 1, 1, true, 4},
      {"at start, hints off", 0, 0, 1, false, 0},
      {"at start, no setting", -1, 0, 1, false, -1},
      {"at start, hints on", 4, 0, 1, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, as a number left by the one before would spoil the cases without a
    // setting.
    whtest::ClearUserSettings();
    if (c.stored >= 0) RUSetRegHintNumber(c.stored);
    const size_t before = scope.Host().StartedPrograms().size();
    EXPECT_EQ(RAPHintsAndTips(c.flag), c.result);
    ASSERT_EQ(scope.Host().StartedPrograms().size(), before + (c.started ? 1 : 0));
    if (c.started) {
      const auto& argv = scope.Host().StartedPrograms().back().argv;
      EXPECT_EQ(argv, std::vector<std::string>{(whtest::Home() / "bin" / "tipwindow").string()});
    }
    unsigned int hint = 0;
    if (c.after < 0) EXPECT_EQ(RUGetRegHintNumber(&hint), 0);
    else EXPECT_TRUE(RUGetRegHintNumber(&hint) && hint == static_cast<unsigned>(c.after));
  }

  scope.Host().RefuseStarts(true);
  EXPECT_EQ(RAPHintsAndTips(1), 2);

  // From a presentation disc the hints window is told so.
  scope.Host().RefuseStarts(false);
  RMUSetMenuBase(whtest::Home().c_str());
  RAPHintsAndTips(1);
  EXPECT_EQ(scope.Host().StartedPrograms().back().argv.back(), "lumbrixview");
}

TEST_F(Messages, SimpleMessagesPickTheirString) {
  scope.Host().SetString(5, "Talvo");
  scope.Host().SetString(6, "six");
  scope.Host().SetString(8, "eight");
  scope.Host().SetString(9, "nine");
  scope.Host().SetString(10, "ten");
  // 77 shows that an id outside the three known ones falls back to string 10.
  const std::pair<int, const char*> cases[] = {{10002, "six"}, {10004, "eight"}, {10005, "nine"}, {77, "ten"}};
  for (const auto& [id, text] : cases) {
    EXPECT_EQ(RAPSimpleMesg(id), 0);
    EXPECT_EQ(scope.Host().Messages().back().text, text);
    EXPECT_EQ(scope.Host().Messages().back().caption, "Talvo");
  }
}

// ------------------------------------------------------------------------------------- the splash

std::vector<std::string> g_painted;

// Gives a non-null canvas; the hooks below never read through it.
RUCanvas* AnyCanvas(void*) { return reinterpret_cast<RUCanvas*>(&g_painted); }
void NoClose(RUCanvas*) {}
void NoFill(RUCanvas*, const RECT&, uint32_t) {}
void NoEdge(RUCanvas*, const RECT&) {}
uint32_t Colour(int element) { return static_cast<uint32_t>(element); }
void Record(RUCanvas*, int, int, const char* text, uint32_t, const LOGFONTA*) { g_painted.emplace_back(text); }

class Splash : public Messages {
 protected:
  void SetUp() override {
    Messages::SetUp();
    RUGuiHooks hooks{};
    hooks.openWindowCanvas = AnyCanvas;
    hooks.closeCanvas = NoClose;
    hooks.fillRect = NoFill;
    hooks.drawSunkenEdge = NoEdge;
    hooks.systemColour = Colour;
    hooks.drawText = Record;
    RUSetGuiHooks(&hooks);
    // The hooks are in place before the splash is initialised, and the list is cleared last so
    // that nothing painted during setup counts.
    splash.SPInitialise();
    splash.SPEnable(1);
    RAPAttachSplashObject(&splash);
    scope.Host().SetString(11, "Loading ");
    scope.Host().SetString(13, "Welcome");
    scope.Host().SetString(14, "Sky on");
    scope.Host().SetString(15, "Sky off");
    g_painted.clear();
  }
  // The hooks are process-wide and would otherwise stay set for later tests.
  void TearDown() override { RUSetGuiHooks(nullptr); }

  CRSplash splash;
};

TEST_F(Splash, NamesTheWorldAndCountsItems) {
  EXPECT_EQ(RAPSeedSplash("Harbour", 0), 0);
  // Seeding paints nothing. Each increment paints the name and then the count before raising it,
  // so the first shows 0 items and the second 1.
  EXPECT_EQ(RAPIncrementSplash(), 1);
  EXPECT_EQ(RAPIncrementSplash(), 1);
  EXPECT_EQ(g_painted, (std::vector<std::string>{"Loading Harbour", "[0 items]", "Loading Harbour", "[1 items]"}));

  g_painted.clear();
  RAPSeedSplash("Welcome", 1);  // the splash's own text takes no prefix; the counter starts again
  RAPIncrementSplash();
  EXPECT_EQ(g_painted, (std::vector<std::string>{"Welcome", "[0 items]"}));

  g_painted.clear();
  EXPECT_EQ(RAPSplashSkyMessage(1), 1);
  EXPECT_EQ(RAPSplashSkyMessage(0), 1);
  EXPECT_EQ(g_painted, (std::vector<std::string>{"Sky on", "Sky off"}));
  RAPDetachSplashObject();
  // With the splash detached the answer is 2 instead of 1.
  EXPECT_EQ(RAPIncrementSplash(), 2);
}

}  // namespace
