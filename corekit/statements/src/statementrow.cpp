#include "corekit/statementrow.h"

#include "corekit/recordedinput.h"
#include "textcopy.h"

using corekit::CopyBounded;

namespace {
int SetText(char* field, const char* text, size_t max) {
  CopyBounded(field, text ? text : "", max);
  return 1;
}
int GetText(char* out, const char* field) {
  CopyBounded(out, field, RU_MAX_PATH);
  return field[0] ? 1 : 0;
}
}  // namespace

CRActionRow::~CRActionRow() { delete m_recorder; }

int CRActionRow::ARInitialise() {
  m_next = nullptr;
  m_recorder = nullptr;
  m_rowType = AR_ROW_UNSET;
  m_event = 0;
  m_action = AR_ACTION_UNSET;
  m_motion = 0;
  m_repeat = -1;
  m_iterations = 0;
  m_magnitude = 0.0f;
  SetText(m_runState, "idle", AR_MAX_STATE);
  m_grouping[0] = '\0';
  m_callStack[0] = '\0';
  m_textData[0] = '\0';
  return 1;
}

int CRActionRow::ARCopyFrom(CRActionRow* row) {
  delete m_recorder;
  ARInitialise();
  if (!row) return 1;
  m_rowType = row->m_rowType;
  SetText(m_grouping, row->m_grouping, AR_MAX_GROUP);
  m_event = row->m_event;
  m_action = row->m_action;
  m_motion = row->m_motion;
  SetText(m_textData, row->m_textData, RU_MAX_PATH);
  m_magnitude = row->m_magnitude;
  m_repeat = row->m_repeat;
  return 1;
}

int CRActionRow::ARSetRowType(int type) {
  m_rowType = type;
  return 1;
}
int CRActionRow::ARGetRowType(int* type) const {
  *type = m_rowType;
  return 1;
}
int CRActionRow::ARSetEvent(int event) {
  m_event = event;
  return 1;
}
int CRActionRow::ARGetEvent(int* event) const {
  *event = m_event;
  return m_event ? 1 : 0;
}
int CRActionRow::ARSetAction(int action) {
  m_action = action;
  return 1;
}
int CRActionRow::ARGetAction(int* action) const {
  *action = m_action;
  return 1;
}
int CRActionRow::ARSetMotion(int motion) {
  m_motion = motion;
  return 1;
}
int CRActionRow::ARGetMotion(int* motion) const {
  *motion = m_motion;
  return 1;
}
int CRActionRow::ARSetMagnitude(float magnitude) {
  m_magnitude = magnitude;
  return 1;
}
int CRActionRow::ARGetMagnitude(float* magnitude) const {
  *magnitude = m_magnitude;
  return 1;
}
int CRActionRow::ARSetRepeatClicks(int count) {
  m_repeat = count;
  return 1;
}
int CRActionRow::ARGetRepeatClicks(int* count) const {
  *count = m_repeat;
  return m_repeat < 0 ? 0 : 1;
}
int CRActionRow::ARSetIterations(int count) {
  m_iterations = count;
  return 1;
}
int CRActionRow::ARGetIterations(int* count) const {
  *count = m_iterations;
  return 1;
}

int CRActionRow::ARSetTextData(const char* text) { return SetText(m_textData, text, RU_MAX_PATH); }
int CRActionRow::ARGetTextData(char* text) const { return GetText(text, m_textData); }
int CRActionRow::ARSetGrouping(const char* text) { return SetText(m_grouping, text, AR_MAX_GROUP); }
int CRActionRow::ARGetGrouping(char* text) const { return GetText(text, m_grouping); }
int CRActionRow::ARSetCallStack(const char* text) {
  return SetText(m_callStack, text, AR_MAX_CALLSTACK);
}
int CRActionRow::ARGetCallStack(char* text) const {
  GetText(text, m_callStack);
  return 1;
}
int CRActionRow::ARSetRunState(const char* text) { return SetText(m_runState, text, AR_MAX_STATE); }
int CRActionRow::ARGetRunState(char* text) const {
  GetText(text, m_runState);
  return 1;
}

int CRActionRow::ARGetRecordedCommand(int* command, int* flags, float* magnitude, char* text) {
  if (!m_textData[0]) return 0;
  if (!m_recorder) {
    m_recorder = new CRInputRecord;
    m_recorder->IRInitialise();
    m_recorder->IRSetFileName(m_textData, 1);
  }
  if (!m_recorder->IRGetCommand(command, flags, magnitude, text)) {
    m_recorder->IRTerminate();
    return 0;
  }
  return 1;
}

int CRActionRow::ARIsRecordPlaying() const { return m_recorder && m_recorder->IRIsPlaying() ? 1 : 0; }

int CRActionRow::ARIsRecordVouched() const { return !m_recorder || m_recorder->IRIsVouched() ? 1 : 0; }

int CRActionRow::ARRearmRecord() {
  if (m_textData[0] && m_recorder) m_recorder->IRSetFileName(m_textData, 1);
  return 0;
}
