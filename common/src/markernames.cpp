#include "common/markernames.h"

#include "common/fieldtext.h"
#include "corekit/markers.h"

namespace common {

std::vector<std::string> NamedMarkers(CRMarkerList* list) {
  std::vector<std::string> names;
  tagMarkerItem* m = nullptr;
  if (list)
    for (int more = list->MLSelectFirstMarker(&m); more; more = list->MLSelectNextMarker(&m))
      if (m->name[0]) names.emplace_back(m->name);
  return names;
}

tagMarkerItem* NamedMarkerAt(CRMarkerList* list, int row) {
  if (!list || row < 0) return nullptr;
  tagMarkerItem* m = nullptr;
  int named = 0;
  for (int more = list->MLSelectFirstMarker(&m); more; more = list->MLSelectNextMarker(&m))
    if (m->name[0] && named++ == row) return m;
  return nullptr;
}

int RowOfMarker(CRMarkerList* list, int number) {
  tagMarkerItem* m = nullptr;
  int row = 0;
  if (list)
    for (int more = list->MLSelectFirstMarker(&m); more; more = list->MLSelectNextMarker(&m)) {
      if (!m->name[0]) continue;
      if (m->indexNumber == number) return row;
      ++row;
    }
  return -1;
}

bool IsMarkerName(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool RenameMarker(CRMarkerList* list, int number, const std::string& text) {
  tagMarkerItem* m = nullptr;
  if (!list || !IsMarkerName(text) || !list->MLFindMarkerByNumber(&m, number)) return false;
  tagMarkerItem renamed = *m;  // room, position, view, zooms and number stay
  CopyField(renamed.name, text);
  return list->MLUpdateSelectedMarker(&renamed, 1) == 1;
}

}  // namespace common
