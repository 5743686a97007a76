#include "tablerows.h"

#include "corekit/limits.h"
#include "corekit/statementtable.h"

namespace oxelpad {

std::vector<CRActionRow*> RowsOf(CRDecide& table) {
  std::vector<CRActionRow*> rows;
  CRActionRow* selected = nullptr;
  table.DEGetSelectedActionRow(&selected);
  CRActionRow* row = nullptr;
  if (table.DESelectFirstActionRow(&row)) {
    do rows.push_back(row);
    while (table.DESelectNextActionRow(&row));
  }
  table.DESetSelectedActionRow(selected);
  return rows;
}

bool SelectRowAt(CRDecide& table, int index) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  const bool there = index >= 0 && index < static_cast<int>(rows.size());
  table.DESetSelectedActionRow(there ? rows[index] : nullptr);
  return there;
}

int SelectedIndex(CRDecide& table) {
  CRActionRow* selected = nullptr;
  if (!table.DEGetSelectedActionRow(&selected)) return -1;
  const std::vector<CRActionRow*> rows = RowsOf(table);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == selected) return static_cast<int>(i);
  return -1;
}

int RowType(const CRActionRow& row) {
  int type = AR_ROW_UNSET;
  row.ARGetRowType(&type);
  return type;
}

int RowAction(const CRActionRow& row) {
  int action = AR_ACTION_UNSET;
  row.ARGetAction(&action);
  return action;
}

std::string RowGrouping(const CRActionRow& row) {
  char text[RU_MAX_PATH + 1] = "";
  return row.ARGetGrouping(text) ? text : "";
}

std::string RowText(const CRActionRow& row) {
  char text[RU_MAX_PATH + 1] = "";
  return row.ARGetTextData(text) ? text : "";
}

}  // namespace oxelpad
