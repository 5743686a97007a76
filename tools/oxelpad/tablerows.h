// The rows of a statement table in order, read with a cursor of our own: the table's selected row
// (which the row commands work on) stays where it was.
#pragma once

#include <string>
#include <vector>

class CRActionRow;
class CRDecide;

namespace oxelpad {

std::vector<CRActionRow*> RowsOf(CRDecide& table);

// Selects the row at index (from 0); none when there is no row there. False in that case.
bool SelectRowAt(CRDecide& table, int index);

// The index of the selected row, -1 when none is selected.
int SelectedIndex(CRDecide& table);

// A row's fields as the checks and the working row read them.
int RowType(const CRActionRow& row);
int RowAction(const CRActionRow& row);
std::string RowGrouping(const CRActionRow& row);
std::string RowText(const CRActionRow& row);

}  // namespace oxelpad
