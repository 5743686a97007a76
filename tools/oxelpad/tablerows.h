// The rows of a statement table in order, read with a cursor of our own: the table's selected row
// (which the row commands work on) stays where it was.
#pragma once

#include <string>
#include <vector>

#include "corekit/statementtable.h"

namespace oxelpad {

std::vector<CRActionRow*> RowsOf(CRDecide& table);

// Selects the row at index (from 0); none when there is no row there. False in that case.
bool SelectRowAt(CRDecide& table, int index);

// The index of the selected row, -1 when none is selected.
int SelectedIndex(CRDecide& table);

// Each row as the file holds it, in order: two tables with the same texts write the same rows.
std::vector<std::string> RowTexts(CRDecide& table);

// Deletes the row; the comments kept with it go before the row after it (after the last row when
// there is none), as lines of their own.
void DeleteRow(CRDecide& table, CRActionRow* row, DEComments& comments);
// The comments kept with a row that another took the place of go with that one, as they stood.
void HandOnComments(DEComments& comments, const CRActionRow* from, const CRActionRow* to);

// A row's fields as the checks and the working row read them.
int RowType(const CRActionRow& row);
int RowAction(const CRActionRow& row);
std::string RowGrouping(const CRActionRow& row);
std::string RowText(const CRActionRow& row);

}  // namespace oxelpad
