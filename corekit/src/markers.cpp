#include "corekit/markers.h"

#include <climits>
#include <cstring>
#include <new>

#include "corekit/segments.h"

using corekit::FieldType;
using corekit::TagField;

namespace {

#define MARKER_FIELD(tag, type, member, def, text) \
  {tag, FieldType::type, 0, 0, static_cast<uint32_t>(offsetof(tagMarkerItem, member)), -1, def, text}

const TagField kMarkerFields[] = {
    {"[MKN]", FieldType::Text, 0, RU_MAX_MARKERNAME + 1,
     static_cast<uint32_t>(offsetof(tagMarkerItem, name)), -1, 0, ""},
    MARKER_FIELD("[MKI]", Int, indexNumber, -1, nullptr),
    MARKER_FIELD("[MKS]", Int, room, -1, nullptr),
    MARKER_FIELD("[MKX]", Float, position.x, 1.5, nullptr),
    MARKER_FIELD("[MKY]", Float, position.y, 1.5, nullptr),
    MARKER_FIELD("[MKZ]", Float, position.z, 1.5, nullptr),
    MARKER_FIELD("[MKP]", Float, direction.x, 0, nullptr),
    MARKER_FIELD("[MKQ]", Float, direction.y, 0, nullptr),
    MARKER_FIELD("[MKR]", Float, direction.z, 1, nullptr),
    MARKER_FIELD("[MKA]", Float, up.x, 0, nullptr),
    MARKER_FIELD("[MKB]", Float, up.y, 1, nullptr),
    MARKER_FIELD("[MKC]", Float, up.z, 0, nullptr),
    MARKER_FIELD("[MKV]", Int, mapView, 0, nullptr),
    MARKER_FIELD("[MKO]", Float, walkingZoom, 1.1, nullptr),
    MARKER_FIELD("[MKF]", Float, mapZoom, 1.1, nullptr),
};
constexpr size_t kMarkerFieldCount = sizeof kMarkerFields / sizeof kMarkerFields[0];

bool WriteLine(FILE* file, const char* segment) {
  return std::fputs(segment, file) >= 0 && std::fputs("\r\n", file) >= 0;
}

// One marker: a newline, then the opening segment, the fields and the closing segment, one a line.
bool WriteMarker(FILE* file, const tagMarkerItem* m) {
  char segment[corekit::kMaxFieldSegment + 1];
  int n = 0;
  bool ok = std::fputs("\r\n", file) >= 0;
  RUMkLineSegment(segment, RU_MARKER_OPEN, "dummy", &n);
  ok = WriteLine(file, segment) && ok;
  for (const TagField& f : kMarkerFields) {
    corekit::MakeFieldSegment(f, m, segment);
    ok = WriteLine(file, segment) && ok;
  }
  RUMkLineSegment(segment, RU_MARKER_CLOSE, "dummy", &n);
  ok = WriteLine(file, segment) && ok;
  return ok && !std::ferror(file);
}

}  // namespace

const TagField* RUMarkerFields(size_t* count) {
  *count = kMarkerFieldCount;
  return kMarkerFields;
}

int CRMarkerList::MLInitialise() {
  list = nullptr;
  selected = nullptr;
  return 1;
}

// Empties the list but keeps it: a world reads its markers only into an existing list.
void CRMarkerList::FreeMarkers() {
  selected = nullptr;
  if (!list) return;
  tagMarkerItem* m = nullptr;
  while (list->GLFirst(&m)) {
    list->GLRemoveFromList(m);
    delete m;
  }
}

int CRMarkerList::MLTerminate() {
  FreeMarkers();
  delete list;
  list = nullptr;
  return 1;
}

int CRMarkerList::MLInitMarker(tagMarkerItem* marker) {
  corekit::SetFieldDefaults(kMarkerFields, kMarkerFieldCount, marker);
  return 1;
}

int CRMarkerList::MLCopyMarker(tagMarkerItem* to, const tagMarkerItem* from) {
  if (to != from) *to = *from;
  return 1;
}

int CRMarkerList::MLAddMarker(const tagMarkerItem* marker) {
  if (!list) {
    list = new (std::nothrow) CRGenList;
    if (!list) return 0;
    list->GLInitialise();
  }
  auto* copy = new (std::nothrow) tagMarkerItem;
  if (!copy) return 0;
  MLInitMarker(copy);
  MLCopyMarker(copy, marker);
  if (!list->GLAdd(copy, nullptr)) {
    delete copy;
    return 0;
  }
  list->GLFirst(&selected);
  return 1;
}

int CRMarkerList::MLSelectFirstMarker(tagMarkerItem** marker) {
  tagMarkerItem* m = nullptr;
  if (!list || !list->GLFirst(&m)) return 0;
  selected = *marker = m;
  return 1;
}

int CRMarkerList::MLSelectNextMarker(tagMarkerItem** marker) {
  tagMarkerItem* m = nullptr;
  if (!list || !list->GLNext(&m)) return 0;
  selected = *marker = m;
  return 1;
}

int CRMarkerList::MLFindMarkerByName(tagMarkerItem** marker, const char* name) {
  tagMarkerItem* m = nullptr;
  if (!list) return 0;
  for (int more = list->GLFirst(&m); more; more = list->GLNext(&m)) {
    selected = m;
    if (std::strcmp(m->name, name) == 0) {
      *marker = m;
      return 1;
    }
  }
  return 0;
}

int CRMarkerList::MLFindMarkerByNumber(tagMarkerItem** marker, int indexNumber) {
  tagMarkerItem* m = nullptr;
  if (!list) return 0;
  for (int more = list->GLFirst(&m); more; more = list->GLNext(&m)) {
    selected = m;
    if (m->indexNumber == indexNumber) {
      *marker = m;
      return 1;
    }
  }
  return 0;
}

int CRMarkerList::MLDeleteSelectedMarker() {
  if (!list || !selected) return 0;
  int removed = list->GLRemoveFromList(selected);
  if (removed) delete selected;
  selected = nullptr;
  list->GLFirst(&selected);
  return removed;
}

int CRMarkerList::MLUpdateSelectedMarker(const tagMarkerItem* marker, int keepIndex) {
  if (!list || !selected) return 0;
  const int index = selected->indexNumber;
  MLCopyMarker(selected, marker);
  if (keepIndex) selected->indexNumber = index;
  return 1;
}

int CRMarkerList::MLCreateListFromList(CRMarkerList* other) {
  if (other == this) return 1;  // emptying first would lose the markers to be copied
  FreeMarkers();
  tagMarkerItem* m = nullptr;
  if (!other) return 1;
  for (int more = other->MLSelectFirstMarker(&m); more; more = other->MLSelectNextMarker(&m))
    if (!MLAddMarker(m)) return 0;
  return 1;
}

int CRMarkerList::MLGetNextIndexNumber(int* next) {
  if (!list) return 0;
  int largest = 0;
  tagMarkerItem* m = nullptr;
  for (int more = list->GLFirst(&m); more; more = list->GLNext(&m))
    if (m->indexNumber > largest) largest = m->indexNumber;
  selected = nullptr;
  list->GLFirst(&selected);
  if (largest == INT_MAX) return 0;  // a file's numbers leave none after them
  *next = largest + 1;
  return 1;
}

int CRMarkerList::MLSaveToFile(FILE* file) {
  if (!list) return 1;
  int ok = 1;
  tagMarkerItem* m = nullptr;
  for (int more = list->GLFirst(&m); more; more = list->GLNext(&m)) {
    if (!WriteMarker(file, m)) {
      ok = 0;
      break;
    }
  }
  selected = nullptr;
  list->GLFirst(&selected);
  return ok;
}
