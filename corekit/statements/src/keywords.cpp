/*
 * Translates the codes of rows, events, actions and motions to their words and back, and tells
 * which actions go with a repeat count, a text or a magnitude. Constant tables feed small lookup
 * functions that the statement reader, writer and clock call directly. The CRActionRow methods
 * wrap the same lookups in a 1 or 0 result with an output argument. No state changes here, so
 * calls may come in any order.
 */
#include <cstring>

#include "corekit/statementrow.h"
#include "keywordtables.h"

namespace corekit::oxel {
namespace {

struct Word {
  int code;
  const char* text;
};

// HeaderAt compares two characters and ReadLine then skips two, so a row word must be exactly two
// letters long.
constexpr Word kRows[] = {{AR_ROW_ON, "ON"}, {AR_ROW_IN, "IN"}, {AR_ROW_AT, "AT"}};

constexpr Word kEvents[] = {
    {AR_EVENT_SELECT, "select"},     {AR_EVENT_DESELECT, "deselect"}, {AR_EVENT_PROPERTY, "property"},
    {AR_EVENT_OPEN, "open"},         {AR_EVENT_COLLIDE, "collide"},   {AR_EVENT_IMPACT, "impact"},
    {AR_EVENT_DELETE, "delete"},     {AR_EVENT_CUT, "cut"},           {AR_EVENT_COPY, "copy"},
    {AR_EVENT_PING, "ping"}};

// Indexed by action code.
constexpr const char* kActions[] = {"CALL",    "RETURN", "MOVE",     "STOP",    "NULL",     "REPLACE",
                                    "PLAY",    "LOAD",   "RUN",      "DELETE",  "COPY",     "CUT",
                                    "FOR",     "BY",     "PING",     "GOTO",    "PLAYBACK", "ZOOMIN",
                                    "ZOOMOUT", "USERGOTO", "AVISTART", "AVISTOP", "FOG"};

// The codes have gaps, so they are searched for, not indexed. A MOVE pushes its code unchanged as
// the output command.
constexpr Word kMotions[] = {{1, "FORWARD"},    {2, "BACKWARD"},  {3, "TURNLEFT"},   {4, "TURNRIGHT"},
                             {5, "UP"},         {6, "DOWN"},      {7, "LOOKUP"},     {8, "LOOKDOWN"},
                             {11, "AUTOLEVEL"}, {12, "SHIFTLEFT"}, {13, "SHIFTRIGHT"}, {41, "TURNUP"},
                             {42, "TURNDOWN"},  {43, "ROLLLEFT"}, {44, "ROLLRIGHT"}};

template <size_t N>
const char* TextOf(const Word (&table)[N], int code) {
  for (const Word& w : table)
    if (w.code == code) return w.text;
  return nullptr;
}

// The match is exact and case-sensitive: "select" is found, "SELECT" gives 0. Since 0 means no
// match, no table entry may use it as its code.
template <size_t N>
int CodeOf(const Word (&table)[N], const char* text) {
  for (const Word& w : table)
    if (std::strcmp(w.text, text) == 0) return w.code;
  return 0;
}

// On a miss text stays untouched. Otherwise it must have room for the longest word and its
// terminator: 11 bytes for "SHIFTRIGHT".
int Answer(const char* found, char* text) {
  if (!found) return 0;
  std::strcpy(text, found);
  return 1;
}

}  // namespace

// With PLAY first, "PLAYBACK" would match after four letters and leave "BACK" to be read as its
// argument. Each code here needs a keyword, because DEMatchAction takes its length without a null
// check.
const int kActionMatchOrder[23] = {AR_CALL,     AR_PING,     AR_RETURN,   AR_MOVE,    AR_STOP,
                                   AR_NULL,     AR_REPLACE,  AR_PLAYBACK, AR_PLAY,    AR_GOTO,
                                   AR_USERGOTO, AR_AVISTART, AR_AVISTOP,  AR_FOG,     AR_LOAD,
                                   AR_RUN,      AR_DELETE,   AR_COPY,     AR_ZOOMIN,  AR_ZOOMOUT,
                                   AR_CUT,      AR_FOR,      AR_BY};

const char* RowKeyword(int type) { return TextOf(kRows, type); }
const char* EventWord(int event) { return TextOf(kEvents, event); }
int EventCode(const char* word) { return CodeOf(kEvents, word); }
const char* ActionKeyword(int action) {
  return action >= 0 && action <= AR_FOG ? kActions[action] : nullptr;
}
const char* MotionKeyword(int motion) { return TextOf(kMotions, motion); }
int MotionCode(const char* word) { return CodeOf(kMotions, word); }

}  // namespace corekit::oxel

using namespace corekit::oxel;

int CRActionRow::ARGetTextForRowType(int type, char* text) { return Answer(RowKeyword(type), text); }

// *event is written only on success, so the caller's value survives a null or unknown word.
int CRActionRow::ARGetEventTypeFromText(int* event, const char* word) {
  int code = word ? EventCode(word) : 0;
  if (!code) return 0;
  *event = code;
  return 1;
}

int CRActionRow::ARGetTextForEventType(int event, char* text) { return Answer(EventWord(event), text); }

int CRActionRow::ARGetTextForActionType(int action, char* text) {
  return Answer(ActionKeyword(action), text);
}

int CRActionRow::ARGetTextForMotionType(int motion, char* text) {
  return Answer(MotionKeyword(motion), text);
}

int CRActionRow::ARIsRepeatable(int action) {
  switch (action) {
    case AR_CALL: case AR_MOVE: case AR_NULL: case AR_PLAY: case AR_RUN: case AR_PING:
    case AR_PLAYBACK: case AR_ZOOMIN: case AR_ZOOMOUT:
      return 1;
    default:
      return 0;
  }
}

// RUN is listed although its text is optional: without one, Perform pushes a different command.
int CRActionRow::ARAcceptsTextData(int action) {
  switch (action) {
    case AR_CALL: case AR_REPLACE: case AR_PLAY: case AR_LOAD: case AR_RUN: case AR_PING:
    case AR_GOTO: case AR_PLAYBACK: case AR_USERGOTO: case AR_AVISTART: case AR_FOG:
      return 1;
    default:
      return 0;
  }
}

// For these actions Perform passes on the row's magnitude; FOG is pushed with 1.0.
int CRActionRow::ARAcceptsMagnitude(int action) {
  switch (action) {
    case AR_MOVE: case AR_ZOOMIN: case AR_ZOOMOUT: case AR_AVISTART:
      return 1;
    default:
      return 0;
  }
}
