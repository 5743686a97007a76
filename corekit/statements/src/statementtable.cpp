#include <ctime>

#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "textcopy.h"

CRDecide::~CRDecide() { DEDeleteAllActionRows(); }

int CRDecide::DEInitialise() {
  DESetDelimitingFileTag("[RVA]");
  m_error.Clear();
  m_scale = 1.0f;
  m_input = m_output = nullptr;
  m_time = tagRDATETIME{};
  m_tickCount = -1;
  m_lastSecond = -1;
  m_clockedOnce = 0;
  m_runDepth = 0;
  m_selected = nullptr;
  m_numbering = 0;
  m_first = nullptr;
  m_playedUnvouched = 0;
  m_vouched = 1;
  return 1;
}

int CRDecide::DESelectFirstActionRow(CRActionRow** row) {
  if (!m_first) return 0;
  m_selected = m_first;
  *row = m_selected;
  return 1;
}

int CRDecide::DESelectNextActionRow(CRActionRow** row) {
  if (!m_selected || !m_selected->m_next) return 0;
  m_selected = m_selected->m_next;
  *row = m_selected;
  return 1;
}

int CRDecide::DEGetSelectedActionRow(CRActionRow** row) const {
  if (!m_selected) return 0;
  *row = m_selected;
  return 1;
}

int CRDecide::DESetSelectedActionRow(CRActionRow* row) {
  m_selected = row;
  return 1;
}

int CRDecide::DEAddActionRow(CRActionRow* row) {
  if (!row) return 0;
  CRActionRow** link = &m_first;
  while (*link) link = &(*link)->m_next;
  *link = row;
  return 1;
}

int CRDecide::DEInsertActionRow(CRActionRow* row) {
  if (!row || !m_selected) return 0;
  for (CRActionRow** link = &m_first; *link; link = &(*link)->m_next) {
    if (*link == m_selected) {
      row->m_next = m_selected;
      *link = row;
      m_selected = row;
      return 1;
    }
  }
  return 0;
}

int CRDecide::DEAppendActionRow(CRActionRow* row) {
  if (!row || !m_selected) return 0;
  // Only a row of this table may be linked after; another chain would not be owned.
  for (CRActionRow* r = m_first; r; r = r->m_next) {
    if (r == m_selected) {
      row->m_next = r->m_next;
      r->m_next = row;
      m_selected = row;
      return 1;
    }
  }
  return 0;
}

int CRDecide::DEDeleteSelectedActionRow() {
  CRActionRow* doomed = m_selected;
  m_selected = nullptr;
  if (!doomed) return 0;
  for (CRActionRow** link = &m_first; *link; link = &(*link)->m_next) {
    if (*link == doomed) {
      *link = doomed->m_next;
      delete doomed;
      return 1;
    }
  }
  return 0;
}

int CRDecide::DEDeleteAllActionRows() {
  while (m_first) {
    CRActionRow* next = m_first->m_next;
    delete m_first;
    m_first = next;
  }
  m_selected = nullptr;
  return 1;
}

int CRDecide::DECopyFrom(CRDecide* other) {
  DEDeleteAllActionRows();
  DEInitialise();
  if (!other) return 0;
  CRActionRow* source = nullptr;
  if (!other->DESelectFirstActionRow(&source)) return 0;
  CRActionRow** tail = &m_first;
  do {
    auto* row = new CRActionRow;
    row->ARCopyFrom(source);
    *tail = row;
    tail = &row->m_next;
  } while (other->DESelectNextActionRow(&source));
  m_scale = other->m_scale;
  return 1;
}

int CRDecide::DESetDelimitingFileTag(const char* tag) {
  corekit::CopyBounded(m_openingTag, tag ? tag : "", DE_MAX_TAG);
  RUReverse(m_closingTag, m_openingTag);
  return 1;
}

int CRDecide::DEEnableRowNumbering() {
  m_numbering = 1;
  return 1;
}

int CRDecide::DEDisableRowNumbering() {
  m_numbering = 0;
  return 1;
}

int CRDecide::DESetComment(const char* text) {
  m_error.SetComment(text);
  return 1;
}

int CRDecide::DEGetComment(char* text) const {
  corekit::CopyBounded(text, m_error.Comment(), DE_MAX_COMMENT);  // an empty comment too
  return 1;
}

int CRDecide::DEGetErrorID(int* id) const { return m_error.GetError(id); }
