/*
 * Gives the rest of the editor list-like access to a statement table that offers only a first/next
 * walk. Most functions start from RowsOf, which takes a snapshot of row pointers; the snapshot is
 * out of date as soon as a row is added or deleted. The field readers turn getters with output
 * parameters into plain return values.
 */
#include "tablerows.h"

#include <algorithm>

#include "corekit/limits.h"
#include "corekit/statementtable.h"

namespace oxelpad {

std::vector<CRActionRow*> RowsOf(CRDecide& table) {
  std::vector<CRActionRow*> rows;
  CRActionRow* selected = nullptr;
  // The walk below goes through the table's own select calls, so the selection is noted first and
  // put back at the end.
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

std::vector<std::string> RowTexts(CRDecide& table) {
  std::vector<std::string> texts;
  char text[DE_MAX_ROW_TEXT + 1];
  // A row that cannot be written still gets an entry, so that text i belongs to row i.
  for (CRActionRow* row : RowsOf(table)) texts.push_back(table.DEWriteRow(text, row, 0) ? text : "");
  return texts;
}

void DeleteRow(CRDecide& table, CRActionRow* row, DEComments& comments) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  const auto at = std::find(rows.begin(), rows.end(), row);
  if (at == rows.end()) return;
  // The comments move before the row is deleted, while its pointer still identifies them. A null
  // next stands for the place after the last row.
  const CRActionRow* next = at + 1 != rows.end() ? *(at + 1) : nullptr;
  for (DEComment& comment : comments) {
    if (comment.row != row) continue;
    comment.row = next;
    comment.endsRowLine = false;
  }
  table.DESetSelectedActionRow(row);
  table.DEDeleteSelectedActionRow();
}

// Unlike in DeleteRow, endsRowLine stays as it was, so a comment at the end of a line remains
// there.
void HandOnComments(DEComments& comments, const CRActionRow* from, const CRActionRow* to) {
  for (DEComment& comment : comments)
    if (comment.row == from) comment.row = to;
}

int RowType(const CRActionRow& row) {
  int type = AR_ROW_UNSET;
  row.ARGetRowType(&type);
  return type;
}

int RowAction(const CRActionRow& row) {
  // The start value is the answer when the getter stores nothing.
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
