// A world's go-to markers as the pages that rename them list them: only markers with a name are
// rows, in the list's order; a marker without a name is never shown and never counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CRMarkerList;
struct tagMarkerItem;

namespace common {

// The names of the named markers, row by row.
std::vector<std::string> NamedMarkers(CRMarkerList* list);
// The marker of a row, left selected in the list; nullptr when there is no such row.
tagMarkerItem* NamedMarkerAt(CRMarkerList* list, int row);
// The row of the named marker with this number; -1 when none has it.
int RowOfMarker(CRMarkerList* list, int number);
// Whether text can name a marker: not empty, and no control characters (a marker line holds one
// field, so a line break would split the marker).
bool IsMarkerName(std::string_view text);
// Renames the marker with this number and changes nothing else of it; false when none has it or
// the text is no name. Names longer than a marker holds are cut on a character boundary.
bool RenameMarker(CRMarkerList* list, int number, const std::string& text);

}  // namespace common
