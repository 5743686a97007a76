// CRActionRow: one statement of the behaviour language OXEL (a row header ON event, IN group or
// AT time pattern, and one action with its arguments), together with the run state that the
// statement clock keeps in it. The row class also holds the language's keyword tables; their codes
// are part of the statement file format and of the command codes that items exchange.
#pragma once

#include "corekit/limits.h"

class CRInputRecord;
class CRDecide;

// Row types.
enum { AR_ROW_UNSET = -1, AR_ROW_ON = 1, AR_ROW_IN = 2, AR_ROW_AT = 3 };

// Events of ON rows; the same numbers are the event commands of an item's input.
enum {
  AR_EVENT_SELECT = 20,
  AR_EVENT_DESELECT = 21,
  AR_EVENT_PROPERTY = 23,
  AR_EVENT_OPEN = 24,
  AR_EVENT_COLLIDE = 26,
  AR_EVENT_IMPACT = 28,
  AR_EVENT_DELETE = 45,
  AR_EVENT_CUT = 46,
  AR_EVENT_COPY = 48,
  AR_EVENT_PING = 80
};

// Actions.
enum {
  AR_ACTION_UNSET = -1,
  AR_CALL = 0,
  AR_RETURN = 1,
  AR_MOVE = 2,
  AR_STOP = 3,
  AR_NULL = 4,
  AR_REPLACE = 5,
  AR_PLAY = 6,
  AR_LOAD = 7,
  AR_RUN = 8,
  AR_DELETE = 9,
  AR_COPY = 10,
  AR_CUT = 11,
  AR_FOR = 12,  // FOR and BY modify the row being read; a row never holds them from a file
  AR_BY = 13,
  AR_PING = 14,
  AR_GOTO = 15,
  AR_PLAYBACK = 16,
  AR_ZOOMIN = 17,
  AR_ZOOMOUT = 18,
  AR_USERGOTO = 19,
  AR_AVISTART = 20,
  AR_AVISTOP = 21,
  AR_FOG = 22
};

// Sizes of the row's texts (characters, without the terminator).
enum { AR_MAX_STATE = 64, AR_MAX_GROUP = 64, AR_MAX_CALLSTACK = 72 };

class CRActionRow {
 public:
  CRActionRow() {}
  ~CRActionRow();
  CRActionRow(const CRActionRow&) = delete;
  CRActionRow& operator=(const CRActionRow&) = delete;

  int ARInitialise();  // clears the recorder pointer without deleting it, and the next-row link
  // Re-initialises (deleting the recorder), then copies type, grouping, event, action, motion,
  // text, magnitude and repeat count; the copy is "idle" with no iterations due and no link.
  int ARCopyFrom(CRActionRow* row);

  int ARSetRowType(int type);
  int ARGetRowType(int* type) const;
  int ARSetEvent(int event);
  int ARGetEvent(int* event) const;  // 0 when the row has no event
  int ARSetAction(int action);
  int ARGetAction(int* action) const;
  int ARSetMotion(int motion);
  int ARGetMotion(int* motion) const;
  int ARSetMagnitude(float magnitude);
  int ARGetMagnitude(float* magnitude) const;
  int ARSetRepeatClicks(int count);
  int ARGetRepeatClicks(int* count) const;  // 0 when the row has no repeat count (negative)
  int ARSetIterations(int count);
  int ARGetIterations(int* count) const;
  // Text getters copy into a caller's RU_MAX_PATH + 1 buffer.
  int ARSetTextData(const char* text);
  int ARGetTextData(char* text) const;  // 0 when empty
  int ARSetGrouping(const char* text);
  int ARGetGrouping(char* text) const;  // 0 when empty
  int ARSetCallStack(const char* text);
  int ARGetCallStack(char* text) const;
  int ARSetRunState(const char* text);
  int ARGetRunState(char* text) const;

  // Keyword tables (0 for codes or words outside them).
  static int ARGetTextForRowType(int type, char* text);
  static int ARGetEventTypeFromText(int* event, const char* word);  // exact, lower case
  static int ARGetTextForEventType(int event, char* text);
  static int ARGetTextForActionType(int action, char* text);
  static int ARGetTextForMotionType(int motion, char* text);
  static int ARIsRepeatable(int action);
  static int ARAcceptsTextData(int action);
  static int ARAcceptsMagnitude(int action);

  // Recorded input of a PLAYBACK row: the recording named by the text data, opened on first use.
  int ARGetRecordedCommand(int* command, int* flags, float* magnitude, char* text);
  int ARIsRecordPlaying() const;
  int ARIsRecordVouched() const;  // 0 while it plays bytes the recording's opener did not vouch for
  int ARRearmRecord();  // the next PLAYBACK starts the recording from its beginning; returns 0

 private:
  friend class CRDecide;

  CRActionRow* m_next = nullptr;
  CRInputRecord* m_recorder = nullptr;
  int m_rowType = AR_ROW_UNSET;
  int m_event = 0;
  int m_action = AR_ACTION_UNSET;
  int m_motion = 0;
  int m_repeat = -1;
  int m_iterations = 0;
  float m_magnitude = 0.0f;
  char m_runState[AR_MAX_STATE + 1] = "idle";
  char m_grouping[AR_MAX_GROUP + 1] = "";
  char m_callStack[AR_MAX_CALLSTACK + 1] = "";
  char m_textData[RU_MAX_PATH + 1] = "";
};
