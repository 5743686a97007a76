// The three checks over small tables: which message each failure gives and the row it names.
#include "statementchecks.h"

#include <gtest/gtest.h>

#include "stringtable.h"
#include "tablefixture.h"
#include "tablerows.h"

namespace oxelpad {
namespace {

using testing::TableOf;

// Parses small statement tables from text, hands them to ValidateStatements and compares the pass
// flag, message id and row that come back. One test walks a list of cases, the next turns results
// into message text with CheckMessage, and the last makes sure that validation leaves the table's
// selected row as it was. Names are matched with case throughout.
struct Case {
  const char* what;
  const char* rows;
  int message;  // 0: passes
  // Counts from 1. It is 0 when the table passes, and also for an empty table or one that starts
  // with IN.
  int row;
};

TEST(StatementChecks, EachFailureGivesItsMessageAndRow) {
  // The row shows which of several rows a failure names. For a name called twice it is the first
  // CALL, row 2 where rows 2 and 3 both call it. For a list left open it is the row that follows:
  // with IN a NULL at row 3 and IN b NULL at row 4, row 4 is named, because the event changes
  // before a RETURN.
  const Case cases[] = {
      {"empty table", "", kStrNoRows, 0},
      {"starts with IN", "IN a NULL\nIN a RETURN\n", kStrFirstRow, 0},
      {"ON after IN", "ON select CALL \"a\"\nIN a RETURN\nON open NULL\n", kStrRowOrder, 3},
      {"ON and AT only", "ON select NULL\nAT MAAAAAAAAAAAAAAAA NULL\nON open STOP\n", 0, 0},
      {"first IN only returns", "ON select CALL \"a\"\nIN a RETURN\n", kStrFirstInOnlyReturns, 2},
      {"one IN without RETURN", "ON select CALL \"a\"\nIN a NULL\n", kStrLastInWithoutReturn, 2},
      {"first IN without event", "ON select NULL\nIN \"\" NULL\nIN \"\" RETURN\n", kStrInWithoutEvent, 2},
      {"later IN without event", "ON select CALL \"a\"\nIN a NULL\nIN \"\" RETURN\n", kStrInWithoutEvent, 3},
      {"row after RETURN, same event", "ON select CALL \"a\"\nIN a NULL\nIN a RETURN\nIN a NULL\n",
       kStrInListWithoutReturn, 4},
      {"first list without RETURN",
       "ON select CALL \"a\"\nON open CALL \"b\"\nIN a NULL\nIN b NULL\nIN b RETURN\n", kStrInListWithoutReturn, 4},
      {"RETURN-only second list",
       "ON select CALL \"a\"\nON open CALL \"b\"\nIN a NULL\nIN a RETURN\nIN b RETURN\n", 0, 0},
      {"event names differ in case", "ON select CALL \"a\"\nIN a NULL\nIN A RETURN\n", kStrInListWithoutReturn, 3},
      {"a name called twice",
       "ON select NULL\nON open CALL \"a\"\nAT MAAAAAAAAAAAAAAAA CALL \"a\"\nIN a NULL\nIN a RETURN\n",
       kStrCalledTwice, 2},
      {"CALLs differing in case", "ON select CALL \"a\"\nON open CALL \"A\"\nIN a NULL\nIN a RETURN\n", 0, 0},
      {"a full table",
       "ON select CALL \"spin\"\nAT WAAAAAA0109DDDDDD PLAY \"a.wav\"\nIN spin MOVE TURNLEFT BY 0.1 FOR 10\n"
       "IN spin CALL \"back\"\nIN spin RETURN\nIN back NULL\nIN back RETURN\n",
       0, 0},
  };
  for (const Case& c : cases) {
    auto table = TableOf(c.rows);
    const CheckResult result = ValidateStatements(*table);
    EXPECT_EQ(result.pass, c.message == 0) << c.what;
    EXPECT_EQ(result.messageId, c.message) << c.what;
    EXPECT_EQ(result.row, c.row) << c.what;
  }
}

TEST(StatementChecks, MessagesNameTheRowWithThreeDigits) {
  auto order = TableOf("ON select CALL \"a\"\nIN a RETURN\nON open NULL\n");
  EXPECT_EQ(CheckMessage(ValidateStatements(*order)), std::string(String(kStrRowOrder)) + "003");
  auto twice = TableOf("ON select CALL \"go on\"\nON open CALL \"go on\"\nIN \"go on\" NULL\nIN \"go on\" RETURN\n");
  const CheckResult result = ValidateStatements(*twice);
  EXPECT_EQ(result.name, "go on");
  // Rows 1 and 2 both call the name, and the message carries the first of them, then the name with
  // its space intact.
  EXPECT_EQ(CheckMessage(result), std::string(String(kStrCalledTwice)) + "[001][go on]");
  EXPECT_EQ(CountCalls(*twice, "go on"), 2);
  EXPECT_EQ(CountCalls(*twice, "Go on"), 0);
  // An empty table has no row to name, so the message is the bare string.
  EXPECT_EQ(CheckMessage(ValidateStatements(*TableOf(""))), String(kStrNoRows));
}

TEST(StatementChecks, TheTablesSelectionStays) {
  auto table = TableOf("ON select CALL \"a\"\nON open CALL \"a\"\nIN a NULL\nIN a RETURN\n");
  // Without a selected row the comparison after validation would prove nothing, hence the ASSERT.
  ASSERT_TRUE(SelectRowAt(*table, 2));
  EXPECT_FALSE(ValidateStatements(*table).pass);
  EXPECT_EQ(SelectedIndex(*table), 2);
  // A null row clears the selection, which SelectedIndex reports as -1. Validation has to put back
  // this state too, not just a selected row.
  table->DESetSelectedActionRow(nullptr);
  ValidateStatements(*table);
  EXPECT_EQ(SelectedIndex(*table), -1);
}

}  // namespace
}  // namespace oxelpad
