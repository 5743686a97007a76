// The statement clock: one tick of an item's statements. AT rows fire on their time pattern, rows
// that are repeating or stepping through a group continue, and the commands in the input FIFO
// run the ON rows of their events; everything else passes to the output FIFO unchanged.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "corekit/commandfifo.h"
#include "corekit/recordedinput.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "keywordtables.h"
#include "textcopy.h"

namespace {

// Input commands with a meaning of their own.
constexpr int kStopAndReset = 81;
constexpr int kRunGroup = 82;

// Runs started from within runs (a CALL, a RETURN running its caller again, a group's next row)
// nest; a group that calls itself, or a long run of immediate returns, would nest without end.
// Beyond this depth a run fails as an action would.
constexpr int kMaxRunDepth = 1000;

// Output commands of the actions.
enum {
  kOutRun = 30, kOutPlay = 31, kOutReplace = 32, kOutLoad = 33, kOutGoto = 35, kOutUserGoto = 37,
  kOutAviStart = 38, kOutAviStop = 39, kOutZoomIn = 40, kOutDelete = 45, kOutCut = 46,
  kOutCopy = 48, kOutRunNothing = 50, kOutZoomOut = 58, kOutFog = 70
};

// The call stack of a row whose CALL waits for group.
void CallStackOf(const char* group, char* out) {
  std::strcpy(out, "call.");
  corekit::CopyBounded(out + 5, group, AR_MAX_CALLSTACK - 5);
}

}  // namespace

// States are the four-letter words "idle", "busy", "flag" and "next": compared with their
// terminator, which the compiler turns into one load.
inline bool CRDecide::InState(const CRActionRow* row, const char* state) {
  return std::memcmp(row->m_runState, state, 5) == 0;
}

void CRDecide::SetState(CRActionRow* row, const char* state) {
  std::strcpy(row->m_runState, state);  // one of the four short state words
}

bool CRDecide::SameGroup(const CRActionRow* a, const CRActionRow* b) {
  return b && std::strcmp(a->m_grouping, b->m_grouping) == 0;
}

int CRDecide::DEAttachInputFIFO(CRFIFO* fifo) {
  m_input = fifo;
  return 1;
}

int CRDecide::DEAttachOutputFIFO(CRFIFO* fifo) {
  m_output = fifo;
  return 1;
}

int CRDecide::DEHasPlayedUnvouched() const { return m_playedUnvouched; }

int CRDecide::DESetVouched(int vouched) {
  m_vouched = vouched ? 1 : 0;
  return 1;
}

int CRDecide::QueuedFlags() const {
  return FIFO_COUNT_TWICE | (m_vouched && !m_playedUnvouched ? 0 : FIFO_UNVOUCHED);
}

int CRDecide::DESetItemScaleFactor(float factor) {
  m_scale = factor;
  return 1;
}

int CRDecide::DEReset() {
  if (!m_first) return 0;
  for (CRActionRow* row = m_first; row; row = row->m_next) {
    SetState(row, "idle");
    std::strcpy(row->m_callStack, "empty");
    if (row->m_repeat >= 0) row->m_iterations = row->m_repeat;
  }
  return 1;
}

int CRDecide::DEClock() {
  if (!m_input || !m_output) return 0;
  int result = 0;

  if (RUGetDateTime(&m_time)) {
    if (m_time.second != m_lastSecond)
      m_tickCount = 1;
    else if (m_tickCount < INT_MAX)
      ++m_tickCount;
    m_time.tick = m_tickCount;
    m_lastSecond = m_time.second;
    for (CRActionRow* row = m_first; row; row = row->m_next)
      if (row->m_rowType == AR_ROW_AT && row->m_grouping[0] && InState(row, "idle") &&
          TimeMatches(row->m_grouping))
        result = RunRow(row);
  }
  m_clockedOnce = 1;

  for (CRActionRow* row = m_first; row; row = row->m_next)
    if (InState(row, "next")) result = RunRow(row);

  int command = 0, flags = 0;
  float magnitude = 0.0f;
  D3DVECTOR vector{};
  char text[RU_MAX_PATH + 1];
  while (m_input->FIPopFIFOCommand(&command, &magnitude, &vector, text, &flags)) {
    if (command == kRunGroup) {
      for (CRActionRow* row = m_first; row; row = row->m_next) {
        if (row->m_grouping[0] && std::strcmp(row->m_grouping, text) == 0) {
          SetState(row, "next");
          break;
        }
      }
    } else if (command == kStopAndReset) {
      result = DEReset();
    } else if (HasLeadingOnRow(command)) {
      result = RunEvent(command);
    } else {
      m_output->FIPushFIFOCommand(command, magnitude, &vector, text, flags);
      result = 1;
    }
  }

  for (CRActionRow* row = m_first; row; row = row->m_next)
    if (InState(row, "flag")) SetState(row, "next");
  return result;
}

// Events are looked for among the leading ON and AT rows only: the first row of another kind ends
// the search.
int CRDecide::HasLeadingOnRow(int command) const {
  if (!corekit::oxel::EventWord(command)) return 0;
  for (const CRActionRow* row = m_first; row; row = row->m_next) {
    if (row->m_rowType != AR_ROW_ON && row->m_rowType != AR_ROW_AT) break;
    if (row->m_rowType == AR_ROW_ON && row->m_event == command) return 1;
  }
  return 0;
}

int CRDecide::RunEvent(int command) {
  for (CRActionRow* row = m_first; row; row = row->m_next)
    if (row->m_event == command && InState(row, "idle") && !RunRow(row)) return 0;
  return 1;
}

int CRDecide::RunRow(CRActionRow* row) {
  if (m_runDepth >= kMaxRunDepth) return 0;
  ++m_runDepth;
  int result = 0;
  if (row->m_rowType == AR_ROW_ON || row->m_rowType == AR_ROW_AT)
    result = RunOnAt(row);
  else if (row->m_rowType == AR_ROW_IN)
    result = RunIn(row);
  --m_runDepth;
  return result;
}

int CRDecide::RunOnAt(CRActionRow* row) {
  if (row->m_repeat >= 0 && row->m_iterations <= 0) {  // its repeats are done: ready again
    row->m_iterations = row->m_repeat;
    SetState(row, "idle");
    return 1;
  }
  if (!Perform(row)) return 0;
  if (InState(row, "busy")) return 1;
  if (row->ARIsRecordPlaying()) {
    SetState(row, "flag");
    return 1;
  }
  row->ARRearmRecord();
  if (row->m_iterations >= 1) {
    --row->m_iterations;
    SetState(row, "flag");
  }
  return 1;
}

// The rows of a group run one after another, one row per tick.
int CRDecide::RunIn(CRActionRow* row) {
  CRActionRow* next = row->m_next;
  if (row->m_repeat > 0 && row->m_iterations <= 0) {
    row->m_iterations = row->m_repeat;
    SetState(row, "idle");
    if (!SameGroup(row, next)) return 1;
    SetState(next, "flag");
    return RunRow(next);
  }
  if (!Perform(row)) {
    SetState(row, "idle");
    return 0;
  }
  if (InState(row, "busy")) return 1;
  if (row->ARIsRecordPlaying()) {
    SetState(row, "flag");
    return 1;
  }
  row->ARRearmRecord();
  if (row->m_iterations > 0) {
    --row->m_iterations;
    SetState(row, "flag");
    return 1;
  }
  if (SameGroup(row, next)) SetState(next, "flag");
  return 1;
}

int CRDecide::Push(CRActionRow* row, int command, float magnitude, const char* text) {
  SetState(row, "idle");
  m_output->FIPushFIFOCommand(command, magnitude, text, QueuedFlags());  // full: lost
  return 1;
}

int CRDecide::Perform(CRActionRow* row) {
  const char* text = row->m_textData;
  bool hasText = text[0] != '\0';
  switch (row->m_action) {
    case AR_CALL: return Call(row);
    case AR_RETURN: return Return(row);
    case AR_MOVE: return Push(row, row->m_motion, row->m_magnitude, "");
    case AR_STOP: DEReset(); return 1;  // the whole table stops, this row included
    case AR_NULL: SetState(row, "idle"); return 1;
    case AR_REPLACE: return hasText ? Push(row, kOutReplace, 1.0f, text) : 0;
    case AR_PLAY: return hasText ? Push(row, kOutPlay, 1.0f, text) : 0;
    case AR_LOAD: return hasText ? Push(row, kOutLoad, 1.0f, text) : 0;
    case AR_RUN: return Push(row, hasText ? kOutRun : kOutRunNothing, 1.0f, text);
    case AR_DELETE: return Push(row, kOutDelete, 1.0f, "");
    case AR_COPY: return Push(row, kOutCopy, 1.0f, "");
    case AR_CUT: return Push(row, kOutCut, 1.0f, "");
    case AR_PING:
      if (!hasText) return 0;
      if (row->m_rowType != AR_ROW_ON) return Push(row, AR_EVENT_PING, 1.0f, text);
      return row->m_event ? Push(row, row->m_event, 1.0f, text) : 0;
    case AR_GOTO: return hasText ? Push(row, kOutGoto, 1.0f, text) : 0;
    case AR_USERGOTO: return hasText ? Push(row, kOutUserGoto, 1.0f, text) : 0;
    case AR_ZOOMIN: return Push(row, kOutZoomIn, row->m_magnitude, "");
    case AR_ZOOMOUT: return Push(row, kOutZoomOut, row->m_magnitude, "");
    case AR_AVISTART: return hasText ? Push(row, kOutAviStart, row->m_magnitude, text) : 0;
    case AR_AVISTOP: return Push(row, kOutAviStop, 1.0f, "");
    case AR_FOG: return hasText ? Push(row, kOutFog, 1.0f, text) : 0;
    case AR_PLAYBACK: return PlayBack(row);
    default: return 0;  // FOR, BY and unset actions do nothing
  }
}

int CRDecide::Call(CRActionRow* row) {
  CallStackOf(row->m_textData, row->m_callStack);
  SetState(row, "busy");
  for (CRActionRow* group = m_first; group; group = group->m_next)
    if (group->m_rowType == AR_ROW_IN && std::strcmp(group->m_grouping, row->m_textData) == 0)
      return RunRow(group);
  return 0;  // no such group: the caller stays busy until a reset
}

int CRDecide::Return(CRActionRow* row) {
  SetState(row, "idle");
  char stack[AR_MAX_CALLSTACK + 1];
  CallStackOf(row->m_grouping, stack);
  CRActionRow* caller = m_first;
  while (caller && std::strcmp(caller->m_callStack, stack) != 0) caller = caller->m_next;
  if (!caller) return 0;

  SetState(caller, "idle");
  std::strcpy(caller->m_callStack, "empty");
  if (caller->m_iterations > 0) {  // call the group again
    --caller->m_iterations;
    return RunRow(caller);
  }
  if (caller->m_repeat > 0) caller->m_iterations = caller->m_repeat;
  CRActionRow* next = caller->m_next;
  if (caller->m_rowType == AR_ROW_IN && SameGroup(caller, next)) {
    SetState(next, "flag");
    if (next->m_action == AR_RETURN) RunRow(next);  // returns cascade within one tick
  }
  return 1;
}

int CRDecide::PlayBack(CRActionRow* row) {
  int command = 0, flags = 0;
  float magnitude = 0.0f;
  char text[RU_MAX_PATH + 1];
  if (row->ARGetRecordedCommand(&command, &flags, &magnitude, text)) {
    if (!row->ARIsRecordVouched()) m_playedUnvouched = 1;
    float step = 0.0f;
    RUGetMagnitudeForFIFOInput(&step, flags, m_scale, command);
    m_output->FIPushFIFOCommand(command, step * magnitude, text, QueuedFlags());
    if (flags & FIFO_COUNT_TWICE) m_output->FIPushFIFOCommand(command, step * magnitude, text, QueuedFlags());
  }
  SetState(row, "idle");
  return 1;
}

// An AT row's pattern: "M" year month day hour minute second tick, or "W" year (two unused
// characters) weekday hour minute second tick; the year has four characters, the rest two. A
// field is "A" (any value), "D" (the first value; before the first tick any value) or a number.
int CRDecide::TimeMatches(const char* pattern) const {
  struct Field {
    int offset, width, current, first;
  };
  const tagRDATETIME& t = m_time;
  const Field calendar[] = {{1, 4, t.year, 0},   {5, 2, t.month, 0},   {7, 2, t.day, 1},
                            {9, 2, t.hour, 0},   {11, 2, t.minute, 0}, {13, 2, t.second, 0},
                            {15, 2, t.tick, 1}};
  const Field weekly[] = {{1, 4, t.year, 0},    {7, 2, t.weekday, 0}, {9, 2, t.hour, 0},
                          {11, 2, t.minute, 0}, {13, 2, t.second, 0}, {15, 2, t.tick, 1}};
  const Field* fields;
  size_t count;
  if (pattern[0] == 'M') {
    fields = calendar;
    count = std::size(calendar);
  } else if (pattern[0] == 'W') {
    fields = weekly;
    count = std::size(weekly);
  } else {
    return 0;
  }
  size_t len = std::strlen(pattern);
  for (size_t i = 0; i < count; ++i) {
    const Field& f = fields[i];
    char text[5] = "";
    if (static_cast<size_t>(f.offset) < len)
      corekit::CopySpan(text, pattern + f.offset,
                        std::min(len - f.offset, static_cast<size_t>(f.width)), 4);
    int wanted = 0;
    if (text[0] == 'A') continue;
    if (text[0] == 'D') {
      if (!m_clockedOnce) continue;
      wanted = f.first;
    } else {
      RUSafeATOI(text, &wanted);  // neither digit nor sign: 0
    }
    if (wanted != f.current) return 0;
  }
  return 1;
}
