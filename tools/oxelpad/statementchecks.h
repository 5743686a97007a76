// The three checks that a statement table passes before it is saved, and on Validate: row order,
// IN event lists, one CALL per IN event. They run in that order and stop at the first failure.
// Plain functions over the table (no window): they answer what a caller shows.
#pragma once

#include <string>

class CRDecide;

namespace oxelpad {

struct CheckResult {
  bool pass = true;
  int messageId = 0;  // the failure's message (strings.h), 0 on a pass
  int row = 0;        // the row it names, counted from 1; 0 when it names none
  std::string name;   // the CALLed name of a repeated CALL
};

CheckResult CheckRowOrder(CRDecide& table);
CheckResult CheckInLists(CRDecide& table);
CheckResult CheckSingleCalls(CRDecide& table);
// The three in order; the first failure, else a pass.
CheckResult ValidateStatements(CRDecide& table);

// The number of CALL rows whose text is exactly name.
int CountCalls(CRDecide& table, const std::string& name);

// The failure's message text: the string, with the row ("%03d") or the first call
// ("[%03d][name]") after it.
std::string CheckMessage(const CheckResult& result);

}  // namespace oxelpad
