// Helpers shared by the statement table tests.
#pragma once

#include <cstdio>
#include <string>

#include "corekit/statementtable.h"

namespace statementtest {

// What a row holds as a statement.
struct Fields {
  int type, event = 0, action, motion, repeat, iterations;
  float magnitude;
  char group[RU_MAX_PATH + 1], text[RU_MAX_PATH + 1];
};

inline Fields FieldsOf(CRActionRow* row) {
  Fields f;
  row->ARGetRowType(&f.type);
  row->ARGetEvent(&f.event);
  row->ARGetAction(&f.action);
  row->ARGetMotion(&f.motion);
  row->ARGetRepeatClicks(&f.repeat);
  row->ARGetIterations(&f.iterations);
  row->ARGetMagnitude(&f.magnitude);
  row->ARGetGrouping(f.group);
  row->ARGetTextData(f.text);
  return f;
}

// One line per row of table, as line(row fields) gives it; the selection is kept.
template <class Line>
std::string Lines(CRDecide& table, Line line) {
  std::string out;
  CRActionRow* row = nullptr;
  CRActionRow* keep = nullptr;
  table.DEGetSelectedActionRow(&keep);
  for (int ok = table.DESelectFirstActionRow(&row); ok; ok = table.DESelectNextActionRow(&row)) {
    if (!out.empty()) out += "\n";
    out += line(FieldsOf(row));
  }
  table.DESetSelectedActionRow(keep);
  return out;
}

// Type, event word or <grouping>, action, motion, "text", repeat count, iterations and
// magnitude, so that a table compares as text.
inline std::string Describe(CRDecide& table) {
  return Lines(table, [](const Fields& f) {
    char word[RU_MAX_PATH + 1];
    std::string out = CRActionRow::ARGetTextForRowType(f.type, word) ? word : "?";
    out += " ";
    if (CRActionRow::ARGetTextForEventType(f.event, word))
      out += word;
    else
      out += "<" + std::string(f.group) + ">";
    out += " ";
    out += CRActionRow::ARGetTextForActionType(f.action, word) ? word : "-";
    if (CRActionRow::ARGetTextForMotionType(f.motion, word)) out += std::string(" ") + word;
    if (f.text[0]) out += " \"" + std::string(f.text) + "\"";
    char tail[96];
    std::snprintf(tail, sizeof tail, " r%d i%d b%g", f.repeat, f.iterations, f.magnitude);
    return out + tail;
  });
}

// Reads statements from text through a memory stream.
inline int LoadText(CRDecide& table, const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  if (!f) return -1;
  int result = table.DELoadFromFile(f);
  std::fclose(f);
  return result;
}

}  // namespace statementtest
