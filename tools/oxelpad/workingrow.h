// The working row: the controls in which one statement row is composed (type, event, action,
// magnitude, repeat, text) as plain values, the action list with what each action's fields take,
// and the two ways between a row of the table and these values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CRActionRow;
class CRDecide;

namespace oxelpad {

// Indexes of the type list: "ON", "AT", "IN".
enum TypeIndex : int { kTypeNone = -1, kTypeOn = 0, kTypeAt = 1, kTypeIn = 2 };
int RowTypeOfIndex(int typeIndex);  // AR_ROW_..., AR_ROW_UNSET for none
int IndexOfRowType(int rowType);    // kType..., kTypeNone for none
const std::vector<std::string>& TypeEntries();

// Where an action's browser starts.
enum class StartFolder { Media, Worlds, Programs };
struct BrowseFilter {
  int labelId = 0;  // strings.h; 0: the action has no browser
  std::string patterns;
  StartFolder folder = StartFolder::Media;
  bool Has() const { return labelId != 0; }
};

// How the text field serves an action: not at all, typed, or filled by Browse only.
enum class TextUse { None, Typed, BrowseOnly };

struct ActionEntry {
  std::string text;  // "MOVE UP", "CALL", ...
  TextUse textUse;
  BrowseFilter filter;
};
// The 35 entries of the action list, sorted by their text.
const std::vector<ActionEntry>& ActionEntries();
// What the working row's fields take for an action text; all off for a text that names no action.
struct ActionFields {
  bool matched = false, magnitude = false, repeat = false, text = false, textTyped = false;
  BrowseFilter filter;
};
ActionFields FieldsFor(std::string_view actionText);

// The ten events of ON rows, in list order.
const std::vector<std::string>& OnEventEntries();
// The event list for a type: ON the ten events; AT none; IN the names the table's CALLs call and
// its IN rows answer, first spelling first (compared without case).
std::vector<std::string> EventEntries(int typeIndex, CRDecide& table);

// The working row's values as its controls hold them.
struct WorkingRow {
  int type = kTypeNone;
  std::string event;   // the selected event text, "" when none
  std::string action;  // the selected action text, "" when none
  std::string magnitude = "0";
  std::string repeat = "0";
  std::string text;
};

// The row shown for a new file: ON collide NULL.
WorkingRow DefaultWorkingRow();
// A table row in the working row's terms.
WorkingRow ShowRow(const CRActionRow& row);
// Builds a row from the working row; false when it is not valid (row is then of no use). A CALL's
// text is normalised, and put back into working.text.
bool BuildRow(WorkingRow& working, CRActionRow& row);

// A called event name as rows keep it: lower case, blanks as "_", at most 64 characters.
std::string NormaliseCallName(std::string_view name);

}  // namespace oxelpad
