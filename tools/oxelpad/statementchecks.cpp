/*
 * Judges a statement table by reading its rows through the helpers of tablerows and answers with a
 * message number, a row counted from 1 and, for a repeated CALL, its name. The checks build on
 * each other: the list check takes the rows after the leading ON and AT rows to be IN rows, which
 * holds only once the order check has passed. CheckMessage turns a failure into text.
 */
#include "statementchecks.h"

#include <cstdio>
#include <vector>

#include "corekit/statementtable.h"
#include "stringtable.h"
#include "tablerows.h"

namespace oxelpad {

namespace {

CheckResult Fail(int messageId, int row = 0, std::string name = {}) {
  return CheckResult{false, messageId, row, std::move(name)};
}

bool IsOnOrAt(const CRActionRow* row) {
  const int type = RowType(*row);
  return type == AR_ROW_ON || type == AR_ROW_AT;
}

bool Returns(const CRActionRow* row) { return RowAction(*row) == AR_RETURN; }

std::string CalledName(const CRActionRow* row) { return RowAction(*row) == AR_CALL ? RowText(*row) : ""; }

}  // namespace

CheckResult CheckRowOrder(CRDecide& table) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  if (rows.empty()) return Fail(kStrNoRows);
  if (!IsOnOrAt(rows[0])) return Fail(kStrFirstRow);
  bool metOther = false;
  // Once another kind of row has been met, a later ON or AT row fails. With ON, IN, ON the third
  // row is named, index 2 plus 1.
  for (size_t i = 1; i < rows.size(); ++i) {
    if (!IsOnOrAt(rows[i])) metOther = true;
    else if (metOther) return Fail(kStrRowOrder, static_cast<int>(i) + 1);
  }
  return {};
}

CheckResult CheckInLists(CRDecide& table) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  size_t first = 0;
  while (first < rows.size() && IsOnOrAt(rows[first])) ++first;
  if (first == rows.size()) return {};
  auto number = [](size_t index) { return static_cast<int>(index) + 1; };
  if (RowGrouping(*rows[first]).empty()) return Fail(kStrInWithoutEvent, number(first));
  if (Returns(rows[first])) return Fail(kStrFirstInOnlyReturns, number(first));
  for (size_t i = first + 1; i < rows.size(); ++i) {
    const std::string event = RowGrouping(*rows[i]);
    if (event.empty()) return Fail(kStrInWithoutEvent, number(i));
    // A new event's list starts right after a RETURN, and only there.
    const bool newList = event != RowGrouping(*rows[i - 1]);
    // Both halves must agree. With "IN a STOP" followed by "IN b STOP" the event changes without a
    // RETURN, and a second "IN a" after "IN a RETURN" goes on after the end; either way the later
    // row is named.
    if (newList != Returns(rows[i - 1])) return Fail(kStrInListWithoutReturn, number(i));
  }
  if (!Returns(rows.back())) return Fail(kStrLastInWithoutReturn, number(rows.size() - 1));
  return {};
}

int CountCalls(CRDecide& table, const std::string& name) {
  int count = 0;
  for (const CRActionRow* row : RowsOf(table))
    if (RowAction(*row) == AR_CALL && RowText(*row) == name) ++count;
  return count;
}

CheckResult CheckSingleCalls(CRDecide& table) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string name = CalledName(rows[i]);
    // Rows are walked from the top, so the row reported is the first of the repeated calls. A CALL
    // without a name is passed over.
    if (!name.empty() && CountCalls(table, name) > 1) return Fail(kStrCalledTwice, static_cast<int>(i) + 1, name);
  }
  return {};
}

CheckResult ValidateStatements(CRDecide& table) {
  for (auto check : {CheckRowOrder, CheckInLists, CheckSingleCalls}) {
    CheckResult result = check(table);
    if (!result.pass) return result;
  }
  return {};
}

std::string CheckMessage(const CheckResult& result) {
  std::string text = String(result.messageId);
  char number[32];
  if (result.messageId == kStrCalledTwice) {
    std::snprintf(number, sizeof number, "[%03d]", result.row);
    return text + number + "[" + result.name + "]";
  }
  // Row 2 gives "002"; a failure such as an empty table names no row and adds nothing.
  if (result.row > 0) {
    std::snprintf(number, sizeof number, "%03d", result.row);
    text += number;
  }
  return text;
}

}  // namespace oxelpad
