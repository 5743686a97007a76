// The AT pattern model: presets, the three rules, the spin steps, parsing and composing.
#include "atpattern.h"

#include <gtest/gtest.h>

#include "corekit/datetime.h"
#include "stringtable.h"

namespace oxelpad {
namespace {

// Each preset starts from a state with "All" everywhere, so the units it leaves alone show as A.
// In the first pattern month 03 is April, as months count from 0; in the second 01 is Monday and
// 09 the hour.
TEST(AtPattern, ThePresetsGiveTheirPatternsAndPass) {
  const struct {
    AtPreset preset;
    const char* pattern;
  } cases[] = {{AtPreset::OnceOnApril1st2000, "M20000301DDDDDDDD"},
               {AtPreset::EveryMondayAt9, "WAAAAAA0109DDDDDD"},
               {AtPreset::OnceAMinute, "WAAAAAAAAAAAADDDD"}};
  for (const auto& c : cases) {
    AtState state = AllAtState(2026);
    ApplyPreset(c.preset, state);
    EXPECT_EQ(ComposePattern(state), c.pattern);
    EXPECT_EQ(CheckPattern(c.pattern), 0) << c.pattern;
  }
}

// The expected value is a message number, 0 for a pass. The kind is judged first and is case
// sensitive, then the "All" rule, then the "Once" rule. In "M2000123123DDDDAA" clicks are "All"
// under seconds of "Once", which breaks both later rules, and the "All" message must win. A bare
// "M" passes, since units that are absent break no rule.
TEST(AtPattern, TheRulesRefuseInTheirOrder) {
  const struct {
    const char* pattern;
    int message;
  } cases[] = {
      {"", kStrAtKind},
      {"X20000301DDDDDDDD", kStrAtKind},
      {"m20000301DDDDDDDD", kStrAtKind},
      {"MAAAA03AAAAAAAAAA", kStrAtAllAbove},   // a month given under every year, every date
      {"M2000AA01DDDDDDDD", kStrAtAllAbove},
      {"W2000AA01DDDDDDDD", 0},                 // a week has no month
      {"WAAAA0501DDDDDDDD", 0},
      {"M20001231DD05DDDD", kStrAtOnceBelow},   // once an hour, at a given minute
      {"M2000123123DDDDAA", kStrAtAllAbove},    // rule 2 is asked first
      {"M2000123123DD05DD", kStrAtOnceBelow},
      {"MAAAAAAAAAAAAAAAA", 0},
      {"MDDDDDDDDDDDDDDDD", 0},
      {"M", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckPattern(c.pattern), c.message) << c.pattern;
}

TEST(AtPattern, SpinStepsWalkAllOnceAndTheMinutes) {
  // Up from All to the top, which holds.
  std::string value = "All";
  std::vector<std::string> walk;
  // The first step gives "Once" and the next sixty the minutes 0 to 59, so 59 is reached at index
  // 60 and the last two steps must hold there.
  for (int i = 0; i < 63; ++i) walk.push_back(value = SpinStep(value, -1));
  EXPECT_EQ(walk[0], "Once");
  EXPECT_EQ(walk[1], "0");
  EXPECT_EQ(walk[2], "1");
  EXPECT_EQ(walk[60], "59");
  EXPECT_EQ(walk[62], "59");
  // Text outside the list is brought back to its nearest end whichever way the step goes: -3
  // becomes "Once" and 75 becomes 59. A delta of 0 on "All" moves to "Once", so only a positive
  // delta holds there.
  const struct {
    const char* from;
    int delta;
    const char* to;
  } steps[] = {
      {"0", 1, "Once"}, {"Once", 1, "All"}, {"All", 1, "All"}, {"All", 0, "Once"}, {"59", 1, "58"},
      {"07", -1, "8"},  {"-3", -1, "Once"}, {"-3", 1, "Once"}, {"75", -1, "59"},   {"75", 1, "59"},
  };
  for (const auto& s : steps) EXPECT_EQ(SpinStep(s.from, s.delta), s.to) << s.from << " by " << s.delta;
}

// Years such as 1987 and 2099 lie outside the prepared list and survive only because parsing adds
// them to it.
TEST(AtPattern, ParsingThenComposingGivesThePatternBack) {
  const char* patterns[] = {
      "M20000301DDDDDDDD", "WAAAAAA0109DDDDDD", "WAAAAAAAAAAAADDDD", "M1999AAAAAAAAAAAA",
      "M2010AAAAAAAAAAAA", "M2031AAAAAAAAAAAA", "M20101131235959DD", "W2026AA0612DDDDDD",
      "MDDDDDDDDDDDDDDDD", "M1987AAAAAAAAAAAA", "M2099AAAAAAAAAAAA",
  };
  for (const char* pattern : patterns) {
    AtState state = AllAtState(2026 + kYearsAhead);
    ParsePattern(pattern, state);
    EXPECT_EQ(ComposePattern(state), pattern);
  }
}

// The first four parses share one state, so each starts from what the one before left.
TEST(AtPattern, ParsingReadsOnlyWhatThePatternHolds) {
  AtState state = AllAtState(2030);
  ParsePattern("M", state);
  EXPECT_EQ(ComposePattern(state), "MAAAAAAAAAAAAAAAA");
  ParsePattern("W2000", state);
  EXPECT_TRUE(state.weekly);
  EXPECT_EQ(ComposePattern(state), "W2000AAAAAAAAAAAA");
  // Values no list holds: month 13, date 32, hour 24, a year that is no number.
  ParsePattern("M20001332DD0707DD", state);
  // A value of -1 means that nothing in the list is chosen. The minute is kept as text, with its
  // zero.
  EXPECT_EQ(state.month, -1);
  EXPECT_EQ(state.date, -1);
  EXPECT_EQ(state.minute, "07");
  ParsePattern("M20x0AA01240000DD", state);
  EXPECT_EQ(state.year, -1);
  EXPECT_EQ(state.hour, -1);
  // Year and hour, both -1, compose as A, so an unreadable unit comes out like "All".
  EXPECT_EQ(ComposePattern(state), "MAAAAAA01AA0000DD");
  // A year outside the list joins it in order.
  AtState added = AllAtState(2030);
  ParsePattern("M2077AAAAAAAAAAAA", added);
  EXPECT_EQ(added.years.back(), "2077");
  ParsePattern("M1990AAAAAAAAAAAA", added);
  // The earlier year goes in at index 2, just before 1999, and not at the front of the list.
  EXPECT_EQ(added.years[2], "1990");
  EXPECT_EQ(added.years[3], "1999");
}

TEST(AtPattern, TheClockFillsAMonthlyPatternWithClicksOnce) {
  AtState state = AllAtState(2026 + kYearsAhead);
  tagRDATETIME now{2026, 2, 0, 15, 0, 10, 20, 30, -1};  // Sunday 15 March 2026, 10:20:30
  SetFromClock(now, state);
  EXPECT_EQ(ComposePattern(state), "M20260215102030DD");
  EXPECT_EQ(CheckPattern(ComposePattern(state)), 0);
  // The clock has filled the weekday too: switching to weekly gives 00 for Sunday without setting
  // anything else.
  state.weekly = true;
  EXPECT_EQ(ComposePattern(state), "W2026AA00102030DD");
}

}  // namespace
}  // namespace oxelpad
