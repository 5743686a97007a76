// The working row: building rows from its values, showing rows in it, the event and action lists,
// and the command line.
#include "workingrow.h"

#include <gtest/gtest.h>

#include "commandline.h"
#include "corekit/statementtable.h"
#include "stringtable.h"
#include "tablefixture.h"

namespace oxelpad {
namespace {

using testing::ListOf;
using testing::TableOf;

// Drives the working row in both directions: BuildRow turns its text values into a CRActionRow,
// which is written out as statement text for comparison, and ShowRow turns a table's rows back
// into working rows. Further tests cover the entries offered for events and actions, the fields
// each action takes, and how command line arguments yield a file name. Values stay text until
// BuildRow reads them, so the cases can hold numbers that don't parse.
WorkingRow Working(int type, const char* event, const char* action, const char* magnitude = "0",
                   const char* repeat = "0", const char* text = "") {
  WorkingRow w;
  w.type = type;
  w.event = event;
  w.action = action;
  w.magnitude = magnitude;
  w.repeat = repeat;
  w.text = text;
  return w;
}

// The row as the statement file writes it, or "invalid".
std::string Built(WorkingRow w) {
  // The working row came in by value, so the call name that BuildRow normalises in it changes only
  // this copy.
  CRActionRow row;
  if (!BuildRow(w, row)) return "invalid";
  // The row is never added to this table, which is here only because DEWriteRow is a member of
  // CRDecide.
  CRDecide table;
  table.DEInitialise();
  char text[DE_MAX_ROW_TEXT + 1];
  table.DEWriteRow(text, &row, 0);
  return text;
}

TEST(WorkingRow, BuildsValidRowsAndRefusesTheOthers) {
  // Repeat holds the extra runs, so the written count is one higher: 5 gives FOR 6, and 0 gives a
  // count of 1, which is not written. The highest repeat accepted is 16000, while a negative one
  // counts as 0. MOVE UP refuses magnitudes of 1.5 and -0.1, but AVISTART accepts 1.5 and refuses
  // only the negative one. A value the action doesn't take is ignored even if it is out of range
  // or no number, as with NULL and 7 or STOP and x.
  const struct {
    WorkingRow working;
    const char* row;
  } cases[] = {
      {Working(kTypeOn, "select", "MOVE UP", "1.0"), "ON select MOVE UP BY 1"},
      {Working(kTypeOn, "select", "MOVE UP", "1.5"), "invalid"},
      {Working(kTypeOn, "select", "MOVE UP", "-0.1"), "invalid"},
      {Working(kTypeOn, "select", "MOVE UP", "fast"), "invalid"},
      {Working(kTypeOn, "select", "ZOOMIN", "0"), "ON select ZOOMIN BY 0"},
      {Working(kTypeOn, "open", "AVISTART", "1.5", "0", "a.avi"), "ON open AVISTART \"a.avi\" BY 1.5"},
      {Working(kTypeOn, "open", "AVISTART", "-0.1", "0", "a.avi"), "invalid"},
      {Working(kTypeOn, "select", "NULL", "7", "0"), "ON select NULL"},
      {Working(kTypeOn, "select", "NULL", "0", "5"), "ON select NULL FOR 6"},
      {Working(kTypeOn, "select", "NULL", "0", "16000"), "ON select NULL FOR 16001"},
      {Working(kTypeOn, "select", "NULL", "0", "16001"), "invalid"},
      {Working(kTypeOn, "select", "NULL", "0", "-4"), "ON select NULL"},
      {Working(kTypeOn, "select", "NULL", "0", "x"), "invalid"},
      {Working(kTypeOn, "select", "STOP", "0", "x"), "ON select STOP"},  // STOP takes no repeat
      {Working(kTypeOn, "select", "RUN", "0", "0", ""), "ON select RUN"},
      {Working(kTypeOn, "select", "PLAY", "0", "0", ""), "invalid"},
      {Working(kTypeOn, "select", "PLAY", "0", "2", "/m/a b.wav"), "ON select PLAY \"/m/a b.wav\" FOR 3"},
      {Working(kTypeOn, "nothing", "NULL"), "invalid"},
      {Working(kTypeOn, "Select", "NULL"), "invalid"},
      {Working(kTypeAt, "", "NULL"), "invalid"},
      {Working(kTypeAt, "WAAAAAA0109DDDDDD", "STOP"), "AT WAAAAAA0109DDDDDD STOP"},
      {Working(kTypeIn, "spin", "RETURN"), "IN spin RETURN"},
      {Working(kTypeNone, "select", "NULL"), "invalid"},
      {Working(kTypeOn, "select", ""), "invalid"},
      {Working(kTypeOn, "select", "MOVE SIDEWAYS"), "invalid"},
  };
  for (const auto& c : cases) EXPECT_EQ(Built(c.working), c.row) << c.working.action << " " << c.working.magnitude;
}

// BuildRow takes the working row by reference and writes the normalised name back into it, so the
// text must be read after the call. Capitals become small letters, the space becomes an
// underscore, and 70 characters are cut to 64.
TEST(WorkingRow, ACallNameIsNormalisedAndPutBack) {
  WorkingRow w = Working(kTypeOn, "select", "CALL", "0", "0", "Spin Around");
  CRActionRow row;
  ASSERT_TRUE(BuildRow(w, row));
  EXPECT_EQ(w.text, "spin_around");
  EXPECT_EQ(NormaliseCallName(std::string(70, 'X')), std::string(64, 'x'));
  WorkingRow blank = Working(kTypeOn, "select", "CALL", "0", "0", "");
  // A CALL needs a name, so an empty one makes BuildRow return false.
  EXPECT_FALSE(BuildRow(blank, row));
}

TEST(WorkingRow, RowsShowAsTheyWereComposed) {
  auto table = TableOf(
      "ON select NULL FOR 1\nON open PLAY \"x.wav\" FOR 6\nAT MAAAAAAAAAAAAAAAA MOVE TURNLEFT BY 0.25\n"
      "IN spin STOP\nON cut NULL\n");
  std::vector<WorkingRow> shown;
  CRActionRow* row = nullptr;
  // The first call selects the first row and each later one moves on, with the result telling
  // whether row was set; the loop therefore also copes with an empty table.
  for (bool more = table->DESelectFirstActionRow(&row); more; more = table->DESelectNextActionRow(&row))
    shown.push_back(ShowRow(*row));
  // The lines below index up to shown[3], so a shorter list has to end the test here.
  ASSERT_EQ(shown.size(), 5u);
  // Showing undoes the step made in building: a count of 1 shows as 0, and FOR 6 shows as 5.
  EXPECT_EQ(shown[0].repeat, "0");
  EXPECT_EQ(shown[1].repeat, "5");
  EXPECT_EQ(shown[1].text, "x.wav");
  EXPECT_EQ(shown[2].type, kTypeAt);
  EXPECT_EQ(shown[2].event, "MAAAAAAAAAAAAAAAA");
  EXPECT_EQ(shown[2].action, "MOVE TURNLEFT");
  EXPECT_EQ(shown[2].magnitude, "0.25");
  EXPECT_EQ(shown[3].type, kTypeIn);
  // STOP takes no repeat, yet the field still shows 0 and not an empty text.
  EXPECT_EQ(shown[3].repeat, "0");
  // Applied again, each row comes back as it was; the count of 1 is dropped.
  std::string again;
  // Sends the shown values through BuildRow again. PLAY goes from FOR 6 to a repeat of 5 and back
  // to FOR 6, so editing a row without changing it must not shift its count.
  for (WorkingRow& w : shown) again += Built(w) + "\n";
  EXPECT_EQ(again,
            "ON select NULL\nON open PLAY \"x.wav\" FOR 6\nAT MAAAAAAAAAAAAAAAA MOVE TURNLEFT BY 0.25\n"
            "IN spin STOP\nON cut NULL\n");
}

TEST(WorkingRow, TheEventListFollowsTheType) {
  // The rows bring in a name that differs only in case, a CALL with an empty name, and an IN event
  // that no row calls.
  auto table = TableOf(
      "ON select CALL \"spin\"\nAT MAAAAAAAAAAAAAAAA CALL \"Spin\"\nON open CALL \"\"\nIN back CALL \"deep\"\n"
      "IN spin RETURN\n");
  EXPECT_EQ(EventEntries(kTypeOn, *table).size(), 10u);
  EXPECT_EQ(EventEntries(kTypeOn, *table)[0], "collide");
  EXPECT_TRUE(EventEntries(kTypeAt, *table).empty());
  // Names come in order of first appearance, not sorted. Row 1 gives spin; Spin counts as the same
  // name and the empty one is left out. Row 4 gives its own event, back, and then the name it
  // calls, deep. The last row adds nothing, as spin is already listed.
  EXPECT_EQ(EventEntries(kTypeIn, *table), (std::vector<std::string>{"spin", "back", "deep"}));
}

TEST(WorkingRow, TheActionListSaysWhatEachActionTakes) {
  const auto& entries = ActionEntries();
  ASSERT_EQ(entries.size(), 35u);
  // The comparison is by character code, so a new entry has to go in at its sorted place.
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const ActionEntry& a, const ActionEntry& b) { return a.text < b.text; }));
  const struct {
    const char* action;
    // The flag typed goes with textTyped. In these cases an action that takes text with typed
    // false has a file filter, as REPLACE does, while LOAD and AVISTART have both a filter and
    // typed text.
    bool magnitude, repeat, text, typed;
    // String id of the filter's label; 0 means that the action has no file filter.
    int filter;
  } cases[] = {
      {"MOVE LOOKUP", true, true, false, false, 0},
      {"CALL", false, true, true, true, 0},
      {"RETURN", false, false, false, false, 0},
      {"REPLACE", false, false, true, false, kStrShapeFilter},
      {"PLAYBACK", false, true, true, false, kStrRecordingFilter},
      {"LOAD", false, false, true, true, kStrWorldFilter},
      {"RUN", false, true, true, false, kStrProgramFilter},
      {"AVISTART", true, false, true, true, kStrAviFilter},
      {"FOG", false, false, true, true, 0},
  };
  for (const auto& c : cases) {
    const ActionFields f = FieldsFor(c.action);
    EXPECT_TRUE(f.matched) << c.action;
    EXPECT_EQ(f.magnitude, c.magnitude) << c.action;
    EXPECT_EQ(f.repeat, c.repeat) << c.action;
    EXPECT_EQ(f.text, c.text) << c.action;
    EXPECT_EQ(f.textTyped, c.typed) << c.action;
    EXPECT_EQ(f.filter.labelId, c.filter) << c.action;
  }
  // An unknown action is reported through matched, so callers have to look at it before they use
  // the other fields.
  EXPECT_FALSE(FieldsFor("JUMP").matched);
}

TEST(CommandLine, TheSwitchAndTheNextArgumentNameTheFile) {
  using Args = std::vector<std::string>;
  // The switch works in either case, and the name is returned exactly as given, with spaces,
  // quotes and a leading slash kept.
  EXPECT_EQ(StatementFileFromArgs(Args{"-x", "a b.rvc"}), "a b.rvc");
  EXPECT_EQ(StatementFileFromArgs(Args{"-X", "\"quoted\".rvc"}), "\"quoted\".rvc");
  EXPECT_EQ(StatementFileFromArgs(Args{"-x", "/home/u/w/a.rvc"}), "/home/u/w/a.rvc");
  // A second argument that starts with a hyphen, or is empty, is not taken as a file name.
  // TakesCommandLine still accepts both forms, so an accepted command line may name no file.
  EXPECT_EQ(StatementFileFromArgs(Args{"-x", "-name"}), std::nullopt);
  EXPECT_EQ(StatementFileFromArgs(Args{"-x", ""}), std::nullopt);
  EXPECT_EQ(StatementFileFromArgs(Args{"-x"}), std::nullopt);
  EXPECT_EQ(StatementFileFromArgs(Args{"a.rvc"}), std::nullopt);
  EXPECT_EQ(StatementFileFromArgs(Args{"lumbrixview"}), std::nullopt);
  EXPECT_EQ(StatementFileFromArgs(Args{}), std::nullopt);
  // What the editor takes: nothing, the switch and one name (whatever it holds), or the word the
  // engine gives the programs it starts for the presentation player.
  for (const Args& args : {Args{}, Args{"-x", ""}, Args{"-X", "-name"}, Args{"lumbrixview"}})
    EXPECT_TRUE(TakesCommandLine(args)) << ::testing::PrintToString(args);
  // The single word is accepted only on its own, a switch needs its name, and nothing may follow
  // that name.
  for (const Args& args : {Args{"-x"}, Args{"a.rvc"}, Args{"-y", "a.rvc"}, Args{"-x", "a.rvc", "b.rvc"},
                           Args{"lumbrixview", "-x", "a.rvc"}, Args{"--help"}})
    EXPECT_FALSE(TakesCommandLine(args)) << ::testing::PrintToString(args);
}

}  // namespace
}  // namespace oxelpad
