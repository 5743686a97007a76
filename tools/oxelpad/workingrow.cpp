/*
 * Translates between the control texts of one statement row and a CRActionRow, in both directions:
 * ShowRow fills the texts from a row, BuildRow checks them and writes a row. In both,
 * CRActionRow's own queries on the action decide whether magnitude, repeat and text are used at
 * all. MatchAction turns an action text into its number for BuildRow and for FieldsFor, which
 * tells what the fields take. The fixed lists are built once, on first use, while EventEntries
 * searches the table again for each IN list.
 */
#include "workingrow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "corekit/statementtable.h"
#include "stringtable.h"
#include "tablerows.h"

namespace oxelpad {

namespace {

// The blank belongs to the prefix: MatchAction skips these five characters, so "MOVE UP" leaves
// "UP" for the motion lookup.
constexpr char kMovePrefix[] = "MOVE ";
// Limits the shown count, which is one less than the stored one: 16000 is stored as 16001.
constexpr int kMaxRepeatShown = 16000;
constexpr float kMaxStepMagnitude = 1.0f;

// Action words through the statement reader's own matching.
struct ActionMatch {
  int action = AR_ACTION_UNSET;
  int motion = 0;
  // Test this before the other fields: action can already be set when the rest of the text failed,
  // as with a bare "MOVE".
  bool ok = false;
};

ActionMatch MatchAction(std::string_view text) {
  ActionMatch match;
  CRDecide words;
  words.DEInitialise();
  // The matcher takes a C string, and a string_view need not end in a null character.
  const std::string line(text);
  int position = 0;
  if (line.empty() || !words.DEMatchAction(line.c_str(), &position, &match.action)) return match;
  if (match.action == AR_MOVE) {
    // Searching backwards from position 0 makes this a plain "starts with" test, so a MOVE without
    // its blank is refused before the pointer below steps past the prefix.
    if (line.rfind(kMovePrefix, 0) != 0) return match;
    match.ok = words.DEGetMoveType(&match.motion, line.c_str() + sizeof kMovePrefix - 1) != 0;
    return match;
  }
  // The match has to reach the end of the text, so a known word with something after it is
  // refused.
  match.ok = static_cast<size_t>(position) == line.size();
  return match;
}

// Strips blanks and tabs only; a text of nothing else comes back empty, which both number parsers
// refuse.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// Accepts a text only when strtof used all of it, so "0.5x" fails. The value is written even then,
// so callers must go by the result.
bool ParseFloat(std::string_view text, float* value) {
  const std::string number = Trimmed(text);
  if (number.empty()) return false;
  char* end = nullptr;
  *value = std::strtof(number.c_str(), &end);
  // strtof also reads "inf" and "nan" and turns "1e99" into infinity; the finite test refuses all
  // three.
  return *end == '\0' && std::isfinite(*value);
}

// Decimal whole numbers only: "1.5" stops at the point and fails. Too large a number becomes
// LONG_MAX, which BuildRow's upper limit then refuses.
bool ParseInt(std::string_view text, long* value) {
  const std::string number = Trimmed(text);
  if (number.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(number.c_str(), &end, 10);
  return *end == '\0';
}

std::string FloatText(float value) {
  char text[64];
  // %g drops trailing zeros and keeps six significant digits: 0.5 gives "0.5", 0.1234567 gives
  // "0.123457".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

bool SameNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

int RowTypeOfIndex(int typeIndex) {
  switch (typeIndex) {
    case kTypeOn: return AR_ROW_ON;
    case kTypeAt: return AR_ROW_AT;
    case kTypeIn: return AR_ROW_IN;
    default: return AR_ROW_UNSET;
  }
}

// Inverse of RowTypeOfIndex. Any other row type gives kTypeNone, which BuildRow refuses.
int IndexOfRowType(int rowType) {
  switch (rowType) {
    case AR_ROW_ON: return kTypeOn;
    case AR_ROW_AT: return kTypeAt;
    case AR_ROW_IN: return kTypeIn;
    default: return kTypeNone;
  }
}

const std::vector<std::string>& TypeEntries() {
  // The positions must agree with TypeIndex: kTypeOn 0, kTypeAt 1, kTypeIn 2.
  static const std::vector<std::string> entries{"ON", "AT", "IN"};
  return entries;
}

const std::vector<ActionEntry>& ActionEntries() {
  static const std::vector<ActionEntry> entries = [] {
    // Its label id stays 0, so Has() is false and the action offers no browser.
    const BrowseFilter none;
    const BrowseFilter shapes{kStrShapeFilter, "*.rsf;*.rav;*.rvc", StartFolder::Media};
    const BrowseFilter sounds{kStrSoundFilter, "*.wav", StartFolder::Media};
    const BrowseFilter recordings{kStrRecordingFilter, "*.rkp", StartFolder::Media};
    const BrowseFilter worlds{kStrWorldFilter, "*.rwq", StartFolder::Worlds};
    // Programs on Linux carry no ending: the browser takes runnable files and desktop entries.
    const BrowseFilter programs{kStrProgramFilter, "(executable);*.desktop", StartFolder::Programs};
    const BrowseFilter films{kStrAviFilter, "*.avi", StartFolder::Media};
    std::vector<ActionEntry> list;
    // Each motion is an entry of its own. With 9 plain words, 5 typed ones and 6 with a filter,
    // the 15 motions make up the 35.
    for (const char* motion : {"UP", "DOWN", "FORWARD", "BACKWARD", "TURNLEFT", "TURNRIGHT", "TURNUP", "TURNDOWN",
                               "SHIFTLEFT", "SHIFTRIGHT", "ROLLLEFT", "ROLLRIGHT", "LOOKUP", "LOOKDOWN", "AUTOLEVEL"})
      list.push_back({std::string(kMovePrefix) + motion, TextUse::None, none});
    for (const char* word : {"RETURN", "STOP", "DELETE", "COPY", "CUT", "AVISTOP", "NULL", "ZOOMIN", "ZOOMOUT"})
      list.push_back({word, TextUse::None, none});
    for (const char* word : {"CALL", "PING", "GOTO", "USERGOTO", "FOG"}) list.push_back({word, TextUse::Typed, none});
    list.push_back({"REPLACE", TextUse::BrowseOnly, shapes});
    list.push_back({"PLAY", TextUse::BrowseOnly, sounds});
    list.push_back({"PLAYBACK", TextUse::BrowseOnly, recordings});
    list.push_back({"LOAD", TextUse::Typed, worlds});
    list.push_back({"RUN", TextUse::BrowseOnly, programs});
    list.push_back({"AVISTART", TextUse::Typed, films});
    // Sorting comes last, so entries may be added above in any order.
    std::sort(list.begin(), list.end(), [](const ActionEntry& a, const ActionEntry& b) { return a.text < b.text; });
    return list;
  }();
  return entries;
}

// Matching decides which fields are on; the action list adds only typing and the browser. A text
// that matches but is not spelled exactly as in the list therefore gets neither of these two.
ActionFields FieldsFor(std::string_view actionText) {
  ActionFields fields;
  const ActionMatch match = MatchAction(actionText);
  if (!match.ok) return fields;
  fields.matched = true;
  fields.magnitude = CRActionRow::ARAcceptsMagnitude(match.action) != 0;
  fields.repeat = CRActionRow::ARIsRepeatable(match.action) != 0;
  fields.text = CRActionRow::ARAcceptsTextData(match.action) != 0;
  const auto& entries = ActionEntries();
  auto entry = std::find_if(entries.begin(), entries.end(), [&](const ActionEntry& e) { return e.text == actionText; });
  if (entry != entries.end()) {
    fields.textTyped = fields.text && entry->textUse == TextUse::Typed;
    fields.filter = entry->filter;
  }
  return fields;
}

const std::vector<std::string>& OnEventEntries() {
  static const std::vector<std::string> entries{"collide", "impact", "select", "deselect", "property",
                                                "open",    "copy",   "delete", "cut",      "ping"};
  return entries;
}

std::vector<std::string> EventEntries(int typeIndex, CRDecide& table) {
  if (typeIndex == kTypeOn) return OnEventEntries();
  std::vector<std::string> names;
  if (typeIndex != kTypeIn) return names;
  // Skips empty names and those already there in other case: after "Door", "DOOR" adds nothing.
  auto add = [&names](const std::string& name) {
    if (name.empty()) return;
    if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameNoCase(n, name); }))
      names.push_back(name);
  };
  for (const CRActionRow* row : RowsOf(table)) {
    const int type = RowType(*row);
    // The two tests are independent: an IN row that itself calls gives two names, its own first.
    if (type == AR_ROW_IN) add(RowGrouping(*row));
    if ((type == AR_ROW_ON || type == AR_ROW_AT || type == AR_ROW_IN) && RowAction(*row) == AR_CALL)
      add(RowText(*row));
  }
  return names;
}

WorkingRow DefaultWorkingRow() {
  WorkingRow working;
  working.type = kTypeOn;
  working.event = "collide";
  working.action = "NULL";
  return working;
}

// Fields the action does not take keep their defaults, "0" for the numbers and empty for the text.
WorkingRow ShowRow(const CRActionRow& row) {
  WorkingRow working;
  working.type = IndexOfRowType(RowType(row));
  char text[RU_MAX_PATH + 1] = "";
  // ON rows hold the event as a number to be turned into text; the other types hold a name in
  // their grouping.
  if (working.type == kTypeOn) {
    int event = 0;
    row.ARGetEvent(&event);
    if (CRActionRow::ARGetTextForEventType(event, text)) working.event = text;
  } else {
    working.event = RowGrouping(row);
  }
  const int action = RowAction(row);
  if (action == AR_MOVE) {
    int motion = 0;
    row.ARGetMotion(&motion);
    if (CRActionRow::ARGetTextForMotionType(motion, text)) working.action = std::string(kMovePrefix) + text;
  } else if (CRActionRow::ARGetTextForActionType(action, text)) {
    working.action = text;
  }
  if (CRActionRow::ARAcceptsMagnitude(action)) {
    float magnitude = 0.0f;
    row.ARGetMagnitude(&magnitude);
    working.magnitude = FloatText(magnitude);
  }
  if (CRActionRow::ARIsRepeatable(action)) {
    int count = 0;
    row.ARGetRepeatClicks(&count);  // 0 when the row has none
    // The stored count is one higher than the shown one: 5 shows as "4", and 0 stays "0". BuildRow
    // adds the one back.
    working.repeat = std::to_string(count > 0 ? count - 1 : count);
  }
  if (CRActionRow::ARAcceptsTextData(action)) working.text = RowText(row);
  return working;
}

// Works from the type to the event, then from the action to its fields, and stops at the first
// value that does not fit. The row is reset first, so after a false result it may be partly
// filled.
bool BuildRow(WorkingRow& working, CRActionRow& row) {
  row.ARInitialise();
  const int type = RowTypeOfIndex(working.type);
  if (type == AR_ROW_UNSET) return false;
  row.ARSetRowType(type);

  if (type == AR_ROW_ON) {
    int event = 0;
    if (!CRActionRow::ARGetEventTypeFromText(&event, working.event.c_str())) return false;
    row.ARSetEvent(event);
  } else {
    // A name that is too long is refused here, not cut.
    if (working.event.empty() || working.event.size() > AR_MAX_GROUP) return false;
    row.ARSetGrouping(working.event.c_str());
  }

  const ActionMatch match = MatchAction(working.action);
  if (!match.ok) return false;
  row.ARSetAction(match.action);
  if (match.action == AR_MOVE) row.ARSetMotion(match.motion);

  if (CRActionRow::ARAcceptsMagnitude(match.action)) {
    float magnitude = 0.0f;
    if (!ParseFloat(working.magnitude, &magnitude) || magnitude < 0.0f) return false;
    // AVISTART alone may go above 1; zero is allowed for every action that takes a magnitude.
    if (match.action != AR_AVISTART && magnitude > kMaxStepMagnitude) return false;
    row.ARSetMagnitude(magnitude);
  }

  if (CRActionRow::ARIsRepeatable(match.action)) {
    long shown = 0;
    if (!ParseInt(working.repeat, &shown) || shown > kMaxRepeatShown) return false;
    // A shown 4 is stored as 5; zero or less leaves the count unset. The limit above also keeps
    // the cast to int within range.
    if (shown > 0) row.ARSetRepeatClicks(static_cast<int>(shown) + 1);
  }

  if (CRActionRow::ARAcceptsTextData(match.action)) {
    // This has to come before the tests below: it cuts the name to AR_MAX_GROUP, so a long call
    // name is shortened where another text could be refused.
    if (match.action == AR_CALL) working.text = NormaliseCallName(working.text);
    // RUN is the one action whose text may be empty.
    if (working.text.empty() && match.action != AR_RUN) return false;
    if (working.text.size() > RU_MAX_PATH) return false;
    row.ARSetTextData(working.text.c_str());
  }
  return true;
}

// Changes character by character after cutting, so the result cannot outgrow the limit: "Open
// Door" becomes "open_door". Leading blanks are kept as "_", and a second pass changes nothing.
std::string NormaliseCallName(std::string_view name) {
  std::string normal;
  for (char c : name.substr(0, AR_MAX_GROUP))
    normal += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return normal;
}

}  // namespace oxelpad
