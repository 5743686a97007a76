// Helpers shared by the statement table tests.
#pragma once

#include <cstdio>
#include <string>

#include "corekit/statementtable.h"

namespace statementtest {

// One line per row: type, event word or <grouping>, action, motion, "text", repeat count,
// iterations and magnitude, so that a table compares as text.
inline std::string Describe(CRDecide& table) {
  std::string out;
  CRActionRow* row = nullptr;
  CRActionRow* keep = nullptr;
  table.DEGetSelectedActionRow(&keep);
  for (int ok = table.DESelectFirstActionRow(&row); ok; ok = table.DESelectNextActionRow(&row)) {
    int type, event = 0, action, motion, repeat, iterations;
    float magnitude;
    char word[RU_MAX_PATH + 1], group[RU_MAX_PATH + 1], text[RU_MAX_PATH + 1];
    row->ARGetRowType(&type);
    row->ARGetEvent(&event);
    row->ARGetAction(&action);
    row->ARGetMotion(&motion);
    row->ARGetRepeatClicks(&repeat);
    row->ARGetIterations(&iterations);
    row->ARGetMagnitude(&magnitude);
    row->ARGetGrouping(group);
    row->ARGetTextData(text);
    if (!out.empty()) out += "\n";
    out += CRActionRow::ARGetTextForRowType(type, word) ? word : "?";
    out += " ";
    if (CRActionRow::ARGetTextForEventType(event, word))
      out += word;
    else
      out += "<" + std::string(group) + ">";
    out += " ";
    out += CRActionRow::ARGetTextForActionType(action, word) ? word : "-";
    if (CRActionRow::ARGetTextForMotionType(motion, word)) out += std::string(" ") + word;
    if (text[0]) out += " \"" + std::string(text) + "\"";
    char tail[96];
    std::snprintf(tail, sizeof tail, " r%d i%d b%g", repeat, iterations, magnitude);
    out += tail;
  }
  table.DESetSelectedActionRow(keep);
  return out;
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
