#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "corekit/commandfifo.h"
#include "corekit/recordedinput.h"
#include "corekit/statementtable.h"
#include "platform/sys/clock.h"
#include "statementtest.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

// A table clocked between two FIFOs at a local time the test sets.
class StatementClock : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTime(2007, 0, 1, 1, 9, 0, 0);  // Monday 1 January 2007, 09:00:00
    platform::sys::SetLocalTimeSource([this](std::tm& out) {
      out = now;
      return true;
    });
    in.FIInitialise();
    out.FIInitialise();
    table.DEInitialise();
    table.DEAttachInputFIFO(&in);
    table.DEAttachOutputFIFO(&out);
  }
  void TearDown() override { platform::sys::SetLocalTimeSource(nullptr); }

  void SetTime(int year, int month, int day, int weekday, int hour, int minute, int second) {
    now = std::tm{};
    now.tm_year = year - 1900;
    now.tm_mon = month;
    now.tm_mday = day;
    now.tm_wday = weekday;
    now.tm_hour = hour;
    now.tm_min = minute;
    now.tm_sec = second;
  }

  void Load(const std::string& text) {
    ASSERT_EQ(statementtest::LoadText(table, text), 1) << text;
  }

  // One tick; what it pushed, as "command magnitude [text] [flags unless 1]" joined by ", ".
  std::string Tick(std::vector<int> inputs = {}) {
    for (int c : inputs) in.FIPushFIFOCommand(c, 1.0f);
    last = table.DEClock();
    std::string got;
    int c = 0, flags = 0;
    float m = 0;
    char text[RU_MAX_PATH + 1];
    while (out.FIPopFIFOCommand(&c, &m, text, &flags)) {
      char item[RU_MAX_PATH + 64];
      std::snprintf(item, sizeof item, "%d %g", c, m);
      if (!got.empty()) got += ", ";
      got += item;
      if (text[0]) got += std::string(" ") + text;
      if (flags != 1) got += " f" + std::to_string(flags);
    }
    return got;
  }

  // Run state, iterations and call stack of row n (from 0).
  std::string Row(int n) {
    CRActionRow* row = nullptr;
    table.DESelectFirstActionRow(&row);
    for (int i = 0; i < n; ++i) table.DESelectNextActionRow(&row);
    char state[RU_MAX_PATH + 1], stack[RU_MAX_PATH + 1];
    int iterations = 0;
    row->ARGetRunState(state);
    row->ARGetCallStack(stack);
    row->ARGetIterations(&iterations);
    return std::string(state) + " " + std::to_string(iterations) + (stack[0] ? " " : "") + stack;
  }

  std::tm now{};
  CRFIFO in, out;
  CRDecide table;
  int last = 0;
};

}  // namespace

TEST_F(StatementClock, RepeatsOncePerTickAndRearms) {
  Load("ON select MOVE FORWARD BY 0.5 FOR 3");
  EXPECT_EQ(Tick({20}), "1 0.5");
  EXPECT_EQ(Tick(), "1 0.5");
  EXPECT_EQ(Tick(), "1 0.5");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Row(0), "idle 3");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Tick({20}), "1 0.5");  // starts again

  CRDecide never;
  never.DEInitialise();
  ASSERT_EQ(statementtest::LoadText(never, "ON select MOVE FORWARD BY 0.5 FOR 0"), 1);
  never.DEAttachInputFIFO(&in);
  never.DEAttachOutputFIFO(&out);
  for (int i = 0; i < 3; ++i) in.FIPushFIFOCommand(20, 1.0f);
  EXPECT_EQ(never.DEClock(), 1);
  EXPECT_EQ(in.FITestFIFOCommandPipe() + out.FITestFIFOCommandPipe(), 0);  // consumed, nothing out
}

TEST_F(StatementClock, UnhandledInputPassesThroughUnchanged) {
  Load("ON select NULL\nIN g NULL\nON open PLAY x.wav");
  D3DVECTOR v{1, 2, 3};
  in.FIPushFIFOCommand(21, 0.25f, &v, "t", 0x6);  // no ON row for deselect
  in.FIPushFIFOCommand(24, 1.0f);  // the ON open row stands after an IN row: never found
  in.FIPushFIFOCommand(5, 0.3f);   // not an event at all
  EXPECT_EQ(table.DEClock(), 1);
  int c = 0, flags = 0;
  float m = 0;
  D3DVECTOR got{};
  char text[RU_MAX_PATH + 1];
  ASSERT_EQ(out.FIPopFIFOCommand(&c, &m, &got, text, &flags), 1);
  EXPECT_EQ(c, 21);
  EXPECT_EQ(m, 0.25f);
  EXPECT_EQ(got.z, 3.0f);
  EXPECT_STREQ(text, "t");
  EXPECT_EQ(flags, 0x6);
  EXPECT_EQ(Tick(), "24 1 f0, 5 0.3 f0");
}

TEST_F(StatementClock, ActionsPushTheirCommands) {
  struct Case {
    const char* row;
    const char* want;
  } cases[] = {
      {"ON select REPLACE a.rvc", "32 1 a.rvc"},      {"ON select PLAY ding.wav", "31 1 ding.wav"},
      {"ON select LOAD w.rwq", "33 1 w.rwq"},         {"ON select RUN calc", "30 1 calc"},
      {"ON select RUN", "50 1"},                      {"ON select DELETE", "45 1"},
      {"ON select COPY", "48 1"},                     {"ON select CUT", "46 1"},
      {"ON select PING door", "20 1 door"},           {"ON select GOTO hall", "35 1 hall"},
      {"ON select USERGOTO hall", "37 1 hall"},       {"ON select ZOOMIN BY 2", "40 2"},
      {"ON select ZOOMOUT", "58 0"},                  {"ON select AVISTART film BY 3", "38 3 film"},
      {"ON select AVISTOP", "39 1"},                  {"ON select FOG dense BY 7", "70 1 dense"},
      {"ON select MOVE ROLLLEFT BY -1", "43 -1"},     {"ON select NULL", ""},
      {"ON select PLAY", ""},  // no text: the action fails and the event is consumed
  };
  for (const Case& k : cases) {
    table.DEDeleteAllActionRows();
    table.DEInitialise();
    table.DEAttachInputFIFO(&in);
    table.DEAttachOutputFIFO(&out);
    Load(k.row);
    EXPECT_EQ(Tick({20}), k.want) << k.row;
  }
}

TEST_F(StatementClock, PingFromAGroupSendsThePingEvent) {
  Load("ON open CALL g\nIN g PING bell\nIN g RETURN");
  EXPECT_EQ(Tick({24}), "80 1 bell");
}

TEST_F(StatementClock, CallRunsTheGroupOneRowPerTick) {
  Load("ON select CALL spin\nIN spin MOVE TURNLEFT BY 0.1\nIN spin MOVE TURNLEFT BY 0.2\nIN spin RETURN");
  EXPECT_EQ(Tick({20}), "3 0.1");
  EXPECT_EQ(Row(0), "busy 0 call.spin");
  EXPECT_EQ(Tick({20}), "3 0.2");  // busy: the second select finds no idle row
  EXPECT_EQ(Tick(), "");           // RETURN
  EXPECT_EQ(Row(0), "idle 0 empty");
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Tick({20}), "3 0.1");
}

TEST_F(StatementClock, CallWithRepeatsRunsTheGroupAgain) {
  Load("ON select CALL spin FOR 2\nIN spin MOVE TURNLEFT BY 1\nIN spin MOVE TURNRIGHT BY 1 FOR 2\n"
       "IN spin RETURN");
  std::vector<std::string> ticks;
  ticks.push_back(Tick({20}));
  for (int i = 0; i < 9; ++i) ticks.push_back(Tick());
  EXPECT_EQ(ticks, (std::vector<std::string>{"3 1", "4 1", "4 1", "3 1", "4 1", "4 1", "", "",
                                             "", ""}));
  EXPECT_EQ(Row(0), "idle 2 empty");
  EXPECT_EQ(Row(2), "idle 2");
}

TEST_F(StatementClock, CallOfAMissingGroupWaitsForAReset) {
  Load("ON select CALL nowhere\nON select NULL");
  EXPECT_EQ(Tick({20}), "");
  EXPECT_EQ(last, 0);
  EXPECT_EQ(Row(0), "busy 0 call.nowhere");
  EXPECT_EQ(Tick({20, 20}), "");  // consumed without effect
  EXPECT_EQ(Row(0), "busy 0 call.nowhere");
  EXPECT_EQ(Tick({81}), "");
  EXPECT_EQ(Row(0), "idle 0 empty");
}

TEST_F(StatementClock, StopResetsTheWholeTable) {
  Load("ON select MOVE UP BY 1 FOR 5\nON open STOP");
  EXPECT_EQ(Tick({20}), "5 1");
  EXPECT_EQ(Tick(), "5 1");
  EXPECT_EQ(Tick({24}), "5 1");  // the stop comes after this tick's repeat
  EXPECT_EQ(Row(0), "idle 5 empty");
  EXPECT_EQ(Tick(), "");
}

TEST_F(StatementClock, RunGroupInputStartsAGroupAtTheNextTick) {
  Load("ON select NULL\nIN spin MOVE LOOKUP BY 1\nIN spin MOVE LOOKDOWN BY 1");
  in.FIPushFIFOCommand(82, 1.0f, "spin", 0);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Row(1), "next 0");
  EXPECT_EQ(Tick(), "7 1");
  EXPECT_EQ(Tick(), "8 1");
  EXPECT_EQ(Tick(), "");
  in.FIPushFIFOCommand(82, 1.0f, "", 0);  // an empty name is no group
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Row(0), "idle 0");
}

TEST_F(StatementClock, SelfCallingGroupsEndInsteadOfOverflowing) {
  Load("ON select CALL loop\nON open CALL a\nIN loop CALL loop\nIN a CALL b\nIN b CALL a");
  EXPECT_EQ(Tick({20}), "");
  EXPECT_EQ(Row(2), "idle 0 call.loop");
  EXPECT_EQ(Tick({24}), "");

  // Many repeats of a group that returns at once nest a run per repeat.
  CRDecide deep;
  deep.DEInitialise();
  ASSERT_EQ(statementtest::LoadText(deep, "ON select CALL g FOR 5000\nIN g RETURN"), 1);
  deep.DEAttachInputFIFO(&in);
  deep.DEAttachOutputFIFO(&out);
  in.FIPushFIFOCommand(20, 1.0f);
  deep.DEClock();
  SUCCEED();
}

TEST_F(StatementClock, CalendarPatternWithFirstValues) {
  SetTime(2007, 5, 15, 5, 12, 30, 15);
  Load("AT MAAAAAAAA12DDDDDD PLAY noon.wav");
  EXPECT_EQ(Tick(), "31 1 noon.wav");  // the first tick takes "D" as any value
  EXPECT_EQ(Tick(), "");
  SetTime(2007, 5, 15, 5, 12, 0, 0);
  EXPECT_EQ(Tick(), "31 1 noon.wav");  // tick 1 of second 0 of minute 0
  EXPECT_EQ(Tick(), "");               // tick 2 of the same second
  SetTime(2007, 5, 15, 5, 12, 0, 1);
  EXPECT_EQ(Tick(), "");
  SetTime(2007, 5, 16, 6, 12, 0, 0);
  EXPECT_EQ(Tick(), "31 1 noon.wav");
  SetTime(2007, 5, 16, 6, 13, 0, 0);
  EXPECT_EQ(Tick(), "");
}

TEST_F(StatementClock, PatternFields) {
  struct Case {
    const char* pattern;
    bool first, later;  // fires at the first tick, at the second tick (same second)
  } cases[] = {
      {"W2007AA01AAAAAAAA", true, true},    // every tick of a Monday in 2007
      {"W2007AA02AAAAAAAA", false, false},  // a Tuesday
      {"W2008AA01AAAAAAAA", false, false},
      {"M20070001AAAAAAAA", true, true},    // 1 January
      {"M2007AAAA0900AA02", false, true},   // the second tick of 09:00:xx
      {"MDDDDAAAAAAAAAAAA", true, false},   // a first year exists only before the first tick
      {"MAAAA0001AAAAAA01", true, false},
      {"MAAAAxx01AAAAAAAA", true, true},    // a field that is no number reads 0: January
      {"M", false, false},                  // absent fields read 0: day 0 never comes
      {"X2007AA01AAAAAAAA", false, false},
  };
  for (const Case& k : cases) {
    CRDecide t;
    t.DEInitialise();
    t.DEAttachInputFIFO(&in);
    t.DEAttachOutputFIFO(&out);
    ASSERT_EQ(statementtest::LoadText(t, std::string("AT ") + k.pattern + " COPY"), 1);
    EXPECT_EQ(t.DEClock(), k.first ? 1 : 0) << k.pattern;
    EXPECT_EQ(out.FIPopFIFOCommand(), k.first ? 1 : 0) << k.pattern;
    EXPECT_EQ(t.DEClock(), k.later ? 1 : 0) << k.pattern;
    EXPECT_EQ(out.FIPopFIFOCommand(), k.later ? 1 : 0) << k.pattern;
  }
}

TEST_F(StatementClock, PlaybackDeliversOneRecordedCommandPerTick) {
  const systest::ScratchFolder scratch("clock");
  const std::string file = (scratch.path() / "clock.rkp").string();
  {
    CRInputRecord r;
    r.IRInitialise();
    r.IRSetFileName(file.c_str(), 0);
    r.IRStoreCommand(1, 0, 2.0f, "", 0);    // forward: 0.3 x 2
    r.IRStoreCommand(3, 0, 1.0f, "", 0);    // turn: 0.02
    r.IRStoreCommand(2, 2, 1.0f, "", 0);    // a fine step backward: 0.03
    r.IRStoreCommand(58, 1, 1.0f, "", 0);   // counts twice
    r.IRStoreCommand(35, 0, 1.0f, "hall", 0);
    r.IRTerminate();
  }
  const std::vector<std::string> once = {"0 -1, 0 -1", "1 0.6", "3 0.02", "2 0.03",
                                         "58 1, 58 1", "35 -1 hall"};
  Load("ON select PLAYBACK \"" + file + "\"\nON open PLAYBACK \"" + file + "\" FOR 2");
  table.DESetItemScaleFactor(1.0f);

  std::vector<std::string> got;
  got.push_back(Tick({20}));
  for (int i = 1; i < 6; ++i) got.push_back(Tick());
  EXPECT_EQ(got, once);
  EXPECT_EQ(Tick(), "");
  EXPECT_EQ(Row(0), "idle 0");
  EXPECT_EQ(Tick(), "");

  // Re-armed: it plays from the beginning; with FOR 2 it plays twice.
  std::vector<std::string> twice;
  twice.push_back(Tick({24}));
  for (int i = 1; i < 16; ++i) twice.push_back(Tick());
  std::vector<std::string> want = once;
  want.push_back("");
  want.insert(want.end(), once.begin(), once.end());
  want.insert(want.end(), {"", "", ""});
  EXPECT_EQ(twice, want);
  EXPECT_EQ(Row(1), "idle 2");
  EXPECT_EQ(Tick({20}), "0 -1, 0 -1");

  table.DESetItemScaleFactor(2.0f);  // straight steps follow the item's scale
  EXPECT_EQ(Tick(), "1 0.3");
}

TEST_F(StatementClock, NeedsBothFifosAndReportsWhetherAnythingRan) {
  CRDecide bare;
  bare.DEInitialise();
  EXPECT_EQ(bare.DEClock(), 0);
  bare.DEAttachInputFIFO(&in);
  EXPECT_EQ(bare.DEClock(), 0);
  bare.DEAttachOutputFIFO(&out);
  EXPECT_EQ(bare.DEClock(), 0);  // nothing to do
  EXPECT_EQ(bare.DEReset(), 0);  // no rows
  in.FIPushFIFOCommand(81, 1.0f);
  EXPECT_EQ(bare.DEClock(), 0);  // a reset that found no rows
  EXPECT_EQ(out.FITestFIFOCommandPipe(), 0);
}
