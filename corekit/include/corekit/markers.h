// Go-to markers: named views of a world (room, position, facing, map view and zooms) to which the
// user can jump. A world writes its markers as marker lines inside its block of a world file.
#pragma once
#include <cstddef>
#include <cstdio>

#include "corekit/d3dtypes.h"
#include "corekit/genlist.h"
#include "corekit/tagfields.h"

enum { RU_MAX_MARKERNAME = 131 };

struct tagMarkerItem {
  char name[RU_MAX_MARKERNAME + 1];  // [MKN]
  int indexNumber;                   // [MKI]
  int room;                          // [MKS]
  D3DVECTOR position;                // [MKX] [MKY] [MKZ]
  D3DVECTOR direction;               // [MKP] [MKQ] [MKR]
  D3DVECTOR up;                      // [MKA] [MKB] [MKC]
  int mapView;                       // [MKV]
  float walkingZoom;                 // [MKO]
  float mapZoom;                     // [MKF]
};

// The tags that open and close one marker in marker lines; their value is always "dummy".
#define RU_MARKER_OPEN "[MKJ]"
#define RU_MARKER_CLOSE "[MKE]"

// The fields of a marker, in the order marker lines hold them.
const corekit::TagField* RUMarkerFields(size_t* count);

// The markers of a world in insertion order, one of them selected. The list owns its markers.
class CRMarkerList {
 public:
  CRMarkerList() {}
  ~CRMarkerList() { MLTerminate(); }
  CRMarkerList(const CRMarkerList&) = delete;
  CRMarkerList& operator=(const CRMarkerList&) = delete;

  int MLInitialise();
  int MLTerminate();

  int MLInitMarker(tagMarkerItem* marker);
  int MLCopyMarker(tagMarkerItem* to, const tagMarkerItem* from);

  // Appends a copy of the marker and selects the first marker.
  int MLAddMarker(const tagMarkerItem* marker);
  int MLSelectFirstMarker(tagMarkerItem** marker);
  int MLSelectNextMarker(tagMarkerItem** marker);
  // Walk from the first marker, selecting each; without a match the last one stays selected.
  int MLFindMarkerByName(tagMarkerItem** marker, const char* name);
  int MLFindMarkerByNumber(tagMarkerItem** marker, int indexNumber);
  int MLDeleteSelectedMarker();
  int MLUpdateSelectedMarker(const tagMarkerItem* marker, int keepIndex);
  int MLCreateListFromList(CRMarkerList* other);
  // One more than the largest index number (at least 1).
  int MLGetNextIndexNumber(int* next);
  // Writes every marker as marker lines (CR LF) to an open text file.
  int MLSaveToFile(FILE* file);

 private:
  void FreeMarkers();

  CRGenList* list = nullptr;
  tagMarkerItem* selected = nullptr;
};
